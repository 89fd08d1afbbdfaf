/*
 * Turns the user's settings into the bytes of settings.dat and back. Saving checks the texts,
 * writes the export's UTF-8 choice to its own file and then the serialized settings; loading reads
 * settings.dat first, since the UTF-8 choice can depend on the loaded fields. The Serialize pairs
 * nest settings, export layout and fields, with a version number at the start of each level.
 * Writer and reader must take the values in the same order, or later values would land in the
 * wrong members.
 */
#include "core/base/settings.h"

#include "core/base/sikkerfil.h"

#include "core/base/arkiv.h"
#include "core/base/tegnsaet.h"

#include <QDir>
#include <QFile>

namespace {
const QByteArray feltKlasse = QByteArrayLiteral("CEksportFeltSettings");
// Shared by the three kinds of record. The readers accept exactly this number, so raising it makes
// existing files load as defaults.
constexpr quint32 version = 1;
} // namespace

void CEksportFeltSettings::Serialize(CArkivSkriver& ar) const
{
    ar.Dword(version);
    // An index of -1 is stored as 4294967295, and the reader's cast turns it back into -1.
    ar.Dword(static_cast<quint32>(m_nVaerdi));
    ar.Streng(m_strTekst);
    ar.Dword(static_cast<quint32>(m_nTalformat));
    ar.Dword(static_cast<quint32>(m_nOmslutning));
    ar.Streng(m_strDatoformat);
}

void CEksportFeltSettings::Serialize(CArkivLaeser& ar)
{
    if (ar.Dword() != version)
        throw CArkivLaeser::Fejl();
    m_nVaerdi = static_cast<qint32>(ar.Dword());
    m_strTekst = ar.Streng();
    m_nTalformat = static_cast<qint32>(ar.Dword());
    m_nOmslutning = static_cast<qint32>(ar.Dword());
    m_strDatoformat = ar.Streng();
}

CEksportSettings::CEksportSettings(const CEksportSettings& andet) { *this = andet; }

CEksportSettings& CEksportSettings::operator=(const CEksportSettings& andet)
{
    // Without this, clearing m_felter below would empty the source before it was copied.
    if (this == &andet)
        return *this;
    m_bKomma = andet.m_bKomma;
    m_bAnsi = andet.m_bAnsi;
    m_bUtf8 = andet.m_bUtf8;
    m_strFilnavn = andet.m_strFilnavn;
    m_felter.clear();
    // Copies the fields themselves, so changing one layout leaves the other as it was.
    for (const auto& felt : andet.m_felter)
        m_felter.push_back(std::make_unique<CEksportFeltSettings>(*felt));
    return *this;
}

bool CEksportSettings::operator==(const CEksportSettings& andet) const
{
    if (m_bKomma != andet.m_bKomma || m_bAnsi != andet.m_bAnsi || m_bUtf8 != andet.m_bUtf8 || m_strFilnavn != andet.m_strFilnavn
        || m_felter.size() != andet.m_felter.size())
        return false;
    // Compares the fields, not the pointers, which differ even between equal layouts. The size
    // test above keeps i within both lists.
    for (size_t i = 0; i < m_felter.size(); ++i)
        if (!(*m_felter[i] == *andet.m_felter[i]))
            return false;
    return true;
}

void CEksportSettings::Serialize(CArkivSkriver& ar) const
{
    ar.Dword(version);
    ar.Antal(static_cast<quint32>(m_felter.size()));
    for (const auto& felt : m_felter) {
        ar.KlasseTag(feltKlasse, 1);
        felt->Serialize(ar);
    }
    ar.Dword(m_bKomma ? 1 : 0);
    ar.Dword(m_bAnsi ? 1 : 0);
    ar.Streng(m_strFilnavn);
}

