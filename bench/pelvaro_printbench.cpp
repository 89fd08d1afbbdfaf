// Times the page engine writing a PDF of 100 and 1,000 pages of three-column lines, beside a
// bare QPdfWriter loop that draws the same texts at the same kind of positions; each run in a
// process of its own, with its peak memory.
//
//   pelvaro_printbench [--rounds R]

#include "maaling.h"
#include "renpdf.h"

#include "print/udskrift.h"

#include "core/base/settings.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

// The two tabs part the three columns for both contestants. For i = 10 the fields are "Rådgivning
// vedrørende sag 10", "2 timer á 450" and "70,00".
QString Linie(int i) { return QStringLiteral("Rådgivning vedrørende sag %1\t%2 timer á 450\t%3,00").arg(i).arg(i % 9 + 1).arg(i * 7 % 10000); }

// The engine's document: a heading and lines until there are `sider` pages.
int Motor(const QString& fil, int sider)
{
    CSettings settings;
    int linier = 0;
    const bool ok = SkrivPdf(fil, QPageSize(QPageSize::A4), settings, true, [&](CUdskrift& u) {
        u.Heading(QStringLiteral("Udskrift"), true);
        u.SetTabStops({static_cast<int>(0.4 * u.PrintableWidth())});
        // The number of lines is not known beforehand: the loop runs until a printed line brings
        // Side() past sider, and that line is counted too. The count is returned so that the bare
        // loop can draw equally many.
        while (u.Side() <= sider) {
            u.PrintLine(Linie(linier++), 0, -1, true);
            if (u.Side() > sider)
                break;
        }
        return true;
    });
    return ok ? linier : -1;
}

// The same lines drawn by hand: fixed positions, a new page when the next line would not fit.
int Bar(const QString& fil, int linier)
{
    CRenPdf ren(fil);
    QPdfWriter& pdf = ren.pdf;
    QPainter& p = ren.maler;
    const QFontMetrics& m = ren.m;
    // Whole device units per millimetre; the division drops the fraction, so the margins are
    // approximate.
    const int mm = pdf.width() / pdf.widthMM();
    // W and H leave 10 mm on each side, and H gives up another one and a half font heights at the
    // bottom for the page number.
    const int venstre = 10 * mm, top = 10 * mm, W = pdf.width() - 20 * mm, H = pdf.height() - 20 * mm - m.height() * 3 / 2;
    const int h = m.height() * 11 / 10;
    int y = 0, side = 1;
    for (int i = 0; i < linier; ++i) {
        // With H = 1000 and h = 110 a page takes nine lines, at y = 0 to 880; at y = 990 the next
        // would reach 1100, so a new page begins.
        if (y + h >= H) {
            pdf.newPage();
            y = 0;
            ++side;
        }
        // y is 0 only before the first line of a page, so each page gets its number once.
        if (y == 0)
            p.drawText(venstre + W / 2, pdf.height() - 10 * mm - m.descent(), QString::number(side));
        const QStringList f = Linie(i).split(u'\t');
        // drawText takes the baseline, not the top of the text, hence the added ascent.
        p.drawText(venstre, top + y + m.ascent(), f[0]);
        p.drawText(venstre + W * 4 / 10, top + y + m.ascent(), f[1]);
        // The width of the text is subtracted from the right edge to align the amounts to the
        // right.
        p.drawText(venstre + W - m.horizontalAdvance(f[2]), top + y + m.ascent(), f[2]);
        y += h;
    }
    return p.end() ? linier : -1;
}

// The figure is the highest of the process's whole life and never falls, so two measurements in
// one process would blur each other. Linux gives it in KiB.
long TopHukommelseKb()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

} // namespace

// The program plays two parts: without --maal it starts itself once per round and gathers the
// figures, with --maal it makes one measurement and prints it.
int main(int argc, char* argv[])
{
    // Must be set before QGuiApplication is constructed, which is when the platform plugin is
    // chosen; no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication a(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("rounds"), QStringLiteral("Antal runder."), QStringLiteral("n"), QStringLiteral("3")});
    p.addOption({QStringLiteral("maal"), QStringLiteral("(intern) motor:SIDER eller bar:LINIER."), QStringLiteral("hvad")});
    p.process(a);
    QTemporaryDir mappe;
    const QString fil = mappe.filePath(QStringLiteral("ud.pdf"));

    if (p.isSet(QStringLiteral("maal"))) {
        const QStringList hvad = p.value(QStringLiteral("maal")).split(u':');
        QElapsedTimer ur;
        ur.start();
        // "motor:100" asks for 100 pages, whereas the number after "bar" is a count of lines.
        const int linier = hvad[0] == u"motor" ? Motor(fil, hvad[1].toInt()) : Bar(fil, hvad[1].toInt());
        // koer splits this line at the spaces, so the order and number of the fields must agree
        // with it.
        std::printf("%d %.1f %ld\n", linier, Ms(ur), TopHukommelseKb());
        return linier < 0 ? 1 : 0;
    }

    // Text that is no number reads as 0 and becomes one round, so Median gets at least one time.
    const int runder = std::max(1, p.value(QStringLiteral("rounds")).toInt());
    auto koer = [&](const QString& hvad, int& linier, double& ms, long& kb) {
        std::vector<double> tider;
        for (int r = 0; r < runder; ++r) {
            QProcess c;
            c.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--maal"), hvad});
            c.waitForFinished(-1);
            const QStringList t = QString::fromLatin1(c.readAllStandardOutput()).split(u' ');
            // A child that could not start or ended without printing gives fewer than three
            // fields.
            if (t.size() < 3)
                return false;
            linier = t[0].toInt();
            tider.push_back(t[1].toDouble());
            kb = t[2].trimmed().toLong();
        }
        // Only the time is a median; the line count and the memory are those of the last round.
        ms = Median(tider);
        return true;
    };
    int l100 = 0, l1000 = 0, lb = 0;
    double m100 = 0, m1000 = 0, mb = 0;
    long k100 = 0, k1000 = 0, kb = 0;
    // The order matters: l1000 is filled by the second call and sets the bare loop's number of
    // lines in the third.
    if (!koer(QStringLiteral("motor:100"), l100, m100, k100) || !koer(QStringLiteral("motor:1000"), l1000, m1000, k1000)
        || !koer(QStringLiteral("bar:%1").arg(l1000), lb, mb, kb)) {
        std::fprintf(stderr, "En måling mislykkedes.\n");
        return 1;
    }
    std::printf("| måling | linier | ms | top-hukommelse MiB |\n|---|---|---|---|\n");
    std::printf("| motoren, 100 sider | %d | %.0f | %.0f |\n", l100, m100, static_cast<double>(k100) / 1024);
    std::printf("| motoren, 1.000 sider | %d | %.0f | %.0f |\n", l1000, m1000, static_cast<double>(k1000) / 1024);
    std::printf("| ren QPdfWriter-løkke, samme linier | %d | %.0f | %.0f |\n", lb, mb, static_cast<double>(kb) / 1024);
    // Ten times the pages would ideally take ten times as long. The limits are only printed beside
    // the figures; the exit code does not depend on them.
    std::printf("\n1.000 / 100 sider: %.2f × (højst 12); motor / ren løkke: %.2f (højst 1,3); hukommelse 1.000 − 100 sider: %.0f MiB (højst 50)\n",
                m1000 / m100, m1000 / mb, static_cast<double>(k1000 - k100) / 1024);
    return 0;
}
