/*
 * Tests the employee, customer, price and registration commands and the customer import against a
 * real database, which init makes anew for each test function and data row. Tests that need linked
 * data call Fixture first, and the row numbers they use follow from the order of its inserts.
 * Several take the row counts per table before a command and compare them afterwards, either
 * unchanged or less the rows that should have gone. The import tests write their bytes through
 * Fil, run the importer on that path and check the result, the message made from it and the rows
 * stored.
 */
#include "core/data/sagtabel.h"
#include "core/masterdata/ansatte.h"
#include "core/masterdata/kundeimport.h"
#include "core/masterdata/kunder.h"
#include "core/masterdata/priser.h"
#include "core/registration/registrering.h"
#include "core/storage/laespost.h"
#include "core/storage/sikkerhedskopi.h"

#include "testdb.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>


// The slots share one database through two pointers, so a slot must not keep rows, tables or
// sessions beyond its own run. The last one, kommandoerMeddelerDetDeAendrer, replaces the database
// itself several times by calling cleanup and init directly.
class TstStamdata : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sletMedarbejder();
    void nyeMedarbejdereOgOmdoebning();
    void sletKunde_data();
    void sletKunde();
    void omnummereringFlytterSagerOgFakturaer();
    void kundenumreIndenforGraensen();
    void kundefelter();
    void kolonnelaeser_data();
    void kolonnelaeser();
    void importer();
    void importFejl_data();
    void importFejl();
    void importKanAfbrydes();
    void importAfviserBrugteNumre_data();
    void importAfviserBrugteNumre();
    void kommandoerMeddelerDetDeAendrer();

private:
    void Fixture();
    QString Fil(const QByteArray& indhold);

    CTestDatabase* m_db = nullptr;
    // Points into the object m_db owns, so it must not be deleted, and it is valid only from init
    // to the following cleanup.
    CDbSession* m_s = nullptr;
};

// Qt Test calls this before each test function and before each row of a data-driven one, so
// automatic row numbers start over every time and no row sees what another stored.
void TstStamdata::init()
{
    m_db = new CTestDatabase;
    m_s = &m_db->session;
}

// Leaves both pointers dangling. Whoever calls it by hand must call init before touching them, and
// also before the function ends, since Qt Test calls cleanup once more and would otherwise delete
// the same object twice.
void TstStamdata::cleanup() { delete m_db; }

// The file name is the same on each call, so a second call in one test overwrites the first file
// and returns the same path; run the import on one file before writing the next. An empty path
// means that the file could not be opened.
QString TstStamdata::Fil(const QByteArray& indhold)
{
    const QString sti = m_db->mappe.filePath(QStringLiteral("kunder.csv"));
    QFile f(sti);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(indhold);
    // The destructor of f closes the file on return, which puts all bytes on disk before the
    // importer opens it.
    return sti;
}

// Two employees, customers 5 and 6 (and a second customer with number 6), each with a case,
// registrations, an invoice with a line and links, and prices.
void TstStamdata::Fixture()
{
    // The order of the inserts matters, because later rows name earlier ones by the numbers a new
    // database hands out. Employees get 1 and 2. The customers get ids 2, 3 and 4, as id 1 is
    // already there. Case 1 belongs to customer number 5 and case 2 to number 6, and the
    // registrations become 1 to 4 in the order written.
    CDbSession& s = *m_s;
    s.Udfoer(QStringLiteral("insert into Medarbejdere (navn) values ('Anne'), ('Bo')"));
    s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (5, 'Fem'), (6, 'Seks'), (6, 'Også seks')"));
    s.Udfoer(QStringLiteral("insert into hoved (txt, fakttxt, idtxt) values ('H', 'H', 'H')"));
    s.Udfoer(QStringLiteral("insert into Sagsinfo (kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) values "
                            "(5, -1, 1, -1, '', '', ''), (6, -1, 1, -1, '', '', '')"));
    // The flag in the last column agrees with the links below: registrations 1 and 2 are on
    // invoice 1, 3 is on invoice 2, and 4 is on none. Change the two together, as the tests delete
    // both linked and unlinked registrations.
    s.Udfoer(QStringLiteral("insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
                            "(1, 1, 1, 1, 1, '2026-01-01', '', 1), (1, 2, 1, 1, 1, '2026-01-01', '', 1), "
                            "(2, 1, 1, 1, 1, '2026-01-02', '', 1), (2, 2, 1, 1, 1, '2026-01-02', '', 0)"));
    s.Udfoer(QStringLiteral("insert into Faktura (nr, kundenr, dato, srcialt, ialt) values ('1', 5, '2026-01-31', 2, 2), ('2', 6, '2026-01-31', 1, 1)"));
    s.Udfoer(QStringLiteral("insert into dest (faktid, lbnr, txt, regn, ialt, moms) values (1, 1, 'a', '', 2, 1), (2, 1, 'b', '', 1, 1)"));
    s.Udfoer(QStringLiteral("insert into src (sagid, faktid) values (1, 1), (2, 1), (3, 2)"));
    // The third price has employee number 0, which is no employee here, so deleting employee 1
    // must take one price and leave two.
    s.Udfoer(QStringLiteral("insert into Priser (hovedid, underid, ansatnr, pris) values (0, 0, 1, 500), (0, 0, 2, 600), (0, 0, 0, 400)"));
}

