#include "print/fakturaudskrift.h"
#include "print/sidelager.h"
#include "print/udskrift.h"

#include "core/base/settings.h"
#include "core/invoicing/efaktura.h"
#include "core/invoicing/fakturering.h"

#include "testdb.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using CSide = CUdskrift::CSide;

namespace {

// An A4 page at 1200 dpi without margins of its own: 47 dots to the millimetre.
struct CSideEnhed {
    QBuffer buffer;
    QPdfWriter pdf{&buffer};
    CSideEnhed()
    {
        buffer.open(QIODevice::WriteOnly);
        pdf.setResolution(1200);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    }
};

// The texts of a page, in the order they were laid out.
QStringList Tekster(const CSide& side)
{
    QStringList t;
    for (const auto& d : side)
        if (d.x2 < 0)
            t << d.tekst;
    return t;
}

const CUdskrift::CTegning* Find(const CSide& side, const QString& tekst)
{
    for (const auto& d : side)
        if (d.tekst == tekst)
            return &d;
    return nullptr;
}

} // namespace

class TstUdskrift : public QObject
{
    Q_OBJECT
private slots:
    void maal();
    void sideskift();
    void kolonnerOgHoejreKant();
    void ombrydning_data();
    void ombrydning();
    void ombrudtKolonne();
    void regelstreg();
    void sidenumre();
    void siderOverdragesTilVisning();
    void fakturaSomPdf();
    void fakturaOverFlereSider();
    void fakturaliste();
    void fakturaMedOereBroeker();
    void fakturalistensKolonner();
    void umuligeIndstillinger();

private:
    CSettings m_settings;
};

void TstUdskrift::maal()
{
    CSideEnhed e;
    CUdskrift u(&e.pdf, m_settings, false);
    QCOMPARE(u.MmToX(10), 470);   // 9921 / 210 = 47 whole dots to the millimetre
    QCOMPARE(u.LeftMargin(), 470);
    QCOMPARE(u.PrintableWidth(), e.pdf.width() - 940);
    QCOMPARE(u.Side(), 1);   // an empty document has one page, and nothing on it
    QVERIFY(u.Sider()[0].empty());
    u.SetTopMargin(40);
    QCOMPARE(u.TopMargin(), u.MmToY(40));
}

// A line goes to the next page when y + h reaches the printable height.
void TstUdskrift::sideskift()
{
    CSideEnhed e;
    CUdskrift u(&e.pdf, m_settings, false);
    const int H = u.PrintableHeight();
    const int h = u.LineHeight();
    u.SetY(H - h - 1);
    u.PrintLine(QStringLiteral("sidste"));
    QCOMPARE(u.Side(), 1);
    u.SetY(H - h);
    u.PrintLine(QStringLiteral("næste side"));
    QCOMPARE(u.Side(), 2);
    QCOMPARE(u.Sider()[1][0].y, u.TopMargin());
    QCOMPARE(u.Y(), h);

    // A thousand lines fill pages of whole lines
    CUdskrift lang(&e.pdf, m_settings, false);
    for (int i = 0; i < 1000; ++i)
        lang.PrintLine(QString::number(i));
    // y = k·h for k = 0, 1, … while k·h + h < H
    QCOMPARE(static_cast<int>(lang.Sider()[0].size()), (H - h - 1) / h + 1);
    int ialt = 0;
    for (const CSide& s : lang.Sider())
        ialt += static_cast<int>(s.size());
    QCOMPARE(ialt, 1000);
}

