#pragma once

#include "core/base/dbfejl.h"

#include <QByteArray>
#include <QString>

// The binary archive format of the settings file: little-endian integers, length-prefixed
// Windows-1252 strings, counts, and class tags before objects.

class CArkivSkriver
{
public:
    void Dword(quint32 v);
    void Word(quint16 v);
    void Byte(quint8 v);
    void Streng(const QString& s);
    void Antal(quint32 n);
    // The tag before an object: the class name the first time, its index afterwards.
    void KlasseTag(const QByteArray& klasse, quint16 skema);
    const QByteArray& Data() const { return m_data; }

private:
    QByteArray m_data;
    QByteArray m_klasse;        // the one class this archive has written so far
    quint32 m_klasseIndeks = 0;
    quint32 m_naesteIndeks = 1;
};

// Every read throws CDbFejl (UkendtFormat) when the data end early or are not as laid out.
class CArkivLaeser
{
public:
    explicit CArkivLaeser(QByteArray data) : m_data(std::move(data)) {}
    quint32 Dword();
    quint16 Word();
    quint8 Byte();
    QString Streng();
    quint32 Antal();
    // Reads the tag before an object and checks that it is one of the expected class.
    void KlasseTag(const QByteArray& klasse);
    // The failure a read throws.
    static CDbFejl Fejl();

private:
    QByteArray Bytes(qsizetype n);

    QByteArray m_data;
    qsizetype m_pos = 0;
    quint32 m_klasseIndeks = 0;
    quint32 m_naesteIndeks = 1;
};
