/*
 * Writes and reads the archive, with CArkivLaeser mirroring CArkivSkriver call for call. Values
 * carry no type marks, so they must be read in the order they were written. Lengths and counts
 * take a short form when small, and a reserved top value announces a wider one. Each read goes
 * through Bytes, which checks the bounds and moves the position.
 */
#include "core/base/arkiv.h"

#include "core/base/tegnsaet.h"

#include <QtEndian>

void CArkivSkriver::Dword(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    m_data.append(b, 4);
}

void CArkivSkriver::Word(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    m_data.append(b, 2);
}

void CArkivSkriver::Byte(quint8 v) { m_data.append(static_cast<char>(v)); }

void CArkivSkriver::Streng(const QString& s)
{
    // The length counts the converted bytes, not the QString's characters.
    const QByteArray bytes = TilTegnsaet(s, CTegnsaet::Windows1252);
    const auto n = static_cast<quint32>(bytes.size());
    if (n < 0xff) {
        Byte(static_cast<quint8>(n));
    } else {
        Byte(0xff);
        // 300 bytes are announced as FF 2C 01. Length 0xfffe must take the Dword form too, because
        // the reader refuses that word as a wide-string mark.
        if (n < 0xfffe) {
            Word(static_cast<quint16>(n));
        } else {
            Word(0xffff);
            Dword(n);
        }
    }
    m_data.append(bytes);
}

void CArkivSkriver::Antal(quint32 n)
{
    if (n < 0xffff) {
        Word(static_cast<quint16>(n));
    } else {
        Word(0xffff);
        Dword(n);
    }
}

void CArkivSkriver::KlasseTag(const QByteArray& klasse, quint16 skema)
{
    // Classes and objects share one numbering from 1: the first object gives its class 1 and
    // itself 2. The second object is then tagged 0x8001 and takes 3.
    if (m_klasseIndeks != 0 && klasse == m_klasse) {
        Word(static_cast<quint16>(0x8000 | m_klasseIndeks));
    } else {
        Word(0xffff);
        Word(skema);
        Word(static_cast<quint16>(klasse.size()));
        m_data.append(klasse);
        m_klasse = klasse;
        m_klasseIndeks = m_naesteIndeks++;
    }
    ++m_naesteIndeks;   // the object itself takes the next index
}

// ---------------------------------------------------------------------------------------

QByteArray CArkivLaeser::Bytes(qsizetype n)
{
    // Comparing with what remains avoids overflow in m_pos + n, and a failed read leaves the
    // position unmoved.
    if (n < 0 || n > m_data.size() - m_pos)
        throw Fejl();
    QByteArray b = m_data.mid(m_pos, n);
    m_pos += n;
    return b;
}

quint32 CArkivLaeser::Dword() { return qFromLittleEndian<quint32>(Bytes(4).constData()); }

quint16 CArkivLaeser::Word() { return qFromLittleEndian<quint16>(Bytes(2).constData()); }

quint8 CArkivLaeser::Byte() { return static_cast<quint8>(Bytes(1).at(0)); }

QString CArkivLaeser::Streng()
{
    quint32 n = Byte();
    if (n == 0xff) {
        n = Word();
        if (n == 0xfffe)
            throw Fejl();   // a wide-character string: never written by this program
        if (n == 0xffff)
            n = Dword();
    }
    return FraTegnsaet(Bytes(static_cast<qsizetype>(n)), CTegnsaet::Windows1252);
}

quint32 CArkivLaeser::Antal()
{
    const quint16 n = Word();
    return n == 0xffff ? Dword() : n;
}

void CArkivLaeser::KlasseTag(const QByteArray& klasse)
{
    const quint16 tag = Word();
    if (tag == 0xffff) {
        Word();   // the schema number: any version of the class is read by its own record version
        const quint16 laengde = Word();
        // A full tag is accepted once per archive; later objects must refer back to it.
        if (Bytes(laengde) != klasse || m_klasseIndeks != 0)
            throw Fejl();
        m_klasseIndeks = m_naesteIndeks++;
    } else if ((tag & 0x8000) == 0 || (tag & 0x7fff) != m_klasseIndeks || m_klasseIndeks == 0) {
        // a null pointer, a reference back to an object already read, or an unknown class
        throw Fejl();
    }
    ++m_naesteIndeks;
}

CDbFejl CArkivLaeser::Fejl() { return CDbFejl(CDbFejl::Art::UkendtFormat, QStringLiteral("Filen er ikke i programmets format.")); }
