/*
 * Pins the byte layout of the settings file and the behaviour of loading, saving and copying
 * settings. Expected files are built by hand from Dw, W and literal strings and compared with what
 * SettingsBytes produces, so a change in layout shows up as a byte difference. The file tests work
 * in temporary directories and cover damaged, missing and replaced files as well as a save that
 * fails. The last test checks the character conversion that decides which texts can be stored.
 */
#include "core/base/arkiv.h"
#include "core/base/settings.h"
#include "core/base/tegnsaet.h"

#include "testdb.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Four bytes, lowest first. The length is given explicitly because a zero byte would otherwise end
// the array.
QByteArray Dw(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray W(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

// Only the value and the text vary; the fixed 2, 1 and date format reappear in the bytes that
// toFelterOgKlassetags expects.
void TilfoejFelt(CSettings& s, qint32 vaerdi, const QString& tekst)
{
    auto f = std::make_unique<CEksportFeltSettings>();
    f->m_nVaerdi = vaerdi;
    f->m_strTekst = tekst;
    f->m_nTalformat = 2;
    f->m_nOmslutning = 1;
    f->m_strDatoformat = QStringLiteral("%d-%m-%Y");
    s.m_eksport.m_felter.push_back(std::move(f));
}

// The QFile closes when it goes out of scope, so the data is on file before the caller loads it. A
// failing QVERIFY leaves only this helper, not the calling test.
void SkrivFil(const QString& mappe, const QByteArray& data)
{
    QFile f(mappe + QStringLiteral("/settings.dat"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Comparing the written form covers each field that is stored, without listing them here.
bool ErStandard(const CSettings& s)
{
    return SettingsBytes(s) == SettingsBytes(CSettings());
}

} // namespace

class TstSettings : public QObject
{
    Q_OBJECT
private slots:
    void standardfilenEr86Bytes();
    void toFelterOgKlassetags();
    void lange_strenge();
    void rundtur();
    void oedelagteFilerGiverStandard_data();
    void oedelagteFilerGiverStandard();
    void manglendeFil();
    void kopiOgSammenligning();
    void gemErstatterHeleFilen();
    void tegnsaet();
};

void TstSettings::standardfilenEr86Bytes()
{
    // The name is split after \x05 because a hex escape takes in as many hex digits as follow, and
    // the A of Arial is one.
    const QByteArray forventet = Dw(1) + Dw(1) + W(0) + Dw(1) + Dw(0) + QByteArray(1, '\0') + Dw(32) + Dw(55) + Dw(10)
        + Dw(10) + Dw(10) + Dw(10) + Dw(0) + QByteArray(1, '\0') + Dw(0) + Dw(0) + Dw(0) + Dw(0) + Dw(0)
        + QByteArray("\x05" "Arial") + Dw(12) + Dw(1) + Dw(0);
    QCOMPARE(forventet.size(), 86);
    QCOMPARE(SettingsBytes(CSettings()), forventet);

    const CSettings s;
    QVERIFY(s.m_bVaerktoejslinje);
    QVERIFY(!s.m_bStatuslinje);
    QCOMPARE(s.m_strSkrifttype, QStringLiteral("Arial"));
    QVERIFY(s.m_eksport.m_bKomma);
    QVERIFY(!s.m_eksport.m_bAnsi);
}

void TstSettings::toFelterOgKlassetags()
{
    CSettings s;
    TilfoejFelt(s, 3, QStringLiteral("a"));
    TilfoejFelt(s, -1, QStringLiteral("b"));
    const QByteArray data = SettingsBytes(s);
    const QByteArray felt1Hale = Dw(1) + Dw(3) + QByteArray("\x01" "a") + Dw(2) + Dw(1) + QByteArray("\x08%d-%m-%Y");
    const QByteArray felt2Hale = Dw(1) + Dw(0xffffffff) + QByteArray("\x01" "b") + Dw(2) + Dw(1) + QByteArray("\x08%d-%m-%Y");
    // The first field carries a full class header: 0xffff, 1, the name length 20 and the name. The
    // second has only the tag 32769, which is 0x8000 + 1 and refers back to that class.
    const QByteArray start = Dw(1) + Dw(1) + W(2) + W(0xffff) + W(1) + W(20) + QByteArray("CEksportFeltSettings")
        + felt1Hale + W(32769) + felt2Hale;
    QVERIFY(data.startsWith(start));

    CSettings laest;
    QVERIFY(LaesSettingsBytes(laest, data));
    QVERIFY(laest.m_eksport == s.m_eksport);
    QCOMPARE(laest.m_eksport.m_felter[1]->m_nVaerdi, -1);
}

void TstSettings::lange_strenge()
{
    CArkivSkriver ar;
    ar.Streng(QString(255, u'x'));
    // A length byte of 0xff announces a longer length, so 255 itself no longer fits in one byte,
    // while 254 below does.
    QCOMPARE(ar.Data().left(3), QByteArray("\xff") + W(255));
    QCOMPARE(ar.Data().size(), 3 + 255);

    CArkivSkriver ar2;
    ar2.Streng(QString(254, u'y'));
    QCOMPARE(static_cast<quint8>(ar2.Data().at(0)), quint8(254));

    CArkivSkriver ar3;
    ar3.Streng(QString(70000, u'z'));
    // The same step again: 0xffff in the 16-bit length announces a 32-bit one, needed for 70000.
    QCOMPARE(ar3.Data().left(7), QByteArray("\xff") + W(0xffff) + Dw(70000));
    CArkivLaeser l(ar3.Data());
    QCOMPARE(l.Streng().size(), 70000);
}

void TstSettings::rundtur()
{
    QTemporaryDir mappe;
    CSettings s;
    s.m_strBetaling = QStringLiteral("Netto 8 dage — \"æøå\" 100% €");
    s.m_bMaksimeret = true;
    s.m_nVinduesX = -8;
    s.m_strSkrifttype = QStringLiteral("Liberation Serif");
    s.m_bStatuslinje = true;
    s.m_eksport.m_strFilnavn = QStringLiteral("/tmp/eksport æ.txt");
    TilfoejFelt(s, 1, QStringLiteral("x"));
    QVERIFY(SaveSettings(s, mappe.path()));

    CSettings l;
    LoadSettings(l, mappe.path());
    QCOMPARE(SettingsBytes(l), SettingsBytes(s));
    QCOMPARE(l.m_strBetaling, s.m_strBetaling);
    QCOMPARE(l.m_nVinduesX, -8);

    // Characters outside Windows-1252 are written as '?'
    CSettings k;
    // The emoji takes two UTF-16 units but must give a single question mark. SettingsBytes is used
    // directly, since SaveSettings refuses such characters.
    k.m_strBetaling = QStringLiteral("Ω 😀");
    CSettings kl;
    QVERIFY(LaesSettingsBytes(kl, SettingsBytes(k)));
    QCOMPARE(kl.m_strBetaling, QStringLiteral("? ?"));
}

void TstSettings::oedelagteFilerGiverStandard_data()
{
    CSettings s;
    // Differs from the default, so a partly loaded file cannot pass for standard settings.
    s.m_nMarginTop = 25;
    TilfoejFelt(s, 1, QStringLiteral("felt"));
    const QByteArray god = SettingsBytes(s);

    QTest::addColumn<QByteArray>("data");
    QTest::newRow("tom") << QByteArray();
    // The file has 142 bytes and its field ends at byte 66. Cut at 71, it breaks off after a whole
    // field has been read, and that field must be dropped too.
    QTest::newRow("afskåret midt i") << god.left(god.size() / 2);
    QTest::newRow("mangler sidste byte") << god.left(god.size() - 1);
    QTest::newRow("forkert version") << Dw(2) + god.mid(4);
    // Bytes 0 to 15 hold the version, the count and the class tag, 16 to 35 the class name and 36
    // to 39 the field's version. The rows below cut at the same offsets.
    QTest::newRow("forkert feltversion") << god.left(36) + Dw(7) + god.mid(40);
    QTest::newRow("ukendt klasse") << god.left(16) + QByteArray("CAndenKlasseXXXXXXXX") + god.mid(36);
    QTest::newRow("nul-pointer i listen") << Dw(1) + Dw(1) + W(1) + W(0) + god.mid(36);
    QByteArray tilfaeldig(4096, '\0');
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    QRandomGenerator gen(42);
    for (char& c : tilfaeldig)
        c = static_cast<char>(gen.bounded(256));
    QTest::newRow("tilfældige bytes") << tilfaeldig;
    // Claims 4294967280 fields and then ends; the reader must not set aside memory on the strength
    // of the count.
    QTest::newRow("enormt antal felter") << Dw(1) + Dw(1) + W(0xffff) + Dw(0xfffffff0);
}

void TstSettings::oedelagteFilerGiverStandard()
{
    QFETCH(QByteArray, data);
    QTemporaryDir mappe;
    SkrivFil(mappe.path(), data);
    CSettings s;
    // Loading must replace old values with the defaults, not leave them standing when the file is
    // unusable.
    s.m_nMarginTop = 99;
    TilfoejFelt(s, 5, QStringLiteral("gammel"));
    LoadSettings(s, mappe.path());
    QVERIFY(ErStandard(s));
    QVERIFY(s.m_eksport.m_felter.empty());
}

void TstSettings::manglendeFil()
{
    QTemporaryDir mappe;
    CSettings s;
    s.m_nBrevhoved = 40;
    LoadSettings(s, mappe.path());
    QCOMPARE(s.m_nBrevhoved, 0);
    QVERIFY(!QFile::exists(mappe.path() + QStringLiteral("/settings.dat")));   // reading writes nothing
}

void TstSettings::kopiOgSammenligning()
{
    CSettings a;
    TilfoejFelt(a, 1, QStringLiteral("a"));
    TilfoejFelt(a, 2, QStringLiteral("b"));
    CEksportSettings kopi;
    kopi = a.m_eksport;
    QVERIFY(kopi == a.m_eksport);
    QVERIFY(kopi.m_felter[0].get() != a.m_eksport.m_felter[0].get());   // own objects, not shared
    // Changes the second field, so a comparison that stopped after the first would miss it.
    kopi.m_felter[1]->m_strDatoformat = QStringLiteral("%Y");
    QVERIFY(!(kopi == a.m_eksport));
    kopi = a.m_eksport;
    kopi.m_felter.pop_back();
    QVERIFY(!(kopi == a.m_eksport));
    kopi = a.m_eksport;
    kopi.m_bAnsi = true;
    QVERIFY(!(kopi == a.m_eksport));
}

void TstSettings::gemErstatterHeleFilen()
{
    QTemporaryDir mappe;
    CSettings s;
    // The long text comes first: if the file were overwritten in place without being cut, the tail
    // of it would remain after the short one.
    s.m_strBetaling = QString(5000, u'x');
    QVERIFY(SaveSettings(s, mappe.path()));
    s.m_strBetaling = QStringLiteral("kort");
    QVERIFY(SaveSettings(s, mappe.path()));
    QFile f(mappe.path() + QStringLiteral("/settings.dat"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), SettingsBytes(s));
    // The exact list also shows that no temporary file is left behind.
    QCOMPARE(QDir(mappe.path()).entryList(QDir::Files), (QStringList{QStringLiteral("eksport-tegnsaet.txt"), QStringLiteral("settings.dat")}));

    // A full disk: saving fails and the old file stays whole
    const QByteArray gammel = SettingsBytes(s);
    s.m_strBetaling = QString(100000, u'y');
    // The text alone needs 100000 bytes, so the limit of 4096 is sure to stop the write.
    QVERIFY(!MedFilgraense(4096, [&] { return SaveSettings(s, mappe.path()); }));
    f.close();
    // Opened again by name, so that a replaced file is the one read; the old handle also stands at
    // its end.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), gammel);
    QCOMPARE(QDir(mappe.path()).entryList(QDir::Files), (QStringList{QStringLiteral("eksport-tegnsaet.txt"), QStringLiteral("settings.dat")}));

    // A character the file cannot hold: named, and nothing written rather than a "?"
    CSettings polsk;
    polsk.m_eksport.m_strFilnavn = QStringLiteral("Łódź.txt");
    QVERIFY(SettingsTegnFejl(polsk).contains(u"\"Ł\""));
    QVERIFY(!SaveSettings(polsk, mappe.path()));
    f.close();
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), gammel);
    QVERIFY(TegnFejl(QStringLiteral("Ærø å € – ½"), QStringLiteral("Teksten")).isEmpty());
}

void TstSettings::tegnsaet()
{
    const QString dansk = QStringLiteral("æøåÆØÅ€é");
    QCOMPARE(TilTegnsaet(dansk, CTegnsaet::Windows1252), QByteArray("\xe6\xf8\xe5\xc6\xd8\xc5\x80\xe9"));
    // Code page 850 has no euro sign, hence the question mark, and the way back below leaves it
    // out.
    QCOMPARE(TilTegnsaet(dansk, CTegnsaet::Dos850), QByteArray("\x91\x9b\x86\x92\x9d\x8f?\x82"));
    QCOMPARE(FraTegnsaet(QByteArray("\x91\x9b\x86\x92\x9d\x8f"), CTegnsaet::Dos850), QStringLiteral("æøåÆØÅ"));
    for (const CTegnsaet saet : {CTegnsaet::Windows1252, CTegnsaet::Dos850}) {
        QByteArray alle;
        for (int b = 0; b < 256; ++b)
            alle.append(static_cast<char>(b));
        // Windows-1252 leaves a few byte values undefined; they too need a character of their own
        // to come back unchanged.
        QCOMPARE(TilTegnsaet(FraTegnsaet(alle, saet), saet), alle);   // every byte survives a round trip
    }
}

QTEST_APPLESS_MAIN(TstSettings)
#include "tst_settings.moc"
