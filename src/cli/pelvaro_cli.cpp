// pelvaro-cli: the program's data from scripts. Messages in Danish on standard error; exit
// status 0 on success, 1 on bad use or bad input, 2 when the data cannot be opened or a write failed,
// 3 when check finds damage.

#include "core/base/besked.h"
#include "core/storage/databasefil.h"
#include "core/storage/datakopi.h"
#include "core/base/dbmotor.h"
#include "core/base/dbsession.h"
#include "core/storage/opstart.h"
#include "core/base/settings.h"
#include "core/base/sikkerfil.h"
#include "core/base/tabelnavne.h"
#include "core/storage/sikkerhedskopi.h"
#include "core/invoicing/efaktura.h"
#include "core/invoicing/eksport.h"
#include "core/invoicing/fakturering.h"
#include "core/invoicing/udstedelse.h"
#include "core/masterdata/kundeimport.h"
#include "core/reports/rapport.h"

#include "print/fakturaudskrift.h"
#include "print/rapportudskrift.h"
#include "print/udskrift.h"

#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QPageSize>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <functional>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs one command on the program's data, in a data directory's file or on a PostgreSQL server,
// and turns the outcome into the exit code. main takes the options naming the place off the front,
// and CCli::Koer passes the remaining arguments to the command's method. Such a method parses its
// options, checks what it can without data, opens the database, does the work and then writes its
// output. Commands that write to a database file hold the directory's lock; those that hand out
// invoices first issue the drafts among them through Udsted, which takes the lock when it is
// needed. Results go to standard output and messages to standard error.
enum Udfald { Ok = 0, ForkertBrug = 1, DataFejl = 2, Skade = 3 };

// Carries notices as well as errors, such as the numbers of newly issued invoices, so standard
// output stays free for results. The text is converted to the locale's encoding for the terminal.
void Fejl(const QString& tekst) { std::fprintf(stderr, "%s\n", tekst.toLocal8Bit().constData()); }

// Feeds the help texts only: Hjaelp lists the entries, and Fortolk looks up the one for its
// command. The name is read as Latin-1 and must stay plain, while the other two are read as UTF-8
// and may hold Danish letters.
struct CKommando {
    const char* navn;
    const char* syntaks;
    const char* beskrivelse;
};

// A new command needs an entry here and a branch in Koer; neither follows from the other. An empty
// syntax means that the command takes no arguments.
const CKommando kommandoer[] = {
    {"invoice-pdf", "FAKTURA... -o FIL", "De udskrevne fakturaer i én PDF, hver fra en ny side. Kladder udstedes."},
    {"invoice-list-pdf", "FAKTURA... -o FIL", "Fakturalisten over fakturaerne som PDF."},
    {"invoice-ubl", "FAKTURA... (-o FIL | --dir MAPPE)",
     "Fakturaerne som e-fakturaer (Peppol BIS Billing 3.0), én fil hver; mangler der noget, nævnes det, og intet skrives. "
     "Kladder udstedes."},
    {"export", "FAKTURA... [-o FIL] [--append]", "Fakturaernes linier til tekstfil med den gemte opsætning. Kladder udstedes."},
    {"voucher", "FAKTURA -o FIL [--kind pdf|ubl|eksport]", "Det gemte bilag af en udstedt faktura, byte for byte."},
    {"verify", "", "Loggen over udstedte fakturaer, fakturaernes indhold og nummerrækken."},
    {"prune-vouchers", "", "Fjerner bilag, der er gemt i mere end 5 år efter regnskabsårets udgang."},
    {"report", "--level ART... [--from DATO --to DATO] [--invoiced] [--comments] [--only ART=ID[,ID]...] (--pdf FIL | --csv FIL)",
     "Udskriften med op til fire sorteringer."},
    {"import-customers", "FIL --map FELT=KOLONNE... [--separator TEGN] [--qualifier TEGN] [--skip-first] [--next-free]",
     "Kunder fra en tekstfil, alle eller ingen."},
    {"backup", "-o FIL", "En sammenhængende kopi af databasen, også mens programmet kører."},
    {"restore", "FIL [--repair]", "Erstatter databasen med en kopi (de nuværende data kopieres først)."},
    {"check", "[--repair]", "Databasens integritet og dataenes sammenhæng."},
    {"copy-to", "MÅL", "Alle data til en tom datamappe eller en tom database på en server (postgresql://...)."},
};

QString Hjaelp()
{
    QString t = QStringLiteral("Brug: pelvaro-cli [--data-dir MAPPE] [--database URL] KOMMANDO [argumenter]\n\n"
                               "--database: dataene på en PostgreSQL-server (postgresql://...) i stedet for datamappens fil;\n"
                               "adgangskoden hentes fra ~/.pgpass, PGPASSWORD eller en servicefil.\n\nKommandoer:\n");
    // The three texts are put in by one arg call, so a percent sign followed by a digit in a
    // description is not taken for a placeholder.
    for (const CKommando& k : kommandoer)
        t += QStringLiteral("  %1 %2\n      %3\n").arg(QString::fromLatin1(k.navn), QString::fromUtf8(k.syntaks), QString::fromUtf8(k.beskrivelse));
    t += QStringLiteral("\nFAKTURA er et fakturanummer (den nyeste med nummeret) eller id:N. \"pelvaro-cli KOMMANDO --help\" viser kommandoens muligheder.\n");
    return t;
}

// Meant for one command per object: Fortolk adds the command's options to the single m_parser, the
// session is opened once, and a lock that was taken is kept until the object is destroyed.
class CCli
{
public:
    // Only stores the two places; nothing is opened or locked before a command asks for it. An
    // empty server means the file in the data directory.
    CCli(QString dataMappe, QString server) : m_mappe(std::move(dataMappe)), m_server(std::move(server)) {}
    int Koer(const QString& kommando, const QStringList& argumenter);

private:
    // Opens the database; the writing commands also take the program's lock first.
    bool Aabn(bool skriver);
    // The program's lock on the data directory, and what stopped copies left removed.
    bool TagLaas();
    bool Fakturaer(const QStringList& numre, QList<qint32>& ider);
    // Opens the database for reading and finds the invoices the command's arguments name; the
    // exit code when that fails.
    std::optional<int> AabnFakturaer(QList<qint32>& ider);
    // Reads the command's arguments into m_parser. The exit code when the command ends here:
    // bad use, or the help asked for and shown.
    // At most maksArgumenter arguments besides the options (-1: any number).
    std::optional<int> Fortolk(const QString& kommando, const QStringList& argumenter, const QList<QCommandLineOption>& muligheder = {},
                               int maksArgumenter = -1);

    // The command methods get the arguments after the command's name and return the exit code,
    // having told the reason for a failure themselves.
    int FakturaPdf(const QStringList& a, bool liste);
    int EFaktura(const QStringList& a);
    int Eksport(const QStringList& a);
    int Rapport(const QStringList& a);
    int Import(const QStringList& a);
    int Kopi(const QStringList& a);
    int Gendan(const QStringList& a);
    int Tjek(const QStringList& a);
    int Bilag(const QStringList& a);
    int Verificer(const QStringList& a);
    int FjernBilag(const QStringList& a);
    // Issues the drafts among the invoices with the voucher each gets; false (told) on failure.
    bool Udsted(const QList<qint32>& ider, const QString& art, const std::function<CUdfald<QByteArray>(qint32)>& bilag);
    // check --repair and restore --repair: what the program did not make is removed.
    static QCommandLineOption Reparer();
    [[nodiscard]] bool Reparer(CDbSession& s);   // in the data directory's file, after a copy
    int KopierTil(const QStringList& a);

