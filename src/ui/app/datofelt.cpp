#include "ui/app/datofelt.h"

#include <QKeyEvent>

CDatoFelt::CDatoFelt(QWidget* parent) : CDatoFelt(QDate(2000, 1, 1), parent) {}

CDatoFelt::CDatoFelt(const QDate& dato, QWidget* parent) : QDateEdit(dato, parent)
{
    // A date set from outside starts the typing anew.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_saetter)
            m_cifre.clear();
    });
}

void CDatoFelt::focusInEvent(QFocusEvent* haendelse)
{
    QDateEdit::focusInEvent(haendelse);
    m_cifre.clear();
    // Typing goes into a section from the first key, however the focus came.
    if (currentSection() == NoSection)
        setCurrentSection(DaySection);
}

void CDatoFelt::mousePressEvent(QMouseEvent* haendelse)
{
    QDateEdit::mousePressEvent(haendelse);
    m_cifre.clear();
}

void CDatoFelt::keyPressEvent(QKeyEvent* haendelse)
{
    const QString tekst = haendelse->text();
    const bool ciffer = tekst.size() == 1 && tekst[0] >= u'0' && tekst[0] <= u'9'
        && !(haendelse->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    Section sektion = currentSection();
    if (sektion == NoSection)
        sektion = DaySection;
    if (!ciffer || (sektion != DaySection && sektion != MonthSection && sektion != YearSection)) {
        m_cifre.clear();
        QDateEdit::keyPressEvent(haendelse);
        return;
    }
    if (sektion != m_sektion)
        m_cifre.clear();
    m_sektion = sektion;
    m_cifre += tekst;
    const QDate nu = date();
    int dag = nu.day();
    int maaned = nu.month();
    int aar = nu.year();
    const auto tal = [this](int hoejst) {
        // A number past the section's highest starts again from the last digit.
        if (m_cifre.toInt() > hoejst || m_cifre.size() > 2)
            m_cifre = m_cifre.right(1);
        return m_cifre.toInt();
    };
    if (sektion == DaySection) {
        const int v = tal(QDate(aar, maaned, 1).daysInMonth());
        if (v >= 1)
            dag = v;
    } else if (sektion == MonthSection) {
        const int v = tal(12);
        if (v >= 1)
            maaned = v;
    } else {
        if (m_cifre.size() > 4)
            m_cifre = m_cifre.right(1);
        if (m_cifre.size() < 4) {
            haendelse->accept();
            return;   // a year is set when its four digits are typed
        }
        aar = m_cifre.toInt();
        m_cifre.clear();
    }
    dag = std::min(dag, QDate(aar, maaned, 1).daysInMonth());
    const QDate ny(aar, maaned, dag);
    if (ny.isValid() && ny >= minimumDate() && ny <= maximumDate()) {
        m_saetter = true;
        setDate(ny);
        m_saetter = false;
    }
    setCurrentSection(sektion);
    haendelse->accept();
}
