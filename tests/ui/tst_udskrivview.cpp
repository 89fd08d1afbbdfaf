/*
 * Drives the print-report form through its real widgets: a test opens the form in a program
 * started on a small database, picks report levels in combo boxes found by control number, and
 * checks the selection list, the report settings, the CSV bytes, typed dates or the preview
 * window. init() builds the program and cleanup() destroys it around each test function, so
 * choices made in one test do not reach the next. Where a click opens a modal dialog, the click
 * returns only once the dialog is closed; the code handling the dialog is therefore queued on a
 * zero timer before the click. The last test works on the preview window directly, with a layout
 * function of its own.
 */
#include "testdb.h"
#include "testhjaelp.h"

#include "ui/app/pelvaroapp.h"
#include "ui/printing/udskrivview.h"
#include "ui/app/mainframe.h"
#include "ui/app/visudskrift.h"

#include "print/udskrift.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Joining the entries with "|" lets one comparison check both their content and their order, and a
// failure prints the whole list.
QString Indgange(QComboBox* c)
{
    QStringList t;
    for (int i = 0; i < c->count(); ++i)
        t << c->itemText(i);
    return t.join(u'|');
}

// setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so the
// signal is sent by hand. A text that is not found fails the test but returns only from this
// helper; the caller's next lines still run.
void Vaelg(QComboBox* c, const QString& tekst)
{
    const int i = c->findText(tekst);
    QVERIFY(i >= 0);
    c->setCurrentIndex(i);
    emit c->activated(i);
}

} // namespace

class TstUdskrivView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void niveauer();
    void valgBevares();
    void csv();
    void datoerSkrives();
    void forhaandsvisning();
    void langForhaandsvisning();

private:
    CUdskrivView* View() { return qobject_cast<CUdskrivView*>(m_app->OpenView(CVinduesart::Udskrifter)); }
    // Owns the program and the folder its files are in. m_app points to the application inside it
    // and is valid only between init() and cleanup().
    std::unique_ptr<CProgram> m_p;
    CPelvaroApp* m_app = nullptr;
};

// The names begin with "@" and "=" for the CSV test. The two cases give the sums it expects: 2 at
// 450 is 900 and 1.25 at 400 is 500, together 3.25 and 1400. If the check of startet fails, Qt
// Test skips the test function.
void TstUdskrivView::init()
{
    m_p = std::make_unique<CProgram>(std::initializer_list<const char*>{
        "insert into Medarbejdere (nr, navn) values (1, '@Anne')",
        "insert into Kunder (nr, navn) values (5, 'Fem'), (6, '=Seks')",
        "insert into Sagsinfo (sagsnr, kundenr, periodeID, hovedID, underID, egenTxt, egetSagsnr, egenFaktxt) "
            "values (1, 5, -1, -1, -1, 'Tag', '', ''), (2, 6, -1, -1, -1, 'Mur', '', '')",
        "insert into Sager (sagsnr, ansatnr, antal, pris, ialt, tid, txt, faktur) values "
            "(1, 1, 2, 450, 900, '2026-01-05', '', 0), (2, 1, 1.25, 400, 500, '2026-01-06', '', 0)",
    });
    QVERIFY(m_p->startet);
    m_app = m_p->app.get();
}

void TstUdskrivView::cleanup() { m_p.reset(); }

