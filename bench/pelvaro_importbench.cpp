// Times the customer import: writes a semicolon-separated file of N customers and imports
// it into a fresh database.
//
//   pelvaro_importbench [--lines N]

#include "core/storage/databasefil.h"
#include "core/base/dbsession.h"
#include "core/masterdata/kundeimport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

// The exit code is 2 when the file cannot be opened, 1 when the import does not end with Ok and 0
// otherwise; the timing of the floor has no part in it.
int main(int argc, char* argv[])
{
    QCoreApplication a(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("lines"), QStringLiteral("Antal linier."), QStringLiteral("n"), QStringLiteral("10000")});
    p.process(a);
    const int linier = p.value(QStringLiteral("lines")).toInt();
    QTemporaryDir mappe;
    const QString fil = mappe.filePath(QStringLiteral("kunder.csv"));
    {
        // The block ends the life of f, which closes the file and flushes its buffer, so the
        // importer reads every row.
        QFile f(fil);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write("Navn;Adresse;Postnr og by;Telefon;E-mail\r\n");
        for (int i = 0; i < linier; ++i)
            f.write(QStringLiteral("\"Kunde %1 ApS\";Østergade %2;8000 Aarhus C;%3;post%1@firma.dk\r\n")
                        .arg(i).arg(i % 200).arg(20000000 + i).toUtf8());
    }
    CDbSession s;
    s.Create(mappe.filePath(QStringLiteral("pelvaro.db")));
    SikrAlleTabeller(s);
    CImportIndstillinger ind;
    ind.filnavn = fil;
    // The numbers 1 to 5 match the five columns written above, so a change to the header or the
    // rows must be followed here.
    ind.kolonner = {0, 1, 2, 0, 3, 4, 0, 0, 5, 0};
    ind.separator = u';';
    ind.kvalifikator = u'"';
    ind.springFoersteOver = true;
    QElapsedTimer ur;
    // The clock starts after the tables are made, so the schema is not part of the import's time.
    ur.start();
    const CImportResultat r = CKundeImport::Importer(s, ind, [](qint64, qint64) { return true; });
    std::printf("%d kunder importeret på %.3f s (fil %.1f MB)\n", r.antal, static_cast<double>(ur.elapsed()) / 1000.0,
                static_cast<double>(QFile(fil).size()) / 1e6);
    // The floor: the same rows through one prepared statement in one transaction, nothing else.
    CDbSession bar;
    // A second database, so that numbers from 1 up meet no customers from the import.
    bar.Create(mappe.filePath(QStringLiteral("bar.db")));
    SikrAlleTabeller(bar);
    ur.restart();
    {
        // The transaction and its commit lie inside the timed block, as the cost of the commit
        // belongs to the floor.
        CDbTransaktion t(bar);
        CDbSaetning ind = bar.Forbered(QStringLiteral(
            "insert into Kunder (nr, navn, adresse1, postnr_by, telefon, email) values (?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < linier; ++i) {
            ind.BindAlle({i + 1, QStringLiteral("Kunde %1 ApS").arg(i), QStringLiteral("Østergade %1").arg(i % 200),
                          QStringLiteral("8000 Aarhus C"), QString::number(20000000 + i), QStringLiteral("post%1@firma.dk").arg(i)});
            ind.Udfoer();
            ind.Nulstil();
        }
        t.Commit();
    }
    std::printf("de samme rækker med én forberedt sætning: %.3f s\n", static_cast<double>(ur.elapsed()) / 1000.0);
    return r.udfald == CImportResultat::Udfald::Ok ? 0 : 1;
}