void TstStamdata::sletMedarbejder()
{
    Fixture();
    // The employee, registrations 1 and 3, their links and the employee's own price
    const auto forventet = Uden(Optaelling(*m_s), {{QStringLiteral("Medarbejdere"), 1}, {QStringLiteral("Sager"), 2},
                                                   {QStringLiteral("src"), 2}, {QStringLiteral("Priser"), 1}});
    QVERIFY(CAnsatte::SletMedarbejder(*m_s, 1));
    QCOMPARE(Optaelling(*m_s), forventet);
    // Counts alone cannot tell whose rows went, so these two look at the rows themselves.
    // Registration 2 is employee 2's and sits on the same invoice as the deleted registration 1;
    // its link must remain.
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sager where ansatnr = 1")), 0);
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from src where sagid = 2")), 1);
}

void TstStamdata::nyeMedarbejdereOgOmdoebning()
{
    // Both get the same default name, so the number is what tells them apart.
    const auto a = CAnsatte::NyMedarbejder(*m_s);
    const auto b = CAnsatte::NyMedarbejder(*m_s);
    QVERIFY(a && b);
    QCOMPARE(a->navn, QStringLiteral("Ny medarbejder"));
    QVERIFY(a->nr != b->nr);
    // Quotes, a percent sign and Danish letters would show up as a broken statement or a changed
    // text if the name were pasted into the SQL or used as a format.
    QVERIFY(CAnsatte::Omdoeb(*m_s, b->nr, QStringLiteral("O'Hara \"æøå\" %d")));
    CAnsatTabel t(*m_s);
    CAnsatPost p;
    QVERIFY(t.Find(b->nr, p));
    QCOMPARE(p.navn, QStringLiteral("O'Hara \"æøå\" %d"));
    // Renaming an employee that does not exist must fail and must not create one. The table starts
    // empty here, so the count stays at the two made above.
    QVERIFY(!CAnsatte::Omdoeb(*m_s, 999, QStringLiteral("x")));
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Medarbejdere")), 2);
}

void TstStamdata::sletKunde_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("nr");
    // The rows expected to disappear, per table. Customer 5 has case 1 with registrations 1 and 2,
    // and invoice 1 with one line and two links.
    QTest::addColumn<CAntalPerTabel>("fjernet");
    // ids: 1 own business, 2 customer 5, 3 and 4 customer 6
    QTest::newRow("kunde med egne sager og fakturaer")
        << 2 << 5
        << CAntalPerTabel{{QStringLiteral("Kunder"), 1}, {QStringLiteral("Sagsinfo"), 1}, {QStringLiteral("Sager"), 2},
                              {QStringLiteral("Faktura"), 1}, {QStringLiteral("dest"), 1}, {QStringLiteral("src"), 2}};
    // Cases and invoices refer to a customer by number, not by id. Id 4 still has number 6 after
    // id 3 is gone, so case 2 and invoice 2 must stay and one customer row is all that goes.
    QTest::newRow("nummeret deles med en anden kunde") << 3 << 6 << CAntalPerTabel{{QStringLiteral("Kunder"), 1}};
}

