/*
 * Tests how invoices in a temporary database become e-invoice XML, from the inserted rows to files
 * read back and handed to an external validator. Each test starts on a fresh database with one own
 * business, three customers and a bank account, all set by init. A test inserts invoices through
 * Faktura, has Lav turn ids into either files or a list of faults, and reads the XML with the
 * small helpers at the top. Other tests cover the settings behind the files, the upgrade of an
 * older database and the writing of several files at once.
 */
#include "core/invoicing/efaktura.h"
#include "core/invoicing/udstedelse.h"
#include "core/base/sikkerfil.h"
#include "core/masterdata/virksomhed.h"

#include "testdb.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <QXmlStreamReader>

#include <tuple>

using namespace CEFaktura;

namespace {

struct CLinie {
    // An invoice line as the tests write it: regn is the calculation as text, ialt the amount in
    // kroner before moms, such as "7,5 timer á 450" and 3375. A line is subject to moms unless it
    // says otherwise.
    const char* txt;
    const char* regn;
    double ialt;
    bool moms = true;
};

// The text of the first element of the name (in any namespace), or of the first one inside a
// parent of the name.
QString Element(const QByteArray& xml, const QString& navn, const QString& indeni = {})
{
    QXmlStreamReader r(xml);
    // With no parent asked for, the search is on from the start; otherwise the parent's start tag
    // switches it on.
    bool i = indeni.isEmpty();
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == indeni)
            i = true;
        // readElementText takes an element holding text alone, so navn must name a leaf. If
        // nothing matches, or the XML breaks off with an error, the result is empty and a
        // comparison with an expected text fails.
        if (i && r.isStartElement() && r.name() == navn)
            return r.readElementText();
    }
    return {};
}

// The root element's name and namespace.
std::pair<QString, QString> Rod(const QByteArray& xml)
{
    QXmlStreamReader r(xml);
    // Skips the XML declaration and whatever else stands before the root, and stops at the first
    // start tag.
    while (!r.atEnd() && !r.isStartElement())
        r.readNext();
    return {r.name().toString(), r.namespaceUri().toString()};
}

int Antal(const QByteArray& xml, const QString& navn)
{
    // Counts at any depth and by local name, so the prefix does not matter and "InvoiceLine" does
    // not count "InvoiceLineReference".
    QXmlStreamReader r(xml);
    int n = 0;
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == navn)
            ++n;
    return n;
}

// Øre as the XML writes amounts, with a point and two digits: 82033 gives "820.33" and 5 gives
// "0.05". The amount must not be negative, as the remainder would bring its own sign; callers pass
// absolute values.
QString Kr(qint64 oere) { return QStringLiteral("%1.%2").arg(oere / 100).arg(oere % 100, 2, 10, QLatin1Char('0')); }

} // namespace

// Qt Test runs the private slots as tests, with init before and cleanup after each one and each
// data row. A slot ending in _data supplies the rows of the slot it is named after; the plain
// private methods are helpers and are not run by themselves.
class TstEFaktura : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filerneErGyldige();
    void manglerNaevnes();
    void maengder_data();
    void maengder();
    void felterKontrolleres_data();
    void felterKontrolleres();
    void opgraderingTilfoejerFelterne();
    void mangeFilerSkrivesSammen();
    void sammeFilnavnAfvises();

private:
    // The default reference is there because an invoice without one is refused; tests of that
    // fault pass an empty one.
    qint32 Faktura(const QString& nr, qint32 kundenr, const QList<CLinie>& linier, const QString& reference = QStringLiteral("Ordre 77"));
    void Egen(const QString& cvr);
    void Betaling(const CVirksomhed& v);

    CTestDatabase* m_db = nullptr;
    // Points into m_db and is not owned, so it is valid only between init and cleanup.
    CDbSession* m_s = nullptr;
};