// What each level offers, and resetting the levels below.
void TstUdskrivView::niveauer()
{
    QTest::keyClick(m_app->MainFrame(), Qt::Key_2, Qt::AltModifier);
    CUdskrivView* v = View();
    QVERIFY(v);
    auto* n1 = Felt<QComboBox>(v, 1186);
    auto* n2 = Felt<QComboBox>(v, 1187);
    auto* n3 = Felt<QComboBox>(v, 1188);
    auto* n4 = Felt<QComboBox>(v, 1191);
    Vaelg(n1, QStringLiteral("Kunder"));
    QCOMPARE(Indgange(n2), QStringLiteral("-----------------|Perioder|Medarbejdere|Alle sager|Selvstændige sager|Hovedgrupper|"
                                          "Hoved-/undergrupper|Dage (hver dag for sig)"));
    // Level 2 still stands on the dashes, so level 3 has nothing to divide and stays disabled
    // until a choice is made above it.
    QVERIFY(!n3->isEnabled());
    Vaelg(n2, QStringLiteral("Hovedgrupper"));
    QCOMPARE(Indgange(n3), QStringLiteral("-----------------|Perioder|Medarbejdere|Dage (hver dag for sig)"));
    QVERIFY(n3->isEnabled());
    Vaelg(n3, QStringLiteral("Dage (hver dag for sig)"));
    // A kind used higher up is not offered again: with customers, main groups and days taken, only
    // periods and employees are left for level 4.
    QCOMPARE(Indgange(n4), QStringLiteral("-----------------|Perioder|Medarbejdere"));
    QCOMPARE(Felt<QLabel>(v, 1189)->text(), QString());

    // Level 3 held "Dage" before this. A new choice at level 1 must bring it back to the dashes
    // alone and disable it, or the report would keep a level the user no longer sees as valid.
    Vaelg(n1, QStringLiteral("Alle sager"));
    QCOMPARE(Indgange(n2), QStringLiteral("-----------------|Perioder|Kunder|Medarbejdere|Dage (hver dag for sig)"));
    QCOMPARE(Indgange(n3), QStringLiteral("-----------------"));
    QVERIFY(!n3->isEnabled() && !n4->isEnabled() && !Felt<QRadioButton>(v, 1194)->isEnabled());
    Vaelg(n1, QStringLiteral("Dage (hver dag for sig)"));
    QVERIFY(!Indgange(n2).contains(u"Dage"));

    QVERIFY(!Felt<QDateEdit>(v, 1182)->isEnabled());
    Felt<QCheckBox>(v, 1181)->setChecked(true);
    QVERIFY(Felt<QDateEdit>(v, 1182)->isEnabled() && Felt<QDateEdit>(v, 1183)->isEnabled());
    // A date is typed straight in, from the first key after the field got the focus
    auto* fra = Felt<QDateEdit>(v, 1182);
    // With Tab as the focus reason the field selects its first section, the day. "03" must then
    // replace 16 and leave month and year alone: 16 December becomes 3 December.
    fra->setDate(QDate(2026, 12, 16));
    fra->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(fra, QStringLiteral("03"));
    QCOMPARE(fra->date(), QDate(2026, 12, 3));
}

// Choices in the list survive showing another level's items, and reach the report.
void TstUdskrivView::valgBevares()
{
    CUdskrivView* v = View();
    auto* liste = Felt<QListView>(v, 1185);
    // These three ask the list for its model and selection model at every call, because the rows
    // shown are exchanged when another level is displayed.
    const auto tekst = [liste](int r) { return liste->model()->index(r, 0).data().toString(); };
    const auto valgt = [liste](int r) { return liste->selectionModel()->isSelected(liste->model()->index(r, 0)); };
    const auto antalValgte = [liste] { return liste->selectionModel()->selectedRows().size(); };
    Vaelg(Felt<QComboBox>(v, 1186), QStringLiteral("Kunder"));
    QCOMPARE(Felt<QLabel>(v, 1189)->text(), QStringLiteral("Vælg de kunder, der skal med på udskriften"));
    QCOMPARE(liste->model()->rowCount(), 3);   // the own business, 5 and 6
    QCOMPARE(antalValgte(), 3);
    // Everything is selected from the start, so the click takes row 2, customer 6, out and leaves
    // rows 0 and 1 selected.
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, liste->visualRect(liste->model()->index(2, 0)).center());
    Vaelg(Felt<QComboBox>(v, 1187), QStringLiteral("Medarbejdere"));
    QCOMPARE(tekst(0), QStringLiteral("@Anne"));
    // Goes back to showing level 1. Row 2 must still be unselected, which it is only if the form
    // kept the choices while the employees were shown.
    Felt<QRadioButton>(v, 1190)->click();
    QCOMPARE(tekst(2), QStringLiteral("6 =Seks"));
    QVERIFY(!valgt(2) && valgt(1));
    // The settings hold just the two levels chosen, in their order, and the customers stand in the
    // same order as in the list: index 2 is customer 6.
    const CRapport::CIndstillinger ind = v->Indstillinger();
    QCOMPARE(ind.arter, (QList<int>{CRapport::Kunder, CRapport::Medarbejdere}));
    QVERIFY(!ind.lister.kunder[2].valgt && ind.lister.kunder[1].valgt);

    QTest::mouseClick(Felt<QPushButton>(v, 1133), Qt::LeftButton);   // some selected: all
    QCOMPARE(antalValgte(), 3);
    QTest::mouseClick(Felt<QPushButton>(v, 1133), Qt::LeftButton);   // all selected: none
    QCOMPARE(antalValgte(), 0);
}