void TstStamdata::sletKunde()
{
    QFETCH(int, id);
    QFETCH(int, nr);
    QFETCH(CAntalPerTabel, fjernet);
    Fixture();
    // Must be counted before the deletion; Uden then takes the expected losses from it, so a row
    // lost in some other counted table fails the comparison as well.
    const auto forventet = Uden(Optaelling(*m_s), fjernet);
    QVERIFY(CKunder::Slet(*m_s, id, nr));
    QCOMPARE(Optaelling(*m_s), forventet);
}

void TstStamdata::omnummereringFlytterSagerOgFakturaer()
{
    // The last argument of Gem is the number the customer had until now, and the record carries
    // the new one. The second call therefore passes 7, not 5: the case and the invoice already
    // moved to 7 in the first, and have to be found there to follow on to 8.
    Fixture();
    CKundeTabel kunder(*m_s);
    CKundePost k;
    QVERIFY(kunder.Find(2, k));
    k.nr = 7;   // 5 -> 7
    QVERIFY(CKunder::Gem(*m_s, k, 5));
    k.nr = 8;   // and on to 8 before anything else
    QVERIFY(CKunder::Gem(*m_s, k, 7));
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo where kundenr = 8")), 1);
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Faktura where kundenr = 8")), 1);
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo where kundenr in (5, 7)")), 0);
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo where kundenr = 6")), 1);   // others untouched
    // The highest number in use is now 8, so 9 is next, and a new customer gets that same number.
    QCOMPARE(CKunder::NaesteNummer(*m_s), 9);
    const auto ny = CKunder::NyKunde(*m_s);
    QVERIFY(ny);
    QCOMPARE(ny->nr, 9);
    QVERIFY(ny->navn.isEmpty());
}

void TstStamdata::kundenumreIndenforGraensen()
{
    Fixture();
    CBeskedLog log;
    const auto foer = Optaelling(*m_s);
    CKundeTabel kunder(*m_s);
    CKundePost k;
    QVERIFY(kunder.Find(2, k));   // customer 5
    // A number held by another customer would merge the two; outside the range it is refused too
    const struct {
        qint32 nr;
        QString besked;
    } afvist[] = {{6, QStringLiteral("Kundenummer 6 bruges allerede af 6 Seks.")},
                  {-3, QStringLiteral("Kundenummeret skal ligge mellem 1 og 999999999.")},
                  {0, QStringLiteral("Kundenummeret skal ligge mellem 1 og 999999999.")},
                  {CKunder::HoejesteNummer + 1, QStringLiteral("Kundenummeret skal ligge mellem 1 og 999999999.")}};
    for (const auto& a : afvist) {
        // Emptied for each number, so the comparison below also proves that a refusal gives
        // exactly one message.
        log.tekster.clear();
        k.nr = a.nr;
        QVERIFY(!Gjort(CKunder::Gem(*m_s, k, 5)));
        QCOMPARE(log.tekster, QStringList{a.besked});
    }
    QCOMPARE(Optaelling(*m_s), foer);
    // A renumbering changes no row counts, so the case and the customer are read as well to show
    // that both still have 5.
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Sagsinfo where kundenr = 5")), 1);
    QCOMPARE(Antal(*m_s, QStringLiteral("select nr from Kunder where id = 2")), 5);

    // The import refuses a number beyond the range, naming the line; nothing is imported
    CImportIndstillinger ind;
    // One entry per customer field, holding the column of the file it is read from, counted from
    // 1; 0 leaves the field out. Here the number comes from column 1 and the name from column 2.
    ind.kolonner = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    ind.separator = u',';
    ind.filnavn = Fil("7,A\n2147483647,B\n,C\n");
    CImportResultat r = CKundeImport::Importer(*m_s, ind);
    QCOMPARE(r.udfald, CImportResultat::Udfald::UgyldigtNummer);
    QString titel;
    QCOMPARE(CKundeImport::Besked(r, ind.filnavn, &titel),
             QStringLiteral("Linie 2: kundenummeret 2147483647 ligger uden for 1 til 999999999. Ingen kunder blev importeret."));
    QCOMPARE(Optaelling(*m_s), foer);

    // The highest number is taken: the next customer gets the first free number, never a wrapped one
    ind.filnavn = Fil("999999999,A\n,B\n,C\n");
    // A takes 999999999, so one above the highest would be out of range and the search starts from
    // the bottom. The customers already there have 0, 5 and 6, which gives B 1, C 2 and the next
    // customer 3.
    r = CKundeImport::Importer(*m_s, ind);
    QCOMPARE(r.udfald, CImportResultat::Udfald::Ok);
    QCOMPARE(Antal(*m_s, QStringLiteral("select nr from Kunder where navn = 'B'")), 1);
    QCOMPARE(Antal(*m_s, QStringLiteral("select nr from Kunder where navn = 'C'")), 2);
    QCOMPARE(CKunder::NaesteNummer(*m_s), 3);
    QCOMPARE(CKunder::NyKunde(*m_s)->nr, 3);
}