    // Also used when the data are on a server, since LoadSettings is given this directory in both
    // cases.
    QString m_mappe;
    QString m_server;   // the data on a server, at this URL, rather than in the directory's file
    CDbSession m_session;
    CSettings m_settings;
    // Null until TagLaas is called, which is how Udsted sees that a lock must still be taken. It
    // is set even when the lock was refused, so a caller has to stop when TagLaas returns false.
    std::unique_ptr<QLockFile> m_laas;
    QCommandLineParser m_parser;
};

// Returns no value when the command should go on, and otherwise the exit code to end with. The
// caller can read options and arguments from m_parser afterwards.
std::optional<int> CCli::Fortolk(const QString& kommando, const QStringList& argumenter, const QList<QCommandLineOption>& muligheder,
                                 int maksArgumenter)
{
    m_parser.addOptions(muligheder);
    m_parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Viser denne hjælp.")});
    QString brug = QStringLiteral("Brug: pelvaro-cli [--data-dir MAPPE] [--database URL] %1").arg(kommando);
    // Finds the command's own entry for the description and the usage line; a command without an
    // entry would still be parsed, just with a barer help text.
    for (const CKommando& k : kommandoer)
        if (kommando == QString::fromLatin1(k.navn)) {
            m_parser.setApplicationDescription(QString::fromUtf8(k.beskrivelse));
            brug += u' ' + QString::fromUtf8(k.syntaks);
        }
    // parse takes the first element for the program's name, so the command stands in that place.
    // Unlike process it does not end the program on an error, which leaves message and exit code
    // to this method.
    if (!m_parser.parse(QStringList{kommando} + argumenter)) {
        Fejl(m_parser.errorText());
        return ForkertBrug;
    }
    // Asked before the arguments are counted, so "backup x --help" shows the help instead of
    // refusing x.
    if (m_parser.isSet(QStringLiteral("help"))) {
        // The parser's first line names the program's path: the command's own usage instead.
        QString hjaelp = m_parser.helpText();
        // Everything from the first line break on is kept. The trimming removes the space left at
        // the end when the command's syntax is empty, as for verify.
        hjaelp = brug.trimmed() + hjaelp.mid(hjaelp.indexOf(u'\n'));
        std::printf("%s", hjaelp.toLocal8Bit().constData());
        return Ok;
    }
    const QStringList resten = m_parser.positionalArguments();
    // The index of the first argument too many equals the maximum: "restore a b" allows one, so
    // value(1) names b in the message.
    if (maksArgumenter >= 0 && resten.size() > maksArgumenter) {
        Fejl(QStringLiteral("%1 tager ikke argumentet %2.").arg(kommando, resten.value(maksArgumenter)));
        return ForkertBrug;
    }
    return std::nullopt;
}

// Needed before anything is written to the directory's file. On failure the reason has been told,
// and the command should end.
bool CCli::TagLaas()
{
    m_laas = std::make_unique<QLockFile>(QDir(m_mappe).filePath(QStringLiteral("pelvaro.lock")));
    // With 0 it does not wait: a program that is open may hold the lock for hours, and a script
    // should hear of it at once.
    if (!m_laas->tryLock(0)) {
        // LockFailedError means that another process holds the lock; other errors come from not
        // being able to make the lock file.
        Fejl(m_laas->error() == QLockFile::LockFailedError
                 ? QStringLiteral("Programmet kører på disse data. Luk det først.")
                 : QStringLiteral("Der kan ikke skrives i datamappen %1.").arg(QDir::toNativeSeparators(m_mappe)));
        return false;
    }
    // Only with the lock held: before that, an unfinished copy could be one that the running
    // program is still writing.
    CSikkerhedskopi::FjernRester(m_mappe);
    return true;
}

// Opens m_session and loads m_settings, so commands may use both once it has returned true. With a
// server, skriver has no effect and no lock is taken.
bool CCli::Aabn(bool skriver)
{
    const QString db = m_server.isEmpty() ? QDir(m_mappe).filePath(QString::fromLatin1(DatabaseFilnavn)) : m_server;
    if (!m_server.isEmpty()) {
        // The server keeps several users apart itself.
        if (const CUdfald<void> aaben = AabnDatabase(m_session, db); !aaben) {
            // The address may contain a password, so it goes through UdenAdgangskode before it is
            // shown.
            Fejl(QStringLiteral("Databasen på serveren %1 kan ikke åbnes. %2").arg(UdenAdgangskode(db), aaben.fejl().database));
            return false;
        }
        LoadSettings(m_settings, m_mappe);
        return true;
    }
    // SQLite by default creates a file that is missing, so a mistyped directory is caught here,
    // before anything is opened.
    if (!QFileInfo::exists(db)) {
        Fejl(QStringLiteral("Der er ingen database i %1.").arg(QDir::toNativeSeparators(m_mappe)));
        return false;
    }
    // The lock comes before the opening, so a writing command that is refused has not touched the
    // database.
    if (skriver) {
        if (!TagLaas())
            return false;
    }
    if (const CUdfald<void> aaben = AabnDatabase(m_session, db); !aaben) {
        Fejl(QStringLiteral("Databasen %1 kan ikke åbnes. %2").arg(QDir::toNativeSeparators(db), aaben.fejl().database));
        return false;
    }
    LoadSettings(m_settings, m_mappe);
    return true;
}

// Appends one id per argument, in the order given, and stops at the first that is not found. An
// invoice named twice appears twice in the list.
bool CCli::Fakturaer(const QStringList& numre, QList<qint32>& ider)
{
    for (const QString& n : numre) {
        // "id:42" asks for the row with id 42. Plain "42" asks for the invoice number, and of
        // several with the same number the highest id wins.
        CDbSaetning q = n.startsWith(QStringLiteral("id:")) ? m_session.Forbered(QStringLiteral("select id from Faktura where id = ?"))
                                                            : m_session.Forbered(QStringLiteral("select id from Faktura where nr = ? order by id desc limit 1"));
        // mid(3) drops the "id:" in front. Text that is no number becomes 0, so "id:abc" looks for
        // id 0.
        if (n.startsWith(QStringLiteral("id:")))
            q.BindAlle({n.mid(3).toLongLong()});
        else
            q.BindAlle({n});
        if (!q.Step()) {
            Fejl(QStringLiteral("Fakturaen %1 findes ikke.").arg(n));
            return false;
        }
        ider << static_cast<qint32>(q.Heltal(0));
    }
    // Reached with an empty list when the command was given no invoices at all, which counts as
    // bad use.
    if (ider.isEmpty()) {
        Fejl(QStringLiteral("Angiv mindst én faktura."));
        return false;
    }
    return true;
}

std::optional<int> CCli::AabnFakturaer(QList<qint32>& ider)
{
    // Opened without the lock, so issued invoices can be written out while the program is running.
    // If there are drafts, Udsted takes the lock later.
    if (!Aabn(false))
        return DataFejl;
    // The database is fine here and the argument is what is wrong, hence 1 and not 2.
    if (!Fakturaer(m_parser.positionalArguments(), ider))
        return ForkertBrug;
    return std::nullopt;
}

