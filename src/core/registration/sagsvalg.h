#pragma once

#include "core/base/udfald.h"

#include <QList>
#include <QString>
#include <QVariant>

class CDbSession;

// One entry of a case list: the row's id, the ID text that the case search matches, and
// the text the list shows.
struct CValgPar {
    qint32 id = 0;
    QString idtxt;
    QString tekst;
};

// The case choice of the registration form: the lists of independent cases, main groups,
// subgroups and periods, which entry of each is chosen, and the case search that chooses
// them from typed ID texts. Entry 0 of each list is the dash entry ("nothing chosen");
// entry k is element k - 1 of the list.
class CSagsvalg
{
public:
    explicit CSagsvalg(CDbSession& session) : m_session(session) {}

    static const QString Streger;   // "-----------------"

    QList<CValgPar> egne, hoveder, undere, perioder;
    int egen = 0, hoved = 0, under = 0, periode = 0;

    // The readers below leave a list empty when it cannot be read, and say why.
    CUdfald<void> FyldGrupperOgPerioder();
    CUdfald<void> FyldUndergrupper();   // the subgroups of the chosen main group; none chosen
    // The subgroups of a main group, as the lists show them.
    static CUdfald<QList<CValgPar>> Undergrupper(CDbSession& session, qint32 hovedid);
    void RydUndergrupper();    // the dash entry alone, chosen
    // The customer's independent cases, each once however many period copies it has; the
    // copy numbered `foretrukken` stands for its case where it is one of them.
    CUdfald<void> FyldEgneSager(qint32 kundenr, qint32 foretrukken = -1);

    // The ids chosen, -1 for none.
    qint32 EgenId() const { return Id(egne, egen); }
    qint32 HovedId() const { return Id(hoveder, hoved); }
    qint32 UnderId() const { return Id(undere, under); }
    qint32 PeriodeId() const { return Id(perioder, periode); }
    // A case that a registration can be stored on: an independent case, or a main group.
    [[nodiscard]] bool SagValgt() const { return EgenId() != -1 || HovedId() != -1; }
    // The main group and subgroup a price is looked up for: 0 for none chosen, and no
    // subgroup without a main group.
    qint32 PrisHoved() const { return hoved > 0 ? HovedId() : 0; }
    qint32 PrisUnder() const { return hoved > 0 && under > 0 ? UnderId() : 0; }

    // The reactions to choosing an entry in one of the lists.
    void VaelgEgen(int i);
    CUdfald<void> VaelgHoved(int i);

    // The text that describes the chosen case in the search field; empty when there is
    // nothing to write (the field is then left as it is).
    QString DanSoegetekst();
    // Chooses the case whose ID texts the typed text names (blank-separated: independent
    // case or main group, subgroup, period; two blanks skip the subgroup).
    CUdfald<void> Soeg(const QString& tekst);

    // The entry (1..n) of the last element with the id; 0 when none has it.
    static int Indeks(const QList<CValgPar>& liste, qint32 id);

private:
    static qint32 Id(const QList<CValgPar>& liste, int valg) { return valg > 0 && valg <= liste.size() ? liste[valg - 1].id : -1; }
    static QString IdTekst(const QList<CValgPar>& liste, int valg) { return valg > 0 && valg <= liste.size() ? liste[valg - 1].idtxt : QString(); }
    template <class Tabel>
    static QList<CValgPar> LaesValg(CDbSession& session, const QString& hvor, const QVariantList& parametre);
    void NulstilAlt();

    CDbSession& m_session;
};
