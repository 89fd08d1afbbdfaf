#include "core/storage/databasefil.h"
#include "core/base/settings.h"
#include "core/storage/sikkerhedskopi.h"
#include "core/invoicing/efaktura.h"
#include "core/invoicing/eksport.h"
#include "core/invoicing/fakturering.h"
#include "core/invoicing/udstedelse.h"
#include "core/reports/rapport.h"

#include "testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/stat.h>

class TstCli : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void brugOgFejl_data();
    void brugOgFejl();
    void fakturaerSomPdf();
    void eFakturaer();
    void eksportSomDialogen();
    void rapportSomProgrammet();
    void import();
    void kopiGendannelseOgTjek();
    void serveren();
    void fremmedeObjekter();
    void rettighederOgFuldDisk();
    void draebteSkrivere_data();
    void draebteSkrivere();
    void kopiTilServerDerStopper();
    void udstedelse_data();
    void udstedelse();
    void kreditnotaUdskrives();

private:
    struct CKoersel {
        int status;
        QString ud, fejl;
    };
    CKoersel Koer(const QStringList& argumenter);
    QString Fil(const QString& navn) const { return m_db->mappe.filePath(navn); }

    CTestDatabase* m_db = nullptr;
};

TstCli::CKoersel TstCli::Koer(const QStringList& argumenter)
{
    QProcess p;
    p.start(QStringLiteral(PELVARO_CLI), QStringList{QStringLiteral("--data-dir"), m_db->mappe.path()} + argumenter);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Two invoices of customer 5 with a line each, a registration linked to the first.
void TstCli::init()
{
    m_db = new CTestDatabase;
    for (const char* sql : {
             "insert into Medarbejdere (nr, navn) values (1, 'Anne')",
             "insert into Kunder (nr, navn) values (5, 'Fem')",
             "insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) values (1, 5, -1, -1, -1, 'Tag', '', '')",
             "insert into Sager (id, sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (1, 1, 1, 2, 450, 900, '2026-01-05', '', 1)",
             "insert into Faktura (id, nr, kundenr, dato, srcialt, ialt) values (1, '17', 5, '2026-01-31', 900, 900), (2, '18', 5, '2026-02-28', 0, 100)",
             "insert into dest (faktid, lbnr, txt, regn, ialt, moms) values (1, 1, 'Tag', '2 timer á 450', 900, 1), (2, 1, 'Udlæg', '', 100, 0)",
             "insert into src (sagid, faktid) values (1, 1)",
         })
        m_db->session.Udfoer(QString::fromUtf8(sql));
    NoeglerForbi(m_db->session);
}

void TstCli::cleanup() { delete m_db; }

void TstCli::brugOgFejl_data()
{
    QTest::addColumn<QStringList>("argumenter");
    QTest::addColumn<int>("status");
    QTest::newRow("ingen kommando") << QStringList{} << 1;
    QTest::newRow("ukendt kommando") << QStringList{QStringLiteral("print")} << 1;
    QTest::newRow("hjælp") << QStringList{QStringLiteral("report"), QStringLiteral("--help")} << 0;
    QTest::newRow("ukendt faktura") << QStringList{QStringLiteral("invoice-pdf"), QStringLiteral("99"), QStringLiteral("-o"), QStringLiteral("x.pdf")} << 1;
    QTest::newRow("uden -o") << QStringList{QStringLiteral("invoice-pdf"), QStringLiteral("17")} << 1;
    QTest::newRow("samme art to gange") << QStringList{QStringLiteral("report"), QStringLiteral("--level"), QStringLiteral("kunder"),
                                                       QStringLiteral("--level"), QStringLiteral("1"), QStringLiteral("--csv"), QStringLiteral("r.csv")}
                                        << 1;
    QTest::newRow("to slags sager") << QStringList{QStringLiteral("report"), QStringLiteral("--level"), QStringLiteral("allesager"),
                                                   QStringLiteral("--level"), QStringLiteral("hovedgrupper"), QStringLiteral("--csv"), QStringLiteral("r.csv")}
                                    << 1;
    const auto rapport = [](QStringList mere) {
        return QStringList{QStringLiteral("report"), QStringLiteral("--level"), QStringLiteral("kunder"), QStringLiteral("--csv"),
                           QStringLiteral("r.csv")}
            + mere;
    };
    QTest::newRow("-h") << QStringList{QStringLiteral("report"), QStringLiteral("-h")} << 0;
    QTest::newRow("--from efter --to") << rapport({QStringLiteral("--from"), QStringLiteral("2026-02-01"), QStringLiteral("--to"),
                                                   QStringLiteral("2026-01-01")})
                                       << 1;
    QTest::newRow("--only uden tal") << rapport({QStringLiteral("--only"), QStringLiteral("kunder=fem")}) << 1;
    QTest::newRow("--only findes ikke") << rapport({QStringLiteral("--only"), QStringLiteral("kunder=77")}) << 1;
    QTest::newRow("--only art uden niveau") << rapport({QStringLiteral("--only"), QStringLiteral("medarbejdere=1")}) << 1;
    QTest::newRow("løst argument") << rapport({QStringLiteral("løst")}) << 1;
    QTest::newRow("check med argument") << QStringList{QStringLiteral("check"), QStringLiteral("alt")} << 1;
    QTest::newRow("backup med argument") << QStringList{QStringLiteral("backup"), QStringLiteral("-o"), QStringLiteral("k.db"), QStringLiteral("mere")} << 1;
    QTest::newRow("e-faktura uden -o og --dir") << QStringList{QStringLiteral("invoice-ubl"), QStringLiteral("17")} << 1;
    QTest::newRow("e-faktura med -o og --dir") << QStringList{QStringLiteral("invoice-ubl"), QStringLiteral("17"), QStringLiteral("-o"),
                                                              QStringLiteral("f.xml"), QStringLiteral("--dir"), QStringLiteral(".")}
                                               << 1;
    QTest::newRow("e-fakturaer med -o") << QStringList{QStringLiteral("invoice-ubl"), QStringLiteral("17"), QStringLiteral("18"),
                                                       QStringLiteral("-o"), QStringLiteral("f.xml")}
                                        << 1;
    QTest::newRow("PDF i mappe, der ikke findes") << QStringList{QStringLiteral("invoice-pdf"), QStringLiteral("17"), QStringLiteral("-o"),
                                                                 QStringLiteral("/findes/ikke/f.pdf")}
                                                  << 2;
}

void TstCli::brugOgFejl()
{
    QFETCH(QStringList, argumenter);
    QFETCH(int, status);
    const CKoersel k = Koer(argumenter);
    QCOMPARE(k.status, status);
    if (status != 0)
        QVERIFY(!k.fejl.trimmed().isEmpty());
    // The help names the command, not the program's path
    if (argumenter.size() > 1 && argumenter[1].startsWith(u'-') && status == 0)
        QVERIFY2(k.ud.startsWith(QStringLiteral("Brug: pelvaro-cli [--data-dir MAPPE] [--database URL] %1").arg(argumenter[0])), qPrintable(k.ud));
}

// Each invoice from a new page, "FAKTURA" on each; the list prints the last one first.
void TstCli::fakturaerSomPdf()
{
    QCOMPARE(Koer({QStringLiteral("invoice-pdf"), QStringLiteral("17"), QStringLiteral("id:2"), QStringLiteral("-o"), Fil(QStringLiteral("f.pdf"))}).status, 0);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Fil(QStringLiteral("f.pdf")), QStringLiteral("-")});
    p.waitForFinished();
    const QStringList sider = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(sider.size(), 2);
    QVERIFY(sider[0].contains(u"FAKTURA") && sider[0].contains(u"Faktura nummer 17"));
    QVERIFY(sider[1].contains(u"FAKTURA") && sider[1].contains(u"Faktura nummer 18"));

    QCOMPARE(Koer({QStringLiteral("invoice-list-pdf"), QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("-o"), Fil(QStringLiteral("l.pdf"))}).status, 0);
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Fil(QStringLiteral("l.pdf")), QStringLiteral("-")});
    p.waitForFinished();
    const QString liste = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY(liste.indexOf(u"Faktura nr. 18") >= 0 && liste.indexOf(u"Faktura nr. 18") < liste.indexOf(u"Faktura nr. 17"));
}

