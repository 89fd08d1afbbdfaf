/*
 * Maps each record type to its database table through one constant array of columns. An entry ties
 * a column's name, type and attributes to a member of the record; Felter extracts the field list
 * for creating the table, LaesKolonner fills a record from the current row, and SkrivKolonner
 * turns a record into the values to write. The macros near the end bind these arrays to the
 * CTabelSpor specializations, through which CPostTabel reaches them. Invoice lines and links have
 * no number of their own, so their classes replace the lookups by a single key with conditions on
 * two columns.
 */
#include "core/data/tabeller.h"

#include "core/base/tabelnavne.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <variant>

namespace {

using T = CFeltType;

// A column of a table and the member of the record it holds: each table's columns are declared
// once, and its description, reading and writing follow from the declaration.
template <class Post>
struct CKolonne {
    CFeltBeskrivelse felt;
    // The C++ type of the member, not felt.type, selects how the value is read. Nothing checks
    // that the two agree, so keep them in step by hand: a Long column with a qint32 member, Text
    // or Memo with a QString.
    std::variant<qint32 Post::*, double Post::*, QString Post::*, QDate Post::*, bool Post::*> medlem;
    bool nullSand = false;   // a boolean without a value reads as true
};

// CTabelBeskrivelse takes a span of plain CFeltBeskrivelse, so the descriptions are copied out of
// the columns at compile time. A span owns nothing; each result is therefore kept in a constant at
// namespace scope, which outlives the description that points to it.
template <class Post, size_t N>
constexpr std::array<CFeltBeskrivelse, N> Felter(const CKolonne<Post> (&kolonner)[N])
{
    std::array<CFeltBeskrivelse, N> felter{};
    for (size_t i = 0; i < N; ++i)
        felter[i] = kolonner[i].felt;
    return felter;
}

// Columns are looked up by name, so their order in the result does not matter. One that the result
// lacks sets its member to 0, 0.0, an empty text, an invalid date or, for a boolean, nullSand.
// Every declared member is overwritten, so a record can be reused from row to row.
template <class Post, size_t N>
void LaesKolonner(const CKolonne<Post> (&kolonner)[N], const CTabelRecordset& rs, Post& p)
{
    for (const CKolonne<Post>& k : kolonner)
        std::visit(
            [&](auto medlem) {
                using V = std::remove_cvref_t<decltype(p.*medlem)>;
                // Only the branch that fits V is compiled; with ordinary ifs, assigning a QDate to
                // a qint32 member would have to compile too. The last branch takes whatever is
                // left, today only bool, so a new type in the variant needs its own branch before
                // it.
                if constexpr (std::is_same_v<V, qint32>)
                    p.*medlem = rs.Heltal(k.felt.navn);
                else if constexpr (std::is_same_v<V, double>)
                    p.*medlem = rs.Kommatal(k.felt.navn);
                else if constexpr (std::is_same_v<V, QString>)
                    p.*medlem = rs.Tekst(k.felt.navn);
                else if constexpr (std::is_same_v<V, QDate>)
                    p.*medlem = rs.Dato(k.felt.navn);
                else
                    p.*medlem = rs.Bool(k.felt.navn, k.nullSand);
            },
            k.medlem);
}

// The values written: every column but the one the database numbers itself.
template <class Post, size_t N>
CFeltVaerdier SkrivKolonner(const CKolonne<Post> (&kolonner)[N], const Post& p)
{
    // The column the database numbers is left out of inserts and updates alike. CAnsatPost thus
    // yields only navn, while CFaktLiniePost, with no FeltAuto column, yields all six. The pairs
    // point at the name literals of the declarations, which live as long as the program.
    CFeltVaerdier v;
    v.reserve(N);
    for (const CKolonne<Post>& k : kolonner)
        if (k.felt.attributter != FeltAuto)
            std::visit([&](auto medlem) { v.emplace_back(k.felt.navn, QVariant::fromValue(p.*medlem)); }, k.medlem);
    return v;
}

// An entry added here is at once described, read and written. Reading tolerates a table without
// the column, but SkrivKolonner names it among the values to write, so it must then exist in the
// table.
constexpr CKolonne<CAnsatPost> ansatKolonner[] = {{{"nr", T::Long, 4, FeltAuto}, &CAnsatPost::nr},
                                                  {{"navn", T::Text, 70, FeltVariabel}, &CAnsatPost::navn}};
constexpr auto ansatFelter = Felter(ansatKolonner);
// CTabelDef::Append makes no separate index for a single field that is the auto-numbered key, as
// nr is here.
constexpr CIndeksBeskrivelse ansatIndekser[] = {{"nr", true}};

// id is the row's key, numbered by the database; nr is an ordinary column that comes from the
// record and is what CKundeTabel::FindNr searches. senr and ean are digits kept as text, so
// leading zeros survive.
constexpr CKolonne<CKundePost> kundeKolonner[] = {
    {{"id", T::Long, 4, FeltAuto}, &CKundePost::id},
    {{"nr", T::Long, 4, FeltFast}, &CKundePost::nr},
    {{"navn", T::Text, 70, FeltVariabel}, &CKundePost::navn},
    {{"adresse1", T::Text, 70, FeltVariabel}, &CKundePost::adresse1},
    {{"adresse2", T::Text, 70, FeltVariabel}, &CKundePost::adresse2},
    {{"postnr_by", T::Text, 70, FeltVariabel}, &CKundePost::postnr_by},
    {{"telefon", T::Text, 20, FeltVariabel}, &CKundePost::telefon},
    {{"mobil", T::Text, 20, FeltVariabel}, &CKundePost::mobil},
    {{"fax", T::Text, 20, FeltVariabel}, &CKundePost::fax},
    {{"email", T::Text, 70, FeltVariabel}, &CKundePost::email},
    {{"senr", T::Text, 8, FeltVariabel}, &CKundePost::senr},
    {{"ean", T::Text, 13, FeltVariabel}, &CKundePost::ean}};
constexpr auto kundeFelter = Felter(kundeKolonner);
// id is not marked primaer here, yet it is still the key column: Append goes by the type Long
// together with FeltAuto.
constexpr CIndeksBeskrivelse kundeIndekser[] = {{"id", false}, {"nr", false}};

// The numbers kundenr, periodeID, hovedID and underID are plain columns. Append declares no
// foreign keys, so a value that matches no row elsewhere is not refused on that ground.
constexpr CKolonne<CSagPost> sagKolonner[] = {
    {{"sagsnr", T::Long, 4, FeltAuto}, &CSagPost::sagsnr},
    {{"kundenr", T::Long, 4, FeltFast}, &CSagPost::kundenr},
    {{"periodeID", T::Long, 4, FeltFast}, &CSagPost::periodeID},
    {{"hovedID", T::Long, 4, FeltFast}, &CSagPost::hovedID},
    {{"underID", T::Long, 4, FeltFast}, &CSagPost::underID},
    {{"egenTxt", T::Text, 255, FeltVariabel}, &CSagPost::egenTxt},
    {{"egetSagsnr", T::Text, 70, FeltVariabel}, &CSagPost::egetSagsnr},
    {{"egenFaktxt", T::Text, 150, FeltVariabel}, &CSagPost::egenFaktxt}};
constexpr auto sagFelter = Felter(sagKolonner);
constexpr CIndeksBeskrivelse sagIndekser[] = {{"sagsnr", true}, {"kundenr", false}};

// antal, pris and ialt are stored as they stand in the record; nothing here recalculates ialt when
// one of the others changes. A faktur without a value reads as false.
constexpr CKolonne<CRegPost> regKolonner[] = {
    {{"id", T::Long, 4, FeltAuto}, &CRegPost::id},
    {{"sagsnr", T::Long, 4, FeltFast}, &CRegPost::sagsnr},
    {{"ansatnr", T::Long, 4, FeltFast}, &CRegPost::ansatnr},
    {{"antal", T::Double, 8, FeltFast}, &CRegPost::antal},
    {{"pris", T::Double, 8, FeltFast}, &CRegPost::pris},
    {{"ialt", T::Double, 8, FeltFast}, &CRegPost::ialt},
    {{"tid", T::DatoTid, 8, FeltFast}, &CRegPost::tid},
    {{"txt", T::Memo, 0, FeltVariabel}, &CRegPost::txt},
    {{"faktur", T::Boolean, 1, FeltFast}, &CRegPost::faktur}};
constexpr auto regFelter = Felter(regKolonner);
// The two composite indexes serve an employee's newest registrations and daily hours, and
// the overview of all registrations, without reading the whole table.
constexpr CIndeksBeskrivelse regIndekser[] = {
    {"id", true}, {"sagsnr", false}, {"ansatnr,tid", false}, {"tid,ansatnr", false}, {"sagsnr,faktur", false}};

constexpr CKolonne<CHovedPost> hovedKolonner[] = {{{"id", T::Long, 4, FeltAuto}, &CHovedPost::id},
                                                  {{"txt", T::Text, 255, FeltVariabel}, &CHovedPost::txt},
                                                  {{"fakttxt", T::Text, 255, FeltVariabel}, &CHovedPost::fakttxt},
                                                  {{"idtxt", T::Text, 50, FeltVariabel}, &CHovedPost::idtxt}};
constexpr auto hovedFelter = Felter(hovedKolonner);
// Shared by the descriptions of CHovedPost and CPeriodePost, so an index added here applies to
// both tables.
constexpr CIndeksBeskrivelse idIndeks[] = {{"id", true}};

// brughoved leaves nullSand at its default, so a Null reads as false, unlike moms on the invoice
// lines.
constexpr CKolonne<CUnderPost> underKolonner[] = {{{"id", T::Long, 4, FeltAuto}, &CUnderPost::id},
                                                  {{"hovedid", T::Long, 4, FeltFast}, &CUnderPost::hovedid},
                                                  {{"txt", T::Text, 255, FeltVariabel}, &CUnderPost::txt},
                                                  {{"fakttxt", T::Text, 255, FeltVariabel}, &CUnderPost::fakttxt},
                                                  {{"idtxt", T::Text, 50, FeltVariabel}, &CUnderPost::idtxt},
                                                  {{"brughoved", T::Boolean, 1, FeltFast}, &CUnderPost::brughoved}};
constexpr auto underFelter = Felter(underKolonner);
constexpr CIndeksBeskrivelse underIndekser[] = {{"id", true}, {"hovedid", false}};

constexpr CKolonne<CPeriodePost> periodeKolonner[] = {{{"id", T::Long, 4, FeltAuto}, &CPeriodePost::id},
                                                      {{"txt", T::Text, 255, FeltVariabel}, &CPeriodePost::txt},
                                                      {{"idtxt", T::Text, 50, FeltVariabel}, &CPeriodePost::idtxt}};
constexpr auto periodeFelter = Felter(periodeKolonner);

constexpr CKolonne<CPrisPost> prisKolonner[] = {{{"id", T::Long, 4, FeltAuto}, &CPrisPost::id},
                                                {{"hovedid", T::Long, 4, FeltFast}, &CPrisPost::hovedid},
                                                {{"underid", T::Long, 4, FeltFast}, &CPrisPost::underid},
                                                {{"ansatnr", T::Long, 4, FeltFast}, &CPrisPost::ansatnr},
                                                {{"pris", T::Double, 8, FeltFast}, &CPrisPost::pris}};
constexpr auto prisFelter = Felter(prisKolonner);
// Only ansatnr is indexed besides the key; a search on hovedid or underid alone has no index to
// use.
constexpr CIndeksBeskrivelse prisIndekser[] = {{"id", true}, {"ansatnr", false}};

// nr is text and separate from the auto-numbered id, so it is written from the record like the
// other columns. As text it also sorts as text: "10" comes before "9".
constexpr CKolonne<CFaktPost> faktKolonner[] = {{{"id", T::Long, 4, FeltAuto}, &CFaktPost::id},
                                                {{"nr", T::Text, 20, FeltVariabel}, &CFaktPost::nr},
                                                {{"kundenr", T::Long, 4, FeltFast}, &CFaktPost::kundenr},
                                                {{"dato", T::DatoTid, 8, FeltFast}, &CFaktPost::dato},
                                                {{"srcialt", T::Double, 8, FeltFast}, &CFaktPost::srcialt},
                                                {{"ialt", T::Double, 8, FeltFast}, &CFaktPost::ialt},
                                                {{"reference", T::Text, 70, FeltVariabel}, &CFaktPost::reference}};
constexpr auto faktFelter = Felter(faktKolonner);
constexpr CIndeksBeskrivelse faktIndekser[] = {{"id", true}, {"kundenr", false}, {"nr", false}};

// Lines from before the VAT column count as VAT lines.
constexpr CKolonne<CFaktLiniePost> faktLinieKolonner[] = {{{"faktid", T::Long, 4, FeltFast}, &CFaktLiniePost::faktid},
                                                          {{"lbnr", T::Long, 4, FeltFast}, &CFaktLiniePost::lbnr},
                                                          {{"txt", T::Memo, 0, FeltVariabel}, &CFaktLiniePost::txt},
                                                          {{"regn", T::Text, 70, FeltVariabel}, &CFaktLiniePost::regn},
                                                          {{"ialt", T::Double, 8, FeltFast}, &CFaktLiniePost::ialt},
                                                          {{"moms", T::Boolean, 1, FeltFast}, &CFaktLiniePost::moms, true}};
constexpr auto faktLinieFelter = Felter(faktLinieKolonner);
// faktid repeats for every line of an invoice, so it cannot be a primary key; faktid and lbnr
// together tell a line apart.
constexpr CIndeksBeskrivelse faktLinieIndekser[] = {{"faktid", false}};

constexpr CKolonne<CSrcPost> srcKolonner[] = {{{"sagid", T::Long, 4, FeltFast}, &CSrcPost::sagid},
                                              {{"faktid", T::Long, 4, FeltFast}, &CSrcPost::faktid}};
constexpr auto srcFelter = Felter(srcKolonner);
// One index for each direction: from a sagid to its invoices, and from a faktid to its links.
constexpr CIndeksBeskrivelse srcIndekser[] = {{"sagid", false}, {"faktid", false}};

} // namespace

