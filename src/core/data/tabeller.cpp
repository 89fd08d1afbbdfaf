#include "core/data/tabeller.h"

#include "core/base/tabelnavne.h"

#include <algorithm>

namespace {

using T = CFeltType;

constexpr CFeltBeskrivelse ansatFelter[] = {{"nr", T::Long, 4, FeltAuto}, {"navn", T::Text, 70, FeltVariabel}};
constexpr CIndeksBeskrivelse ansatIndekser[] = {{"nr", true}};

constexpr CFeltBeskrivelse kundeFelter[] = {
    {"id", T::Long, 4, FeltAuto},           {"nr", T::Long, 4, FeltFast},          {"navn", T::Text, 70, FeltVariabel},
    {"adresse1", T::Text, 70, FeltVariabel}, {"adresse2", T::Text, 70, FeltVariabel}, {"postnr_by", T::Text, 70, FeltVariabel},
    {"telefon", T::Text, 20, FeltVariabel}, {"mobil", T::Text, 20, FeltVariabel},  {"fax", T::Text, 20, FeltVariabel},
    {"email", T::Text, 70, FeltVariabel},   {"senr", T::Text, 8, FeltVariabel}};
constexpr CIndeksBeskrivelse kundeIndekser[] = {{"id", false}, {"nr", false}};

constexpr CFeltBeskrivelse sagFelter[] = {
    {"sagsnr", T::Long, 4, FeltAuto},          {"kundenr", T::Long, 4, FeltFast},        {"periodeID", T::Long, 4, FeltFast},
    {"hovedID", T::Long, 4, FeltFast},         {"underID", T::Long, 4, FeltFast},        {"egenTxt", T::Text, 255, FeltVariabel},
    {"egetSagsnr", T::Text, 70, FeltVariabel}, {"egenFaktxt", T::Text, 150, FeltVariabel}};
constexpr CIndeksBeskrivelse sagIndekser[] = {{"sagsnr", true}, {"kundenr", false}};

constexpr CFeltBeskrivelse regFelter[] = {
    {"id", T::Long, 4, FeltAuto},      {"sagsnr", T::Long, 4, FeltFast}, {"ansatnr", T::Long, 4, FeltFast},
    {"antal", T::Double, 8, FeltFast}, {"pris", T::Double, 8, FeltFast}, {"ialt", T::Double, 8, FeltFast},
    {"tid", T::DatoTid, 8, FeltFast},  {"txt", T::Memo, 0, FeltVariabel}, {"faktur", T::Boolean, 1, FeltFast}};
// The two composite indexes serve an employee's newest registrations and daily hours, and
// the overview of all registrations, without reading the whole table.
constexpr CIndeksBeskrivelse regIndekser[] = {
    {"id", true}, {"sagsnr", false}, {"ansatnr,tid", false}, {"tid,ansatnr", false}, {"sagsnr,faktur", false}};

constexpr CFeltBeskrivelse hovedFelter[] = {{"id", T::Long, 4, FeltAuto},
                                            {"txt", T::Text, 255, FeltVariabel},
                                            {"fakttxt", T::Text, 255, FeltVariabel},
                                            {"idtxt", T::Text, 50, FeltVariabel}};
constexpr CIndeksBeskrivelse idIndeks[] = {{"id", true}};

constexpr CFeltBeskrivelse underFelter[] = {
    {"id", T::Long, 4, FeltAuto},           {"hovedid", T::Long, 4, FeltFast},      {"txt", T::Text, 255, FeltVariabel},
    {"fakttxt", T::Text, 255, FeltVariabel}, {"idtxt", T::Text, 50, FeltVariabel}, {"brughoved", T::Boolean, 1, FeltFast}};
constexpr CIndeksBeskrivelse underIndekser[] = {{"id", true}, {"hovedid", false}};

constexpr CFeltBeskrivelse periodeFelter[] = {
    {"id", T::Long, 4, FeltAuto}, {"txt", T::Text, 255, FeltVariabel}, {"idtxt", T::Text, 50, FeltVariabel}};

constexpr CFeltBeskrivelse prisFelter[] = {{"id", T::Long, 4, FeltAuto},
                                           {"hovedid", T::Long, 4, FeltFast},
                                           {"underid", T::Long, 4, FeltFast},
                                           {"ansatnr", T::Long, 4, FeltFast},
                                           {"pris", T::Double, 8, FeltFast}};
constexpr CIndeksBeskrivelse prisIndekser[] = {{"id", true}, {"ansatnr", false}};

constexpr CFeltBeskrivelse faktFelter[] = {{"id", T::Long, 4, FeltAuto},        {"nr", T::Text, 20, FeltVariabel},
                                           {"kundenr", T::Long, 4, FeltFast},   {"dato", T::DatoTid, 8, FeltFast},
                                           {"srcialt", T::Double, 8, FeltFast}, {"ialt", T::Double, 8, FeltFast}};

constexpr CFeltBeskrivelse faktLinieFelter[] = {
    {"faktid", T::Long, 4, FeltFast},      {"lbnr", T::Long, 4, FeltFast}, {"txt", T::Memo, 0, FeltVariabel},
    {"regn", T::Text, 70, FeltVariabel}, {"ialt", T::Double, 8, FeltFast}, {"moms", T::Boolean, 1, FeltFast}};
constexpr CIndeksBeskrivelse faktLinieIndekser[] = {{"faktid", false}};

constexpr CFeltBeskrivelse srcFelter[] = {{"sagid", T::Long, 4, FeltFast}, {"faktid", T::Long, 4, FeltFast}};
constexpr CIndeksBeskrivelse srcIndekser[] = {{"sagid", false}, {"faktid", false}};

} // namespace

