#pragma once

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class CDbSession;

// Customers from a delimited text file.
struct CImportIndstillinger {
    QString filnavn;
    // The column (from 1) of each customer field, 0 when it is not imported, in the order
    // nr, navn, adresse1, adresse2, postnr_by, telefon, mobil, fax, email, senr.
    std::array<int, 10> kolonner{};
    std::optional<QChar> separator;   // none: each line is one column
    QChar kvalifikator;               // '"', '\'' or none (a null QChar)
    bool springFoersteOver = false;
    // A number already held by a customer, or given to an earlier line of the file: the whole
    // import is refused naming the line, unless the user chose to give such a line the next
    // free number instead.
    bool naesteLedigeVedDublet = false;
};

struct CImportResultat {
    enum class Udfald {
        Ok, IntetFilnavn, IngenFelter, KanIkkeAabne, IkkeTekst, Laesefejl, Skrivefejl, Afbrudt, UgyldigtNummer, IngenLedigeNumre, ForLangLinie,
        NummerIBrug, NummerGentaget
    };
    CImportResultat(Udfald u = Udfald::Ok) : udfald(u) {}
    Udfald udfald;
    int linie = 0;     // UgyldigtNummer, ForLangLinie, NummerIBrug, NummerGentaget: the line of the file, from 1
    QString nummer;    // UgyldigtNummer, NummerIBrug, NummerGentaget: the number as the file gives it
    int andenLinie = 0;   // NummerGentaget: the earlier line that has the number
    QString indehaver;    // NummerIBrug: the customer holding it, as the list shows it
    // The lines whose number was in use and that got the next free number instead.
    struct COmnummereret {
        int linie;
        qint32 fra, til;
    };
    QList<COmnummereret> omnummereret;
    QString aarsag;       // Skrivefejl, Laesefejl: why, as far as it is known (a full disk, a lost connection)
    // Whether the failure lies in the data or the disk rather than in the file or the choices.
    [[nodiscard]] bool Datafejl() const { return udfald == Udfald::Skrivefejl || udfald == Udfald::Laesefejl; }
    int antal = 0;          // customers added
    int springetOver = 0;   // lines with nothing to import
};

namespace CKundeImport {

// Column n (from 1) of a line. Separators inside qualified text do not separate; a value
// enclosed in the qualifier loses it, and a doubled qualifier inside it stands for one.
QString LaesKolonne(const QString& linie, int n, std::optional<QChar> separator, QChar kvalifikator);

// A line of the file as text: UTF-8 where it is valid UTF-8, otherwise Windows-1252.
QString Afkod(const QByteArray& linie);

// Imports every line with something to import, all or nothing. The progress function gets
// the bytes read and the file's size, and returns false to cancel.
CImportResultat Importer(CDbSession& session, const CImportIndstillinger& indstillinger,
                         const std::function<bool(qint64, qint64)>& fremdrift = {});

// What the user is told about the result; the caption goes into `titel`.
QString Besked(const CImportResultat& resultat, const QString& filnavn, QString* titel);

} // namespace CKundeImport
