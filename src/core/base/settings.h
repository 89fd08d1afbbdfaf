#pragma once

#include "core/base/udfald.h"

#include <QString>

#include <memory>
#include <vector>

class CArkivSkriver;
class CArkivLaeser;

// One field of an export line.
struct CEksportFeltSettings {
    qint32 m_nVaerdi = 0;       // index into the export values; -1 = fixed text
    QString m_strTekst;         // the fixed text
    qint32 m_nTalformat = 0;    // number format 0, 1 or 2
    qint32 m_nOmslutning = 0;   // 0 none, 1 double quotes, 2 apostrophes
    QString m_strDatoformat;

    bool operator==(const CEksportFeltSettings&) const = default;
    void Serialize(CArkivSkriver& ar) const;
    void Serialize(CArkivLaeser& ar);
};

// The layout of the invoice export file.
class CEksportSettings
{
public:
    CEksportSettings() = default;
    CEksportSettings(const CEksportSettings& andet);
    CEksportSettings& operator=(const CEksportSettings& andet);
    bool operator==(const CEksportSettings& andet) const;

    void Serialize(CArkivSkriver& ar) const;
    void Serialize(CArkivLaeser& ar);

    bool m_bKomma = true;       // fields separated by "," (true) or ";" (false)
    bool m_bAnsi = false;       // Windows character set (true) or DOS (false)
    // UTF-8 with a byte-order mark, over m_bAnsi. Kept in a file of its own (Utf8Filnavn), so
    // that settings.dat keeps its bytes; a layout read without that file has it when it has no
    // fields yet.
    bool m_bUtf8 = false;
    QString m_strFilnavn;
    std::vector<std::unique_ptr<CEksportFeltSettings>> m_felter;
};

// Everything the user sets up outside the database.
class CSettings
{
public:
    CSettings() { SetDefaults(); }
    void SetDefaults();   // every member but m_eksport

    void Serialize(CArkivSkriver& ar) const;
    void Serialize(CArkivLaeser& ar);

    CEksportSettings m_eksport;
    qint32 m_nRudeVenstre;
    qint32 m_nRudeTop;
    qint32 m_nMarginTop;
    qint32 m_nMarginBund;
    qint32 m_nMarginVenstre;
    qint32 m_nMarginHoejre;
    qint32 m_nBrevhoved;
    QString m_strBetaling;
    bool m_bMaksimeret;
    qint32 m_nVinduesX;
    qint32 m_nVinduesY;
    qint32 m_nVinduesBredde;
    qint32 m_nVinduesHoejde;
    QString m_strSkrifttype;
    qint32 m_nSkriftstoerrelse;
    bool m_bVaerktoejslinje;
    bool m_bStatuslinje;
};

inline constexpr const char* SettingsFilnavn = "settings.dat";
inline constexpr const char* Utf8Filnavn = "eksport-tegnsaet.txt";

// The bytes of the settings file, and reading them back (false when they are not a
// settings file; the settings then hold the defaults).
QByteArray SettingsBytes(const CSettings& settings);
[[nodiscard]] bool LaesSettingsBytes(CSettings& settings, const QByteArray& data);

// Reads settings.dat from the data directory; a missing or damaged file gives the defaults.
void LoadSettings(CSettings& settings, const QString& mappe);
// Writes settings.dat to the data directory. The old file is replaced only once the new one
// is completely on disk. Fails when it could not be written, or when a text holds a character
// the file cannot (SettingsTegnFejl), rather than store it as "?".
[[nodiscard]] CUdfald<void> SaveSettings(const CSettings& settings, const QString& mappe);

// The file keeps its texts in Windows-1252: why the text cannot be kept, naming its first
// character the file cannot hold and what the text is; empty when it can.
QString TegnFejl(const QString& tekst, const QString& hvad);
// The same for every text of the export layout, and of all the settings.
QString EksportTegnFejl(const CEksportSettings& eksport);
QString SettingsTegnFejl(const CSettings& settings);