// --- Medarbejdere ---
const CTabelBeskrivelse CTabelSpor<CAnsatPost>::beskrivelse{Tabelnavn::Medarbejdere, ansatFelter, ansatIndekser, CDataArt::Medarbejdere};
const char* const CTabelSpor<CAnsatPost>::noegle = "nr";
void CTabelSpor<CAnsatPost>::Get(const CTabelRecordset& rs, CAnsatPost& p)
{
    p.nr = rs.Heltal("nr");
    p.navn = rs.Tekst("navn");
}
CFeltVaerdier CTabelSpor<CAnsatPost>::Put(const CAnsatPost& p) { return {{"navn", p.navn}}; }
qint64 CTabelSpor<CAnsatPost>::Noegle(const CAnsatPost& p) { return p.nr; }
void CTabelSpor<CAnsatPost>::SaetNoegle(CAnsatPost& p, qint64 n) { p.nr = static_cast<qint32>(n); }

// --- Kunder ---
const CTabelBeskrivelse CTabelSpor<CKundePost>::beskrivelse{Tabelnavn::Kunder, kundeFelter, kundeIndekser, CDataArt::Kunder};
const char* const CTabelSpor<CKundePost>::noegle = "id";
void CTabelSpor<CKundePost>::Get(const CTabelRecordset& rs, CKundePost& p)
{
    p.id = rs.Heltal("id");
    p.nr = rs.Heltal("nr");
    p.navn = rs.Tekst("navn");
    p.adresse1 = rs.Tekst("adresse1");
    p.adresse2 = rs.Tekst("adresse2");
    p.postnr_by = rs.Tekst("postnr_by");
    p.telefon = rs.Tekst("telefon");
    p.mobil = rs.Tekst("mobil");
    p.fax = rs.Tekst("fax");
    p.email = rs.Tekst("email");
    p.senr = rs.Tekst("senr");
}
CFeltVaerdier CTabelSpor<CKundePost>::Put(const CKundePost& p)
{
    return {{"nr", p.nr},           {"navn", p.navn},       {"adresse1", p.adresse1}, {"adresse2", p.adresse2},
            {"postnr_by", p.postnr_by}, {"telefon", p.telefon}, {"mobil", p.mobil},       {"fax", p.fax},
            {"email", p.email},     {"senr", p.senr}};
}
qint64 CTabelSpor<CKundePost>::Noegle(const CKundePost& p) { return p.id; }
void CTabelSpor<CKundePost>::SaetNoegle(CKundePost& p, qint64 n) { p.id = static_cast<qint32>(n); }