// Each table: its description, key, and reading and writing from its declared columns.
#define PELVARO_TABEL(Post, navn, kolonner, felter, indekser, art, noeglefelt, noeglemedlem)                                 \
    const CTabelBeskrivelse CTabelSpor<Post>::beskrivelse{navn, felter, indekser, art};                                      \
    const char* const CTabelSpor<Post>::noegle = noeglefelt;                                                                 \
    void CTabelSpor<Post>::Get(const CTabelRecordset& rs, Post& p) { LaesKolonner(kolonner, rs, p); }                       \
    CFeltVaerdier CTabelSpor<Post>::Put(const Post& p) { return SkrivKolonner(kolonner, p); }                               \
    qint64 CTabelSpor<Post>::Noegle(const Post& p) { return p.noeglemedlem; }

// CPostTabel::Indsaet passes the new key here as a qint64. The record holds 32 bits, so 2147483647
// is the highest key it can carry.
#define PELVARO_NUMMERERET(Post, noeglemedlem) \
    void CTabelSpor<Post>::SaetNoegle(Post& p, qint64 n) { p.noeglemedlem = static_cast<qint32>(n); }
// Rows without a number of their own: the key names the invoice they belong to.
#define PELVARO_UNUMMERERET(Post) \
    void CTabelSpor<Post>::SaetNoegle(Post&, qint64) {}

