/*
 * Drives the settings dialog as a user would, finding its fields by control number, and checks
 * what reaches the running program's settings and the settings file. Every test starts a program
 * of its own, so nothing stored in one test is seen by the next. Control 1 is the button that
 * accepts the dialog; a test then looks at whether the dialog closed and reads the file back into
 * a separate CSettings. Questions and messages are caught by a CBeskedSvarer, which must exist
 * before the click that raises them.
 */
#include "testdb.h"
#include "testhjaelp.h"

#include "ui/app/pelvaroapp.h"
#include "ui/printing/opsaetningdlg.h"

#include "core/base/settings.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TstOpsaetningDlg : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void udenAendringerSkrivesIntet();
    void gemmes();
    void skriftstoerrelseBegraenses();
    void fortrydelseAfSmaaMarginer();
    void tegnSomFilenIkkeHar();

private:
    QString Fil() const { return m_p->mappe.filePath(QString::fromLatin1(SettingsFilnavn)); }
    std::unique_ptr<CProgram> m_p;
    // Borrowed from m_p and valid only until cleanup; init sets it anew.
    CPelvaroApp* m_app = nullptr;
};

void TstOpsaetningDlg::init()
{
    m_p = std::make_unique<CProgram>();
    QVERIFY(m_p->startet);
    m_app = m_p->app.get();
    QFile::remove(Fil());   // the program's start may have written it
}

void TstOpsaetningDlg::cleanup() { m_p.reset(); }

void TstOpsaetningDlg::udenAendringerSkrivesIntet()
{
    COpsaetningDlg dlg(*m_app);
    dlg.show();
    QCOMPARE(Felt<QLineEdit>(&dlg, 1119)->text(), QStringLiteral("10"));
    QCOMPARE(Felt<QLineEdit>(&dlg, 1124)->text(), QStringLiteral("55"));
    // The letterhead height can be typed only while its check box, 1125, is ticked.
    QVERIFY(!Felt<QLineEdit>(&dlg, 1126)->isEnabled());
    QTest::mouseClick(Felt<QPushButton>(&dlg, 1), Qt::LeftButton);
    // init removed the file, so its presence here would prove a write.
    QVERIFY(!QFileInfo::exists(Fil()));
}

// What the user types is stored and saved; a cleared letterhead box stores 0, whatever the field holds.
void TstOpsaetningDlg::gemmes()
{
    {
        COpsaetningDlg dlg(*m_app);
        dlg.show();
        // A widget has the focus only in an active window, so the hasFocus check below would fail
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // A check box reacts only on its indicator and label, so the click goes near the left edge
        // and not to the middle, which may be blank. Ticking it also moves the focus to the height
        // field.
        QTest::mouseClick(Felt<QCheckBox>(&dlg, 1125), Qt::LeftButton, {}, QPoint(6, Felt<QCheckBox>(&dlg, 1125)->height() / 2));
        QVERIFY(Felt<QLineEdit>(&dlg, 1126)->hasFocus());
        QTest::keyClicks(Felt<QLineEdit>(&dlg, 1126), QStringLiteral("45"));
        Skriv(Felt<QLineEdit>(&dlg, 1122), QStringLiteral("25"));
        Skriv(Felt<QLineEdit>(&dlg, 1121), QString());
        QTest::keyClick(Felt<QLineEdit>(&dlg, 1121), Qt::Key_Delete);   // an empty field is 0
        Skriv(Felt<QLineEdit>(&dlg, 1128), QStringLiteral("Netto 14 dage"));
        QTest::mouseClick(Felt<QPushButton>(&dlg, 1), Qt::LeftButton);
    }
    CSettings gemt;
    // Read from the file, so the values are known to be saved and not just held by the program.
    LoadSettings(gemt, m_p->mappe.path());
    QCOMPARE(gemt.m_nBrevhoved, 45);
    QCOMPARE(gemt.m_nMarginVenstre, 25);
    QCOMPARE(gemt.m_nMarginHoejre, 0);
    QCOMPARE(gemt.m_strBetaling, QStringLiteral("Netto 14 dage"));
    QCOMPARE(m_app->Settings().m_nBrevhoved, 45);

    COpsaetningDlg dlg(*m_app);
    dlg.show();
    QCOMPARE(Felt<QLineEdit>(&dlg, 1126)->text(), QStringLiteral("45"));
    // The field still holds 45 when the box is cleared, yet 0 must be stored.
    Felt<QCheckBox>(&dlg, 1125)->setChecked(false);
    QTest::mouseClick(Felt<QPushButton>(&dlg, 1), Qt::LeftButton);
    LoadSettings(gemt, m_p->mappe.path());
    QCOMPARE(gemt.m_nBrevhoved, 0);
}

