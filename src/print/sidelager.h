#pragma once

#include "print/udskrift.h"

#include <QString>
#include <QTemporaryFile>

#include <vector>

// The pages of a document shown on the screen, kept in a temporary file as they are laid out,
// so that a document of any length takes the same memory. The file goes with the store.
class CSidelager
{
public:
    // False when the page could not be written (Fejl() says why); the pages before it remain.
    bool Tilfoej(const CUdskrift::CSide& side);
    int Antal() const { return static_cast<int>(m_start.size()); }
    // Page `nr` (from 1); empty when there is no such page or it cannot be read back.
    CUdskrift::CSide Side(int nr);
    const QString& Fejl() const { return m_fejl; }

private:
    QTemporaryFile m_fil;
    std::vector<qint64> m_start;   // where each page begins in the file
    qint64 m_slut = 0;
    QString m_fejl;
};