void TstUdskrift::kolonnerOgHoejreKant()
{
    CSideEnhed e;
    CUdskrift u(&e.pdf, m_settings, false);
    const int W = u.PrintableWidth();
    const int v = u.LeftMargin();
    u.SetTabStops({2000, 5000});
    u.PrintLine(QStringLiteral("nul\tet\tto\tsidst\tignoreret"), 100);
    const CSide& s = u.Sider()[0];
    QCOMPARE(Tekster(s), (QStringList{QStringLiteral("nul"), QStringLiteral("et"), QStringLiteral("to"), QStringLiteral("sidst")}));
    QCOMPARE(Find(s, QStringLiteral("nul"))->x, v + 100);
    QCOMPARE(Find(s, QStringLiteral("et"))->x, v + 2000);
    QCOMPARE(Find(s, QStringLiteral("to"))->x, v + 5000);
    QCOMPARE(Find(s, QStringLiteral("sidst"))->x, v + W - u.TextWidth(QStringLiteral("sidst")));
    QCOMPARE(u.Y(), u.LineHeight());

    // A column too narrow for its text is cut; one narrower than a character stays empty
    u.SetTabStops({600, 606});
    u.PrintLine(QStringLiteral("abcdefghijklmnopqrstuvwxyz\tmeget lang tekst\t"), 0);
    const QString afkortet = Tekster(u.Sider()[0]).value(4);
    QVERIFY(afkortet.size() > 0 && afkortet.size() < 26 && QStringLiteral("abcdefghijklmnopqrstuvwxyz").startsWith(afkortet));
    QVERIFY(u.TextWidth(afkortet) <= 595);
    QCOMPARE(Tekster(u.Sider()[0]).size(), 5);

    // With a right edge the cursor stays on the line
    const int y = u.Y();
    u.SetTabStops({1000});
    u.PrintLine(QStringLiteral("\t\t12,00"), 0, 3000);
    QCOMPARE(u.Y(), y);
    QCOMPARE(u.Sider()[0].back().x, v + 3000 - u.TextWidth(QStringLiteral("12,00")));
    u.PrintLine(QStringLiteral("\t\t13,00"));
    QCOMPARE(u.Sider()[0].back().y, u.Sider()[0][u.Sider()[0].size() - 2].y);
    QCOMPARE(u.Y(), y + u.LineHeight());
}

void TstUdskrift::ombrydning_data()
{
    QTest::addColumn<QString>("tekst");
    QTest::addColumn<double>("bredde");   // in widths of "m"
    QTest::addColumn<QStringList>("forventet");   // empty: check the rules only
    QTest::newRow("passer") << "kort tekst" << 40.0 << QStringList{QStringLiteral("kort tekst")};
    QTest::newRow("linieskift") << "første\r\nanden\nsidste" << 40.0
                                << QStringList{QStringLiteral("første"), QStringLiteral("anden"), QStringLiteral("sidste")};
    QTest::newRow("deles med streg") << "abcdefghijklmnopqrstuvwxyz" << 8.0 << QStringList{};
    QTest::newRow("brud efter blank") << "Rådgivning vedrørende regnskab og skat" << 14.0 << QStringList{};
    QTest::newRow("10.000 tegn uden blanke") << QString(10000, u'x') << 30.0 << QStringList{};
    QTest::newRow("intet tegn passer") << "abc" << 0.1 << QStringList{QString()};
}

// Wrapped lines put back together give the text; a divided word ends in "-", and a break
// falls after a blank that is less than 15 characters back.
void TstUdskrift::ombrydning()
{
    QFETCH(QString, tekst);
    QFETCH(double, bredde);
    QFETCH(QStringList, forventet);
    CSideEnhed e;
    CUdskrift u(&e.pdf, m_settings, false);
    const double A = bredde * u.TextWidth(QStringLiteral("m"));
    const QStringList linier = u.Ombryd(tekst, A);
    if (!forventet.isEmpty()) {
        QCOMPARE(linier, forventet);
        return;
    }
    QString samlet;
    for (const QString& l : linier) {
        QVERIFY2(u.TextWidth(l) < A, qPrintable(l));
        samlet += l.endsWith(u'-') ? l.chopped(1) : l;
    }
    QCOMPARE(samlet, tekst);
    QVERIFY(linier.size() > 1);
    if (!tekst.contains(u' '))
        for (qsizetype i = 0; i + 1 < linier.size(); ++i)
            QVERIFY(linier[i].endsWith(u'-'));
    else
        QVERIFY(linier[0].endsWith(u' '));
}

// The first column wraps over its lines; the other columns stand on the last of them.
void TstUdskrift::ombrudtKolonne()
{
    CSideEnhed e;
    CUdskrift u(&e.pdf, m_settings, false);
    const int h = u.LineHeight();
    const int B = u.TextWidth(QStringLiteral("mmmmm")) + u.Kolonneluft();
    u.SetTabStops({B});
    u.PrintLine(QStringLiteral("abcdefghijklmnopqrstuvwxyz\t2 timer\t900,00"), 0, -1, true);
    const CSide& s = u.Sider()[0];
    const int linier = static_cast<int>(u.Ombryd(QStringLiteral("abcdefghijklmnopqrstuvwxyz"), B - u.Kolonneluft()).size());
    QVERIFY(linier >= 3);
    QCOMPARE(static_cast<int>(s.size()), linier + 2);
    QCOMPARE(Find(s, QStringLiteral("2 timer"))->y, u.TopMargin() + (linier - 1) * h);
    QCOMPARE(Find(s, QStringLiteral("900,00"))->y, u.TopMargin() + (linier - 1) * h);
    QCOMPARE(u.Y(), linier * h);
}