void TstEFaktura::init()
{
    m_db = new CTestDatabase;
    m_s = &m_db->session;
    Egen(QStringLiteral("12345678"));
    // The customers differ in how they can be addressed: 12 has only an EAN number, 13 only a CVR
    // number and 14 neither, which makes 14 the one that cannot receive an e-invoice.
    m_s->Udfoer(QStringLiteral("insert into Kunder (nr, navn, adresse1, postnr_by, senr, ean) values "
                               "(12, 'Hansen ApS', 'Vestergade 3', '8000 Aarhus C', '', '5790000123452'), "
                               "(13, 'Jensen & Søn', 'Østergade 1', '9000 Aalborg', '87654321', ''), "
                               "(14, 'Nummerløs', 'Torvet 2', '7100 Vejle', '', '')"));
    CVirksomhed v;
    // Payment days are left at their default, which the due date checks rely on.
    v.regnr = QStringLiteral("1234");
    v.kontonr = QStringLiteral("1234567890");
    Betaling(v);
}

void TstEFaktura::cleanup() { delete m_db; }

void TstEFaktura::Egen(const QString& cvr)
{
    // Row 0 of Kunder is the own business. It is updated and not inserted, so the test database
    // must already hold it.
    m_s->Udfoer(QStringLiteral("update Kunder set navn = 'Pelvaro Rådgivning ApS', adresse1 = 'Bredgade 10', postnr_by = '1260 København K', "
                               "telefon = '33 12 34 56', senr = ? where nr = 0"),
                {cvr});
}

// Saves the whole record, so fields left empty in v also clear what was stored before. A failed
// QVERIFY returns from this helper only; the caller runs on, with the test marked as failed.
void TstEFaktura::Betaling(const CVirksomhed& v) { QVERIFY(CVirksomhedsdata::Gem(*m_s, v)); }

qint32 TstEFaktura::Faktura(const QString& nr, qint32 kundenr, const QList<CLinie>& linier, const QString& reference)
{
    // The header's totals stay 0, as the sums the tests expect come from the lines. The date is
    // fixed because due dates and credit note references are compared with it.
    const auto id = static_cast<qint32>(
        NyNoegle(*m_s, QStringLiteral("insert into Faktura (nr, kundenr, dato, srcialt, ialt, reference) values (?, ?, '2026-12-01', 0, 0, ?) returning id"),
                 {nr, kundenr, reference}));
    // Lines are numbered from 1 in list order, so {2} in a call of Kreditnota means the second
    // line.
    int lbnr = 0;
    for (const CLinie& l : linier)
        m_s->Udfoer(QStringLiteral("insert into dest (faktid, lbnr, txt, regn, ialt, moms) values (?, ?, ?, ?, ?, ?)"),
                    {id, ++lbnr, QString::fromUtf8(l.txt), QString::fromUtf8(l.regn), l.ialt, l.moms});
    return id;
}