void CEksportSettings::Serialize(CArkivLaeser& ar)
{
    if (ar.Dword() != version)
        throw CArkivLaeser::Fejl();
    const quint32 antal = ar.Antal();
    // Keeps a read into a used object from appending. A throw further down leaves the layout
    // partly filled, which is why LaesSettingsBytes reads into a temporary.
    m_felter.clear();
    for (quint32 i = 0; i < antal; ++i) {
        ar.KlasseTag(feltKlasse);
        auto felt = std::make_unique<CEksportFeltSettings>();
        felt->Serialize(ar);
        m_felter.push_back(std::move(felt));
    }
    m_bKomma = ar.Dword() != 0;
    m_bAnsi = ar.Dword() != 0;
    m_strFilnavn = ar.Streng();
}

void CSettings::SetDefaults()
{
    // The constructor relies on this, because the plain members have no initialisers; a new one
    // left out here would start with an indeterminate value.
    m_nRudeVenstre = 32;
    m_nRudeTop = 55;
    m_nMarginTop = 10;
    m_nMarginBund = 10;
    m_nMarginVenstre = 10;
    m_nMarginHoejre = 10;
    m_nBrevhoved = 0;
    m_strBetaling.clear();
    m_bMaksimeret = false;
    m_nVinduesX = 0;
    m_nVinduesY = 0;
    m_nVinduesBredde = 0;
    m_nVinduesHoejde = 0;
    m_strSkrifttype = QStringLiteral("Arial");
    m_nSkriftstoerrelse = 12;
    m_bVaerktoejslinje = true;
    m_bStatuslinje = false;
}

void CSettings::Serialize(CArkivSkriver& ar) const
{
    const auto dw = [&ar](qint32 v) { ar.Dword(static_cast<quint32>(v)); };
    ar.Dword(version);
    m_eksport.Serialize(ar);
    dw(m_nRudeVenstre);
    dw(m_nRudeTop);
    dw(m_nMarginTop);
    dw(m_nMarginBund);
    dw(m_nMarginVenstre);
    dw(m_nMarginHoejre);
    dw(m_nBrevhoved);
    ar.Streng(m_strBetaling);
    dw(m_bMaksimeret);
    dw(m_nVinduesX);
    dw(m_nVinduesY);
    dw(m_nVinduesBredde);
    dw(m_nVinduesHoejde);
    ar.Streng(m_strSkrifttype);
    dw(m_nSkriftstoerrelse);
    dw(m_bVaerktoejslinje);
    dw(m_bStatuslinje);
}

void CSettings::Serialize(CArkivLaeser& ar)
{
    const auto dw = [&ar]() { return static_cast<qint32>(ar.Dword()); };
    if (ar.Dword() != version)
        throw CArkivLaeser::Fejl();
    m_eksport.Serialize(ar);
    m_nRudeVenstre = dw();
    m_nRudeTop = dw();
    m_nMarginTop = dw();
    m_nMarginBund = dw();
    m_nMarginVenstre = dw();
    m_nMarginHoejre = dw();
    m_nBrevhoved = dw();
    m_strBetaling = ar.Streng();
    m_bMaksimeret = dw() != 0;
    m_nVinduesX = dw();
    m_nVinduesY = dw();
    m_nVinduesBredde = dw();
    m_nVinduesHoejde = dw();
    m_strSkrifttype = ar.Streng();
    m_nSkriftstoerrelse = dw();
    m_bVaerktoejslinje = dw() != 0;
    m_bStatuslinje = dw() != 0;
}

QByteArray SettingsBytes(const CSettings& settings)
{
    CArkivSkriver ar;
    settings.Serialize(ar);
    return ar.Data();
}

bool LaesSettingsBytes(CSettings& settings, const QByteArray& data)
{
    CSettings laest;
    CArkivLaeser ar(data);
    try {
        laest.Serialize(ar);
    } catch (const CDbFejl&) {
        settings.SetDefaults();
        // SetDefaults leaves the export layout alone, so it is reset separately.
        settings.m_eksport = CEksportSettings();
        return false;
    }
    settings = std::move(laest);
    return true;
}