// A rule line at the top of a page is left out and does not move the cursor.
void TstUdskrift::regelstreg()
{
    CSideEnhed e;
    CUdskrift u(&e.pdf, m_settings, false);
    u.RuleLine(0, 0);
    QVERIFY(u.Sider()[0].empty());
    QCOMPARE(u.Y(), 0);
    u.PrintLine(QStringLiteral("sum"));
    const int y = u.Y();
    u.RuleLine(1, 2);
    const auto& streg = u.Sider()[0].back();
    QCOMPARE(streg.x2, u.LeftMargin() + u.PrintableWidth());
    QCOMPARE(streg.y, u.TopMargin() + y + u.LineHeight() / 4);
    QVERIFY(streg.x < streg.x2);
    QCOMPARE(u.Y(), y + u.LineHeight() / 2);
    u.SetY(u.PrintableHeight() - u.LineHeight());
    u.RuleLine(0, 0);   // breaks to the next page, and leaves out the line there
    QCOMPARE(u.Side(), 2);
    QVERIFY(u.Sider()[1].empty());
}

// With page numbers the page holds fewer lines, and each page carries its number.
void TstUdskrift::sidenumre()
{
    CSideEnhed e;
    CUdskrift uden(&e.pdf, m_settings, false);
    CUdskrift med(&e.pdf, m_settings, true);
    QCOMPARE(uden.PrintableHeight() - med.PrintableHeight(), static_cast<int>(QFontMetricsF(UdskriftSkrift(m_settings), &e.pdf).height() * 1.5));
    for (int i = 0; i < 200; ++i)
        med.PrintLine(QStringLiteral("linie"));
    QVERIFY(med.Side() >= 3);
    for (int s = 1; s <= med.Side(); ++s)
        QCOMPARE(med.Sider()[static_cast<size_t>(s - 1)][0].tekst, QString::number(s));
    QVERIFY(med.Sider()[0][0].y > med.TopMargin() + med.PrintableHeight());
}

// A document shown while it is laid out: the pages handed over, through the page store, are the
// pages kept when it is laid out whole; a window that is closed stops the layout.
void TstUdskrift::siderOverdragesTilVisning()
{
    CSideEnhed e;
    const auto layout = [](CUdskrift& u, int* lagtUd = nullptr) {
        u.SetTabStops({2000});
        for (int i = 0; i < 400 && u.Fortsaet(); ++i) {
            if (i % 50 == 0)
                u.RuleLine(1, 0);
            u.PrintLine(QStringLiteral("Linie %1 æøå\t%2").arg(i).arg(i * 7), 0, -1, i % 3 == 0);
            if (lagtUd)
                ++*lagtUd;
        }
    };
    CUdskrift hel(&e.pdf, m_settings, true);
    layout(hel);
    QVERIFY(hel.Side() >= 5);

    CSidelager lager;
    CUdskrift vist(&e.pdf, m_settings, true, CUdskrift::CVisning{[&](CSide&& s) { return lager.Tilfoej(s); }, [] { return true; }});
    QVERIFY(vist.Vises());
    layout(vist);
    QVERIFY(vist.Afslut());
    QCOMPARE(lager.Antal(), hel.Side());
    for (int nr = 1; nr <= hel.Side(); ++nr) {
        const CSide side = lager.Side(nr);
        const CSide& forventet = hel.Sider()[static_cast<size_t>(nr - 1)];
        QCOMPARE(side.size(), forventet.size());
        for (size_t i = 0; i < side.size(); ++i) {
            const auto &a = side[i], &b = forventet[i];
            QVERIFY2(a.tekst == b.tekst && a.x == b.x && a.y == b.y && a.x2 == b.x2 && a.skrift == b.skrift,
                     qPrintable(QStringLiteral("side %1, tegning %2").arg(nr).arg(i)));
        }
    }
    QVERIFY(lager.Side(0).empty() && lager.Side(hel.Side() + 1).empty());

    // Closed after two pages: nothing more is handed over, and the layout is told to stop.
    int overdraget = 0, lagtUd = 0;
    CUdskrift lukket(&e.pdf, m_settings, true, CUdskrift::CVisning{[&](CSide&&) { return ++overdraget < 2; }, [] { return true; }});
    layout(lukket, &lagtUd);
    lukket.Afslut();
    QCOMPARE(overdraget, 2);
    QVERIFY(!lukket.Fortsaet());
    QVERIFY(lagtUd < 400);
}