// Every kind of invoice the program makes, written and checked by the validator in one call;
// each file's totals are the printed invoice's to the øre.
void TstEFaktura::filerneErGyldige()
{
    // 500 equal lines, each 1,25 × 612,40 = 765,50, to see that a long invoice keeps every line
    // and still adds up.
    QList<CLinie> mange;
    for (int i = 0; i < 500; ++i)
        mange << CLinie{"Konsulentbistand", "1,25 timer á 612,40", 765.5};
    struct CTilfaelde {
        const char* nr;
        qint32 kunde;
        QList<CLinie> linier;
    };
    // The cases vary the customer's kind of number, lines without moms, a fixed price that differs
    // from its calculation, headings without amount, half øre, characters XML must escape, and a
    // negative line in an invoice that stays positive. Their order matters, since the checks
    // further down pick files by position.
    const QList<CTilfaelde> tilfaelde{
        {"1001", 12, {{"Rådgivning", "7,5 timer á 450", 3375}}},
        {"1002", 13, {{"Rådgivning", "4 timer á 450", 1800}, {"Revision", "2,5 timer á 700", 1750}}},
        {"1003", 12, {{"Rådgivning", "3 timer á 500", 1500}, {"Gebyr til Erhvervsstyrelsen", "", 670, false}}},
        {"1004", 13, {{"Fast pris for årsregnskab", "10 timer á 450", 4000}}},
        {"1005", 12, {{"Rådgivning i marts", "", 0}, {"", "", 0}, {"Møde", "2 timer á 450", 900}}},
        {"1006", 13, {{"Kort møde", "0,75 timer á 437,50", 328.125}, {"Kort møde", "0,75 timer á 437,50", 328.125}}},
        {"1007", 12, {{"Regnskab & skat <2026> for Ærø Æbler, Øster Å", "1 stk á 1.200", 1200}}},
        {"1008", 13, mange},
        {"1009", 12, {{"Rådgivning", "2 timer á 450", 900}, {"Kreditering af for meget faktureret", "", -300}}},
    };
    // The directory is deleted when the test ends, so the validator has to finish before that.
    QTemporaryDir mappe;
    QStringList filer;
    // Makes one invoice's file, writes it, and compares its totals with those of the printed
    // document. Files are appended to filer in call order: 0 to 8 are the table, 9 to 11 the
    // payment variants, 12 and 13 the credit notes. Leaving the lambda closes the file, so its
    // content is flushed before it is read back.
    const auto skriv = [&](qint32 id) {
        const auto r = Lav(*m_s, {id}, QStringLiteral("Netto 8 dage"));
        QVERIFY(r);
        QVERIFY2(r->mangler.isEmpty(), qPrintable(r->mangler.join(u'\n')));
        QCOMPARE(r->filer.size(), size_t(1));
        const CFil& fil = r->filer.front();
        const QString sti = mappe.filePath(fil.navn);
        QFile f(sti);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fil.xml);
        filer << sti;

        // The totals as the printed invoice shows them.
        const auto dok = CFakturering::LaesDokument(*m_s, id);
        // Two things are tested: that the reading succeeded, and that it found a document.
        QVERIFY(dok && *dok);
        const CFakturering::CFakturaSum& sum = (*dok)->sum;
        // A credit note states what it credits, as positive amounts.
        QCOMPARE(Element(fil.xml, QStringLiteral("PayableAmount")), Kr(std::llabs(sum.Ialt())));
        QCOMPARE(Element(fil.xml, QStringLiteral("TaxAmount"), QStringLiteral("TaxTotal")), Kr(std::llabs(sum.moms)));
        QCOMPARE(Element(fil.xml, QStringLiteral("TaxExclusiveAmount")), Kr(std::llabs(sum.Netto())));
    };
    QList<qint32> ider;
    for (const CTilfaelde& t : tilfaelde) {
        ider << Faktura(QString::fromLatin1(t.nr), t.kunde, t.linier);
        skriv(ider.last());
    }
    // By FI card +71; by IBAN alone; the account before the IBAN
    CVirksomhed fi;
    // The new record has no regnr or kontonr, which removes the account from init; the file can
    // then only ask for payment by the FI creditor number.
    fi.fikKreditornr = QStringLiteral("87654321");
    fi.betalingsdage = 14;
    // The settings must be saved before the invoice is made, as Lav takes the payment details in
    // force when it runs.
    Betaling(fi);
    skriv(Faktura(QStringLiteral("A-2001"), 13, {{"Rådgivning", "1 time á 450", 450}}));
    CVirksomhed iban;
    iban.iban = QStringLiteral("DK5000400440116243");
    iban.bic = QStringLiteral("DABADKKK");
    Betaling(iban);
    skriv(Faktura(QStringLiteral("2001"), 13, {{"Rådgivning", "1 time á 450", 450}}));
    CVirksomhed alle;
    alle.regnr = QStringLiteral("1234");
    alle.kontonr = QStringLiteral("567890");
    alle.iban = QStringLiteral("DK5000400440116243");
    alle.bic = QStringLiteral("DABADKKK");
    Betaling(alle);
    skriv(Faktura(QStringLiteral("2002"), 12, {{"Rådgivning", "1 time á 450", 450}}));
    // Credit notes of issued invoices: all of 1002, and the free line of 1003
    QVERIFY(CUdstedelse::Udsted(*m_s, ider[1], {}));
    // Both invoices are issued first, because a credit note is made from an issued one.
    QVERIFY(CUdstedelse::Udsted(*m_s, ider[2], {}));
    // An empty list credits all lines, {2} only the second. A failed call hands skriv the id -1,
    // so the failure shows there.
    skriv(CUdstedelse::Kreditnota(*m_s, ider[1], {}, false).value_or(-1));
    skriv(CUdstedelse::Kreditnota(*m_s, ider[2], {2}, false).value_or(-1));

    // What the files say, looked at once
    const auto xml = [&](int i) {
        // A file that cannot be opened reads as empty, and the text comparisons then fail.
        QFile f(filer[i]);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QCOMPARE(QFileInfo(filer[0]).fileName(), QStringLiteral("Faktura 1001.xml"));
    // The customer's endpoint is the EAN number where there is one, and the CVR number for
    // customer 13, who has no EAN.
    QCOMPARE(Element(xml(0), QStringLiteral("EndpointID"), QStringLiteral("AccountingCustomerParty")), QStringLiteral("5790000123452"));
    QCOMPARE(Element(xml(1), QStringLiteral("EndpointID"), QStringLiteral("AccountingCustomerParty")), QStringLiteral("87654321"));
    // The invoice date 2026-12-01 plus the default 8 days.
    QCOMPARE(Element(xml(0), QStringLiteral("DueDate")), QStringLiteral("2026-12-09"));
    QCOMPARE(Element(xml(0), QStringLiteral("BuyerReference")), QStringLiteral("Ordre 77"));
    QCOMPARE(Element(xml(0), QStringLiteral("PaymentMeansCode")), QStringLiteral("42"));
    // The first subtotal holds only the 1500 with moms; the fee of 670 without moms is in a
    // subtotal of its own, hence two.
    QCOMPARE(Element(xml(2), QStringLiteral("TaxableAmount")), QStringLiteral("1500.00"));
    QCOMPARE(Antal(xml(2), QStringLiteral("TaxSubtotal")), 2);
    QCOMPARE(Antal(xml(4), QStringLiteral("InvoiceLine")), 1);   // the heading and the empty line are none
    // Each line is rounded before adding: 328,125 becomes 328,13, twice that is 656,26, the moms
    // 164,065 becomes 164,07, and the total is 820,33. Adding first and rounding last would give
    // 820,31.
    QCOMPARE(Element(xml(5), QStringLiteral("PayableAmount")), QStringLiteral("820.33"));
    // The reader undoes the escaping, so equality means that & and < came through the XML whole.
    QCOMPARE(Element(xml(6), QStringLiteral("Name"), QStringLiteral("InvoiceLine")),
             QStringLiteral("Regnskab & skat <2026> for Ærø Æbler, Øster Å"));
    QCOMPARE(Antal(xml(7), QStringLiteral("InvoiceLine")), 500);
    QCOMPARE(QFileInfo(filer[9]).fileName(), QStringLiteral("Faktura A-2001.xml"));
    QCOMPARE(Element(xml(9), QStringLiteral("PaymentMeansCode")), QStringLiteral("93"));
    // 14 days from the settings, although Lav was given the text "Netto 8 dage": the date follows
    // the setting and not the text.
    QCOMPARE(Element(xml(9), QStringLiteral("DueDate")), QStringLiteral("2026-12-15"));
    QCOMPARE(Element(xml(10), QStringLiteral("PaymentMeansCode")), QStringLiteral("31"));
    // Account and IBAN are both filled in, yet only one means of payment is written, and the code
    // is the account's.
    QCOMPARE(Antal(xml(11), QStringLiteral("PaymentMeans")), 1);
    QCOMPARE(Element(xml(11), QStringLiteral("PaymentMeansCode")), QStringLiteral("42"));
    for (const int i : {12, 13}) {
        // Its root in the credit note's namespace, the invoice's with "CreditNote" for "Invoice"
        const auto [rod, navnerum] = Rod(xml(i));
        QCOMPARE(rod, QStringLiteral("CreditNote"));
        QCOMPARE(navnerum, Rod(xml(0)).second.replace(QStringLiteral("Invoice-2"), QStringLiteral("CreditNote-2")));
        QCOMPARE(Element(xml(i), QStringLiteral("CreditNoteTypeCode")), QStringLiteral("381"));
        // The reference carries the date of the credited invoice, not the credit note's own.
        QCOMPARE(Element(xml(i), QStringLiteral("IssueDate"), QStringLiteral("InvoiceDocumentReference")), QStringLiteral("2026-12-01"));
        QCOMPARE(Antal(xml(i), QStringLiteral("PaymentMeans")), 0);
    }
    QCOMPARE(Element(xml(12), QStringLiteral("ID"), QStringLiteral("InvoiceDocumentReference")), QStringLiteral("1002"));
    // 1800 + 1750 = 3550, and with 25 % moms 4437,50.
    QCOMPARE(Element(xml(12), QStringLiteral("PayableAmount")), QStringLiteral("4437.50"));
    QCOMPARE(Antal(xml(12), QStringLiteral("CreditNoteLine")), 2);
    QCOMPARE(Element(xml(13), QStringLiteral("ID"), QStringLiteral("InvoiceDocumentReference")), QStringLiteral("1003"));
    // The credited line has no moms, so the total is the bare 670.
    QCOMPARE(Element(xml(13), QStringLiteral("PayableAmount")), QStringLiteral("670.00"));
    QCOMPARE(Element(xml(13), QStringLiteral("CreditedQuantity")), QStringLiteral("1"));

    // The checker of the schema, EN 16931 and the Peppol rules with the Danish ones, once for all
    if (!QFileInfo::exists(QStringLiteral(PELVARO_VALIDATE_UBL)))
        QSKIP("The e-invoice checker " PELVARO_VALIDATE_UBL " is not there: the files were not validated.");
    // Reached only where the checker is installed; the comparisons above have run in either case.
    // One process takes all files, which saves starting it for each.
    QProcess p;
    p.start(QStringLiteral(PELVARO_VALIDATE_UBL), filer);
    QVERIFY(p.waitForFinished(300000));
    const QString ud = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    // The exit code means something only after a normal exit, so both are tested. The checker's
    // own output becomes the failure message.
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(ud));
}