// What is missing is listed and nothing written; then one file for each invoice, as the window
// writes them.
void TstCli::eFakturaer()
{
    const QString mappe = Fil(QStringLiteral("ubl"));
    QVERIFY(QDir().mkpath(mappe));
    const QStringList argumenter{QStringLiteral("invoice-ubl"), QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("--dir"), mappe};
    CKoersel k = Koer(argumenter);
    QCOMPARE(k.status, 1);
    for (const char* m : {"Faktura 17: Egen forretning mangler CVR-nummer (Kunder → Egen forretning)",
                          "Faktura 17: Kunden 5 Fem har hverken EAN- eller CVR-nummer", "Faktura 18: Fakturaen mangler Deres reference",
                          "Faktura 17: Bankoplysninger mangler (Opsætning → Virksomhed...)"})
        QVERIFY2(k.fejl.contains(QString::fromUtf8(m)), qPrintable(k.fejl));
    QVERIFY(QDir(mappe).isEmpty());

    CDbSession& s = m_db->session;
    s.Udfoer(QStringLiteral("update Kunder set senr = '12345678', adresse1 = 'Torvet 1', postnr_by = '8000 Aarhus C' where nr = 0"));
    s.Udfoer(QStringLiteral("update Kunder set ean = '5790000123452' where nr = 5"));
    s.Udfoer(QStringLiteral("update Faktura set reference = 'Ordre 9'"));
    s.Udfoer(QStringLiteral("insert into Indstillinger (navn, vaerdi) values ('regnr', '1234'), ('kontonr', '12345678')"));
    k = Koer(argumenter);
    QCOMPARE(k.status, 0);
    QCOMPARE(QDir(mappe).entryList(QDir::Files), (QStringList{QStringLiteral("Faktura 17.xml"), QStringLiteral("Faktura 18.xml")}));
    const auto lavet = CEFaktura::Lav(s, {1}, CSettings().m_strBetaling);
    QVERIFY(lavet && lavet->filer.size() == 1);
    QFile f(QDir(mappe).filePath(QStringLiteral("Faktura 17.xml")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), lavet->filer.front().xml);
}

