// Times the two Jet imports against mdb-export reading the same tables:
//  - 10,000 rows of the other program's data into a new archive (binders from the
//    first person, folders from category 1);
//  - a 100,000-row Windows-edition archive taken over into a new archive.
// The Jet files come from bench/make_jet_files.py (run here when DIR lacks them).
//
//   bench_jet_import [DIR] [import_rows] [archive_rows]
#include "config/Folders.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "import/MirovexImport.h"
#include "import/WindowsArchiveConversion.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// User and system time together, in seconds: 1.25 s of user and 0.5 s of system time give 1.75.
// who selects this process or its finished children.
double cpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Timing
{
    double wall = 0;
    double cpu = 0;
};

// Runs work once and measures this process, all its threads included. Anything work prints is part
// of the time.
template <typename F>
Timing timeSelf(F&& work)
{
    QElapsedTimer clock;
    const double cpu = cpuSeconds(RUSAGE_SELF);
    clock.start();
    work();
    // Braced values are evaluated left to right, so the wall time is taken before the second CPU
    // reading.
    return {clock.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_SELF) - cpu};
}

// mdb-export of every table into /dev/null, one after the other.
Timing timeMdbExport(const QString& file, const QStringList& tables)
{
    QElapsedTimer clock;
    const double cpu = cpuSeconds(RUSAGE_CHILDREN);
    clock.start();
    for (const QString& t : tables) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("mdb-export"), {file, t});
        // The system adds a child's CPU time to RUSAGE_CHILDREN only after the child has ended and
        // been waited for, so the wait must come before the closing reading. Starting one process
        // per table is part of the measured time.
        p.waitForFinished(-1);
    }
    return {clock.nsecsElapsed() / 1e9, cpuSeconds(RUSAGE_CHILDREN) - cpu};
}

// The factors are relative to reference: 6 s against 2 s prints 3.0x. A reference line passes
// itself and shows 1.0x.
void print(const char* what, const Timing& t, const Timing& reference)
{
    std::printf("%-44s %7.2f s wall (%5.1fx)  %7.2f s cpu (%5.1fx)\n", what, t.wall, t.wall / reference.wall, t.cpu,
                t.cpu / reference.cpu);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Used only when no DIR is given. Its files vanish at exit, whereas those in a DIR can serve
    // the next run.
    QTemporaryDir scratch;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    // The row counts stay strings because they are only handed on to the script.
    const QString importRows = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("10000");
    const QString archiveRows = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("100000");
    const QString mvx = dir + QStringLiteral("/mirovex/dokumenty.mvx");
    const QString jet = dir + QStringLiteral("/windows/skrytn.skdb");
    // If either file is missing the script is run for both. If both are there, the row counts from
    // the command line change nothing.
    if (!QFileInfo::exists(mvx) || !QFileInfo::exists(jet)) {
        // The macro must expand to a string literal, as it is joined to the path at compile time.
        const QString script = QStringLiteral(SKRYTNIK_BENCH_DIR "/make_jet_files.py");
        std::printf("writing the Jet files into %s ...\n", qPrintable(dir));
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {script, dir, importRows, archiveRows}) != 0)
            return 1;
    }

    const Timing exportMvx = timeMdbExport(mvx, {"DOK_ITEMS", "DOK_OSOBY", "DOK_OBIEKTY", "DOK_KATEGORIE"});
    print("mdb-export of the four tables (.mvx)", exportMvx, exportMvx);

    QTemporaryDir target;
    ProgramState& state = ProgramState::instance();
    const QString archive = target.filePath(QStringLiteral("skrytn.skdb"));
    TBazaDM dm;
    dm.Connect(archive);
    Folders::adoptArchive(state, archive);
    DA_Baza store(dm, state);
    state.setCurrentGroup(1);
    // Declared outside the lambda because the number of inserted rows is printed after the timing.
    MirovexSummary summary;
    const Timing imported = timeSelf([&] {
        QString message;
        summary = MirovexImport::run(store, {mvx, 3, 1, false}, &message);
        if (!message.isEmpty())
            std::printf("%s\n", qPrintable(message));
    });
    print(qPrintable(QStringLiteral("import of %1 rows").arg(summary.inserted)), imported, exportMvx);

    // The same two tables whose rows are added up for the take-over line below, so both timings
    // cover the same data.
    const Timing exportJet = timeMdbExport(jet, {"ZV_ITEMS", "DK_ITEMS"});
    print("mdb-export of ZV_ITEMS and DK_ITEMS", exportJet, exportJet);
    QTemporaryDir converted;
    WindowsArchiveReport report;
    const Timing taken = timeSelf([&] {
        QString error;
        // The target is a path inside a fresh temporary folder, so it does not exist yet.
        if (!WindowsArchiveConversion::convert(jet, converted.filePath(QStringLiteral("nowe")), &report, &error))
            std::printf("%s\n", qPrintable(error));
    });
    print(qPrintable(QStringLiteral("take-over of %1 rows").arg(report.customsRows + report.generalRows)), taken,
          exportJet);
    return 0;
}