// Whatever a valid file needs and the data lack is named, all of it at once, and nothing is made.
void TstEFaktura::manglerNaevnes()
{
    // Reduces Lav's answer to a list that can be compared: the error text if the call failed, a
    // marker if it gave both files and faults, otherwise the faults. The marker matches no
    // expected list, so mixing the two always fails.
    const auto mangler = [&](qint32 id) {
        const auto r = Lav(*m_s, {id}, {});
        if (!r)
            return QStringList{r.fejl().Tekst()};
        if (!r->filer.empty() && !r->mangler.isEmpty())
            return QStringList{QStringLiteral("filer og mangler")};
        return r->mangler;
    };
    // EAN numbers by their GS1 check digit
    QVERIFY(CVirksomhedsdata::GyldigEan(QStringLiteral("5790000123452")));
    // Weighting the first twelve digits 1, 3, 1, 3 and so on gives 68, so the check digit must be
    // 2 and 8 is refused. The next number is refused for having 12 digits.
    QVERIFY(!CVirksomhedsdata::GyldigEan(QStringLiteral("5790000123458")));
    QVERIFY(!CVirksomhedsdata::GyldigEan(QStringLiteral("579000012345")));

    const QList<CLinie> en{{"Rådgivning", "1 time á 450", 450}};
    // With a single invoice the fault stands alone; the "Faktura 9: " in front comes only when
    // several are made together.
    QCOMPARE(mangler(Faktura(QStringLiteral("1"), 14, en)), QStringList{QStringLiteral("Kunden 14 Nummerløs har hverken EAN- eller CVR-nummer")});
    QCOMPARE(mangler(Faktura(QStringLiteral("2"), 12, en, {})), QStringList{QStringLiteral("Fakturaen mangler Deres reference")});
    QCOMPARE(mangler(Faktura(QStringLiteral("3"), 12, {{"Overskrift", "", 0}})), QStringList{QStringLiteral("Fakturaen har ingen linier med beløb")});
    // -450 with 25 % moms is -562,50.
    QCOMPARE(mangler(Faktura(QStringLiteral("4"), 12, {{"Kreditnota", "", -450}})),
             QStringList{QStringLiteral("Fakturaens total er negativ (-562,50); en kreditnota kan ikke sendes som e-faktura")});
    QCOMPARE(mangler(Faktura(QStringLiteral("5"), 99, en)), QStringList{QStringLiteral("Fakturaens kunde (nummer 99) findes ikke længere")});
    // Spoils customer 12 for the rest of this test, so the checks below use 13 and 14.
    m_s->Udfoer(QStringLiteral("update Kunder set ean = '5790000123458' where nr = 12"));
    QCOMPARE(mangler(Faktura(QStringLiteral("6"), 12, en)), QStringList{QStringLiteral("Kunden 12 Hansen ApS har et ugyldigt EAN-nummer (5790000123458)")});

    Egen({});
    Betaling({});
    QCOMPARE(mangler(Faktura(QStringLiteral("7"), 13, en)),
             (QStringList{QStringLiteral("Egen forretning mangler CVR-nummer (Kunder → Egen forretning)"),
                          QStringLiteral("Bankoplysninger mangler (Opsætning → Virksomhed...)")}));
    Egen(QStringLiteral("1234"));
    // Only the first fault is compared, because the bank details are still missing and add a
    // second one.
    QCOMPARE(mangler(Faktura(QStringLiteral("8"), 13, en)).value(0),
             QStringLiteral("Egen forretnings CVR-nummer skal være 8 cifre (Kunder → Egen forretning)"));

    // Several at once: every invoice's faults, each named, and not one file
    const auto r = Lav(*m_s, {Faktura(QStringLiteral("9"), 13, en), Faktura(QStringLiteral("10"), 14, en, {})}, {});
    QVERIFY(r);
    QVERIFY(r->filer.empty());
    QVERIFY2(r->mangler.contains(QStringLiteral("Faktura 10: Fakturaen mangler Deres reference")), qPrintable(r->mangler.join(u'\n')));
    QVERIFY(r->mangler.contains(QStringLiteral("Faktura 9: Bankoplysninger mangler (Opsætning → Virksomhed...)")));
}