void TstStamdata::kundefelter()
{
    CKundePost k;
    k.navn = QString(1000, u'n');
    k.telefon = QString(30, u'1');
    k.senr = QStringLiteral("12 34 56 78");
    // Returns an adjusted copy: the name is cut from 1000 to 70 characters and the telephone from
    // 30 to 20, while the blanks inside senr are removed.
    const CKundePost t = CKunder::Tilpasset(k);
    QCOMPARE(t.navn.size(), 70);
    QCOMPARE(t.telefon.size(), 20);
    QCOMPARE(t.senr, QStringLiteral("12345678"));
    QCOMPARE(CKunder::ListeLinie(12, QStringLiteral("Hansen ApS")), QStringLiteral("12 Hansen ApS"));
    QCOMPARE(CKunder::ListeLinie(0, QString()), QStringLiteral("Egen forretning"));
    // An empty name is shown as the own business only for number 0; any other number keeps its
    // number and the blank after it.
    QCOMPARE(CKunder::ListeLinie(5, QString()), QStringLiteral("5 "));
}

void TstStamdata::kolonnelaeser_data()
{
    QTest::addColumn<QString>("linie");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("sep");   // empty: no separator
    QTest::addColumn<QString>("kval");  // empty: none
    QTest::addColumn<QString>("forventet");
    // With the quote as qualifier this line has three columns, since the comma inside the quotes
    // does not split. Without one it has four: 12, then "Hansen with its quote, then Jens with the
    // blank before and the quote after, then Vejen 1.
    const QString linie = QStringLiteral("12,\"Hansen, Jens\",Vejen 1");
    QTest::newRow("første") << linie << 1 << "," << "\"" << "12";
    QTest::newRow("komma i anførselstegn") << linie << 2 << "," << "\"" << "Hansen, Jens";
    QTest::newRow("tredje") << linie << 3 << "," << "\"" << "Vejen 1";
    // A column past the end gives the same empty text as a column that is there but empty, so the
    // caller cannot tell the two apart.
    QTest::newRow("for få kolonner") << linie << 4 << "," << "\"" << "";
    QTest::newRow("uden kvalifikator deler kommaet") << linie << 2 << "," << "" << "\"Hansen";
    QTest::newRow("uden kvalifikator, tredje") << linie << 3 << "," << "" << " Jens\"";
    QTest::newRow("tom kolonne") << "a,,c" << 2 << "," << "\"" << "";
    QTest::newRow("tom første kolonne") << ",b" << 1 << "," << "\"" << "";
    QTest::newRow("sidste kolonne tom") << "a,b," << 3 << "," << "\"" << "";
    QTest::newRow("fordoblet anførselstegn") << "1,\"Firma \"\"Nord\"\" ApS\",x" << 2 << "," << "\"" << "Firma \"Nord\" ApS";
    QTest::newRow("blanke bevares uden kvalifikator") << "  a  ;b" << 1 << ";" << "\"" << "  a  ";
    QTest::newRow("blanke om kvalificeret tekst") << " \"a\" ;b" << 1 << ";" << "\"" << "a";
    QTest::newRow("enkelt anførselstegn") << "'O,K';2" << 1 << ";" << "'" << "O,K";
    QTest::newRow("andet tegn uden tegn: hele linien") << "a,b;c" << 1 << "" << "\"" << "a,b;c";
    QTest::newRow("andet tegn uden tegn: ingen kolonne 2") << "a,b;c" << 2 << "" << "\"" << "";
    QTest::newRow("tabulator") << "1\tÅse\tx" << 2 << "\t" << "\"" << "Åse";
    // A quote that is never closed runs to the end of the line, and the commas after it count as
    // text.
    QTest::newRow("ubalanceret anførselstegn") << "1,\"åben,2,3" << 2 << "," << "\"" << "åben,2,3";
}