// The stored layout, the same bytes as the dialog's, and appending.
void TstCli::eksportSomDialogen()
{
    CSettings s;
    s.m_eksport.m_bAnsi = true;
    s.m_eksport.m_strFilnavn = Fil(QStringLiteral("gemt.txt"));
    for (int v : {0, 3, 7})
        s.m_eksport.m_felter.push_back(std::make_unique<CEksportFeltSettings>(CEksportFeltSettings{v, {}, 2, 1, {}}));
    QVERIFY(SaveSettings(s, m_db->mappe.path()));
    const QByteArray forventet = CEksport::Indhold(m_db->session, s.m_eksport, {1, 2})->bytes;
    QVERIFY(!forventet.isEmpty());
    QCOMPARE(Koer({QStringLiteral("export"), QStringLiteral("17"), QStringLiteral("18")}).status, 0);
    QFile gemt(Fil(QStringLiteral("gemt.txt")));
    QVERIFY(gemt.open(QIODevice::ReadOnly));
    QCOMPARE(gemt.readAll(), forventet);
    const QString andet = Fil(QStringLiteral("andet.txt"));
    QCOMPARE(Koer({QStringLiteral("export"), QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("-o"), andet}).status, 0);
    QCOMPARE(Koer({QStringLiteral("export"), QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("-o"), andet, QStringLiteral("--append")}).status, 0);
    QFile f(andet);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), forventet + forventet);
}

// The CSV of the report as the program makes it; --only leaves the others out.
void TstCli::rapportSomProgrammet()
{
    m_db->session.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (6, 'Seks')"));
    m_db->session.Udfoer(QStringLiteral("insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) values (2, 6, -1, -1, -1, 'Mur', '', '')"));
    m_db->session.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (2, 1, 1, 300, 300, '2026-03-01', '', 0)"));
    CRapport::CIndstillinger ind;
    ind.arter = {CRapport::Kunder, CRapport::Medarbejdere};
    ind.lister = *CRapport::CValgLister::Laes(m_db->session);
    ind.faktureret = true;
    const QByteArray forventet = CRapport::Csv(CRapport::Lav(m_db->session, ind, QDate::currentDate()));
    QCOMPARE(Koer({QStringLiteral("report"), QStringLiteral("--level"), QStringLiteral("kunder"), QStringLiteral("--level"), QStringLiteral("2"),
                   QStringLiteral("--invoiced"), QStringLiteral("--csv"), Fil(QStringLiteral("r.csv"))})
                 .status,
             0);
    QFile f(Fil(QStringLiteral("r.csv")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), forventet);
    f.close();

    QCOMPARE(Koer({QStringLiteral("report"), QStringLiteral("--level"), QStringLiteral("kunder"), QStringLiteral("--only"), QStringLiteral("kunder=6"),
                   QStringLiteral("--from"), QStringLiteral("2026-01-01"), QStringLiteral("--to"), QStringLiteral("2026-12-31"),
                   QStringLiteral("--csv"), Fil(QStringLiteral("r.csv"))})
                 .status,
             0);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray kun = f.readAll();
    QVERIFY(kun.contains("6 Seks") && !kun.contains("5 Fem"));
    f.close();

    // Under allesager a number is an independent case, hN a main group: case 1 and main group 1 apart
    m_db->session.Udfoer(QStringLiteral("insert into hoved (id, txt, fakttxt, idtxt) values (1, 'Rådgivning', '', 'R')"));
    m_db->session.Udfoer(QStringLiteral("insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) "
                                        "values (3, 5, -1, 1, -1, '', '', '')"));
    m_db->session.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (3, 1, 1, 300, 300, '2026-03-01', '', 0)"));
    for (const auto& [kun, med, uden] : {std::tuple{"allesager=1", "Tag", "Rådgivning"}, std::tuple{"allesager=h1", "Rådgivning", "Tag"}}) {
        QCOMPARE(Koer({QStringLiteral("report"), QStringLiteral("--level"), QStringLiteral("allesager"), QStringLiteral("--only"),
                       QString::fromUtf8(kun), QStringLiteral("--csv"), Fil(QStringLiteral("r.csv"))})
                     .status,
                 0);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(f.readAll());
        f.close();
        QVERIFY2(csv.contains(QString::fromUtf8(med)) && !csv.contains(QString::fromUtf8(uden)), qPrintable(csv));
    }
    QCOMPARE(Koer({QStringLiteral("report"), QStringLiteral("--level"), QStringLiteral("dage"), QStringLiteral("--pdf"), Fil(QStringLiteral("r.pdf"))}).status, 0);
    QVERIFY(QFile(Fil(QStringLiteral("r.pdf"))).size() > 1000);
}