// These expansions define members of types declared in the header, so they must stand outside the
// unnamed namespace. The quoted key and the member after it must mean the same column: Find and
// Opdater put the first into the condition, and Noegle supplies the second as the value for
// Opdater. For CAnsatPost the condition is "nr" = ? with post.nr as its parameter.
PELVARO_TABEL(CAnsatPost, Tabelnavn::Medarbejdere, ansatKolonner, ansatFelter, ansatIndekser, CDataArt::Medarbejdere, "nr", nr)
PELVARO_NUMMERERET(CAnsatPost, nr)
PELVARO_TABEL(CKundePost, Tabelnavn::Kunder, kundeKolonner, kundeFelter, kundeIndekser, CDataArt::Kunder, "id", id)
PELVARO_NUMMERERET(CKundePost, id)
PELVARO_TABEL(CSagPost, Tabelnavn::Sagsinfo, sagKolonner, sagFelter, sagIndekser, CDataArt::Sager, "sagsnr", sagsnr)
PELVARO_NUMMERERET(CSagPost, sagsnr)
PELVARO_TABEL(CRegPost, Tabelnavn::Sager, regKolonner, regFelter, regIndekser, CDataArt::Registreringer, "id", id)
PELVARO_NUMMERERET(CRegPost, id)
PELVARO_TABEL(CHovedPost, Tabelnavn::Hoved, hovedKolonner, hovedFelter, idIndeks, CDataArt::Hovedgrupper, "id", id)
PELVARO_NUMMERERET(CHovedPost, id)
PELVARO_TABEL(CUnderPost, Tabelnavn::Under, underKolonner, underFelter, underIndekser, CDataArt::Undergrupper, "id", id)
PELVARO_NUMMERERET(CUnderPost, id)
PELVARO_TABEL(CPeriodePost, Tabelnavn::Periode, periodeKolonner, periodeFelter, idIndeks, CDataArt::Perioder, "id", id)
PELVARO_NUMMERERET(CPeriodePost, id)
PELVARO_TABEL(CPrisPost, Tabelnavn::Priser, prisKolonner, prisFelter, prisIndekser, CDataArt::Priser, "id", id)
PELVARO_NUMMERERET(CPrisPost, id)
PELVARO_TABEL(CFaktPost, Tabelnavn::Faktura, faktKolonner, faktFelter, faktIndekser, CDataArt::Fakturaer, "id", id)
PELVARO_NUMMERERET(CFaktPost, id)
PELVARO_TABEL(CFaktLiniePost, Tabelnavn::Fakturalinier, faktLinieKolonner, faktLinieFelter, faktLinieIndekser, CDataArt::Fakturalinier,
              "faktid", faktid)