void TstStamdata::kolonnelaeser()
{
    QFETCH(QString, linie);
    QFETCH(int, n);
    QFETCH(QString, sep);
    QFETCH(QString, kval);
    // An empty cell in the table stands for no character: nullopt for the separator, and a null
    // QChar for the qualifier.
    const std::optional<QChar> s = sep.isEmpty() ? std::nullopt : std::optional<QChar>(sep.at(0));
    QTEST(CKundeImport::LaesKolonne(linie, n, s, kval.isEmpty() ? QChar() : kval.at(0)), "forventet");
}

void TstStamdata::importer()
{
    m_s->Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (40, 'Fyrre')"));
    // Windows-1252 in one line, UTF-8 in the others, CR LF line ends, a header, a blank line
    QByteArray fil = "\xEF\xBB\xBFNavn;Telefon;By\r\n";
    fil += "\"Hansen; Jens\";12345678;\"8000 \xC3\x85rhus\"\r\n";
    fil += "\r\n";
    // The byte F8 followed by an l is not valid UTF-8, so this line has to be read as Windows-1252
    // while its neighbours are read as UTF-8. Deciding once for the whole file would spoil either
    // this name or Århus above.
    fil += "M\xF8ller;;Vejle\r\n";   // Windows-1252: ø
    fil += ";;\r\n";
    fil += QByteArray(1000, 'x') + ";87654321;" + "\r\n";
    CImportIndstillinger ind;
    // The blanks around the path must be ignored, or the file would not be found.
    ind.filnavn = QStringLiteral("  ") + Fil(fil) + QStringLiteral(" ");
    // The name is read from column 1, the postcode and town from column 3 and the telephone from
    // column 2, so the fields need not follow the order of the file.
    ind.kolonner = {0, 1, 0, 0, 3, 2, 0, 0, 0, 0};
    ind.separator = u';';
    ind.kvalifikator = u'"';
    ind.springFoersteOver = true;
    const CImportResultat r = CKundeImport::Importer(*m_s, ind);
    QCOMPARE(r.udfald, CImportResultat::Udfald::Ok);
    QCOMPARE(r.antal, 3);
    // The blank line and the line holding only separators. The header is left out on request and
    // is not counted here.
    QCOMPARE(r.springetOver, 2);
    CKundeTabel kunder(*m_s);
    CKundePost k;
    // No column gives a number, so the customers are numbered on from 40 in the order of the file:
    // 41, 42 and 43, with no gaps for the skipped lines.
    QVERIFY(kunder.FindNr(41, k));
    QCOMPARE(k.navn, QStringLiteral("Hansen; Jens"));
    QCOMPARE(k.telefon, QStringLiteral("12345678"));
    QCOMPARE(k.postnr_by, QStringLiteral("8000 Århus"));
    QVERIFY(kunder.FindNr(42, k));
    QCOMPARE(k.navn, QStringLiteral("Møller"));
    QVERIFY(k.telefon.isEmpty());   // the empty column stays empty
    QVERIFY(kunder.FindNr(43, k));
    QCOMPARE(k.navn.size(), 70);
    QString titel;
    QCOMPARE(CKundeImport::Besked(r, ind.filnavn, &titel),
             QStringLiteral("3 kunder blev importeret!\n2 linier uden data blev sprunget over."));
    QCOMPARE(titel, QStringLiteral("Information"));

    // Numbers from the file; a number that is not one, or 0, gets the next free number
    CImportIndstillinger nr;
    // Line by line: 100 is used as it stands, abc becomes 101, 0 becomes 102, and 7 is free and is
    // used although it is below the highest. The last line has no line end and must still be read.
    nr.filnavn = Fil("100,A\nabc,B\n0,C\n7,D");
    nr.kolonner = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    nr.separator = u',';
    QCOMPARE(CKundeImport::Importer(*m_s, nr).antal, 4);
    QCOMPARE(Antal(*m_s, QStringLiteral("select nr from Kunder where navn = 'B'")), 101);
    QCOMPARE(Antal(*m_s, QStringLiteral("select nr from Kunder where navn = 'C'")), 102);
    QCOMPARE(Antal(*m_s, QStringLiteral("select nr from Kunder where navn = 'D'")), 7);
    // The one customer with number 0 was there before the import; the 0 in the file must not add
    // another.
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Kunder where nr = 0")), 1);
}