namespace {

struct CFakturaFixture {
    CTestDatabase db;
    qint32 id = 0;
    CFakturaFixture(int antalLinier = 0)
    {
        db.session.Udfoer(QStringLiteral("delete from Kunder where nr = 0"));
        db.session.Udfoer(QStringLiteral("insert into Kunder (nr, navn, adresse1, postnr_by, telefon, senr) values "
                                         "(0, 'Revisor Hansen', 'Torvet 1', '8000 Aarhus C', '12345678', '87654321'),"
                                         "(5, 'Jensen & Søn ApS', 'Vestergade 7', '7100 Vejle', '', '')"));
        id = CFakturering::OpretFaktura(db.session, QStringLiteral("17"), 5, QDate(2026, 3, 5)).value_or(-1);
        for (const auto& [txt, regn, ialt, moms] : {std::tuple{"Rådgivning om skat", "2 timer á 500", 1000.0, true},
                                                    std::tuple{"Udlæg", "", 200.0, false},
                                                    std::tuple{"Bemærk:", "", 0.0, true}}) {
            CFaktLiniePost l{0, 0, QString::fromUtf8(txt), QString::fromUtf8(regn), ialt, moms};
            QVERIFY(CFakturering::TilfoejLinie(db.session, id, l));
        }
        for (int i = 0; i < antalLinier; ++i) {
            CFaktLiniePost l{0, 0, QStringLiteral("Linie %1").arg(i), QStringLiteral("1 timer á 10"), 10, true};
            QVERIFY(CFakturering::TilfoejLinie(db.session, id, l));
        }
    }
};

// The words of a PDF page with their boxes in points, from pdftotext.
struct COrd {
    QString tekst;
    double x, y;
};
QList<COrd> Ord(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    QList<COrd> ord;
    static const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto m = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); m.hasNext();) {
        const auto t = m.next();
        ord << COrd{t.captured(3).replace(QStringLiteral("&amp;"), QStringLiteral("&")), t.captured(1).toDouble(), t.captured(2).toDouble()};
    }
    return ord;
}