// --- Sagsinfo ---
const CTabelBeskrivelse CTabelSpor<CSagPost>::beskrivelse{Tabelnavn::Sagsinfo, sagFelter, sagIndekser, CDataArt::Sager};
const char* const CTabelSpor<CSagPost>::noegle = "sagsnr";
void CTabelSpor<CSagPost>::Get(const CTabelRecordset& rs, CSagPost& p)
{
    p.sagsnr = rs.Heltal("sagsnr");
    p.kundenr = rs.Heltal("kundenr");
    p.periodeID = rs.Heltal("periodeID");
    p.hovedID = rs.Heltal("hovedID");
    p.underID = rs.Heltal("underID");
    p.egenTxt = rs.Tekst("egenTxt");
    p.egetSagsnr = rs.Tekst("egetSagsnr");
    p.egenFaktxt = rs.Tekst("egenFaktxt");
}
CFeltVaerdier CTabelSpor<CSagPost>::Put(const CSagPost& p)
{
    return {{"kundenr", p.kundenr}, {"periodeID", p.periodeID}, {"hovedID", p.hovedID}, {"underID", p.underID},
            {"egenTxt", p.egenTxt}, {"egetSagsnr", p.egetSagsnr}, {"egenFaktxt", p.egenFaktxt}};
}
qint64 CTabelSpor<CSagPost>::Noegle(const CSagPost& p) { return p.sagsnr; }
void CTabelSpor<CSagPost>::SaetNoegle(CSagPost& p, qint64 n) { p.sagsnr = static_cast<qint32>(n); }

// --- Sager ---
const CTabelBeskrivelse CTabelSpor<CRegPost>::beskrivelse{Tabelnavn::Sager, regFelter, regIndekser, CDataArt::Registreringer};
const char* const CTabelSpor<CRegPost>::noegle = "id";
void CTabelSpor<CRegPost>::Get(const CTabelRecordset& rs, CRegPost& p)
{
    p.id = rs.Heltal("id");
    p.sagsnr = rs.Heltal("sagsnr");
    p.ansatnr = rs.Heltal("ansatnr");
    p.antal = rs.Kommatal("antal");
    p.pris = rs.Kommatal("pris");
    p.ialt = rs.Kommatal("ialt");
    p.tid = rs.Dato("tid");
    p.txt = rs.Tekst("txt");
    p.faktur = rs.Bool("faktur");
}
CFeltVaerdier CTabelSpor<CRegPost>::Put(const CRegPost& p)
{
    return {{"sagsnr", p.sagsnr}, {"ansatnr", p.ansatnr}, {"antal", p.antal}, {"pris", p.pris},
            {"ialt", p.ialt},     {"tid", p.tid},         {"txt", p.txt},     {"faktur", p.faktur}};
}
qint64 CTabelSpor<CRegPost>::Noegle(const CRegPost& p) { return p.id; }
void CTabelSpor<CRegPost>::SaetNoegle(CRegPost& p, qint64 n) { p.id = static_cast<qint32>(n); }

// --- hoved ---
const CTabelBeskrivelse CTabelSpor<CHovedPost>::beskrivelse{Tabelnavn::Hoved, hovedFelter, idIndeks, CDataArt::Hovedgrupper};
const char* const CTabelSpor<CHovedPost>::noegle = "id";
void CTabelSpor<CHovedPost>::Get(const CTabelRecordset& rs, CHovedPost& p)
{
    p.id = rs.Heltal("id");
    p.txt = rs.Tekst("txt");
    p.fakttxt = rs.Tekst("fakttxt");
    p.idtxt = rs.Tekst("idtxt");
}
CFeltVaerdier CTabelSpor<CHovedPost>::Put(const CHovedPost& p)
{
    return {{"txt", p.txt}, {"fakttxt", p.fakttxt}, {"idtxt", p.idtxt}};
}
qint64 CTabelSpor<CHovedPost>::Noegle(const CHovedPost& p) { return p.id; }
void CTabelSpor<CHovedPost>::SaetNoegle(CHovedPost& p, qint64 n) { p.id = static_cast<qint32>(n); }