void TstEFaktura::maengder_data()
{
    // Values in a row must follow the columns in order and type, which is why oere is written as
    // qint64(...).
    QTest::addColumn<QString>("regn");
    QTest::addColumn<qint64>("oere");
    QTest::addColumn<double>("antal");
    QTest::addColumn<double>("pris");
    QTest::addColumn<QString>("enhed");
    QTest::newRow("timer") << "7,5 timer á 450" << qint64(337500) << 7.5 << 450.0 << "HUR";
    QTest::newRow("en time") << "1 Time á 450,00" << qint64(45000) << 1.0 << 450.0 << "HUR";
    // 0,75 × 437,50 = 328,125, which agrees with 328,13 once rounded to the øre, so quantity and
    // price are kept.
    QTest::newRow("halve øre") << "0,75 timer á 437,50" << qint64(32813) << 0.75 << 437.5 << "HUR";
    QTest::newRow("stk") << "3 stk á 1.200" << qint64(360000) << 3.0 << 1200.0 << "C62";
    // The unit has to be the whole word; one that merely begins with "time" is counted as pieces.
    QTest::newRow("timeløn er ikke timer") << "2 timeløn á 100" << qint64(20000) << 2.0 << 100.0 << "C62";
    // 10 × 450 = 4500 is not 4000, so the line becomes 1 × 4000. The unit still comes from the
    // text.
    QTest::newRow("beløbet passer ikke") << "10 timer á 450" << qint64(400000) << 1.0 << 4000.0 << "HUR";
    QTest::newRow("ingen tal") << "" << qint64(67000) << 1.0 << 670.0 << "C62";
    // The sign goes to the quantity and the price stays positive: -1 × 300.
    QTest::newRow("negativt") << "" << qint64(-30000) << -1.0 << 300.0 << "C62";
    // Seven decimals are written as six: 1,123457 × 99.999,99 is not the amount, so quantity 1
    QTest::newRow("syv decimaler") << "1,1234567 timer á 99999,99" << qint64(11234566) << 1.0 << 112345.66 << "HUR";
}