QString Layout(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The invoice as a PDF: the address in the envelope's window, VAT lines first, the totals.
void TstUdskrift::fakturaSomPdf()
{
    CFakturaFixture f;
    m_settings.m_strBetaling = QStringLiteral("Netto 8 dage");
    const QString fil = f.db.mappe.filePath(QStringLiteral("Faktura 17.pdf"));
    QVERIFY(SkrivPdf(fil, QPageSize(QPageSize::A4), m_settings, false,
                     [&](CUdskrift& u) { return UdskrivFaktura(u, m_settings, f.db.session, f.id).ok(); }));
    const QString tekst = Layout(fil);
    for (const char* del : {"Revisor Hansen", "12 34 56 78", "87 65 43 21", "5/3 2026", "FAKTURA", "Faktura nummer 17",
                            "+ moms", "25% af kr. 1.000,00", "250,00", "Ialt", "1.450,00", "Betalingsbetingelser: Netto 8 dage"})
        QVERIFY2(tekst.contains(QString::fromUtf8(del)), del);
    // What the numbers are is printed with them
    for (const char* del : {"Tlf. 12 34 56 78", "CVR-nr. 87 65 43 21", "Dato 5/3 2026"})
        QVERIFY2(tekst.contains(QString::fromUtf8(del)), del);
    // VAT lines, then "+ moms", then the lines without VAT
    QVERIFY(tekst.indexOf(u"Rådgivning") < tekst.indexOf(u"+ moms"));
    QVERIFY(tekst.indexOf(u"+ moms") < tekst.indexOf(u"Udlæg"));

    // The name where the window is: 32 mm from the left, 55 mm from the top (1 mm = 72/25.4 pt)
    const QList<COrd> ord = Ord(fil);
    const auto jensen = std::find_if(ord.cbegin(), ord.cend(), [](const COrd& o) { return o.tekst == u"Jensen"; });
    QVERIFY(jensen != ord.cend());
    QVERIFY2(std::abs(jensen->x - 32 * 72 / 25.4) < 2.9, qPrintable(QString::number(jensen->x)));
    QVERIFY2(std::abs(jensen->y - 55 * 72 / 25.4) < 2.9, qPrintable(QString::number(jensen->y)));

    // The due date, the buyer's reference and where to pay, as the e-invoice has them; the
    // address stays in the window
    QVERIFY(tekst.contains(u"Forfaldsdato 13/3 2026"));
    QVERIFY(!tekst.contains(u"Deres reference"));
    QVERIFY(CFakturering::GemFaktura(f.db.session, f.id, QStringLiteral("17"), QDate(2026, 3, 5), QStringLiteral("Ordre 4711")));
    CVirksomhed v;
    v.regnr = QStringLiteral("1234");
    v.kontonr = QStringLiteral("1234567890");
    v.fikKreditornr = QStringLiteral("87654321");
    v.betalingsdage = 30;
    QVERIFY(CVirksomhedsdata::Gem(f.db.session, v));
    QVERIFY(SkrivPdf(fil, QPageSize(QPageSize::A4), m_settings, false,
                     [&](CUdskrift& u) { return UdskrivFaktura(u, m_settings, f.db.session, f.id).ok(); }));
    const QString igen = Layout(fil);
    for (const QString& del : QStringList{QStringLiteral("Forfaldsdato 4/4 2026"), QStringLiteral("Deres reference Ordre 4711"),
                               QStringLiteral("Bank: reg.nr. 1234, kontonr. 1234567890"),
                               QString(QStringLiteral("Indbetalingskort: +71<") + CEFaktura::BetalingsId(QStringLiteral("17")) + QStringLiteral(" +87654321<"))})
        QVERIFY2(igen.contains(del), qPrintable(del));
    QVERIFY(igen.indexOf(u"Betalingsbetingelser") < igen.indexOf(u"Bank: reg.nr."));
    const QList<COrd> ord2 = Ord(fil);
    const auto jensen2 = std::find_if(ord2.cbegin(), ord2.cend(), [](const COrd& o) { return o.tekst == u"Jensen"; });
    QVERIFY(jensen2 != ord2.cend());
    QCOMPARE(jensen2->y, jensen->y);
    QCOMPARE(jensen2->x, jensen->x);
}

// 2,000 lines: several pages, "FAKTURA" on the first only.
void TstUdskrift::fakturaOverFlereSider()
{
    CFakturaFixture f(2000);
    CSideEnhed e;
    CUdskrift u(&e.pdf, m_settings, false);
    QVERIFY(UdskrivFaktura(u, m_settings, f.db.session, f.id));
    QVERIFY(u.Side() > 10);
    int titler = 0;
    for (int s = 0; s < u.Side(); ++s)
        titler += Find(u.Sider()[static_cast<size_t>(s)], QStringLiteral("FAKTURA")) ? (s == 0 ? 1 : 100) : 0;
    QCOMPARE(titler, 1);
    QVERIFY(Find(u.Sider().back(), QStringLiteral("Ialt")));
}

// The list: the last invoice first; an invoice without lines with VAT shows 0,00; a gone
// customer leaves the name out.
void TstUdskrift::fakturaliste()
{
    CFakturaFixture f;
    const qint32 anden = CFakturering::OpretFaktura(f.db.session, QStringLiteral("18"), 9, QDate(2026, 4, 1)).value_or(-1);
    CFaktLiniePost l{0, 0, QStringLiteral("Fri"), {}, 100, false};
    QVERIFY(CFakturering::TilfoejLinie(f.db.session, anden, l));
    CSideEnhed e;
    CUdskrift u(&e.pdf, m_settings, false);
    QVERIFY(UdskrivFakturaliste(u, f.db.session, {f.id, anden}, QDate(2026, 12, 15)));
    const QStringList t = Tekster(u.Sider()[0]);
    QCOMPARE(t.value(0), QStringLiteral("Fakturaliste udskrevet 15/12 2026"));
    QCOMPARE(t.value(1), QStringLiteral("Faktura nr. 18    Dato: 1/4-26    Kunde: 9 "));
    QVERIFY(t.indexOf(QStringLiteral("Faktura nr. 17    Dato: 5/3-26    Kunde: 5 Jensen & Søn ApS")) > 1);
    QCOMPARE(t.value(2), QStringLiteral("  + moms"));
    QCOMPARE(t.value(3), QStringLiteral("25% af 0,00"));
}

// An old invoice whose lines hold fractions of an øre: each line prints rounded, VAT is that of
// the printed sum, and "Ialt" is the sum of the printed figures; the list shows the same.
void TstUdskrift::fakturaMedOereBroeker()
{
    CTestDatabase db;
    const qint32 id = CFakturering::OpretFaktura(db.session, QStringLiteral("7"), 5, QDate(2026, 3, 5)).value_or(-1);
    for (int i = 0; i < 2; ++i) {
        CFaktLiniePost l{0, 0, QStringLiteral("Rådgivning"), QStringLiteral("0,75 timer á 437,50"), 328.125, true};
        QVERIFY(CFakturering::TilfoejLinie(db.session, id, l));
    }
    CSideEnhed e;
    CUdskrift u(&e.pdf, m_settings, false);
    QVERIFY(UdskrivFaktura(u, m_settings, db.session, id));
    const QStringList t = Tekster(u.Sider()[0]);
    QCOMPARE(t.count(QStringLiteral("328,13")), 2);
    for (const char* tal : {"25% af kr. 656,26", "164,07", "820,33"})
        QVERIFY2(t.contains(QString::fromUtf8(tal)), tal);
    CSideEnhed e2;
    CUdskrift liste(&e2.pdf, m_settings, false);
    QVERIFY(UdskrivFakturaliste(liste, db.session, {id}, QDate(2026, 12, 15)));
    const QStringList l = Tekster(liste.Sider()[0]);
    for (const char* tal : {"25% af 656,26", "164,07", "820,33"})
        QVERIFY2(l.contains(QString::fromUtf8(tal)), tal);
}

// Long texts in the list stay in their columns: at least a space lies between the texts on a row.
void TstUdskrift::fakturalistensKolonner()
{
    CTestDatabase db;
    const qint32 id = CFakturering::OpretFaktura(db.session, QStringLiteral("7"), 5, QDate(2026, 3, 5)).value_or(-1);
    const QString lang = QStringLiteral("Gennemgang af årsregnskab, moms og lønsystem med tilpasning af kontoplanen "
                                        "(J. Ølgaard)");
    const QString regn = QStringLiteral("7,5 timer á 950,00 pr. time inklusive kørsel og ophold i to dage");
    CFaktLiniePost l{0, 0, lang, regn, 7125, true};
    QVERIFY(CFakturering::TilfoejLinie(db.session, id, l));
    CFaktLiniePost uden{0, 0, lang + lang, QString(), 1234567, false};
    QVERIFY(CFakturering::TilfoejLinie(db.session, id, uden));
    CSideEnhed e;
    CUdskrift u(&e.pdf, m_settings, false);
    QVERIFY(UdskrivFakturaliste(u, db.session, {id}, QDate(2026, 12, 15)));
    QMap<int, QList<const CUdskrift::CTegning*>> raekker;
    for (const auto& d : u.Sider()[0])
        if (d.x2 < 0)
            raekker[d.y] << &d;
    QVERIFY(raekker.size() > 5);
    for (auto& r : raekker) {
        std::sort(r.begin(), r.end(), [](auto a, auto b) { return a->x < b->x; });
        for (qsizetype i = 0; i + 1 < r.size(); ++i)
            QVERIFY2(r[i]->x + u.TextWidth(r[i]->tekst + u' ') <= r[i + 1]->x, qPrintable(r[i]->tekst + u'|' + r[i + 1]->tekst));
        QVERIFY2(r.back()->x + u.TextWidth(r.back()->tekst) <= u.LeftMargin() + u.PrintableWidth() + 1,
                 qPrintable(r.back()->tekst));
    }
    // The whole text is there, wrapped
    QVERIFY(Tekster(u.Sider()[0]).join(QString()).contains(QStringLiteral("(J. Ølgaard)")));
}

// Margins larger than the page, a font size out of range and a face that does not exist:
// printing still ends, with a page for each line at worst.
void TstUdskrift::umuligeIndstillinger()
{
    CFakturaFixture f(20);
    CSettings s;
    s.m_nMarginVenstre = s.m_nMarginHoejre = s.m_nMarginTop = s.m_nMarginBund = 400;
    s.m_nSkriftstoerrelse = 200;
    s.m_strSkrifttype = QStringLiteral("Findes Ikke Sans");
    QCOMPARE(UdskriftSkrift(s).pointSize(), 24);
    s.m_nSkriftstoerrelse = 0;
    QCOMPARE(UdskriftSkrift(s).pointSize(), 12);
    CSideEnhed e;
    CUdskrift u(&e.pdf, s, true);
    QVERIFY(u.PrintableWidth() < 0 && u.PrintableHeight() < 0);
    QVERIFY(UdskrivFaktura(u, s, f.db.session, f.id));
    QVERIFY(u.Side() > 1 && u.Side() < 100);
    QVERIFY(u.TegnSider(&e.pdf));
}

QTEST_MAIN(TstUdskrift)
#include "tst_udskrift.moc"