void TstStamdata::importFejl_data()
{
    QTest::addColumn<QByteArray>("indhold");
    QTest::addColumn<QString>("filnavn");   // "*": the file written; otherwise used as it is
    QTest::addColumn<bool>("felter");
    QTest::addColumn<int>("udfald");
    using U = CImportResultat::Udfald;
    QTest::newRow("intet filnavn") << QByteArray() << "" << true << int(U::IntetFilnavn);
    QTest::newRow("ingen felter") << QByteArray("a") << "*" << false << int(U::IngenFelter);
    QTest::newRow("manglende fil") << QByteArray() << "/findes/ikke.csv" << true << int(U::KanIkkeAabne);
    QTest::newRow("en mappe") << QByteArray() << "/tmp" << true << int(U::KanIkkeAabne);
    // One letter followed by zero bytes: the first character alone does not show that this is no
    // text file.
    QByteArray binaer(5000, '\0');
    binaer[0] = 'P';
    QTest::newRow("binær fil") << binaer << "*" << true << int(U::IkkeTekst);
    QTest::newRow("tom fil") << QByteArray() << "*" << true << int(U::Ok);
    // The line of 3 MiB stands between two short ones, so Anne has been passed when the import
    // gives up, and the test then demands that she is not stored either.
    QTest::newRow("en kæmpelinie") << QByteArray("Anne\n" + QByteArray(3 * 1024 * 1024, 'x') + "\nBo\n") << "*" << true << int(U::ForLangLinie);
}

void TstStamdata::importFejl()
{
    QFETCH(QByteArray, indhold);
    QFETCH(QString, filnavn);
    QFETCH(bool, felter);
    QFETCH(int, udfald);
    CImportIndstillinger ind;
    ind.filnavn = filnavn == u"*" ? Fil(indhold) : filnavn;
    // With no field given a column there is nothing to import, which is the case the false rows
    // test.
    if (felter)
        ind.kolonner[1] = 1;
    ind.separator = u',';
    const auto foer = Optaelling(*m_s);
    const CImportResultat r = CKundeImport::Importer(*m_s, ind);
    QCOMPARE(int(r.udfald), udfald);
    // Holds for each row, the empty file included: that one ends as Ok, but with no customers and
    // still with a message.
    QCOMPARE(r.antal, 0);
    QCOMPARE(Optaelling(*m_s), foer);
    QString titel;
    QVERIFY(!CKundeImport::Besked(r, ind.filnavn, &titel).isEmpty());
}

void TstStamdata::importKanAfbrydes()
{
    QByteArray fil;
    for (int i = 0; i < 1000; ++i)
        fil += "Kunde " + QByteArray::number(i) + "\n";
    CImportIndstillinger ind;
    ind.filnavn = Fil(fil);
    ind.kolonner[1] = 1;
    ind.separator = u',';
    int kald = 0;
    // The import asks this function whether to go on. It answers yes to calls 1 and 2 and no to
    // call 3, so the file must be long enough to bring three calls; with fewer the import would
    // run to its end.
    const CImportResultat r = CKundeImport::Importer(*m_s, ind, [&kald](qint64, qint64) { return ++kald < 3; });
    QCOMPARE(r.udfald, CImportResultat::Udfald::Afbrudt);
    QCOMPARE(Antal(*m_s, QStringLiteral("select count(*) from Kunder")), 1);   // nothing half-imported
}