// All or nothing, and refused while the program holds the data.
void TstCli::import()
{
    QFile csv(Fil(QStringLiteral("kunder.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("Nr;Navn\r\n40;\"Fyrre A/S\"\r\n41;Enogfyrre\r\n");
    csv.close();
    const QStringList argumenter{QStringLiteral("import-customers"), Fil(QStringLiteral("kunder.csv")), QStringLiteral("--map"), QStringLiteral("kundenummer=1"),
                                 QStringLiteral("--map"), QStringLiteral("navn=2"), QStringLiteral("--skip-first")};
    {
        QLockFile laas(Fil(QStringLiteral("pelvaro.lock")));
        QVERIFY(laas.tryLock(0));
        QCOMPARE(Koer(argumenter).status, 2);
    }
    QCOMPARE(Antal(m_db->session, QStringLiteral("select count(*) from Kunder where nr in (40, 41)")), 0);
    const CKoersel k = Koer(argumenter);
    QVERIFY2(k.status == 0, qPrintable(k.fejl));
    QCOMPARE(Antal(m_db->session, QStringLiteral("select count(*) from Kunder where navn = 'Fyrre A/S'")), 1);
    QCOMPARE(Koer({QStringLiteral("import-customers"), Fil(QStringLiteral("kunder.csv")), QStringLiteral("--map"), QStringLiteral("farve=1")}).status, 1);
}

void TstCli::kopiGendannelseOgTjek()
{
    // No database at all: the data cannot be opened
    QProcess p;
    QTemporaryDir tom;
    p.start(QStringLiteral(PELVARO_CLI), {QStringLiteral("--data-dir"), tom.path(), QStringLiteral("check")});
    p.waitForFinished();
    QCOMPARE(p.exitCode(), 2);
    // Restoring into a data directory that does not exist says so
    p.start(QStringLiteral(PELVARO_CLI), {QStringLiteral("--data-dir"), tom.filePath(QStringLiteral("findes-ikke")), QStringLiteral("restore"),
                                          Fil(QStringLiteral("pelvaro.db"))});
    p.waitForFinished();
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(u"findes ikke"));

    // check only reads: the own business is not put back, a missing table is damage
    m_db->session.Udfoer(QStringLiteral("delete from Kunder where nr = 0"));
    QCOMPARE(Koer({QStringLiteral("check")}).status, 0);
    QCOMPARE(Antal(m_db->session, QStringLiteral("select count(*) from Kunder where nr = 0")), 0);

    QCOMPARE(Koer({QStringLiteral("check")}).status, 0);
    const QString kopi = Fil(QStringLiteral("kopi.db"));
    QCOMPARE(Koer({QStringLiteral("backup"), QStringLiteral("-o"), kopi}).status, 0);
    QVERIFY(CSikkerhedskopi::Kontroller(kopi));
    // Never onto the live database or its journal
    for (const char* fil : {"pelvaro.db", "pelvaro.db-wal"})
        QCOMPARE(Koer({QStringLiteral("backup"), QStringLiteral("-o"), Fil(QString::fromLatin1(fil))}).status, 2);
    QCOMPARE(Koer({QStringLiteral("check")}).status, 0);
    // A link to an invoice that is gone: check finds it
    m_db->session.Udfoer(QStringLiteral("delete from Faktura where id = 1"));
    const CKoersel tjek = Koer({QStringLiteral("check")});
    QCOMPARE(tjek.status, 3);
    QVERIFY(tjek.ud.contains(u"faktura, der ikke findes"));
    m_db->session.Close();
    QCOMPARE(Koer({QStringLiteral("restore"), kopi}).status, 0);
    m_db->session.Open(Fil(QStringLiteral("pelvaro.db")));
    QCOMPARE(Antal(m_db->session, QStringLiteral("select count(*) from Faktura where id = 1")), 1);
    QCOMPARE(CSikkerhedskopi::Kopier(m_db->mappe.path()).size(), 1);   // the data before the restore
    QCOMPARE(Koer({QStringLiteral("restore"), Fil(QStringLiteral("kunder.csv"))}).status, 1);
    m_db->session.Udfoer(QStringLiteral("drop table Periode"));
    QCOMPARE(Koer({QStringLiteral("check")}).status, 3);
    QVERIFY(!m_db->session.TabelFindes(QStringLiteral("Periode")));
}

// The commands on a server: check, a copy to a data directory and to an empty database there
// (a second time refused), restore only into an empty one, and an unreachable server told
// within the connection's time limit.
void TstCli::serveren()
{
    if (TestServer().isEmpty())
        QSKIP("Ingen testserver: PELVARO_TEST_PG er ikke sat.");
    const QString url = m_db->session.Sti();
    const auto server = [&](const QStringList& a) { return Koer(QStringList{QStringLiteral("--database"), url} + a); };
    CKoersel k = server({QStringLiteral("check")});
    QVERIFY2(k.status == 0 && k.ud.contains(QStringLiteral("Ingen fejl fundet")), qPrintable(k.ud + k.fejl));

    const QString mappe = Fil(QStringLiteral("kopi"));
    k = server({QStringLiteral("copy-to"), mappe});
    QVERIFY2(k.status == 0, qPrintable(k.fejl));
    k = Koer({QStringLiteral("--data-dir"), mappe, QStringLiteral("report"), QStringLiteral("--level"), QStringLiteral("kunder"),
              QStringLiteral("--csv"), Fil(QStringLiteral("fil.csv"))});
    QVERIFY2(k.status == 0, qPrintable(k.fejl));
    k = server({QStringLiteral("report"), QStringLiteral("--level"), QStringLiteral("kunder"), QStringLiteral("--csv"), Fil(QStringLiteral("server.csv"))});
    QVERIFY2(k.status == 0, qPrintable(k.fejl));
    QFile a(Fil(QStringLiteral("fil.csv"))), b(Fil(QStringLiteral("server.csv")));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());

    CTomtLager tom;
    k = server({QStringLiteral("copy-to"), tom.sti});
    QVERIFY2(k.status == 0, qPrintable(k.fejl));
    k = server({QStringLiteral("copy-to"), tom.sti});
    QCOMPARE(k.status, 1);
    QVERIFY2(k.fejl.contains(QStringLiteral("ikke tom")), qPrintable(k.fejl));
    k = server({QStringLiteral("restore"), QDir(mappe).filePath(QStringLiteral("pelvaro.db"))});
    QCOMPARE(k.status, 1);

    QElapsedTimer ur;
    ur.start();
    k = Koer({QStringLiteral("--database"), QStringLiteral("postgresql://ingen:hemmelig@127.0.0.1:1/pelvaro"), QStringLiteral("check")});
    QCOMPARE(k.status, 2);
    QVERIFY(ur.elapsed() < 10000);
    QVERIFY2(k.fejl.contains(QStringLiteral("ingen forbindelse")) && !k.fejl.contains(QStringLiteral("hemmelig")), qPrintable(k.fejl));
}

