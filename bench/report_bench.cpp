// Time of the two PDF reports on a generated archive: a details report of DETAILS
// documents (each with a three-line description and two attachments) and a list report
// of ROWS documents with the default columns. Plain timing program, not a test.
//   bench_report [DETAILS] [ROWS] [RUNS]
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "report/DocumentReport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <functional>

namespace {

// Everything is derived from i, so each run of the program gets the same documents. For i = 2 the
// number is FV/2/2024, the value 26,74 and the issue date 2024-03-03.
DA_Item makeDocument(int i)
{
    DA_Item d;
    d.name = QStringLiteral("Faktura VAT za media – lokal %1, Łódź").arg(i);
    d.number = QStringLiteral("FV/%1/2024").arg(i);
    d.issuer = QStringLiteral("Zakład Energetyczny Wschód Sp. z o.o.");
    d.placeOfIssue = QStringLiteral("Łódź");
    // QString::number writes a decimal point whatever the locale; the replacement turns 13.37 into
    // 13,37.
    d.value = QString::number(i * 13.37, 'f', 2).replace(QChar('.'), QChar(','));
    // i % 28 is 0 to 27, so the day stays within 1 to 28, padded to two digits: i = 27 gives 28
    // and i = 28 gives 01.
    d.issueDate = QStringLiteral("2024-03-%1").arg(1 + i % 28, 2, 10, QChar('0'));
    d.expiryDate = QStringLiteral("2026-03-01");
    d.binder = QStringLiteral("Media");
    d.folder = QStringLiteral("Prąd");
    d.notes = QStringLiteral("Rozliczenie okresowe\nodczyt licznika %1 kWh\nzapłacono przelewem").arg(i * 7);
    for (int a = 1; a <= 2; ++a) {
        P_DocFile att;
        att.Code = QStringLiteral("Skan %1").arg(a);
        att.Number = QStringLiteral("S-%1-%2").arg(i).arg(a);
        att.Notes = QStringLiteral("oryginał w segregatorze");
        // The stored name is made up from both counters, {5-2}.jpg for the second attachment of
        // document 5. This program writes no picture under that name.
        att.AddFile(QStringLiteral("strona %1").arg(a), QStringLiteral("{%1-%2}.jpg").arg(i).arg(a), false, {});
        d.attachments() << att;
    }
    return d;
}

// Processor time of this process in ms: on a shared machine wall time also counts
// the waits for a core.
double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User and system time together, seconds and microseconds both brought to ms: 1 s and 500,000
    // µs make 1500.
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Both fields start far above any real time, so the first run replaces them through std::min.
struct Timing
{
    double wall = 1e18;
    double cpu = 1e18;
};

// The two minimums are taken separately and may come from different runs: 120 ms wall with 100 ms
// processor, then 110 with 105, gives 110 and 100. With no runs the starting 1e18 would stay.
Timing bestOf(int runs, const std::function<void()>& run)
{
    Timing best;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const double cpu = cpuMs();
        run();
        best.wall = std::min(best.wall, t.nsecsElapsed() / 1e6);
        best.cpu = std::min(best.cpu, cpuMs() - cpu);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QGuiApplication, which picks its platform plugin while it is constructed.
    // The offscreen one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int details = args.size() > 1 ? args.at(1).toInt() : 1000;
    const int rows = args.size() > 2 ? args.at(2).toInt() : 10000;
    const int runs = args.size() > 3 ? args.at(3).toInt() : 3;
    QTextStream out(stdout);

    QTemporaryDir dir;
    ProgramState& state = ProgramState::instance();
    state.setCurrentGroup(1);
    TBazaDM dm;
    if (!dm.Connect(dir.filePath(QStringLiteral("skrytn.skdb")))) {
        out << "cannot create the archive\n";
        return 1;
    }
    DA_Baza store(dm, state);
    // One archive serves both reports, so it holds the larger of the two counts: 10,000 documents
    // with the defaults.
    const int total = std::max(details, rows);
    QElapsedTimer fill;
    fill.start();
    // One transaction around the whole fill spares a commit for each document.
    dm.beginTransaction();
    for (int i = 1; i <= total; ++i) {
        DA_Item d = makeDocument(i);
        store.Save(d);
    }
    dm.commit();
    store.RunListQuery();
    out << "archive: " << store.items.size() << " documents in " << fill.elapsed() << " ms\n";

    // These are pointers into store.items, not copies. They hold as long as the list is not loaded
    // again, so RunListQuery must not be called after this point.
    QList<const DA_Item*> all;
    for (int r = 0; r < store.items.size(); ++r)
        all << &store.items.displayed(r);

    // Times one kind of report over the first count documents and prints its line. The runs all
    // write to the same path, so the size printed is that of the last PDF.
    auto report = [&](reports::Kind kind, reports::Orientation orientation, int count, const QString& name) {
        reports::Request request;
        request.kind = kind;
        request.orientation = orientation;
        // mid() takes what there is when count exceeds the list, and the request again holds
        // pointers into store.items.
        request.documents = all.mid(0, count);
        request.columns = Columns::defaultSet(GroupType::General);
        const QString path = dir.filePath(name);
        int pages = 0;
        // The request is built outside the timed part, which leaves WriteReport and the check of
        // its result on the clock.
        const Timing ms = bestOf(runs, [&] {
            const reports::Result result = reports::WriteReport(request, path);
            if (!result.ok())
                out << "failed: " << result.error << '\n';
            pages = result.pages;
        });
        out << name << ": " << count << " documents, " << pages << " pages, "
            << QFileInfo(path).size() / 1024 << " KiB, best of " << runs << ": " << qRound(ms.wall) << " ms wall, "
            << qRound(ms.cpu) << " ms processor\n";
        // Shows this line before the next report starts, which may take long.
        out.flush();
    };
    report(reports::Kind::Details, reports::Orientation::Upright, details, QStringLiteral("details.pdf"));
    report(reports::Kind::List, reports::Orientation::Upright, rows, QStringLiteral("list-upright.pdf"));
    report(reports::Kind::List, reports::Orientation::Sideways, rows, QStringLiteral("list-sideways.pdf"));
    return 0;
}
