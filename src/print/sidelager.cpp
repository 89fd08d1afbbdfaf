/*
 * Appends each page, compressed, to a temporary file and reads single pages back by their offsets.
 * The file is opened with the first page, and both methods seek before they read or write, so they
 * can be called in turn.
 */
#include "print/sidelager.h"

#include <QDataStream>
#include <QDir>

bool CSidelager::Tilfoej(const CUdskrift::CSide& side)
{
    if (!m_fil.isOpen()) {
        m_fil.setFileTemplate(QDir(QDir::tempPath()).filePath(QStringLiteral("pelvaro-sider-XXXXXX")));
        if (!m_fil.open()) {
            m_fejl = m_fil.errorString();
            return false;
        }
    }
    QByteArray data;
    {
        QDataStream ud(&data, QIODevice::WriteOnly);
        ud << static_cast<quint32>(side.size());
        for (const CUdskrift::CTegning& t : side)
            ud << static_cast<quint8>(t.skrift) << static_cast<qint32>(t.x) << static_cast<qint32>(t.y) << static_cast<qint32>(t.x2)
               << t.tekst;
    }
    const QByteArray pakket = qCompress(data, 1);
    // The end moves only after a full write, so what a failed one left is overwritten by the next
    // page.
    if (!m_fil.seek(m_slut) || m_fil.write(pakket) != pakket.size()) {
        m_fejl = m_fil.errorString();
        return false;
    }
    m_start.push_back(m_slut);
    m_slut += pakket.size();
    return true;
}

CUdskrift::CSide CSidelager::Side(int nr)
{
    CUdskrift::CSide side;
    if (nr < 1 || nr > Antal())
        return side;
    const qint64 fra = m_start[static_cast<size_t>(nr - 1)];
    // Pages of 100, 80 and 120 bytes start at 0, 100 and 180; page 2 is bytes 100 to 180, and the
    // last ends at m_slut.
    const qint64 til = nr < Antal() ? m_start[static_cast<size_t>(nr)] : m_slut;
    if (!m_fil.flush() || !m_fil.seek(fra))
        return side;
    const QByteArray data = qUncompress(m_fil.read(til - fra));
    QDataStream ind(data);
    quint32 antal = 0;
    ind >> antal;
    // The count comes from the file, so it may not reserve without limit.
    side.reserve(std::min<quint32>(antal, 100000));
    for (quint32 i = 0; i < antal && ind.status() == QDataStream::Ok; ++i) {
        quint8 skrift = 0;
        qint32 x = 0, y = 0, x2 = 0;
        QString tekst;
        ind >> skrift >> x >> y >> x2 >> tekst;
        side.push_back({tekst, x, y, x2, static_cast<CUdskrift::CSkrift>(std::min<quint8>(skrift, 3))});
    }
    if (ind.status() != QDataStream::Ok)
        side.clear();
    return side;
}