namespace {

mode_t Rettigheder(const QString& sti)
{
    struct stat st {};
    return ::stat(QFile::encodeName(sti).constData(), &st) == 0 ? (st.st_mode & 0777) : 07777;
}

QString SkrivFil(const QString& sti, const QByteArray& indhold)
{
    QFile f(sti);
    return f.open(QIODevice::WriteOnly) && f.write(indhold) == indhold.size() ? sti : QString();
}

// What writers stopped half-way left in the folder: files and folders named by their process.
QStringList Rester(const QString& mappe)
{
    return QDir(mappe).entryList({QStringLiteral("*.pelvaro-*")}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// A copy that carries a trigger emptying the registrations on an ordinary write, and a view: a
// restore refuses it naming them, or puts it back without them when asked (the copy stays as
// it was). In the live file they stop the commands that write, check names them, and
// check --repair removes them after a copy; the data are untouched throughout.
void TstCli::fremmedeObjekter()
{
    const QString kopi = Fil(QStringLiteral("kopi.db"));
    QCOMPARE(Koer({QStringLiteral("backup"), QStringLiteral("-o"), kopi}).status, 0);
    const QString udloeser = QStringLiteral("create trigger t after insert on Kunder begin delete from Sager; end");
    {
        CDbSession k;
        k.Open(kopi);
        k.Udfoer(udloeser);
        k.Udfoer(QStringLiteral("create view v as select * from Kunder"));
    }
    m_db->session.Close();
    CKoersel k = Koer({QStringLiteral("restore"), kopi});
    QCOMPARE(k.status, 1);
    QVERIFY2(k.fejl.contains(QStringLiteral("udløseren t på Kunder, visningen v")), qPrintable(k.fejl));
    k = Koer({QStringLiteral("restore"), kopi, QStringLiteral("--repair")});
    QVERIFY2(k.status == 0, qPrintable(k.fejl));
    {
        CDbSession d;
        d.Open(Fil(QStringLiteral("pelvaro.db")));
        QCOMPARE(FremmedeSkemaobjekter(d), QStringList{});
        QCOMPARE(Antal(d, QStringLiteral("select count(*) from Sager")), 1);
        CDbSession c;
        c.AabnLaesning(kopi);
        QCOMPARE(FremmedeSkemaobjekter(c).size(), 2);
        d.Udfoer(udloeser);
    }
    const QString csv = SkrivFil(Fil(QStringLiteral("nye.csv")), "Ny kunde\n");
    const QStringList importer{QStringLiteral("import-customers"), csv, QStringLiteral("--map"), QStringLiteral("navn=1")};
    k = Koer(importer);
    QCOMPARE(k.status, 2);
    QVERIFY2(k.fejl.contains(QStringLiteral("udløseren t på Kunder")) && k.fejl.contains(QStringLiteral("check --repair")), qPrintable(k.fejl));
    k = Koer({QStringLiteral("check")});
    QCOMPARE(k.status, 3);
    QVERIFY2(k.ud.contains(QStringLiteral("udløseren t på Kunder")), qPrintable(k.ud));
    const qsizetype kopier = CSikkerhedskopi::Kopier(m_db->mappe.path()).size();
    k = Koer({QStringLiteral("check"), QStringLiteral("--repair")});
    QVERIFY2(k.status == 0, qPrintable(k.ud + k.fejl));
    QVERIFY2(k.ud.contains(QStringLiteral("Fjernet: udløseren t på Kunder.")), qPrintable(k.ud));
    QCOMPARE(CSikkerhedskopi::Kopier(m_db->mappe.path()).size(), kopier + 1);
    QCOMPARE(Koer(importer).status, 0);
    CDbSession d;
    d.Open(Fil(QStringLiteral("pelvaro.db")));
    QCOMPARE(Antal(d, QStringLiteral("select count(*) from Sager")), 1);
    QCOMPARE(Antal(d, QStringLiteral("select count(*) from Kunder where navn = 'Ny kunde'")), 1);
}

// Under the usual umask (022) what the program makes is its owner's alone: a new data directory
// and its database, a copy, and the copies folder. An import that meets a full disk exits 2
// with the reason, and nothing of it is kept.
void TstCli::rettighederOgFuldDisk()
{
    const mode_t foer = ::umask(022);
    const QString ny = Fil(QStringLiteral("ny"));
    QCOMPARE(Koer({QStringLiteral("copy-to"), ny}).status, 0);
    const QString kopi = Fil(QStringLiteral("kopi.db"));
    QCOMPARE(Koer({QStringLiteral("backup"), QStringLiteral("-o"), kopi}).status, 0);
    m_db->session.Close();
    QCOMPARE(Koer({QStringLiteral("restore"), kopi}).status, 0);
    ::umask(foer);
    QCOMPARE(Rettigheder(ny), mode_t(0700));
    QCOMPARE(Rettigheder(QDir(ny).filePath(QStringLiteral("pelvaro.db"))), mode_t(0600));
    QCOMPARE(Rettigheder(kopi), mode_t(0600));
    const QString backups = CSikkerhedskopi::Mappe(m_db->mappe.path());
    QCOMPARE(Rettigheder(backups), mode_t(0700));
    for (const CSikkerhedskopi::CKopi& k : CSikkerhedskopi::Kopier(m_db->mappe.path()))
        QCOMPARE(Rettigheder(k.sti), mode_t(0600));

    QByteArray linier;
    for (int i = 0; i < 20000; ++i)
        linier += "Kunde nummer " + QByteArray::number(i) + " med et langt navn\n";
    const QString csv = SkrivFil(Fil(QStringLiteral("mange.csv")), linier);
    std::signal(SIGXFSZ, SIG_IGN);   // a file grown past the limit fails its write, as on a full disk
    QProcess p;
    p.start(QStringLiteral("prlimit"), {QStringLiteral("--fsize=300000"), QStringLiteral(PELVARO_CLI), QStringLiteral("--data-dir"),
                                        m_db->mappe.path(), QStringLiteral("import-customers"), csv, QStringLiteral("--map"),
                                        QStringLiteral("navn=1")});
    QVERIFY(p.waitForFinished(60000));
    const QString fejl = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 2);
    // with the reason after the message
    QVERIFY2(fejl.contains(QRegularExpression(QStringLiteral("Kunderne kunne ikke gemmes\\. Ingen kunder blev importeret\\. \\S"))), qPrintable(fejl));
    CDbSession d;
    d.Open(Fil(QStringLiteral("pelvaro.db")));
    QCOMPARE(Antal(d, QStringLiteral("select count(*) from Kunder where navn like 'Kunde nummer%'")), 0);
}

void TstCli::draebteSkrivere_data()
{
    QTest::addColumn<QString>("skriver");
    QTest::newRow("copy-to MAPPE") << "copy-to";
    QTest::newRow("invoice-ubl --dir") << "invoice-ubl";
    QTest::newRow("backup -o") << "backup";
}

// Each writer killed at random points while it writes: what it leaves is its target whole or
// not at all, and the next run of it in the same folder completes and removes every temporary
// the killed ones left.
void TstCli::draebteSkrivere()
{
    QFETCH(QString, skriver);
    CDbSession& s = m_db->session;
    // Enough to write for a while: 300 invoices ready as e-invoices, 30,000 registrations.
    s.Udfoer(QStringLiteral("update Kunder set senr = '12345678', adresse1 = 'Torvet 1', postnr_by = '8000 Aarhus C' where nr = 0"));
    s.Udfoer(QStringLiteral("update Kunder set ean = '5790000123452' where nr = 5"));
    s.Udfoer(QStringLiteral("insert into Indstillinger (navn, vaerdi) values ('regnr', '1234'), ('kontonr', '12345678')"));
    {
        CDbTransaktion t(s);
        for (int i = 0; i < 300; ++i) {
            const qint64 id = NyNoegle(
                s, QStringLiteral("insert into Faktura (nr, kundenr, dato, srcialt, ialt, reference) values (?, 5, '2026-03-01', 0, 100, 'R') returning id"),
                {QString::number(1000 + i)});
            s.Udfoer(QStringLiteral("insert into dest (faktid, lbnr, txt, regn, ialt, moms) values (?, 1, 'Rådgivning', '', 100, 1)"), {id});
        }
        for (int i = 0; i < 30000; ++i)
            s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (1, 1, 1, 450, 450, ?, 'en kommentar', 0)"),
                     {QDate(2026, 1, 1).addDays(i % 300)});
        t.Commit();
    }
    const QString maal = Fil(QStringLiteral("maal"));
    QVERIFY(QDir().mkpath(maal));
    QStringList argumenter;
    if (skriver == u"copy-to") {
        argumenter = {QStringLiteral("copy-to"), QDir(maal).filePath(QStringLiteral("kopi"))};
    } else if (skriver == u"backup") {
        argumenter = {QStringLiteral("backup"), QStringLiteral("-o"), QDir(maal).filePath(QStringLiteral("kopi.db"))};
    } else {
        argumenter = {QStringLiteral("invoice-ubl")};
        for (int i = 0; i < 300; ++i)
            argumenter << QString::number(1000 + i);
        argumenter << QStringLiteral("--dir") << maal;
    }
    // From the server when the tests run there: its backup goes through a folder of its own.
    if (!TestServer().isEmpty())
        argumenter = QStringList{QStringLiteral("--database"), s.Sti()} + argumenter;
    // How long a whole run takes, to kill within it.
    QElapsedTimer ur;
    ur.start();
    CKoersel k = Koer(argumenter);
    QVERIFY2(k.status == 0, qPrintable(k.fejl));
    const qint64 varighed = std::max<qint64>(ur.elapsed(), 10);
    // 100 kills of each on a file; a run from the server takes three times as long, so 30 there
    // (PELVARO_DRAB sets another number).
    const int drab = qEnvironmentVariableIntValue("PELVARO_DRAB") > 0 ? qEnvironmentVariableIntValue("PELVARO_DRAB")
                     : TestServer().isEmpty()                         ? 100
                                                                      : 30;
    int efterladt = 0;
    for (int i = 0; i < drab; ++i) {
        QDir(maal).removeRecursively();
        QVERIFY(QDir().mkpath(maal));
        QProcess p;
        p.start(QStringLiteral(PELVARO_CLI), QStringList{QStringLiteral("--data-dir"), m_db->mappe.path()} + argumenter);
        QVERIFY(p.waitForStarted());
        QThread::msleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(varighed)));
        p.kill();
        p.waitForFinished();
        const QString kopi = QDir(maal).filePath(QStringLiteral("kopi"));
        efterladt += static_cast<int>(Rester(maal).size() + Rester(kopi).size());
        // A database the killed copy left is complete, or there is none.
        if (skriver == u"copy-to" && QFileInfo::exists(QDir(kopi).filePath(QStringLiteral("pelvaro.db")))) {
            CDbSession c;
            c.AabnLaesning(QDir(kopi).filePath(QStringLiteral("pelvaro.db")));
            QCOMPARE(Antal(c, QStringLiteral("select count(*) from Sager")), 30001);
            continue;
        }
        k = Koer(argumenter);
        QVERIFY2(k.status == 0, qPrintable(k.fejl));
        QCOMPARE(Rester(maal), QStringList{});
        QCOMPARE(Rester(kopi), QStringList{});
    }
    qInfo("%d drab, %d rester fundet efter dem og fjernet af den næste kørsel", drab, efterladt);
}