void TstEFaktura::maengder()
{
    QFETCH(QString, regn);
    QFETCH(qint64, oere);
    const CMaengde m = Maengde(CFakturering::CDokumentLinie{1, QStringLiteral("x"), regn, oere, true});
    QTEST(m.antal, "antal");
    QTEST(m.pris, "pris");
    QTEST(m.enhed, "enhed");
}

void TstEFaktura::felterKontrolleres_data()
{
    using F = CVirksomhedsdata::CFelt;
    // The enum travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("felt");
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<bool>("gyldig");
    QTest::newRow("regnr") << int(F::Regnr) << "1234" << true;
    QTest::newRow("regnr kort") << int(F::Regnr) << "123" << false;
    QTest::newRow("kontonr") << int(F::Kontonr) << "12 3456 7890" << true;
    QTest::newRow("kontonr langt") << int(F::Kontonr) << "12345678901" << false;
    // Spaces and small letters are accepted; the row below changes one check digit and is refused.
    QTest::newRow("iban") << int(F::Iban) << "dk50 0040 0440 1162 43" << true;
    QTest::newRow("iban forkert kontrol") << int(F::Iban) << "DK5100400440116243" << false;
    QTest::newRow("bic") << int(F::Bic) << "DABADKKK" << true;
    QTest::newRow("bic 11") << int(F::Bic) << "DABADKKKXXX" << true;
    QTest::newRow("bic forkert") << int(F::Bic) << "DABA" << false;
    QTest::newRow("fi") << int(F::FikKreditornr) << "87654321" << true;
    QTest::newRow("fi 7") << int(F::FikKreditornr) << "8765432" << false;
    QTest::newRow("tom er tilladt") << int(F::FikKreditornr) << "" << true;
    QTest::newRow("dage") << int(F::Betalingsdage) << "30" << true;
    QTest::newRow("dage for mange") << int(F::Betalingsdage) << "400" << false;
    // Payment days must be filled in, unlike the FI number, which may be left empty.
    QTest::newRow("dage tom") << int(F::Betalingsdage) << "" << false;
}