// Serves both PDF commands. The invoices themselves are issued when they are drafts, while the
// list only reports on them and issues nothing.
int CCli::FakturaPdf(const QStringList& a, bool liste)
{
    if (const auto slut = Fortolk(liste ? QStringLiteral("invoice-list-pdf") : QStringLiteral("invoice-pdf"), a,
                                  {{{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("PDF-filen."), QStringLiteral("fil")}}))
        return *slut;
    const QString fil = m_parser.value(QStringLiteral("o"));
    if (fil.isEmpty()) {
        Fejl(QStringLiteral("Angiv PDF-filen med -o."));
        return ForkertBrug;
    }
    QList<qint32> ider;
    if (const auto slut = AabnFakturaer(ider))
        return *slut;
    // A single invoice's file is the very bytes its voucher keeps.
    std::optional<QByteArray> enFil;
    // The function given is used for the drafts only; if all the invoices are already issued, it
    // does not run and enFil stays empty.
    if (!liste && !Udsted(ider, QString::fromLatin1(CUdstedelse::Pdf), [&](qint32 id) -> CUdfald<QByteArray> {
            const auto pdf = PdfData(QPageSize(QPageSize::A4), m_settings, false,
                                     {[this, id](CUdskrift& u) { return Gjort(UdskrivFaktura(u, m_settings, m_session, id)); }});
            if (!pdf)
                return CFejl(QStringLiteral("Fakturaen kunne ikke udskrives."));
            // The very bytes handed over as voucher are kept for the file. Printing again could
            // give other bytes, since a PDF carries its time of creation.
            if (ider.size() == 1)
                enFil = *pdf;
            return *pdf;
        }))
        return DataFejl;
    if (enFil) {
        // The issuing is already done at this point, so a failed write does not undo it; the
        // voucher command can write the stored PDF out afterwards.
        if (const CUdfald<void> skrevet = CSikkerFil::SkrivAlle({{fil, *enFil}}); !skrevet) {
            Fejl(skrevet.fejl().besked);
            return DataFejl;
        }
        return Ok;
    }
    // The way for the list, for several invoices, and for a single one that was issued earlier:
    // the pages are laid out now and written to one file.
    std::vector<CLayout> layouts;
    if (liste) {
        // As if selected from the top in this order: the list prints the last one first.
        layouts.push_back([&](CUdskrift& u) { return Gjort(UdskrivFakturaliste(u, m_session, ider, QDate::currentDate())); });
    } else {
        // id is captured by value because the layouts run after the loop has ended.
        for (qint32 id : ider)
            layouts.push_back([this, id](CUdskrift& u) { return Gjort(UdskrivFaktura(u, m_settings, m_session, id)); });
    }
    QString fejl;
    if (!SkrivPdf(fil, QPageSize(QPageSize::A4), m_settings, false, layouts, &fejl)) {
        // SkrivPdf may fail without a text of its own, and then a general message with the file's
        // name is used.
        Fejl(fejl.isEmpty() ? QStringLiteral("PDF-filen %1 kunne ikke skrives.").arg(fil) : fejl);
        return DataFejl;
    }
    return Ok;
}

// The e-invoices are made for all the invoices before any is issued, so one that lacks something
// stops the command while the drafts are still drafts.
int CCli::EFaktura(const QStringList& a)
{
    if (const auto slut = Fortolk(QStringLiteral("invoice-ubl"), a,
                                  {{{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("Filen (én faktura)."), QStringLiteral("fil")},
                                   {QStringLiteral("dir"), QStringLiteral("Mappen, filerne skrives i, hver med fakturaens navn."), QStringLiteral("mappe")}}))
        return *slut;
    const QString fil = m_parser.value(QStringLiteral("o")), mappe = m_parser.value(QStringLiteral("dir"));
    // True both when neither option is given and when both are, so exactly one of -o and --dir
    // gets through.
    if (fil.isEmpty() == mappe.isEmpty()) {
        Fejl(QStringLiteral("Angiv enten filen med -o eller mappen med --dir."));
        return ForkertBrug;
    }
    if (!mappe.isEmpty() && !QFileInfo(mappe).isDir()) {
        Fejl(QStringLiteral("Mappen %1 findes ikke.").arg(mappe));
        return ForkertBrug;
    }
    QList<qint32> ider;
    if (const auto slut = AabnFakturaer(ider))
        return *slut;
    // Counts the arguments found, so the same invoice named twice is refused with -o as well.
    if (!fil.isEmpty() && ider.size() > 1) {
        Fejl(QStringLiteral("Med -o kan der kun skrives én faktura; brug --dir til flere."));
        return ForkertBrug;
    }
    const auto lavet = CEFaktura::Lav(m_session, ider, m_settings.m_strBetaling);
    if (!lavet) {
        Fejl(lavet.fejl().Tekst());
        return DataFejl;
    }
    // All the shortcomings are listed at once, so they can be put right in one go. The exit code
    // is 1 because the data could be read but are incomplete.
    if (!lavet->mangler.isEmpty()) {
        Fejl(QStringLiteral("Ingen e-faktura er skrevet; først skal dette rettes:"));
        for (const QString& m : lavet->mangler)
            Fejl(QStringLiteral("  ") + m);
        return ForkertBrug;
    }
    // The vouchers come from the same result as the files below, not from a second making.
    if (!Udsted(ider, QString::fromLatin1(CUdstedelse::Ubl), [&](qint32 id) { return lavet->Xml(id); }))
        return DataFejl;
    std::vector<std::pair<QString, QByteArray>> filer;
    // With -o the list holds a single invoice, so fil is used once; with --dir each file gets the
    // name that CEFaktura gave it.
    for (const CEFaktura::CFil& f : lavet->filer)
        filer.emplace_back(fil.isEmpty() ? QDir(mappe).filePath(f.navn) : fil, f.xml);
    if (const CUdfald<void> skrevet = CSikkerFil::SkrivAlle(filer); !skrevet) {
        Fejl(skrevet.fejl().besked);
        return DataFejl;
    }
    return Ok;
}

// A draft's voucher is an export of that invoice alone, while the file written at the end holds
// all the invoices together.
int CCli::Eksport(const QStringList& a)
{
    if (const auto slut = Fortolk(QStringLiteral("export"), a,
                                  {{{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("Tekstfilen (ellers den gemte)."), QStringLiteral("fil")},
                                   {QStringLiteral("append"), QStringLiteral("Tilføj til filen i stedet for at overskrive den.")}}))
        return *slut;
    QList<qint32> ider;
    if (const auto slut = AabnFakturaer(ider))
        return *slut;
    // isSet and not the value decides: -o with an empty name does not fall back on the stored file
    // name but ends in the message below.
    const QString fil = m_parser.isSet(QStringLiteral("o")) ? m_parser.value(QStringLiteral("o")) : m_settings.m_eksport.m_strFilnavn;
    if (fil.isEmpty()) {
        Fejl(QStringLiteral("Der er ikke angivet noget filnavn!\nAngiv hvilken fil, der skal eksporteres til."));
        return ForkertBrug;
    }
    // Checked, like the file name, before the issuing, so an incomplete setup leaves the drafts
    // alone.
    if (m_settings.m_eksport.m_felter.empty()) {
        Fejl(QStringLiteral("Filen kan ikke dannes, da der ikke er angivet nogen felter, der skal eksporteres."));
        return ForkertBrug;
    }
    if (!Udsted(ider, QString::fromLatin1(CUdstedelse::Eksport), [&](qint32 id) -> CUdfald<QByteArray> {
            const auto en = CEksport::Indhold(m_session, m_settings.m_eksport, {id});
            if (!en)
                return en.fejl();
            return en->bytes;
        }))
        return DataFejl;
    // Made after the issuing, so the file is built from the invoices as they stand once they are
    // issued.
    const CUdfald<CEksport::CIndhold> indhold = CEksport::Indhold(m_session, m_settings.m_eksport, ider);
    if (!indhold) {
        Fejl(indhold.fejl().besked);
        return DataFejl;
    }
    if (const CUdfald<void> skrevet = CEksport::SkrivFil(fil, *indhold, m_parser.isSet(QStringLiteral("append"))); !skrevet) {
        Fejl(QStringLiteral("Der opstod en fejl ved dannelse af filen!\n") + skrevet.fejl().besked);
        return DataFejl;
    }
    return Ok;
}

// Checks the options in the order that costs least: first what can be judged from the command
// line, then, with the database open, the ids that --only names.
int CCli::Rapport(const QStringList& a)
{
    if (const auto slut = Fortolk(QStringLiteral("report"), a,
                                  {{QStringLiteral("level"),
                                    QStringLiteral("En sortering: 0-7 eller navnet: perioder, kunder, medarbejdere, allesager, "
                                                   "selvstaendigesager, hovedgrupper, undergrupper, dage."),
                                    QStringLiteral("art")},
                                   {QStringLiteral("from"), QStringLiteral("Første dato (ÅÅÅÅ-MM-DD)."), QStringLiteral("dato")},
                                   {QStringLiteral("to"), QStringLiteral("Sidste dato (ÅÅÅÅ-MM-DD)."), QStringLiteral("dato")},
                                   {QStringLiteral("invoiced"), QStringLiteral("Udskriv faktureret beløb.")},
                                   {QStringLiteral("comments"), QStringLiteral("Medtag kommentarer.")},
                                   {QStringLiteral("only"),
                                    QStringLiteral("Kun disse af en sorterings valg: numre på perioder, kunder, medarbejdere, sager "
                                                   "eller hovedgrupper; under allesager er hN hovedgruppe N."),
                                    QStringLiteral("art=id,...")},
                                   {QStringLiteral("pdf"), QStringLiteral("PDF-filen."), QStringLiteral("fil")},
                                   {QStringLiteral("csv"), QStringLiteral("CSV-filen."), QStringLiteral("fil")}},
                                  0))
        return *slut;
    // A name's place in the list is the number of its kind, so the order must follow the numbering
    // in CRapport: "perioder" is 0 and "dage" is 7.
    static const QStringList navne{QStringLiteral("perioder"), QStringLiteral("kunder"), QStringLiteral("medarbejdere"),
                                   QStringLiteral("allesager"), QStringLiteral("selvstaendigesager"), QStringLiteral("hovedgrupper"),
                                   QStringLiteral("undergrupper"), QStringLiteral("dage")};
    // Accepts a number or a name in upper or lower case: "1" and "Kunder" both give 1. A number
    // out of range and an unknown name both give -1.
    const auto art = [](const QString& t) {
        bool tal = false;
        const int n = t.toInt(&tal);
        return tal ? (n >= 0 && n < CRapport::AntalArter ? n : -1) : static_cast<int>(navne.indexOf(t.toLower()));
    };
    CRapport::CIndstillinger ind;
    for (const QString& l : m_parser.values(QStringLiteral("level"))) {
        const int k = art(l);
        // What may be chosen depends on the levels already taken, so Tilbud is asked again for
        // each --level. A fifth level is refused by the count of 4.
        if (k < 0 || !CRapport::Tilbud(ind.arter).contains(k) || ind.arter.size() == 4) {
            Fejl(QStringLiteral("Sorteringen %1 kan ikke vælges her.").arg(l));
            return ForkertBrug;
        }
        ind.arter << k;
    }
    if (ind.arter.isEmpty()) {
        Fejl(QStringLiteral("Angiv mindst én sortering med --level."));
        return ForkertBrug;
    }
    // Differs only when exactly one of the two is given; with neither, the report has no interval.
    if (m_parser.isSet(QStringLiteral("from")) != m_parser.isSet(QStringLiteral("to"))) {
        Fejl(QStringLiteral("Angiv både --from og --to."));
        return ForkertBrug;
    }
    if (m_parser.isSet(QStringLiteral("from"))) {
        ind.interval = true;
        ind.fra = QDate::fromString(m_parser.value(QStringLiteral("from")), Qt::ISODate);
        ind.til = QDate::fromString(m_parser.value(QStringLiteral("to")), Qt::ISODate);
        // fromString gives an invalid date for wrong text and for days that do not exist, such as
        // 2023-02-30.
        if (!ind.fra.isValid() || !ind.til.isValid()) {
            Fejl(QStringLiteral("En dato skrives ÅÅÅÅ-MM-DD."));
            return ForkertBrug;
        }
        // The same date in both is allowed and gives an interval of one day.
        if (ind.fra > ind.til) {
            Fejl(QStringLiteral("--from skal ligge før --to."));
            return ForkertBrug;
        }
    }
    ind.faktureret = m_parser.isSet(QStringLiteral("invoiced"));
    ind.kommentarer = m_parser.isSet(QStringLiteral("comments"));
    const QString pdf = m_parser.value(QStringLiteral("pdf"));
    const QString csv = m_parser.value(QStringLiteral("csv"));
    // As with -o and --dir for e-invoices, exactly one of the two must be given.
    if (pdf.isEmpty() == csv.isEmpty()) {
        Fejl(QStringLiteral("Angiv enten --pdf eller --csv."));
        return ForkertBrug;
    }
    if (!Aabn(false))
        return DataFejl;
    auto lister = CRapport::CValgLister::Laes(m_session);
    if (!lister) {
        Fejl(lister.fejl().Tekst());
        return DataFejl;
    }
    // The lists belong to the settings from here on; --only changes the marks in them, and
    // CRapport::Lav gets them along with the levels.
    ind.lister = std::move(*lister);
    for (const QString& kun : m_parser.values(QStringLiteral("only"))) {
        // The kind stands before the first equals sign: "kunder=3,7" gives the kind 1 here and the
        // ids 3 and 7 further down.
        const int k = art(kun.section(u'=', 0, 0));
        // The lists of the kind, and the ids chosen in each: under "allesager" a number is an
        // independent case and hN main group N.
        QList<CRapport::CValg>* liste = nullptr;
        QList<CRapport::CValg>* hovedListe = nullptr;
        switch (k) {
        case CRapport::Perioder: liste = &ind.lister.perioder; break;
        case CRapport::Kunder: liste = &ind.lister.kunder; break;
        case CRapport::Medarbejdere: liste = &ind.lister.medarbejdere; break;
        case CRapport::AlleSager: liste = &ind.lister.sager; hovedListe = &ind.lister.grupper; break;
        case CRapport::SelvstaendigeSager: liste = &ind.lister.sager; break;
        case CRapport::Hovedgrupper:
        case CRapport::Undergrupper: liste = &ind.lister.grupper; break;
        // Days have no list to choose from and an unknown kind is -1; both leave liste null and
        // are refused below.
        default: break;
        }
        // A choice for a kind that is not among the levels would have no sorting to belong to, so
        // it is refused instead of passed over.
        if (!liste || !ind.arter.contains(k)) {
            Fejl(QStringLiteral("--only %1: sorteringen er ikke blandt de valgte med --level.").arg(kun));
            return ForkertBrug;
        }
        QSet<qint32> ider, hovedIder;
        // Empty parts are skipped, so "3,,7" reads as 3 and 7.
        for (const QString& id : kun.section(u'=', 1).split(u',', Qt::SkipEmptyParts)) {
            // For "allesager=4,h2" the 4 is looked up among the cases, while h2 loses its h and is
            // looked up as 2 among the main groups. Under other kinds an h is no number and is
            // refused.
            const bool hoved = hovedListe && id.startsWith(u'h');
            bool tal = false;
            const qint32 nr = (hoved ? id.mid(1) : id).toInt(&tal);
            const QList<CRapport::CValg>& iListe = hoved ? *hovedListe : *liste;
            // An id must be in the list read from the database, so a typing error ends the command
            // instead of giving an empty report.
            if (!tal || std::none_of(iListe.cbegin(), iListe.cend(), [nr](const CRapport::CValg& v) { return v.id == nr; })) {
                Fejl(QStringLiteral("--only %1: %2 findes ikke.").arg(kun, id));
                return ForkertBrug;
            }
            (hoved ? hovedIder : ider).insert(nr);
        }
        // Sets the mark on every entry, both on and off, so a later --only on the same list
        // replaces the earlier one: "kunder=3" followed by "kunder=7" leaves 7 alone.
        for (CRapport::CValg& v : *liste)
            v.valgt = ider.contains(v.id);
        // Under "allesager" both lists are set each time: "allesager=4" without any h leaves no
        // main group marked.
        if (hovedListe)
            for (CRapport::CValg& v : *hovedListe)
                v.valgt = hovedIder.contains(v.id);
    }
    // Starts as true so that a PDF that fails before the report has run is told as a write error
    // and not as a data error.
    CUdfald<bool> status = true;
    bool skrevet = false;
    QString skrivefejl;
    if (!pdf.isEmpty()) {
        skrevet = SkrivPdf(
            pdf, QPageSize(QPageSize::A4), m_settings, true,
            [&](CUdskrift& u) {
                CRapportLayout layout(u, static_cast<int>(ind.arter.size()), ind.faktureret);
                status = CRapport::Lav(m_session, ind, QDate::currentDate(), [&](const CRapport::CLinie& l) { layout(l); });
                // Returning false tells SkrivPdf that the content failed, and status keeps the
                // reason for the message below.
                return status && *status;
            },
            &skrivefejl);
    } else {
        CSikkerFil ud(csv);
        skrevet = ud.open(QIODevice::WriteOnly) && ud.write(CRapport::CsvHoved(ind.faktureret)) >= 0;
        status = CRapport::Lav(m_session, ind, QDate::currentDate(), [&](const CRapport::CLinie& l) {
            const QByteArray b = CRapport::CsvLinie(l, ind.faktureret);
            // After the first failed write the remaining lines are passed over. A line that gives
            // no CSV text is not an error.
            if (skrevet && !b.isEmpty())
                skrevet = ud.write(b) == b.size();
        });
        // The evaluation stops at the first false, so Gem is called only when the heading, the
        // lines and the report itself all succeeded.
        skrevet = skrevet && status && *status && ud.Gem();
        skrivefejl = ud.Fejl();
    }
    // Tested before skrevet, because a failed report also makes skrevet false and the cause in the
    // data should be the one told.
    if (!status) {
        Fejl(status.fejl().Tekst());
        return DataFejl;
    }
    if (!skrevet) {
        Fejl(skrivefejl.isEmpty() ? QStringLiteral("Filen %1 kunne ikke skrives.").arg(pdf.isEmpty() ? csv : pdf) : skrivefejl);
        return DataFejl;
    }
    return Ok;
}

// Turns the options into CImportIndstillinger and leaves the reading, checking and writing to
// CKundeImport. The arguments are all checked before the lock is taken.
int CCli::Import(const QStringList& a)
{
    if (const auto slut = Fortolk(QStringLiteral("import-customers"), a,
                                  {{QStringLiteral("map"), QStringLiteral("Et felt og dets kolonne (fra 1): kundenummer, navn, adresse, "
                                                                          "udvidet-adresse, postnr-by, telefon, mobil, fax, email, senr."),
                                    QStringLiteral("felt=kolonne")},
                                   {QStringLiteral("separator"), QStringLiteral("Feltseparatoren (standard ;)."), QStringLiteral("tegn")},
                                   {QStringLiteral("qualifier"), QStringLiteral("Tekstens omslutningstegn (standard \")."), QStringLiteral("tegn")},
                                   {QStringLiteral("skip-first"), QStringLiteral("Spring første linie over.")},
                                   {QStringLiteral("next-free"), QStringLiteral("Et kundenummer, der er i brug eller står i en tidligere "
                                                                                "linie, erstattes af det næste ledige (ellers afvises importen).")}}))
        return *slut;
    // The place in this list is the index into ind.kolonner, so "navn=2" stores column 2 at index
    // 1. Reordering the names would send columns to the wrong fields.
    static const QStringList felter{QStringLiteral("kundenummer"), QStringLiteral("navn"),    QStringLiteral("adresse"),
                                    QStringLiteral("udvidet-adresse"), QStringLiteral("postnr-by"), QStringLiteral("telefon"),
                                    QStringLiteral("mobil"),      QStringLiteral("fax"),     QStringLiteral("email"),
                                    QStringLiteral("senr")};
    CImportIndstillinger ind;
    ind.filnavn = m_parser.positionalArguments().value(0);
    if (ind.filnavn.isEmpty() || m_parser.positionalArguments().size() > 1) {
        Fejl(QStringLiteral("Angiv én fil."));
        return ForkertBrug;
    }
    for (const QString& m : m_parser.values(QStringLiteral("map"))) {
        const qsizetype felt = felter.indexOf(m.section(u'=', 0, 0).toLower());
        bool tal = false;
        // Everything after the first equals sign has to be one number: "navn=2=3" is refused, and
        // so is column 0, as columns count from 1.
        const int kolonne = m.section(u'=', 1).toInt(&tal);
        if (felt < 0 || !tal || kolonne < 1) {
            Fejl(QStringLiteral("--map %1 er ikke et felt og en kolonne.").arg(m));
            return ForkertBrug;
        }
        ind.kolonner[static_cast<size_t>(felt)] = kolonne;
    }
    const auto tegn = [&](const char* navn, QChar standard) {
        const QString v = m_parser.value(QString::fromLatin1(navn));
        // An absent or empty value gives the standard character, and a backslash followed by t, as
        // typed in a shell, gives a tab. Of a longer text only the first character counts.
        return v.isEmpty() ? standard : v == u"\\t" ? QChar(u'\t') : v.at(0);
    };
    ind.separator = tegn("separator", u';');
    ind.kvalifikator = tegn("qualifier", u'"');
    ind.springFoersteOver = m_parser.isSet(QStringLiteral("skip-first"));
    ind.naesteLedigeVedDublet = m_parser.isSet(QStringLiteral("next-free"));
    // The import writes customers, so it needs the lock when the data are in a file.
    if (!Aabn(true))
        return DataFejl;
    const CImportResultat r = CKundeImport::Importer(m_session, ind, [](qint64, qint64) { return true; });
    QString titel;
    const QString besked = CKundeImport::Besked(r, ind.filnavn, &titel);
    if (r.udfald != CImportResultat::Udfald::Ok) {
        Fejl(besked);
        // Trouble with the data gives 2, while a file or a mapping that cannot be used gives 1, so
        // a script can tell the two apart.
        return r.Datafejl() ? DataFejl : ForkertBrug;
    }
    std::fprintf(stderr, "%s\n", besked.toLocal8Bit().constData());
    return Ok;
}

// Opens without the lock, since the copy is meant to be possible while the program is running.
int CCli::Kopi(const QStringList& a)
{
    if (const auto slut = Fortolk(QStringLiteral("backup"), a,
                                  {{{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("Kopien."), QStringLiteral("fil")}}, 0))
        return *slut;
    if (m_parser.value(QStringLiteral("o")).isEmpty()) {
        Fejl(QStringLiteral("Angiv kopien med -o."));
        return ForkertBrug;
    }
    if (!Aabn(false))
        return DataFejl;
    if (const CUdfald<void> kopi = CSikkerhedskopi::Kopier(m_session, QFileInfo(m_parser.value(QStringLiteral("o"))).absoluteFilePath());
        !kopi) {
        Fejl(QStringLiteral("Kopien kunne ikke skrives. %1").arg(kopi.fejl().besked));
        return DataFejl;
    }
    return Ok;
}

// The source is whatever --data-dir or --database names, and the target is the argument; either
// may be a file or a server.
int CCli::KopierTil(const QStringList& a)
{
    if (const auto slut = Fortolk(QStringLiteral("copy-to"), a, {}, 1))
        return *slut;
    QString til = m_parser.positionalArguments().value(0);
    if (til.isEmpty()) {
        Fejl(QStringLiteral("Angiv målet: en datamappe eller en database på en server (postgresql://...)."));
        return ForkertBrug;
    }
    // A server address must stay as it is; only a directory is made absolute from the current one.
    if (!ErServerAdresse(til))
        til = QFileInfo(til).absoluteFilePath();
    if (!Aabn(false))
        return DataFejl;
    const CUdfald<QString> kopi = KopierData(m_session, til);
    if (kopi) {
        std::printf("%s\n", kopi->toLocal8Bit().constData());
        return Ok;
    }
    Fejl(kopi.fejl().besked);
    // afvist marks a target that was refused, which is bad use; other failures come from reading
    // or writing the data.
    return kopi.fejl().afvist ? ForkertBrug : DataFejl;
}

// Checks the copy before anything else is touched. It does not go through Aabn, which demands an
// existing database, so a directory whose database is gone can be restored too.
int CCli::Gendan(const QStringList& a)
{
    if (const auto slut = Fortolk(QStringLiteral("restore"), a, {Reparer()}, 1))
        return *slut;
    const bool reparer = m_parser.isSet(QStringLiteral("repair"));
    const QString kopi = m_parser.positionalArguments().value(0);
    if (kopi.isEmpty()) {
        Fejl(QStringLiteral("Angiv kopien, der skal gendannes."));
        return ForkertBrug;
    }
    QStringList fremmede;
    const CUdfald<void> kontrol = CSikkerhedskopi::Kontroller(kopi, &fremmede);
    // A copy that fails the check gets through only when --repair is given and the check named
    // foreign objects. Without --repair the message points to the option; without any such objects
    // --repair makes no difference.
    if (!kontrol && (!reparer || fremmede.isEmpty())) {
        Fejl(kontrol.fejl().besked + (fremmede.isEmpty() ? QString() : QStringLiteral(" Brug --repair for at gendanne den uden det.")));
        return ForkertBrug;
    }
    if (!m_server.isEmpty()) {
        // Onto a server only into an empty database: other users' data are never replaced.
        CDbSession fil;
        try {
            fil.AabnLaesning(QFileInfo(kopi).absoluteFilePath());
        } catch (const CDbFejl& f) {
            Fejl(QStringLiteral("Kopien %1 kan ikke åbnes. %2").arg(QDir::toNativeSeparators(kopi), f.Beskrivelse()));
            return DataFejl;
        }
        // The copy is opened for reading only and its rows are carried over, the same way as
        // copy-to does it.
        const CUdfald<QString> kopieret = KopierData(fil, m_server);
        if (kopieret) {
            std::printf("%s\n", kopieret->toLocal8Bit().constData());
            return Ok;
        }
        if (kopieret.fejl().afvist) {
            Fejl(kopieret.fejl().besked + QStringLiteral(" En kopi gendannes kun i en tom database på en server."));
            return ForkertBrug;
        }
        Fejl(kopieret.fejl().besked);
        return DataFejl;
    }
    // A missing directory is told as such here, rather than as a lock file that could not be made.
    if (!QFileInfo(m_mappe).isDir()) {
        Fejl(QStringLiteral("Datamappen %1 findes ikke.").arg(QDir::toNativeSeparators(m_mappe)));
        return DataFejl;
    }
    // The database is about to be replaced, so no running program may have it open.
    if (!TagLaas())
        return DataFejl;
    if (const CUdfald<void> gendannet = CSikkerhedskopi::Gendan(m_mappe, QFileInfo(kopi).absoluteFilePath(), reparer); !gendannet) {
        Fejl(gendannet.fejl().besked);
        return DataFejl;
    }
    if (!fremmede.isEmpty())
        Fejl(QStringLiteral("Gendannet uden: %1.").arg(fremmede.join(QStringLiteral(", "))));
    return Ok;
}

// One definition for check and restore, so that the option has the same name and help text in
// both.
QCommandLineOption CCli::Reparer()
{
    return {QStringLiteral("repair"), QStringLiteral("Fjerner det, som programmet ikke har lavet (udløsere, visninger, tabeller, "
                                                     "indekser); der tages en kopi af databasen først.")};
}

// Removes foreign schema objects through the session given and closes it again, so Tjek can then
// open the same file for reading. Returns false, with the reason told, when the check should not
// go on.
bool CCli::Reparer(CDbSession& s)
{
    if (!m_server.isEmpty()) {
        Fejl(QStringLiteral("--repair gælder en databasefil; på en server er skemaet dens administrators."));
        return false;
    }
    const QString db = QDir(m_mappe).filePath(QString::fromLatin1(DatabaseFilnavn));
    if (!QFileInfo::exists(db)) {
        Fejl(QStringLiteral("Der er ingen database i %1.").arg(QDir::toNativeSeparators(m_mappe)));
        return false;
    }
    if (!TagLaas())
        return false;
    try {
        s.Open(db);
        const QStringList fremmede = FremmedeSkemaobjekter(s);
        // With nothing foreign in the database no copy is made and nothing is changed.
        if (!fremmede.isEmpty()) {
            // The copy has to succeed before anything is removed, since the removal may take
            // tables with their data.
            if (const CUdfald<void> kopi = CSikkerhedskopi::LavKopi(s, m_mappe, QDateTime::currentDateTime()); !kopi) {
                Fejl(QStringLiteral("Der kunne ikke tages en kopi først, så intet er fjernet. %1").arg(kopi.fejl().besked));
                return false;
            }
            FjernFremmedeSkemaobjekter(s);
            std::printf("%s\n", QStringLiteral("Fjernet: %1.").arg(fremmede.join(QStringLiteral(", "))).toLocal8Bit().constData());
        }
        s.Close();
    } catch (const CDbFejl& f) {
        Fejl(QStringLiteral("Databasen %1 kunne ikke repareres. %2").arg(QDir::toNativeSeparators(db), f.Beskrivelse()));
        return false;
    }
    return true;
}

// Gathers the findings of several checks and prints them together, so one run shows as much as
// possible. Any finding gives exit code 3.
int CCli::Tjek(const QStringList& a)
{
    if (const auto slut = Fortolk(QStringLiteral("check"), a, {Reparer()}, 0))
        return *slut;
    // The repair runs first, so the check reports on the database as it is afterwards.
    if (m_parser.isSet(QStringLiteral("repair")) && !Reparer(m_session))
        return DataFejl;
    // Only read: nothing is created or upgraded in what is being checked. On a server the
    // server keeps its files; the data are checked alike.
    const QString db = m_server.isEmpty() ? QDir(m_mappe).filePath(QString::fromLatin1(DatabaseFilnavn)) : m_server;
    try {
        m_session.AabnLaesning(db);
    } catch (const CDbFejl& f) {
        Fejl(QStringLiteral("Databasen %1 kan ikke åbnes. %2").arg(QDir::toNativeSeparators(UdenAdgangskode(db)), f.Beskrivelse()));
        return DataFejl;
    }
    // Ends at once, because the checks that follow query tables and columns that an incomplete
    // schema may not have.
    if (const QString mangler = SkemaMangler(m_session); !mangler.isEmpty()) {
        std::printf("%s\n", mangler.toLocal8Bit().constData());
        return Skade;
    }
    QStringList fund = CSikkerhedskopi::Tjek(m_session);
    try {
        // Put first in the list, ahead of what the other checks found. A read that fails here
        // becomes a finding and does not stop the command.
        if (const QStringList fremmede = FremmedeSkemaobjekter(m_session); !fremmede.isEmpty())
            fund.prepend(FremmedeSkemaobjekterTekst(fremmede));
    } catch (const CDbFejl& f) {
        fund << QStringLiteral("Databasen kunne ikke læses: %1").arg(f.Beskrivelse());
    }
    // The issued invoices against their log.
    if (m_session.TabelFindes(QString::fromLatin1(Tabelnavn::Fakturalog))) {
        // Reached only when the log table exists: opening for reading upgrades nothing, so an
        // older database may be without it.
        if (const auto kontrol = CUdstedelse::Kontroller(m_session))
            fund << kontrol->fejl;
        else
            fund << QStringLiteral("Loggen over udstedte fakturaer kunne ikke læses: %1").arg(kontrol.fejl().Tekst());
    }
    for (const QString& f : fund)
        std::printf("%s\n", f.toLocal8Bit().constData());
    if (fund.isEmpty())
        std::printf("Ingen fejl fundet.\n");
    // Not damage: an invoice open in the program, or left open when it stopped.
    const auto ufaerdige = CFakturering::UfaerdigeFakturaer(m_session);
    if (!ufaerdige) {
        Fejl(ufaerdige.fejl().Tekst());
        return DataFejl;
    }
    // Printed as information only; the exit code below depends on fund alone, so open invoices
    // still give 0.
    if (const qsizetype n = ufaerdige->size(); n > 0)
        std::printf("%s\n", QStringLiteral("%1 fakturaer er ikke afsluttet: de er åbne i programmet, eller programmet stoppede, "
                                           "mens de var åbne. De afsluttes, når programmet startes næste gang.")
                                .arg(n)
                                .toLocal8Bit()
                                .constData());
    return fund.isEmpty() ? Ok : Skade;
}

// Does nothing and returns true when all the invoices are issued already. It expects m_session to
// be open, and bilag is to give a draft's voucher from its id.
bool CCli::Udsted(const QList<qint32>& ider, const QString& art, const std::function<CUdfald<QByteArray>(qint32)>& bilag)
{
    const auto kladder = CUdstedelse::Kladder(m_session, ider);
    if (!kladder) {
        Fejl(kladder.fejl().Tekst());
        return false;
    }
    // Leaving here without the lock is what lets issued invoices be written out while the program
    // is working on the same file.
    if (kladder->isEmpty())
        return true;
    // Issuing writes: on a file, not while the program works on it.
    if (m_server.isEmpty() && !m_laas && !TagLaas())
        return false;
    // Only the drafts are passed on, so invoices issued earlier keep the vouchers they have.
    const auto udstedt = CUdstedelse::UdstedKladder(m_session, *kladder, art, bilag);
    if (!udstedt) {
        Fejl(udstedt.fejl().Tekst());
        return false;
    }
    // Told on standard error even though it is good news: the numbers are new, and the caller
    // should learn of them without having them mixed into the output.
    for (const QString& nr : *udstedt)
        Fejl(QStringLiteral("Faktura %1 er udstedt.").arg(nr));
    return true;
}

// Writes the stored bytes as they are and makes nothing anew, after comparing them with the
// checksum stored beside them.
int CCli::Bilag(const QStringList& a)
{
    if (const auto slut = Fortolk(QStringLiteral("voucher"), a,
                                  {{{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("Filen."), QStringLiteral("fil")},
                                   {QStringLiteral("kind"), QStringLiteral("Bilagets art, når fakturaen har flere: pdf, ubl eller eksport."),
                                    QStringLiteral("art")}},
                                  1))
        return *slut;
    const QString fil = m_parser.value(QStringLiteral("o")), art = m_parser.value(QStringLiteral("kind"));
    if (fil.isEmpty() || m_parser.positionalArguments().size() != 1) {
        Fejl(QStringLiteral("Angiv én faktura og filen med -o."));
        return ForkertBrug;
    }
    if (!Aabn(false))
        return DataFejl;
    const QString nr = m_parser.positionalArguments().first();
    const auto bilag = CUdstedelse::Bilag(m_session, nr);
    if (!bilag) {
        Fejl(bilag.fejl().Tekst());
        return DataFejl;
    }
    // The newest of the kind asked for (a number is issued again only after all data were deleted).
    const CUdstedelse::CGemtBilag* valgt = nullptr;
    // Each match overwrites the one before, so the last in the list wins. The pointer refers into
    // bilag, which must stay alive until the file is written.
    for (const CUdstedelse::CGemtBilag& b : *bilag)
        if (art.isEmpty() || b.art == art)
            valgt = &b;
    if (!valgt) {
        Fejl(art.isEmpty() ? QStringLiteral("Der er intet bilag gemt af faktura %1.").arg(nr)
                           : QStringLiteral("Der er intet bilag af arten %1 gemt af faktura %2.").arg(art, nr));
        return ForkertBrug;
    }
    // toHex gives lower-case digits, so the stored checksum must be lower-case too. On a
    // difference nothing is written, and the exit code is 3 as for damage.
    if (QCryptographicHash::hash(valgt->data, QCryptographicHash::Sha256).toHex() != valgt->sha256.toLatin1()) {
        Fejl(QStringLiteral("Bilaget af faktura %1 passer ikke med sin SHA-256: det er ændret, efter det blev gemt.").arg(nr));
        return Skade;
    }
    if (const CUdfald<void> skrevet = CSikkerFil::SkrivAlle({{fil, valgt->data}}); !skrevet) {
        Fejl(skrevet.fejl().besked);
        return DataFejl;
    }
    return Ok;
}

// The same control of the issued invoices as within check, but alone and on a database opened in
// the ordinary way. A control that cannot run gives 2, and one that finds something gives 3.
int CCli::Verificer(const QStringList& a)
{
    if (const auto slut = Fortolk(QStringLiteral("verify"), a, {}, 0))
        return *slut;
    if (!Aabn(false))
        return DataFejl;
    const auto kontrol = CUdstedelse::Kontroller(m_session);
    if (!kontrol) {
        Fejl(kontrol.fejl().Tekst());
        return DataFejl;
    }
    for (const QString& f : kontrol->fejl)
        std::printf("%s\n", f.toLocal8Bit().constData());
    // The counts show how much was covered: with no issued invoices the line still appears, with 0
    // in it.
    if (kontrol->fejl.isEmpty())
        std::printf("%s\n", QStringLiteral("%1 udstedte fakturaer og %2 rækker i loggen stemmer.")
                                .arg(kontrol->udstedte)
                                .arg(kontrol->logRaekker)
                                .toLocal8Bit()
                                .constData());
    return kontrol->fejl.isEmpty() ? Ok : Skade;
}

// Deletes from the database and therefore opens for writing, with the lock. Finding nothing old
// enough is a success and prints 0.
int CCli::FjernBilag(const QStringList& a)
{
    if (const auto slut = Fortolk(QStringLiteral("prune-vouchers"), a, {}, 0))
        return *slut;
    if (!Aabn(true))
        return DataFejl;
    // Today's date is passed in, and FjernGamleBilag decides from it which vouchers are old
    // enough.
    const auto fjernet = CUdstedelse::FjernGamleBilag(m_session, QDate::currentDate());
    if (!fjernet) {
        Fejl(fjernet.fejl().Tekst());
        return DataFejl;
    }
    std::printf("%s\n", QStringLiteral("%1 bilag fjernet.").arg(*fjernet).toLocal8Bit().constData());
    return Ok;
}

// The names are compared exactly, in lower case. An unknown one gets the whole help on standard
// error and counts as bad use.
int CCli::Koer(const QString& kommando, const QStringList& a)
{
    if (kommando == u"invoice-pdf")
        return FakturaPdf(a, false);
    if (kommando == u"invoice-list-pdf")
        return FakturaPdf(a, true);
    if (kommando == u"invoice-ubl")
        return EFaktura(a);
    if (kommando == u"export")
        return Eksport(a);
    if (kommando == u"report")
        return Rapport(a);
    if (kommando == u"import-customers")
        return Import(a);
    if (kommando == u"backup")
        return Kopi(a);
    if (kommando == u"restore")
        return Gendan(a);
    if (kommando == u"check")
        return Tjek(a);
    if (kommando == u"voucher")
        return Bilag(a);
    if (kommando == u"verify")
        return Verificer(a);
    if (kommando == u"prune-vouchers")
        return FjernBilag(a);
    if (kommando == u"copy-to")
        return KopierTil(a);
    Fejl(QStringLiteral("Ukendt kommando: %1\n\n%2").arg(kommando, Hjaelp()));
    return ForkertBrug;
}

} // namespace

// Prepares Qt and the message function, reads the two places from the front of the arguments and
// hands the rest to one CCli. What goes through the environment has to be set before the
// application object exists.
int main(int argc, char* argv[])
{
    KunEjerensRettigheder();
    // PDF needs the fonts of a GUI application, not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray privat = QDir::tempPath().toLocal8Bit() + "/pelvaro-cli-" + QByteArray::number(::getuid());
        ::mkdir(privat.constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", privat);
    }
    QGuiApplication app(argc, argv);
    // The default data directory further down is built from this name, so changing it would make
    // the command line look in another place.
    QGuiApplication::setApplicationName(QStringLiteral("pelvaro"));
    QTranslator qt;
    // Translates Qt's own texts, such as the parser's errors and help headings; without the
    // translation file they simply stay in English.
    if (qt.load(QLocale(QLocale::Danish), QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QGuiApplication::installTranslator(&qt);
    // Messages go to standard error instead of message boxes.
    SaetBeskedFunktion([](const QString& tekst, const QString&, CBeskedIkon, CBeskedKnapper k) {
        Fejl(tekst);
        // Nobody is there to answer, so a plain message is acknowledged and a question gets a no.
        return k == CBeskedKnapper::Ok ? CBeskedSvar::Ok : CBeskedSvar::Nej;
    });
    // arguments() no longer holds the options that Qt took for itself, and mid(1) drops the
    // program's name.
    QStringList args = app.arguments().mid(1);
    QString mappe, server;
    // The two places, in any order, before the command.
    for (bool fundet = true; fundet && !args.isEmpty();) {
        // Each pass takes at most one option off the front, and the loop ends when none fits. For
        // "--database U --data-dir=D check" the first pass takes U, the second D, and the third
        // leaves check.
        fundet = false;
        for (const auto& [navn, vaerdi] : {std::pair{QStringLiteral("--data-dir"), &mappe}, std::pair{QStringLiteral("--database"), &server}}) {
            // Needs a value after the name: a lone --data-dir is left standing and is then treated
            // as an unknown command.
            if (args.size() >= 2 && args[0] == navn) {
                *vaerdi = args[1];
                args = args.mid(2);
                fundet = true;
            } else if (args[0].startsWith(navn + u'=')) {
                *vaerdi = args[0].mid(navn.size() + 1);
                args = args.mid(1);
                fundet = true;
            }
            // Leaves the inner loop as soon as an option was taken, since the list may now be
            // empty and args[0] would not exist.
            if (fundet || args.isEmpty())
                break;
        }
    }
    // Refused here, before Aabn would treat any text that is not empty as a server.
    if (!server.isEmpty() && !ErServerAdresse(server)) {
        Fejl(QStringLiteral("--database skal være en adresse på en PostgreSQL-server: postgresql://..."));
        return ForkertBrug;
    }
    // Comes after the address has been copied into server, so what is done to argv does not reach
    // the connection.
    if (HarAdgangskode(server)) {
        Fejl(AdgangskodeAdvarsel());
        SkjulAdgangskoder(argc, argv);
    }
    // A missing command is bad use, so the help goes to standard error with 1; asked for with
    // --help it is the result and goes to standard output with 0.
    if (args.isEmpty()) {
        Fejl(Hjaelp());
        return ForkertBrug;
    }
    if (args[0] == u"--help" || args[0] == u"-h") {
        std::printf("%s", Hjaelp().toLocal8Bit().constData());
        return Ok;
    }
    if (mappe.isEmpty())
        mappe = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Made absolute once, here, so that a relative --data-dir means the directory the command was
    // started from.
    CCli cli(QDir(mappe).absolutePath(), server);
    return cli.Koer(args[0], args.mid(1));
}