void LoadSettings(CSettings& settings, const QString& mappe)
{
    QFile fil(QDir(mappe).filePath(QString::fromLatin1(SettingsFilnavn)));
    // A settings file is well under a kilobyte; anything huge is not ours.
    // A file that cannot be read gives the defaults, as a missing one does.
    const bool laest = fil.open(QIODevice::ReadOnly) && fil.size() <= 16 * 1024 * 1024 && LaesSettingsBytes(settings, fil.readAll());
    // Needed for a file that did not open or was over 16 MB, where LaesSettingsBytes was not
    // called.
    if (!laest)
        settings.SetDefaults();
    // The export's UTF-8 choice; a layout from before it was stored keeps its code page.
    QFile utf8(QDir(mappe).filePath(QString::fromLatin1(Utf8Filnavn)));
    // When the file opens, its text decides: "UTF-8\n" trims to "UTF-8" and gives true,
    // "tegnsaet\n" gives false. Otherwise a layout with three fields gives false and one with none
    // gives true.
    if (utf8.open(QIODevice::ReadOnly))
        settings.m_eksport.m_bUtf8 = utf8.read(16).trimmed() == "UTF-8";
    else
        settings.m_eksport.m_bUtf8 = settings.m_eksport.m_felter.empty();
}

QString TegnFejl(const QString& tekst, const QString& hvad)
{
    const qsizetype i = FoersteUkendte(tekst, CTegnsaet::Windows1252);
    if (i < 0)
        return {};
    // A character beyond U+FFFF takes two UTF-16 units, so one starting at index 1 is quoted from
    // units 1 and 2. Passing both texts in one arg call keeps a "%2" inside hvad from being
    // replaced.
    return QStringLiteral("%1 indeholder tegnet \"%2\", som ikke kan gemmes i opsætningen. Brug et andet tegn.")
        .arg(hvad, tekst.mid(i, tekst.at(i).isHighSurrogate() ? 2 : 1));
}

QString EksportTegnFejl(const CEksportSettings& eksport)
{
    QString fejl = TegnFejl(eksport.m_strFilnavn, QStringLiteral("Filnavnet"));
    // Stops at the first error and counts from 1 for the user, so index 0 is reported as "felt 1".
    for (size_t i = 0; i < eksport.m_felter.size() && fejl.isEmpty(); ++i)
        fejl = TegnFejl(eksport.m_felter[i]->m_strTekst, QStringLiteral("Teksten i felt %1").arg(i + 1));
    return fejl;
}

QString SettingsTegnFejl(const CSettings& settings)
{
    QString fejl = TegnFejl(settings.m_strBetaling, QStringLiteral("Betalingsbetingelserne"));
    if (fejl.isEmpty())
        fejl = TegnFejl(settings.m_strSkrifttype, QStringLiteral("Skrifttypens navn"));
    if (fejl.isEmpty())
        fejl = EksportTegnFejl(settings.m_eksport);
    return fejl;
}

CUdfald<void> SaveSettings(const CSettings& settings, const QString& mappe)
{
    // Runs before either file is touched, so a rejected text leaves both as they were.
    if (const QString tegn = SettingsTegnFejl(settings); !tegn.isEmpty())
        return CFejl{tegn};
    // False is written out as "tegnsaet", because LoadSettings would take a missing file with an
    // empty layout as UTF-8. A failure here returns before settings.dat is written.
    if (auto skrevet = CSikkerFil::Skriv(QDir(mappe).filePath(QString::fromLatin1(Utf8Filnavn)),
                                         settings.m_eksport.m_bUtf8 ? QByteArray("UTF-8\n") : QByteArray("tegnsaet\n"));
        !skrevet)
        return skrevet;
    return CSikkerFil::Skriv(QDir(mappe).filePath(QString::fromLatin1(SettingsFilnavn)), SettingsBytes(settings));
}