// --- under ---
const CTabelBeskrivelse CTabelSpor<CUnderPost>::beskrivelse{Tabelnavn::Under, underFelter, underIndekser, CDataArt::Undergrupper};
const char* const CTabelSpor<CUnderPost>::noegle = "id";
void CTabelSpor<CUnderPost>::Get(const CTabelRecordset& rs, CUnderPost& p)
{
    p.id = rs.Heltal("id");
    p.hovedid = rs.Heltal("hovedid");
    p.txt = rs.Tekst("txt");
    p.fakttxt = rs.Tekst("fakttxt");
    p.idtxt = rs.Tekst("idtxt");
    p.brughoved = rs.Bool("brughoved");
}
CFeltVaerdier CTabelSpor<CUnderPost>::Put(const CUnderPost& p)
{
    return {{"hovedid", p.hovedid}, {"txt", p.txt}, {"fakttxt", p.fakttxt}, {"idtxt", p.idtxt}, {"brughoved", p.brughoved}};
}
qint64 CTabelSpor<CUnderPost>::Noegle(const CUnderPost& p) { return p.id; }
void CTabelSpor<CUnderPost>::SaetNoegle(CUnderPost& p, qint64 n) { p.id = static_cast<qint32>(n); }

// --- Periode ---
const CTabelBeskrivelse CTabelSpor<CPeriodePost>::beskrivelse{Tabelnavn::Periode, periodeFelter, idIndeks, CDataArt::Perioder};
const char* const CTabelSpor<CPeriodePost>::noegle = "id";
void CTabelSpor<CPeriodePost>::Get(const CTabelRecordset& rs, CPeriodePost& p)
{
    p.id = rs.Heltal("id");
    p.txt = rs.Tekst("txt");
    p.idtxt = rs.Tekst("idtxt");
}
CFeltVaerdier CTabelSpor<CPeriodePost>::Put(const CPeriodePost& p) { return {{"txt", p.txt}, {"idtxt", p.idtxt}}; }
qint64 CTabelSpor<CPeriodePost>::Noegle(const CPeriodePost& p) { return p.id; }
void CTabelSpor<CPeriodePost>::SaetNoegle(CPeriodePost& p, qint64 n) { p.id = static_cast<qint32>(n); }

// --- Priser ---
const CTabelBeskrivelse CTabelSpor<CPrisPost>::beskrivelse{Tabelnavn::Priser, prisFelter, prisIndekser, CDataArt::Priser};
const char* const CTabelSpor<CPrisPost>::noegle = "id";
void CTabelSpor<CPrisPost>::Get(const CTabelRecordset& rs, CPrisPost& p)
{
    p.id = rs.Heltal("id");
    p.hovedid = rs.Heltal("hovedid");
    p.underid = rs.Heltal("underid");
    p.ansatnr = rs.Heltal("ansatnr");
    p.pris = rs.Kommatal("pris");
}
CFeltVaerdier CTabelSpor<CPrisPost>::Put(const CPrisPost& p)
{
    return {{"hovedid", p.hovedid}, {"underid", p.underid}, {"ansatnr", p.ansatnr}, {"pris", p.pris}};
}
qint64 CTabelSpor<CPrisPost>::Noegle(const CPrisPost& p) { return p.id; }
void CTabelSpor<CPrisPost>::SaetNoegle(CPrisPost& p, qint64 n) { p.id = static_cast<qint32>(n); }

// --- Faktura ---
constexpr CIndeksBeskrivelse faktIndekser[] = {{"id", true}, {"kundenr", false}, {"nr", false}};
const CTabelBeskrivelse CTabelSpor<CFaktPost>::beskrivelse{Tabelnavn::Faktura, faktFelter, faktIndekser, CDataArt::Fakturaer};
const char* const CTabelSpor<CFaktPost>::noegle = "id";
void CTabelSpor<CFaktPost>::Get(const CTabelRecordset& rs, CFaktPost& p)
{
    p.id = rs.Heltal("id");
    p.nr = rs.Tekst("nr");
    p.kundenr = rs.Heltal("kundenr");
    p.dato = rs.Dato("dato");
    p.srcialt = rs.Kommatal("srcialt");
    p.ialt = rs.Kommatal("ialt");
}
CFeltVaerdier CTabelSpor<CFaktPost>::Put(const CFaktPost& p)
{
    return {{"nr", p.nr}, {"kundenr", p.kundenr}, {"dato", p.dato}, {"srcialt", p.srcialt}, {"ialt", p.ialt}};
}
qint64 CTabelSpor<CFaktPost>::Noegle(const CFaktPost& p) { return p.id; }
void CTabelSpor<CFaktPost>::SaetNoegle(CFaktPost& p, qint64 n) { p.id = static_cast<qint32>(n); }

