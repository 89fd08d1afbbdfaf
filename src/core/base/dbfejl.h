#pragma once

#include "core/base/udfald.h"

#include <QString>

#include <optional>
#include <stdexcept>

// The one failure that travels inside core: a database failure, sorted into the conditions the
// program tells apart, or a failure whose words are ready. It leaves core only as a CUdfald
// (Kommando, Laes), and a window tells it (VisFejl).
class CDbFejl : public std::runtime_error
{
public:
    enum class Art {
        TabelMangler,  // the table or column named does not exist
        FilMangler,    // the database file does not exist
        IBrug,         // the database is locked by another connection or process
        UkendtFormat,  // not a database, or written by a newer version of the program
        Andet,
    };
    // What lies behind it, as far as the user can act on it.
    enum class Grund {
        Ingen,
        DiskFuld,
        Skrivefejl,
        Skrivebeskyttet,
        IBrug,
        Beskadiget,
        IkkeDatabase,
        KanIkkeAabnes,
        Regel,
        NyereVersion,   // a file written by a newer version of the program
        Rettighed,      // the role on the server lacks a right (the text names it)
        Afbrudt,        // the connection to the server is lost
    };
    CDbFejl(Art art, const QString& tekst, Grund grund = Grund::Ingen);
    // A failure whose words for the user are ready: a refusal (Afvis), a failed read inside
    // other work (Udpak), or the table layer's own message.
    explicit CDbFejl(CFejl fejl);
    Art art() const { return m_art; }
    QString tekst() const { return m_tekst; }
    Grund grund() const { return m_grund; }
    // What a user can act on, such as "Disken er fuld."; empty when there is nothing to add.
    QString Aarsag() const;
    // The reason followed by the database's own text.
    QString Beskrivelse() const;
    // Whether the file is damaged (or no database at all).
    [[nodiscard]] bool Beskadiget() const;
    // The failure as the user is told it: what was being done, the reason, the database's words;
    // or the words it was made with.
    CFejl Fejl(const QString& hvad) const;

private:
    Art m_art;
    QString m_tekst;
    Grund m_grund;
    std::optional<CFejl> m_fejl;
};

