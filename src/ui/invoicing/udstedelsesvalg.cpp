/*
 * Takes the user from draft invoices to issued ones, or to a credit note, while CUdstedelse and
 * CFakturering do the database work. Results that decide the next step go through Gjort, and a
 * failed one ends the function there. SpoergUdstedelse and UdstedValgte first narrow the chosen
 * ids to those that are still drafts, and UdstedValgte hands a single draft on to SpoergUdstedelse
 * so that it gets the number check as well. UdstedKladder asks nothing itself, so any question has
 * to come before it.
 */
#include "ui/invoicing/udstedelsesvalg.h"

#include "ui/app/anmodninger.h"
#include "ui/app/vaert.h"
#include "ui/app/vinduer.h"

#include "core/base/besked.h"
#include "core/base/dbsession.h"
#include "core/invoicing/fakturering.h"
#include "core/invoicing/udstedelse.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>

namespace {

// "1001", "1001 og 1002", "1001, 1002 og 1003".
QString Opremsning(const QStringList& numre)
{
    // value(0) gives an empty string for an empty list, so last() below is reached only with two
    // or more numbers.
    if (numre.size() <= 1)
        return numre.value(0);
    return numre.mid(0, numre.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" og ") + numre.last();
}

} // namespace

bool SpoergUdstedelse(QWidget* parent, CVaert& app, const QList<qint32>& ider)
{
    CDbSession& s = app.Session();
    const auto kladder = CUdstedelse::Kladder(s, ider);
    if (!Gjort(kladder))
        return false;
    if (kladder->isEmpty())
        return true;
    QStringList numre;
    for (const CFakturering::CFakturaLinie& l : VaerdiEllerTom(CFakturering::FakturaLinier(s, *kladder)))
        numre << l.nr.trimmed();
    // The number is checked for a single draft only; several drafts go straight to the final
    // question with the numbers they have.
    if (kladder->size() == 1) {
        const auto faktura = CFakturering::LaesFaktura(s, kladder->first());
        const auto naeste = CUdstedelse::NaesteNummer(s);
        if (!Gjort(faktura) || !Gjort(naeste) || !faktura->has_value())
            return false;
        const CFaktPost& f = **faktura;
        // The outer value is the read's result, the inner one may be absent, and then nothing is
        // suggested. With 1005 next and 1009 on the draft the user is asked: Ja stores 1005, Nej
        // keeps 1009, Annuller stops before anything is stored.
        if (*naeste && **naeste != f.nr.trimmed()) {
            const CBeskedSvar svar = VisBesked(
                QStringLiteral("Det næste nummer efter de udstedte fakturaer er %1, men fakturaen har nummer %2.\n\nVil du give den nummer "
                               "%1? Vælg Nej for at beholde %2 (en anden nummerrække).")
                    .arg(**naeste, f.nr.trimmed()),
                CBeskedIkon::Spoergsmaal, CBeskedKnapper::JaNejAnnuller, QStringLiteral("Fakturanummer"));
            if (svar == CBeskedSvar::Annuller)
                return false;
            if (svar == CBeskedSvar::Ja) {
                // Date and reference go back as they were read, so only the number differs.
                if (!Gjort(CFakturering::GemFaktura(s, f.id, **naeste, f.dato, f.reference)))
                    return false;
                // The final question must name the number just stored, not the one read earlier.
                numre = QStringList{**naeste};
            }
        }
    }
    Q_UNUSED(parent);
    return VisBesked(QStringLiteral("Faktura %1 udstedes nu og kan derefter ikke ændres eller slettes. Fortsæt?").arg(Opremsning(numre)),
                     CBeskedIkon::Spoergsmaal, CBeskedKnapper::JaNej, QStringLiteral("Udsted faktura"))
           == CBeskedSvar::Ja;
}

bool UdstedKladder(CVaert& app, const QList<qint32>& ider, const QString& art, const std::function<CUdfald<QByteArray>(qint32)>& bilag)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto udstedt = CUdstedelse::UdstedKladder(app.Session(), ider, art, bilag);
    // Restored before Gjort, which may show a message that should not appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    return Gjort(udstedt);
}

