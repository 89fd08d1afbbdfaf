#pragma once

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
};

struct CImportResultat {
    enum class Udfald {
        Ok, IntetFilnavn, IngenFelter, KanIkkeAabne, IkkeTekst, Laesefejl, Skrivefejl, Afbrudt, UgyldigtNummer, IngenLedigeNumre, ForLangLinie
    };
    CImportResultat(Udfald u = Udfald::Ok) : udfald(u) {}
    Udfald udfald;
    int linie = 0;     // UgyldigtNummer, ForLangLinie: the line of the file, from 1
    QString nummer;    // UgyldigtNummer: the number as the file gives it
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