// The report as CSV: a text starting with "@" cannot run as a formula.
void TstUdskrivView::csv()
{
    CUdskrivView* v = View();
    Vaelg(Felt<QComboBox>(v, 1186), QStringLiteral("Kunder"));
    Vaelg(Felt<QComboBox>(v, 1187), QStringLiteral("Medarbejdere"));
    const QString fil = m_p->mappe.filePath(QStringLiteral("u.csv"));
    // The file dialog runs its own event loop inside the click, and the timer fires there.
    // accept() is protected in QFileDialog, so it is called by name through the meta-object.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        dlg->selectFile(fil);
        QMetaObject::invokeMethod(dlg, "accept");
    });
    QTest::mouseClick(Felt<QPushButton>(v, 1135), Qt::LeftButton);
    QFile f(fil);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Starts with the UTF-8 byte order mark; numbers have a decimal comma and no thousands
    // separator. A customer's heading comes first, then the employees' sums, then the customer's
    // own sum, with the grand total at level 0. "@Anne" gets an apostrophe in front, while "6
    // =Seks" begins with a digit and needs none.
    QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBFNiveau;Art;Tekst;Timer;Beløb\r\n"
                                     "1;overskrift;5 Fem;;\r\n"
                                     "2;sum;'@Anne;2;900,00\r\n"
                                     "1;sum;5 Fem;2;900,00\r\n"
                                     "1;overskrift;6 =Seks;;\r\n"
                                     "2;sum;'@Anne;1,25;500,00\r\n"
                                     "1;sum;6 =Seks;1,25;500,00\r\n"
                                     "0;ialt;Ialt;3,25;1400,00\r\n"));
}

// The interval's dates are typed as on the registration form: the day, then the month.
void TstUdskrivView::datoerSkrives()
{
    CFormView* v = m_app->OpenView(CVinduesart::Udskrifter);
    QTest::mouseClick(Felt<QCheckBox>(v, 1181), Qt::LeftButton);
    auto* fra = Felt<QDateEdit>(v, 1182);
    auto* til = Felt<QDateEdit>(v, 1183);
    QVERIFY(fra->isEnabled() && til->isEnabled());
    for (QDateEdit* felt : {fra, til}) {
        felt->setDate(QDate(2026, 12, 16));
        felt->setFocus();
        felt->setCurrentSection(QDateTimeEdit::DaySection);
    }
    // Misses are gathered rather than compared one by one, so a failure shows every failing pair
    // of start day and typed day.
    QStringList forkerte;
    // 7 to 13 December 2026 runs from Monday to Sunday, and December has all 31 days, so each of
    // the 7 x 31 typed numbers is a valid date. Days below 10 are typed as one digit: "3" must
    // give the 3rd even though 30 or 31 could follow.
    for (int start = 7; start <= 13; ++start)   // from every weekday
        for (int dag = 1; dag <= 31; ++dag) {
            fra->setDate(QDate(2026, 12, start));
            fra->setCurrentSection(QDateTimeEdit::DaySection);
            QTest::keyClicks(fra, QString::number(dag));
            if (fra->date() != QDate(2026, 12, dag))
                forkerte << QStringLiteral("%1 fra den %2").arg(dag).arg(start);
        }
    QVERIFY2(forkerte.isEmpty(), qPrintable(forkerte.join(u", ")));
    // "1" must give January at once, although it could also begin 10, 11 or 12. Day 5 exists in
    // every month, so the day cannot be moved by the change.
    fra->setDate(QDate(2026, 12, 5));
    fra->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClicks(fra, QStringLiteral("1"));
    QCOMPARE(fra->date(), QDate(2026, 1, 5));
    til->setFocus();
    til->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(til, QStringLiteral("31"));
    QCOMPARE(til->date(), QDate(2026, 12, 31));
}

namespace {

// Whether the image has anything drawn on it.
bool Tegnet(const QImage& billede)
{
    for (int y = 0; y < billede.height(); ++y)
        for (int x = 0; x < billede.width(); ++x)
            if (qGray(billede.pixel(x, y)) < 128)
                return true;
    return false;
}

} // namespace

