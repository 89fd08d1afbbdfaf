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
