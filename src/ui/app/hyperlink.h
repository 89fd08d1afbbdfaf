#pragma once

#include <QColor>
#include <QLabel>
#include <QUrl>

#include <functional>

// A text that looks and behaves like a link in a web page and opens its target on the
// desktop when clicked (or when Space or Enter is pressed on it).
class CHyperLink : public QLabel
{
    Q_OBJECT
public:
    explicit CHyperLink(const QString& tekst, QWidget* parent = nullptr);

    void SetLink(const QString& maal);
    void SetUnderlined(bool understreget);
    QString Link() const { return m_maal; }
    bool Besoegt() const { return m_besoegt; }
    bool Over() const { return m_over; }
    QColor Farve() const;   // the colour the text is drawn in now

    // Opens a target; true on success. Tests replace the opener.
    using COabner = std::function<bool(const QUrl&)>;
    static void SaetAabner(COabner aabner);
    static bool OpenLink(const QString& maal);

    static const QColor LinkFarve;
    static const QColor BesoegtFarve;

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Klik();
    void OpdaterUdseende();

    QString m_maal;
    QColor m_hoverFarve;
    bool m_over = false;
    bool m_besoegt = false;
    bool m_understreget = true;
};