// The server stops while a copy is written into it: the copy ends with one message in Danish
// that names the cause, and nothing of it is kept.
void TstCli::kopiTilServerDerStopper()
{
    if (TestServer().isEmpty())
        QSKIP("Ingen testserver: PELVARO_TEST_PG er ikke sat.");
    QTemporaryDir data;
    {
        CDbSession f;
        f.Create(QDir(data.path()).filePath(QStringLiteral("pelvaro.db")));
        SikrAlleTabeller(f);
        CDbTransaktion t(f);
        for (int i = 0; i < 100000; ++i)
            f.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values (1, 1, 1, 450, 450, ?, 'x', 0)"),
                     {QDate(2026, 1, 1).addDays(i % 300)});
        t.Commit();
    }
    CTomtLager tom;
    QProcess p;
    p.start(QStringLiteral(PELVARO_CLI), {QStringLiteral("--data-dir"), data.path(), QStringLiteral("copy-to"), tom.sti});
    QVERIFY(p.waitForStarted());
    QThread::msleep(700);
    QVERIFY(Klynge("stands"));
    QVERIFY(p.waitForFinished(60000));
    QVERIFY(Klynge("fortsaet"));
    const QString fejl = QString::fromUtf8(p.readAllStandardError()).trimmed();
    QCOMPARE(p.exitCode(), 2);
    QCOMPARE(fejl, QStringLiteral("Dataene kunne ikke kopieres: Forbindelsen til serveren er afbrudt."));
    CDbSession s;
    s.Open(tom.sti);
    QCOMPARE(s.Tabeller(), QStringList{});
}

