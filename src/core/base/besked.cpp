/*
 * Shows messages through a function held in one static, which SaetBeskedFunktion swaps and
 * VisBesked calls. VisFejl sends damage to VisDatabaseskade and other failures out as plain
 * warnings. Damage is told once, until NulstilDatabaseskade clears the flag.
 */
#include "core/base/besked.h"
#include "core/base/udfald.h"

#include <atomic>
#include <cstdio>

namespace {

// Without a window system the message is written to standard error, and a question is
// answered with the choice that changes nothing.
CBeskedSvar StandardBesked(const QString& tekst, const QString& titel, CBeskedIkon, CBeskedKnapper knapper)
{
    std::fprintf(stderr, "%s: %s\n", titel.toLocal8Bit().constData(), tekst.toLocal8Bit().constData());
    switch (knapper) {
    case CBeskedKnapper::Ok: return CBeskedSvar::Ok;
    case CBeskedKnapper::JaNej: return CBeskedSvar::Nej;
    case CBeskedKnapper::JaNejAnnuller:
    case CBeskedKnapper::OkAnnuller: return CBeskedSvar::Annuller;
    }
    return CBeskedSvar::Ok;
}

CBeskedFunktion& AktivFunktion()
{
    // Made at first use, so it is ready even for a call during static initialisation.
    static CBeskedFunktion funktion = StandardBesked;
    return funktion;
}

} // namespace

QString ProgramTitel() { return QStringLiteral("pelvaro"); }

CBeskedSvar VisBesked(const QString& tekst, CBeskedIkon ikon, CBeskedKnapper knapper, const QString& titel)
{
    return AktivFunktion()(tekst, titel, ikon, knapper);
}

CBeskedFunktion SaetBeskedFunktion(CBeskedFunktion funktion)
{
    CBeskedFunktion gammel = std::move(AktivFunktion());
    // An empty function restores the standard one, since calling an empty std::function throws.
    AktivFunktion() = funktion ? std::move(funktion) : CBeskedFunktion(StandardBesked);
    return gammel;
}

void VisFejl(const CFejl& fejl)
{
    if (!fejl.skade.isEmpty())
        VisDatabaseskade(fejl.sti, fejl.skade);
    else
        VisBesked(fejl.Tekst(), CBeskedIkon::Advarsel);
}

namespace {
std::atomic<bool> skadeVist{false};
} // namespace

void VisDatabaseskade(const QString& sti, const QString& hvad)
{
    // Exchange reads and sets the flag in one step, so of two threads reporting at once only one
    // shows the message. It is set before the message opens, so damage found meanwhile stays
    // quiet.
    if (skadeVist.exchange(true))
        return;
    VisBesked(QStringLiteral("Databasen %1 er beskadiget:\n\n%2\n\nGem ikke flere ændringer. Luk programmet og læg en "
                             "sikkerhedskopi af databasen tilbage, før du arbejder videre.")
                  .arg(sti, hvad),
              CBeskedIkon::Fejl);
}

void NulstilDatabaseskade() { skadeVist = false; }

