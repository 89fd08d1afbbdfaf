#pragma once

#include "data/besked.h"

#include <QStringList>

#include <deque>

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
