#pragma once

#include "ui/app/mainframe.h"
#include "ui/app/pelvaroapp.h"
#include "core/base/besked.h"
#include "core/storage/databasefil.h"
#include "core/base/dbsession.h"
#include "testdb.h"

#include <QDir>
#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <initializer_list>
#include <memory>

// The control with the number on a form or dialog.
template <class T>
T* Felt(QWidget* w, int nr)
{
    return w->findChild<T*>(QStringLiteral("id%1").arg(nr));
}

// Types into a field as the user does: into the field, over what it holds.
inline void Skriv(QLineEdit* felt, const QString& tekst)
{
    felt->setFocus();
    felt->selectAll();
    QTest::keyClicks(felt, tekst);
}

// Where a test's data lies: the data directory's file, or, when the tests run on a server, a
// schema of its own there, dropped again at the end.
struct CTestData {
    QString skema;
    QString sti;      // what a session opens
    QString server;   // given to the program besides its data directory; empty: the file
    explicit CTestData(const QString& mappe)
    {
        if (TestServer().isEmpty()) {
            sti = QDir(mappe).filePath(QStringLiteral("pelvaro.db"));
        } else {
            skema = TestSkemanavn();
            sti = server = NytSkema(skema);
        }
    }
    ~CTestData()
    {
        if (!skema.isEmpty())
            FjernSkema(skema);
    }
    CTestData(const CTestData&) = delete;
    CTestData& operator=(const CTestData&) = delete;
};

// Starts the program on the data directory (and the server, if given) with its main window
// active, as a user sees it.
inline bool StartProgram(CPelvaroApp& app, const QString& mappe, const QString& server = {})
{
    if (!app.InitInstance(mappe, server))
        return false;
    app.MainFrame()->activateWindow();
    return QTest::qWaitForWindowActive(app.MainFrame());
}

// The program started, as a user sees it, on a data directory of its own whose database holds
// every table and the rows of the statements.
struct CProgram {
    QTemporaryDir mappe;
    CTestData data{mappe.path()};
    std::unique_ptr<CPelvaroApp> app;
    bool startet = false;
    explicit CProgram(std::initializer_list<const char*> sql = {})
    {
        CPelvaroApp::SaetOpstartFejlVisning([](const QString& b) { QFAIL(qPrintable(b)); });
        {
            CDbSession s;
            s.Create(data.sti);
            SikrAlleTabeller(s);
            for (const char* linie : sql)
                s.Udfoer(QString::fromUtf8(linie));
        }
        app = std::make_unique<CPelvaroApp>();
        startet = StartProgram(*app, mappe.path(), data.server);
    }
};

// Answers the program's message boxes in tests: records each text and title and gives the
// scripted answers in turn (OK or No when the script is used up).
class CBeskedSvarer
{
public:
    CBeskedSvarer()
    {
        m_gammel = SaetBeskedFunktion([this](const QString& tekst, const QString& titel, CBeskedIkon, CBeskedKnapper k) {
            tekster << tekst;
            titler << titel;
            if (!svar.empty()) {
                const CBeskedSvar s = svar.front();
                svar.pop_front();
                return s;
            }
            return k == CBeskedKnapper::Ok ? CBeskedSvar::Ok : CBeskedSvar::Nej;
        });
    }
    ~CBeskedSvarer() { SaetBeskedFunktion(m_gammel); }

    QStringList tekster;
    QStringList titler;
    std::deque<CBeskedSvar> svar;

private:
    CBeskedFunktion m_gammel;
};
