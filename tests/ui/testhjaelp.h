#pragma once

#include "ui/app/mainframe.h"
#include "ui/app/pelvaroapp.h"
#include "core/base/besked.h"

#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <deque>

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

// Starts the program on the data directory with its main window active, as a user sees it.
inline bool StartProgram(CPelvaroApp& app, const QString& mappe)
{
    if (!app.InitInstance(mappe))
        return false;
    app.MainFrame()->activateWindow();
    return QTest::qWaitForWindowActive(app.MainFrame());
}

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