// "Vis udskrift" shows the report's page, without a progress dialog of its own, and its count.
void TstUdskrivView::forhaandsvisning()
{
    CUdskrivView* v = View();
    Vaelg(Felt<QComboBox>(v, 1186), QStringLiteral("Kunder"));
    // Set only after the checks in the timer have passed. A failed check returns from the lambda
    // alone, so this flag also shows whether the lambda got to its end.
    bool set = false;
    QTimer::singleShot(0, [&] {
        // A progress dialog on top would be the active modal widget instead, and the cast would
        // give null.
        auto* dlg = qobject_cast<CVisUdskrift*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        // Waits while processing events, so the layout can go on although the dialog's own loop is
        // held up by this timer call.
        QTRY_VERIFY(dlg->Faerdig());
        QCOMPARE(dlg->Sider(), 1);
        QCOMPARE(dlg->VistSide(), 1);
        QVERIFY(Tegnet(dlg->Billede()));
        QStringList tekster;
        for (const QLabel* l : dlg->findChildren<QLabel*>())
            tekster << l->text();
        QVERIFY2(tekster.contains(QStringLiteral("af 1")), qPrintable(tekster.join(u'|')));
        set = true;
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    QTest::mouseClick(Felt<QPushButton>(v, 1130), Qt::LeftButton);
    QVERIFY(set);
}

// A long document: page 1 is shown before the rest is laid out, the pages are those of the
// whole layout and are turned with the keys; closing the window stops the layout.
void TstUdskrivView::langForhaandsvisning()
{
    QPrinter& printer = m_app->MainFrame()->AktivPrinter();
    printer.setFullPage(true);
    int lagtUd = 0;
    // Run once for the comparison and again by each preview, so the counter starts over every
    // time. It counts the lines actually printed, and the result is true only when all 3000 were,
    // not when Fortsaet() ended the loop early.
    const CDokument dok{[&lagtUd](CUdskrift& u) {
                            lagtUd = 0;
                            for (int i = 0; i < 3000 && u.Fortsaet(); ++i, ++lagtUd)
                                u.PrintLine(QStringLiteral("Linie %1").arg(i));
                            return lagtUd == 3000;
                        },
                        true, QStringLiteral("x.pdf")};
    // The same printer and settings as the previews get, so the page breaks can be compared. More
    // than 20 pages leaves plenty to lay out after page 1.
    CUdskrift hel(&printer, m_app->Settings(), true);
    dok.layout(hel);
    QVERIFY(hel.Side() > 20);

    {
        CVisUdskrift dlg(nullptr, printer, m_app->Settings(), dok);
        // Starts as true so that the test fails if page 1 is never announced. Once false it is not
        // written again, so showing page 1 later with Home cannot change it.
        bool faerdigVedFoerste = true;
        connect(&dlg, &CVisUdskrift::sideVist, &dlg, [&](int nr) {
            if (nr == 1 && faerdigVedFoerste)
                faerdigVedFoerste = dlg.Faerdig();
        });
        dlg.show();
        QTRY_VERIFY(dlg.Faerdig());
        QVERIFY(!faerdigVedFoerste);
        QCOMPARE(dlg.Sider(), hel.Side());
        QCOMPARE(lagtUd, 3000);
        QTest::keyClick(&dlg, Qt::Key_PageDown);
        QCOMPARE(dlg.VistSide(), 2);
        QTest::keyClick(&dlg, Qt::Key_End);
        QCOMPARE(dlg.VistSide(), hel.Side());
        // Already on the last page: Page Down must stay there and not run past the end.
        QTest::keyClick(&dlg, Qt::Key_PageDown);
        QCOMPARE(dlg.VistSide(), hel.Side());
        QVERIFY(Tegnet(dlg.Billede()));
        QTest::keyClick(&dlg, Qt::Key_Home);
        QCOMPARE(dlg.VistSide(), 1);
    }
    {
        // Closes the window from within the signal for page 1, while the layout is under way.
        // Faerdig() must still become true, and the counter, reset by this run, must stop short of
        // 3000.
        CVisUdskrift dlg(nullptr, printer, m_app->Settings(), dok);
        connect(&dlg, &CVisUdskrift::sideVist, &dlg, [&](int nr) {
            if (nr == 1)
                dlg.reject();
        });
        dlg.show();
        QTRY_VERIFY(dlg.Faerdig());
        QVERIFY(!dlg.isVisible());
        QVERIFY(lagtUd < 3000);
        QVERIFY(dlg.Sider() < hel.Side());
    }
}

QTEST_MAIN(TstUdskrivView)
#include "tst_udskrivview.moc"