void TstStamdata::importAfviserBrugteNumre_data()
{
    QTest::addColumn<QByteArray>("indhold");
    QTest::addColumn<bool>("naesteLedige");
    QTest::addColumn<QString>("besked");   // the message; with the next free numbers, the import's
    QTest::addColumn<QString>("numre");    // the numbers the file's names got, in the file's order
    QTest::newRow("i brug") << QByteArray("3,Ny A\n1,Dublet A\n") << false
                            << "Linie 2: kundenummer 1 bruges allerede af 1 Madsen. Ingen kunder blev importeret." << "";
    QTest::newRow("to gange i filen") << QByteArray("50,A\n51,B\n50,C\n") << false
                                      << "Linie 3: kundenummer 50 er også givet linie 1. Ingen kunder blev importeret." << "";
    QTest::newRow("givet af importen") << QByteArray(",A\n3,B\n") << false
                                       << "Linie 2: kundenummer 3 er også givet linie 1. Ingen kunder blev importeret." << "";
    QTest::newRow("næste ledige") << QByteArray("1,Dublet A\n50,B\n50,C\n,D\n") << true
                                  << "4 kunder blev importeret!\n2 kundenumre var allerede i brug og blev erstattet af de næste "
                                     "ledige:\nLinie 1: 1 blev til 3\nLinie 3: 50 blev til 51"
                                  << "3,50,51,52";
}

void TstStamdata::importAfviserBrugteNumre()
{
    QFETCH(QByteArray, indhold);
    QFETCH(bool, naesteLedige);
    QFETCH(QString, besked);
    QFETCH(QString, numre);
    m_s->Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (1, 'Madsen'), (2, 'Hansen')"));
    const auto foer = Optaelling(*m_s);
    CImportIndstillinger ind;
    ind.filnavn = Fil(indhold);
    ind.kolonner = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    ind.separator = u',';
    ind.naesteLedigeVedDublet = naesteLedige;
    const CImportResultat r = CKundeImport::Importer(*m_s, ind);
    QString titel;
    QCOMPARE(CKundeImport::Besked(r, ind.filnavn, &titel), besked);
    // An empty list of numbers marks the rows where the import must be refused.
    if (numre.isEmpty()) {
        QCOMPARE(Optaelling(*m_s), foer);   // nothing of the file is kept
    } else {
        QStringList fik;
        for (const QString& navn : {QStringLiteral("Dublet A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")})
            fik << QString::number(Antal(*m_s, QStringLiteral("select nr from Kunder where navn = '%1'").arg(navn)));
        QCOMPARE(fik.join(u','), numre);
    }
    // No import leaves two customers with one number, and the check says so when a file has them
    QCOMPARE(CSikkerhedskopi::DobbelteKundenumre(*m_s), QList<qint32>{});
    // Written straight to the table, past the checks in Gem and the importer, since the table
    // itself accepts a number twice.
    m_s->Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (1, 'Dublet'), (2, 'Dublet')"));
    QCOMPARE(CSikkerhedskopi::DobbelteKundenumre(*m_s), (QList<qint32>{1, 2}));
    QVERIFY(CSikkerhedskopi::Tjek(*m_s).contains(
        QStringLiteral("Flere kunder har samme kundenummer: 1, 2. Udskrifter og fakturaer lægger deres timer sammen. "
                       "Giv hver af dem sit eget nummer i Kunder.")));
}

// The main function needs no GUI. The class with Q_OBJECT is declared in this source file, so its
// moc output has to be included here for the test slots to be found.
QTEST_GUILESS_MAIN(TstStamdata)
#include "tst_stamdata.moc"