void LavKreditnota(QWidget* parent, CVaert& app, qint32 faktid, const QList<qint32>& lbnre)
{
    Q_UNUSED(parent);
    CDbSession& s = app.Session();
    const auto alle = CUdstedelse::AlleLinier(s, faktid, lbnre);
    if (!Gjort(alle))
        return;
    // Stays false when only some of the lines are credited; the question is put only when the
    // credit note covers them all.
    bool frigiv = false;
    if (*alle) {
        const CBeskedSvar svar = VisBesked(QStringLiteral("Kreditnotaen krediterer alle fakturaens linier.\n\nSkal timerne kunne faktureres igen, "
                                                          "når kreditnotaen er udstedt? Vælg Nej, hvis de bliver stående som faktureret "
                                                          "på den krediterede faktura."),
                                           CBeskedIkon::Spoergsmaal, CBeskedKnapper::JaNejAnnuller, QStringLiteral("Kreditnota"));
        // Cancelling here leaves nothing behind, as the credit note is made further down.
        if (svar == CBeskedSvar::Annuller)
            return;
        frigiv = svar == CBeskedSvar::Ja;
    }
    const auto kredit = CUdstedelse::Kreditnota(s, faktid, lbnre, frigiv);
    if (!Gjort(kredit))
        return;
    // After the handler that asked: the editor it may have come from closes for the new one.
    QTimer::singleShot(0, &app, [a = &app, id = *kredit] {
        // Runs from the event loop, when the function's locals are gone, so the id was captured by
        // value. With the host as the timer's context, the call is dropped if the host is
        // destroyed first.
        a->CloseView(CVinduesart::Faktura);
        a->OpenView(CVinduesart::Faktura, CFakturaAnmodning{id, -1, {}});
    });
}

void UdstedValgte(QWidget* parent, CVaert& app, const QList<qint32>& ider)
{
    CDbSession& s = app.Session();
    const auto kladder = CUdstedelse::Kladder(s, ider);
    if (!Gjort(kladder))
        return;
    if (kladder->isEmpty()) {
        VisBesked(QStringLiteral("De valgte fakturaer er allerede udstedt."), CBeskedIkon::Information);
        return;
    }
    // Left empty for one draft, since SpoergUdstedelse words its own question.
    const QString spoergsmaal =
        kladder->size() == 1
            ? QString()
            : QStringLiteral("%1 kladder udstedes nu uden at blive udskrevet (til fakturaer, der allerede er sendt), og kan derefter ikke "
                             "ændres eller slettes. Fortsæt?")
                  .arg(kladder->size());
    // Both branches are true when the user did not agree: the first negates SpoergUdstedelse, the
    // second compares the answer with Ja.
    if (kladder->size() == 1 ? !SpoergUdstedelse(parent, app, *kladder)
                             : VisBesked(spoergsmaal, CBeskedIkon::Spoergsmaal, CBeskedKnapper::JaNej, QStringLiteral("Udsted fakturaer"))
                                   != CBeskedSvar::Ja)
        return;
    QProgressDialog fremdrift(QStringLiteral("Fakturaerne udstedes ..."), QStringLiteral("&Afbryd"), 0, static_cast<int>(kladder->size()), parent);
    fremdrift.setWindowModality(Qt::WindowModal);
    fremdrift.setMinimumDuration(500);
    // Called with the count so far. Handling events here lets a click on the cancel button
    // register, and returning false asks the run to stop.
    const auto udstedt = CUdstedelse::UdstedUdenBilag(s, *kladder, [&](int antal) {
        fremdrift.setValue(antal);
        QApplication::processEvents();
        return !fremdrift.wasCanceled();
    });
    // Reaching the maximum resets and hides the progress dialog, also when the run stopped early,
    // before any message below.
    fremdrift.setValue(static_cast<int>(kladder->size()));
    // A count below the total means the run was cancelled: 3 of 10 drafts gives the message with 3
    // and 10. A failed run is told by Gjort instead.
    if (Gjort(udstedt) && *udstedt < kladder->size())
        VisBesked(QStringLiteral("Afbrudt: %1 af %2 fakturaer er udstedt.").arg(*udstedt).arg(kladder->size()), CBeskedIkon::Information);
}