void TstCli::udstedelse_data()
{
    QTest::addColumn<QStringList>("kommando");   // writes invoice 17 to the file "ud"
    QTest::addColumn<QString>("art");
    QTest::newRow("pdf") << QStringList{QStringLiteral("invoice-pdf"), QStringLiteral("17"), QStringLiteral("-o")} << QStringLiteral("pdf");
    QTest::newRow("e-faktura") << QStringList{QStringLiteral("invoice-ubl"), QStringLiteral("17"), QStringLiteral("-o")} << QStringLiteral("ubl");
    QTest::newRow("eksport") << QStringList{QStringLiteral("export"), QStringLiteral("17"), QStringLiteral("-o")} << QStringLiteral("eksport");
}

// Each command that sends an invoice out issues the draft, says so, and keeps exactly the bytes it
// wrote as the voucher, which "voucher" writes back; a second run issues nothing. "verify" and
// "check" agree with it until one øre is changed behind the program's back.
void TstCli::udstedelse()
{
    QFETCH(QStringList, kommando);
    QFETCH(QString, art);
    CDbSession& s = m_db->session;
    s.Udfoer(QStringLiteral("update Kunder set senr = '12345678', adresse1 = 'Torvet 1', postnr_by = '8000 Aarhus C' where nr = 0"));
    s.Udfoer(QStringLiteral("update Kunder set ean = '5790000123452' where nr = 5"));
    s.Udfoer(QStringLiteral("update Faktura set reference = 'Ordre 9'"));
    s.Udfoer(QStringLiteral("insert into Indstillinger (navn, vaerdi) values ('regnr', '1234'), ('kontonr', '12345678')"));
    CSettings indstillinger;
    indstillinger.m_eksport.m_felter.push_back(std::make_unique<CEksportFeltSettings>(CEksportFeltSettings{0, {}, 2, 1, {}}));
    QVERIFY(SaveSettings(indstillinger, m_db->mappe.path()));

    const QString ud = Fil(QStringLiteral("ud"));
    CKoersel k = Koer(kommando + QStringList{ud});
    QCOMPARE(k.status, 0);
    QCOMPARE(k.fejl, QStringLiteral("Faktura 17 er udstedt.\n"));
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from \"Udstedte\" where faktid = 1")), 1);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from \"Bilag\" where faktid = 1 and art = ?"), {art}), 1);
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from \"Fakturalog\" where faktid = 1")), 1);
    QFile skrevet(ud);
    QVERIFY(skrevet.open(QIODevice::ReadOnly));
    const QByteArray bytes = skrevet.readAll();
    const QString bilag = Fil(QStringLiteral("bilag"));
    QCOMPARE(Koer({QStringLiteral("voucher"), QStringLiteral("17"), QStringLiteral("-o"), bilag}).status, 0);
    QFile tilbage(bilag);
    QVERIFY(tilbage.open(QIODevice::ReadOnly));
    QCOMPARE(tilbage.readAll(), bytes);

    k = Koer(kommando + QStringList{ud});
    QCOMPARE(k.status, 0);
    QCOMPARE(k.fejl, QString());
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from \"Fakturalog\"")), 1);

    k = Koer({QStringLiteral("verify")});
    QCOMPARE(k.status, 0);
    QCOMPARE(k.ud, QStringLiteral("1 udstedte fakturaer og 1 rækker i loggen stemmer.\n"));
    s.Udfoer(QStringLiteral("update dest set ialt = ialt + 0.01 where faktid = 1"));
    k = Koer({QStringLiteral("verify")});
    QCOMPARE(k.status, 3);
    QVERIFY2(k.ud.contains(QStringLiteral("Faktura 17 stemmer ikke med det, der blev udstedt")), qPrintable(k.ud));
    k = Koer({QStringLiteral("check")});
    QCOMPARE(k.status, 3);
    QVERIFY2(k.ud.contains(QStringLiteral("Faktura 17 stemmer ikke med det, der blev udstedt")), qPrintable(k.ud));
}