// --- dest ---
const CTabelBeskrivelse CTabelSpor<CFaktLiniePost>::beskrivelse{Tabelnavn::Fakturalinier, faktLinieFelter, faktLinieIndekser, CDataArt::Fakturalinier};
const char* const CTabelSpor<CFaktLiniePost>::noegle = "faktid";
void CTabelSpor<CFaktLiniePost>::Get(const CTabelRecordset& rs, CFaktLiniePost& p)
{
    p.faktid = rs.Heltal("faktid");
    p.lbnr = rs.Heltal("lbnr");
    p.txt = rs.Tekst("txt");
    p.regn = rs.Tekst("regn");
    p.ialt = rs.Kommatal("ialt");
    p.moms = rs.Bool("moms", true);   // lines from before the VAT column count as VAT lines
}
CFeltVaerdier CTabelSpor<CFaktLiniePost>::Put(const CFaktLiniePost& p)
{
    return {{"faktid", p.faktid}, {"lbnr", p.lbnr}, {"txt", p.txt}, {"regn", p.regn}, {"ialt", p.ialt}, {"moms", p.moms}};
}
qint64 CTabelSpor<CFaktLiniePost>::Noegle(const CFaktLiniePost& p) { return p.faktid; }
void CTabelSpor<CFaktLiniePost>::SaetNoegle(CFaktLiniePost&, qint64) {}

int CFaktLinieTabel::Write(CFaktLiniePost& post, bool insert)
{
    const int r = SkrivRaekke(Put(post), insert, QStringLiteral("faktid = ? and lbnr = ?"), {post.faktid, post.lbnr});
    if (r == 1)
        MeddelSkrevet(post.faktid);
    return r;
}

bool CFaktLinieTabel::Find(qint32 faktid, qint32 lbnr, CFaktLiniePost& post)
{
    return FindMed(Sql(u"select * from %s where faktid = ? and lbnr = ?"), {faktid, lbnr}, post);
}

// --- src ---
const CTabelBeskrivelse CTabelSpor<CSrcPost>::beskrivelse{Tabelnavn::Links, srcFelter, srcIndekser, CDataArt::Links};
const char* const CTabelSpor<CSrcPost>::noegle = "sagid";
void CTabelSpor<CSrcPost>::Get(const CTabelRecordset& rs, CSrcPost& p)
{
    p.sagid = rs.Heltal("sagid");
    p.faktid = rs.Heltal("faktid");
}
CFeltVaerdier CTabelSpor<CSrcPost>::Put(const CSrcPost& p) { return {{"sagid", p.sagid}, {"faktid", p.faktid}}; }
qint64 CTabelSpor<CSrcPost>::Noegle(const CSrcPost& p) { return p.sagid; }
void CTabelSpor<CSrcPost>::SaetNoegle(CSrcPost&, qint64) {}

int CSrcTabel::Write(CSrcPost& post, bool insert)
{
    const int r = SkrivRaekke(Put(post), insert, QStringLiteral("faktid = ? and sagid = ?"), {post.faktid, post.sagid});
    if (r == 1)
        MeddelSkrevet(post.faktid);
    return r;
}

template <class Post>
std::optional<Post> LaesPost(CDbSession& session, qint64 noegle)
{
    CPostTabel<Post> tabel(session);
    Post post;
    if (!tabel.Find(noegle, post))
        return std::nullopt;
    return post;
}

template std::optional<CAnsatPost> LaesPost(CDbSession&, qint64);
template std::optional<CKundePost> LaesPost(CDbSession&, qint64);
template std::optional<CSagPost> LaesPost(CDbSession&, qint64);
template std::optional<CRegPost> LaesPost(CDbSession&, qint64);
template std::optional<CHovedPost> LaesPost(CDbSession&, qint64);
template std::optional<CUnderPost> LaesPost(CDbSession&, qint64);
template std::optional<CPeriodePost> LaesPost(CDbSession&, qint64);
template std::optional<CPrisPost> LaesPost(CDbSession&, qint64);
template std::optional<CFaktPost> LaesPost(CDbSession&, qint64);