void TstOpsaetningDlg::skriftstoerrelseBegraenses()
{
    COpsaetningDlg dlg(*m_app);
    // Pairs of chosen and kept size: 6 is raised to 8, 36 lowered to 24, and 11 kept. The 11 comes
    // last because accept below stores the size set last.
    for (const auto& [valgt, gemt] : {std::pair{6, 8}, std::pair{36, 24}, std::pair{11, 11}}) {
        QFont f(QStringLiteral("DejaVu Serif"));
        f.setPointSize(valgt);
        dlg.SaetSkrift(f);
        QCOMPARE(Felt<QLineEdit>(&dlg, 1117)->text(), QString::number(gemt));
    }
    QCOMPARE(Felt<QLineEdit>(&dlg, 1118)->text(), QStringLiteral("DejaVu Serif"));
    dlg.accept();
    QCOMPARE(m_app->Settings().m_nSkriftstoerrelse, 11);
    QCOMPARE(m_app->Settings().m_strSkrifttype, QStringLiteral("DejaVu Serif"));
}

// Margins that leave less than 30 mm are asked about; No keeps the dialog open and stores nothing.
void TstOpsaetningDlg::fortrydelseAfSmaaMarginer()
{
    COpsaetningDlg dlg(*m_app);
    dlg.show();
    // The two margins add up to 190 mm; on an A4 sheet, 210 mm wide, that leaves 20 mm.
    Skriv(Felt<QLineEdit>(&dlg, 1122), QStringLiteral("100"));
    Skriv(Felt<QLineEdit>(&dlg, 1121), QStringLiteral("90"));
    CBeskedSvarer svarer;
    QTest::mouseClick(Felt<QPushButton>(&dlg, 1), Qt::LeftButton);
    // No answer is queued yet, and the question then counts as answered with No: the dialog stays
    // open and the left margin is still 10.
    QCOMPARE(svarer.tekster.size(), 1);
    QVERIFY(dlg.isVisible());
    QCOMPARE(m_app->Settings().m_nMarginVenstre, 10);
    // The typed margins are still in the fields, so a second click with Yes queued is enough to
    // store them.
    svarer.svar.push_back(CBeskedSvar::Ja);
    QTest::mouseClick(Felt<QPushButton>(&dlg, 1), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(m_app->Settings().m_nMarginVenstre, 100);
}

// A payment term with a character settings.dat cannot hold is named and not stored as "?".
void TstOpsaetningDlg::tegnSomFilenIkkeHar()
{
    COpsaetningDlg dlg(*m_app);
    dlg.show();
    Felt<QLineEdit>(&dlg, 1128)->setText(QStringLiteral("Rabat ≥ 5 %"));
    CBeskedSvarer svarer;
    QTest::mouseClick(Felt<QPushButton>(&dlg, 1), Qt::LeftButton);
    QCOMPARE(svarer.tekster.size(), 1);
    // The message must quote the very character, so the user can find it in the text.
    QVERIFY(svarer.tekster[0].contains(u"\"≥\""));
    QVERIFY(dlg.isVisible());
    QVERIFY(m_app->Settings().m_strBetaling.isEmpty());
    // The en dash and the euro sign are outside Latin-1, so this text survives only if the file is
    // written and read in a wider set.
    Felt<QLineEdit>(&dlg, 1128)->setText(QStringLiteral("Rabat over 5 % – €"));   // in the file's character set
    QTest::mouseClick(Felt<QPushButton>(&dlg, 1), Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    CSettings laest;
    // The program's own copy would hold the text even if the file had lost a character, so the
    // file is what gets compared.
    LoadSettings(laest, m_app->DataMappe());
    QCOMPARE(laest.m_strBetaling, QStringLiteral("Rabat over 5 % – €"));
}

QTEST_MAIN(TstOpsaetningDlg)
#include "tst_opsaetningdlg.moc"
