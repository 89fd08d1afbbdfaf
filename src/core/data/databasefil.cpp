#include "databasefil.h"

#include "sagtabel.h"

namespace {

template <class Tabel>
void Sikr(CDbSession& session)
{
    Tabel tabel(session);
    if (!tabel.Exists())
        tabel.Create();
    else
        tabel.SikrFelter(Tabel::Beskrivelse());
}

} // namespace

void SikrEgenForretning(CDbSession& session)
{
    CKundeTabel kunder(session);
    CKundePost egen;
    if (kunder.FindNr(0, egen))
        return;
    egen = CKundePost();
    egen.nr = 0;
    egen.navn = QStringLiteral("Egen forretning");
    kunder.Write(egen, true);
}

void SikrAlleTabeller(CDbSession& session)
{
    Sikr<CKundeTabel>(session);
    SikrEgenForretning(session);
    Sikr<CAnsatTabel>(session);
    Sikr<CPrisTabel>(session);
    Sikr<CRegTabel>(session);
    Sikr<CSagTabel>(session);
    Sikr<CFaktTabel>(session);
    Sikr<CSrcTabel>(session);
    Sikr<CFaktLinieTabel>(session);
    Sikr<CHovedTabel>(session);
    Sikr<CUnderTabel>(session);
    Sikr<CPeriodeTabel>(session);
}

namespace {

template <class... Tabeller>
bool GenskabTabeller(CDbSession& session)
{
    bool ok = true;
    // In the order the program has always used; the own customer right after the customers.
    const auto genskab = [&](auto&& tabel) {
        if (!ok)
            return;
        if (tabel.Execute(tabel.Sql(u"drop table if exists %s")) != 1 || tabel.Create() != 1) {
            ok = false;
            return;
        }
        if (tabel.GetTableName() == u"Kunder")
            SikrEgenForretning(session);
    };
    (genskab(Tabeller(session)), ...);
    return ok;
}

} // namespace

bool SletAlleData(CDbSession& session)
{
    const bool ok = IEnTransaktion(session, [&] {
        return GenskabTabeller<CKundeTabel, CAnsatTabel, CPrisTabel, CRegTabel, CSagTabel, CSrcTabel, CFaktLinieTabel,
                               CFaktTabel, CPeriodeTabel, CHovedTabel, CUnderTabel>(session);
    });
    // Reopen the file, as after a fresh start; a failure shows at the next database operation.
    const QString sti = session.Sti();
    session.Close();
    try {
        session.Open(sti);
    } catch (const CDbFejl&) {
    }
    return ok;
}