void TstEFaktura::felterKontrolleres()
{
    QFETCH(int, felt);
    QFETCH(QString, tekst);
    QFETCH(bool, gyldig);
    // Fejl returns the message for the user, and an empty one means the text is accepted.
    QCOMPARE(CVirksomhedsdata::Fejl(static_cast<CVirksomhedsdata::CFelt>(felt), tekst).isEmpty(), gyldig);
    // A field refused is never stored
    if (!gyldig && felt == int(CVirksomhedsdata::CFelt::Regnr)) {
        CVirksomhed v;
        v.regnr = tekst;
        QVERIFY(!CVirksomhedsdata::Gem(*m_s, v));
        // 1234 is what init saved, so the refused save has left the stored value alone.
        QCOMPARE(CVirksomhedsdata::Laes(*m_s)->regnr, QStringLiteral("1234"));
    }
}

// A file of the previous version gets the new columns and the settings table, its rows kept.
void TstEFaktura::opgraderingTilfoejerFelterne()
{
    QTemporaryDir mappe;
    const QString sti = mappe.filePath(QStringLiteral("gammel.db"));
    {
        // The inner block closes the old database before it is opened again below.
        CDbSession s;
        s.Create(sti);
        s.Udfoer(QStringLiteral("create table Kunder (id integer primary key, nr integer, navn text, adresse1 text, adresse2 text, "
                                "postnr_by text, telefon text, mobil text, fax text, email text, senr text)"));
        s.Udfoer(QStringLiteral("create table Faktura (id integer primary key, nr text, kundenr integer, dato text, srcialt real, ialt real)"));
        s.Udfoer(QStringLiteral("insert into Kunder (nr, navn) values (5, 'Fem')"));
        s.Udfoer(QStringLiteral("insert into Faktura (nr, kundenr, dato, srcialt, ialt) values ('7', 5, '2026-01-01', 0, 0)"));
        // The version number marks the file as older than SkemaVersion, although tables are
        // missing as well.
        s.SaetVersion(4);
        QCOMPARE(SkemaMangler(s), QStringLiteral("Tabellen Medarbejdere mangler."));
    }
    CDbSession s;
    s.Open(sti);
    SikrAlleTabeller(s);
    QCOMPARE(s.Version(), CDbSession::SkemaVersion);
    QVERIFY(s.Kolonner(QStringLiteral("Kunder")).contains(QStringLiteral("ean")));
    QVERIFY(s.Kolonner(QStringLiteral("Faktura")).contains(QStringLiteral("reference")));
    QVERIFY(s.TabelFindes(QStringLiteral("Indstillinger")));
    QCOMPARE(SkemaMangler(s), QString());
    // The old row must have an empty reference and not null, which this condition would not match.
    // ::Antal counts in the database; the helper of that name above counts XML elements.
    QCOMPARE(::Antal(s, QStringLiteral("select count(*) from Faktura where reference = ''")), 1);
    // No settings have been saved in this file, so the default is read.
    QCOMPARE(CVirksomhedsdata::Laes(s)->betalingsdage, 8);
}