PELVARO_UNUMMERERET(CFaktLiniePost)
PELVARO_TABEL(CSrcPost, Tabelnavn::Links, srcKolonner, srcFelter, srcIndekser, CDataArt::Links, "sagid", sagid)
PELVARO_UNUMMERERET(CSrcPost)
#undef PELVARO_TABEL
#undef PELVARO_NUMMERERET
#undef PELVARO_UNUMMERERET

bool CFaktLinieTabel::Opdater(const CFaktLiniePost& post)
{
    return OpdaterVaerdier(Put(post), QStringLiteral("faktid = ? and lbnr = ?"), {post.faktid, post.lbnr});
}

bool CFaktLinieTabel::Find(qint32 faktid, qint32 lbnr, CFaktLiniePost& post)
{
    // When no row matches, FindMed returns before Get and post keeps its old content. Otherwise it
    // reads the first row and closes the statement.
    return FindMed(Sql(u"select * from %s where faktid = ? and lbnr = ?"), {faktid, lbnr}, post);
}

bool CSrcTabel::Opdater(const CSrcPost& post)
{
    // Both columns of a link are in the condition, so a matching row receives the values it
    // already has and the result tells whether the link exists. Moving a link to another invoice
    // cannot be done through this call.
    return OpdaterVaerdier(Put(post), QStringLiteral("faktid = ? and sagid = ?"), {post.faktid, post.sagid});
}