// A credit note printed: its own heading, number and the invoice it credits, with the amounts
// credited.
void TstCli::kreditnotaUdskrives()
{
    CDbSession& s = m_db->session;
    QVERIFY(CUdstedelse::Udsted(s, 1, {}));
    const auto kredit = CUdstedelse::Kreditnota(s, 1, {}, true);
    QVERIFY(kredit);
    const QString nr = Udpak(CFakturering::LaesFaktura(s, *kredit))->nr;
    const CKoersel k = Koer({QStringLiteral("invoice-pdf"), nr, QStringLiteral("-o"), Fil(QStringLiteral("k.pdf"))});
    QCOMPARE(k.status, 0);
    QCOMPARE(k.fejl, QStringLiteral("Faktura %1 er udstedt.\n").arg(nr));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Fil(QStringLiteral("k.pdf")), QStringLiteral("-")});
    p.waitForFinished();
    const QString tekst = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& t : QStringList{QStringLiteral("KREDITNOTA"), QStringLiteral("Kreditnota nummer ") + nr, QStringLiteral("Krediterer faktura nr. 17 af 31/1 2026"),
                             QStringLiteral("-900,00"), QStringLiteral("-1.125,00")})
        QVERIFY2(tekst.contains(t), qPrintable(t + u'\n' + tekst));
    QVERIFY(!tekst.contains(QStringLiteral("FAKTURA")));
    // The hours of all the lines credited are billable again.
    QCOMPARE(Antal(s, QStringLiteral("select count(*) from src")), 0);
    QCOMPARE(Antal(s, QStringLiteral("select faktur from Sager where id = 1")), 0);
}

QTEST_GUILESS_MAIN(TstCli)
#include "tst_cli.moc"