// Many files are all written before any takes its name: a full disk halfway leaves every old
// file as it was and no temporary one.
void TstEFaktura::mangeFilerSkrivesSammen()
{
    QTemporaryDir mappe;
    const QString a = mappe.filePath(QStringLiteral("Faktura 1.xml")), b = mappe.filePath(QStringLiteral("Faktura 2.xml"));
    QVERIFY(CSikkerFil::SkrivAlle({{a, "gammel a"}, {b, "gammel b"}}));
    // Under the limit of 4096 the 4 bytes for the first file fit and the 8192 for the second do
    // not, so the failure comes after one file has been written.
    const QString fejl = Fejltekst(MedFilgraense(4096, [&] { return CSikkerFil::SkrivAlle({{a, "ny a"}, {b, QByteArray(8192, 'x')}}); }));
    QVERIFY2(fejl.contains(u"Faktura 2.xml kunne ikke skrives"), qPrintable(fejl));
    const auto indhold = [](const QString& sti) {
        QFile f(sti);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QCOMPARE(indhold(a), QByteArray("gammel a"));
    QCOMPARE(indhold(b), QByteArray("gammel b"));
    // Exactly the two old files: a temporary one left behind would make it three.
    QCOMPARE(QDir(mappe.path()).entryList(QDir::Files).size(), 2);
    // The same call without the limit replaces both files.
    QVERIFY(CSikkerFil::SkrivAlle({{a, "ny a"}, {b, "ny b"}}));
    QCOMPARE(indhold(a), QByteArray("ny a"));
    QCOMPARE(indhold(b), QByteArray("ny b"));
}

// Two invoices whose files would have one name are refused, naming both, and nothing is written:
// one file would otherwise overwrite the other (one number twice, or a number that spells the
// other's file name).
void TstEFaktura::sammeFilnavnAfvises()
{
    const QList<CLinie> en{{"Rådgivning", "1 time á 450", 450}};
    const qint32 a = Faktura(QStringLiteral("17"), 12, en), b = Faktura(QStringLiteral("17"), 13, en);
    // A slash cannot stand in a file name and is written as a hyphen, so 4/5 and 4-5 both end up
    // as "Faktura 4-5.xml".
    const qint32 c = Faktura(QStringLiteral("4/5"), 12, en), d = Faktura(QStringLiteral("4-5"), 13, en);
    for (const auto& [x, y, nrX, nrY, navn] : {std::tuple{a, b, "17", "17", "Faktura 17.xml"}, std::tuple{c, d, "4/5", "4-5", "Faktura 4-5.xml"}}) {
        const auto r = Lav(*m_s, {x, y}, {});
        QVERIFY(r);
        QCOMPARE(r->filer.size(), size_t(0));
        // One message for the pair. The ids are in it because the numbers may be the same and
        // would not tell the invoices apart.
        QCOMPARE(r->mangler, QStringList(QStringLiteral("Faktura %1 (id %2) og faktura %3 (id %4) får begge filen %5; giv den ene et andet "
                                                        "nummer")
                                             .arg(QLatin1String(nrX))
                                             .arg(x)
                                             .arg(QLatin1String(nrY))
                                             .arg(y)
                                             .arg(QLatin1String(navn))));
    }
}

// Runs without a GUI. The class is declared in a .cpp file, so its moc output has to be included
// below it.
QTEST_GUILESS_MAIN(TstEFaktura)
#include "tst_efaktura.moc"