// Each command announces what it changed, once per kind, with the keys it knows; nothing it did
// not change, and nothing twice.
void TstStamdata::kommandoerMeddelerDetDeAendrer()
{
    using A = CDataArt;
    struct Tilfaelde {
        const char* navn;
        std::function<bool(CDbSession&)> kommando;
        // Compared in order, so a command must also announce the kinds in this sequence. An empty
        // set means that the kind is announced without keys.
        QList<std::pair<A, QSet<qint64>>> forventet;
    };
    // The keys follow from Fixture: the next employee is 3, the next customer id 5 and the next
    // price 4. Registration 4 is on no invoice, so deleting it announces no links, while deleting
    // 3 does. The refused command returns true when the renaming fails, and must announce nothing.
    const QList<Tilfaelde> tilfaelde{
        {"ny medarbejder", [](CDbSession& s) { return CAnsatte::NyMedarbejder(s).ok(); }, {{A::Medarbejdere, {3}}}},
        {"omdøb", [](CDbSession& s) { return CAnsatte::Omdoeb(s, 2, QStringLiteral("B")).ok(); }, {{A::Medarbejdere, {2}}}},
        {"slet medarbejder", [](CDbSession& s) { return CAnsatte::SletMedarbejder(s, 1).ok(); },
         {{A::Medarbejdere, {1}}, {A::Links, {}}, {A::Registreringer, {}}, {A::Priser, {}}}},
        // the new employee, then its deletion alone: no registrations, links or prices were there
        {"slet medarbejder uden noget", [](CDbSession& s) { return CAnsatte::NyMedarbejder(s) && CAnsatte::SletMedarbejder(s, 3).ok(); },
         {{A::Medarbejdere, {3}}, {A::Medarbejdere, {3}}}},
        {"ny kunde", [](CDbSession& s) { return CKunder::NyKunde(s).ok(); }, {{A::Kunder, {5}}}},
        {"nyt kundenummer", [](CDbSession& s) {
             // Id 2 is customer number 5, and 5 is passed to Gem as the old number so that the
             // case and the invoice follow to 9.
             auto k = Udpak(LaesPost<CKundePost>(s, 2));
             k->nr = 9;
             return CKunder::Gem(s, *k, 5).ok();
         }, {{A::Kunder, {2}}, {A::Sager, {}}, {A::Fakturaer, {}}}},
        {"slet kunde", [](CDbSession& s) { return CKunder::Slet(s, 2, 5).ok(); },
         {{A::Kunder, {2}}, {A::Registreringer, {}}, {A::Sager, {}}, {A::Links, {}}, {A::Fakturalinier, {}}, {A::Fakturaer, {}}}},
        {"slet kunde med et nummer en anden har", [](CDbSession& s) { return CKunder::Slet(s, 3, 6).ok(); }, {{A::Kunder, {3}}}},
        {"ny pris", [](CDbSession& s) { return CPriser::NyPris(s).ok(); }, {{A::Priser, {4}}}},
        {"slet pris", [](CDbSession& s) { return CPriser::Slet(s, 1).ok(); }, {{A::Priser, {1}}}},
        {"slet registrering", [](CDbSession& s) { return CRegistrering::Slet(s, 4).ok(); }, {{A::Registreringer, {4}}}},
        {"slet faktureret registrering", [](CDbSession& s) { return CRegistrering::Slet(s, 3).ok(); },
         {{A::Links, {}}, {A::Registreringer, {3}}}},
        {"afvist", [](CDbSession& s) { return !CAnsatte::Omdoeb(s, 99, QStringLiteral("x")).ok(); }, {}},
    };
    for (const Tilfaelde& t : tilfaelde) {
        // Each case needs a database of its own, or the keys expected would depend on the cases
        // before it. The first round throws away the one Qt Test made for this function.
        cleanup();
        init();
        Fixture();
        // Connected after Fixture so that nothing from the setup is recorded, and after init
        // because the sender belongs to the new session. The spy goes out of scope at the end of
        // the round, before the next cleanup deletes that sender.
        QSignalSpy spion(&m_s->Aendringer(), &CAendringer::Aendret);
        QVERIFY2(t.kommando(*m_s), t.navn);
        QList<std::pair<A, QSet<qint64>>> meddelt;
        for (const QList<QVariant>& signal : spion) {
            const auto a = signal.at(0).value<CAendring>();
            meddelt.append({a.art, a.ider});
        }
        QVERIFY2(meddelt == t.forventet, t.navn);
    }
}
