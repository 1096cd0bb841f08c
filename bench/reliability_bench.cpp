// Times the reliability checks and the fixes that removed blow-ups:
//   the checks at open on a large archive (quick_check, integrity_check, search index),
//   reading a grupy.ini of 10,000 groups, LIKE patterns with many '%' on a long text.
//
//   bench_reliability_bench [ARCHIVE]   (default /tmp/skrytnik-bench.skdb, made by bench_archive_bench)
#include "base/IniFile.h"
#include "config/Groups.h"
#include "db/ArchiveDatabase.h"
#include "db/SqlDialect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Nanoseconds keep the fraction that elapsed() would drop: 1,500,000 ns comes back as 1.5 ms. The
// LIKE times below need it.
double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/skrytnik-bench.skdb");
    if (QFile::exists(path)) {
        TBazaDM dm;
        QElapsedTimer t;
        t.start();
        if (!dm.Connect(path)) {
            std::printf("cannot open %s\n", qPrintable(path));
            return 1;
        }
        // Read before the counting queries run, so the figure covers Connect alone.
        const double open = msSince(t);
        QSqlQuery q = dm.newQuery();
        q.exec(QStringLiteral("select count(*) from DK_ITEMS"));
        const qint64 docs = q.next() ? q.value(0).toLongLong() : 0;
        q.exec(QStringLiteral("select count(*) from ZV_ITEMS"));
        const qint64 customs = q.next() ? q.value(0).toLongLong() : 0;
        // Releases the statement, so no open query is left on the connection while the checks are
        // timed.
        q.finish();
        // Integer division by a million gives whole decimal megabytes: a file of 2,500,000 bytes
        // prints as 2 MB.
        std::printf("archive: %lld general + %lld customs documents, %lld MB\n", docs, customs,
                    QFile(path).size() / 1000000);
        std::printf("open with its checks (quick_check + search index check): %.0f ms\n", open);
        // The second run can find pages in the cache that the first had to read from disk, so the
        // two lines are printed apart and not averaged.
        for (int run = 0; run < 2; ++run) {
            t.restart();
            // An empty answer is reported as ok, any other text as damaged.
            const QString quick = dm.checkIntegrity(false);
            const double quickMs = msSince(t);
            t.restart();
            const QString full = dm.checkIntegrity(true);
            const double fullMs = msSince(t);
            t.restart();
            dm.checkSearchIndexContents();
            const double ftsMs = msSince(t);
            std::printf("run %d: quick_check %.0f ms (%s), integrity_check %.0f ms (%s), search index check %.0f ms\n", run + 1,
                        quickMs, quick.isEmpty() ? "ok" : "damaged", fullMs, full.isEmpty() ? "ok" : "damaged", ftsMs);
        }
    } else {
        std::printf("no archive at %s: run bench_archive_bench first\n", qPrintable(path));
    }

    QTemporaryDir dir;
    QByteArray text = "[grupy]\r\nCount=10000\r\n";
    // arg(i) fills every %1 in the template and the next arg fills %2, so i = 0 gives
    // Item_0_kod=100 and Grupa 0, and i = 9999 gives kod 10099.
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("Item_%1_kod=%2\r\nItem_%1_typ=1\r\nItem_%1_visible=1\r\nItem_%1_name=Grupa %1\r\n")
                    .arg(i)
                    .arg(100 + i)
                    .toUtf8();
    QFile ini(dir.filePath(QStringLiteral("grupy.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write(text);
    // Flushes the buffered text to disk before read() opens the file by name.
    ini.close();
    QElapsedTimer t;
    t.start();
    GroupList groups;
    groups.read(ini.fileName());
    std::printf("grupy.ini with 10,000 groups read: %.1f ms\n", msSince(t));

    const QString note = QString(2000, QChar('a'));
    // None of these can match a note made of nothing but 'a': the first two must end in 'b', the
    // third needs 'ł'. A failed match is the costly case, since a matcher that backtracks would
    // try every way to share out the text among the '%'.
    for (const char* pattern : {"%a%a%a%b", "%a%a%a%a%a%a%a%a%b", "%ał%"}) {
        t.restart();
        int hits = 0;
        for (int i = 0; i < 100; ++i)
            hits += unicodeLike(QString::fromUtf8(pattern), note) ? 1 : 0;
        // The clock covers 100 calls, each with its conversion of the pattern from UTF-8, so 25 ms
        // in total prints as 0.250 ms.
        std::printf("LIKE '%s' on a 2,000-character note: %.3f ms per match\n", pattern, msSince(t) / 100);
    }
    return 0;
}
