// Builds a large archive (100,000 general documents in one group and 20,000 customs
// documents with realistic Polish texts and attachment lists) and times what the list
// window does with it: open, query, load and sort; sorts by each key kind; searches;
// memory per loaded document.
//
//   bench_archive_bench [ARCHIVE [GENERAL]]   (default /tmp/skrytnik-bench.skdb with 100,000
//   general documents, made when missing; e.g. /tmp/skrytnik-1m.skdb 1000000 for the large case)
//   bench_archive_bench ARCHIVE GENERAL load   only loads the group ten times, for a profiler
#include "base/MallocTuning.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <malloc.h>

namespace {

const QStringList kNames = {"Faktura VAT", "Umowa najmu lokalu", "Polisa OC", "Rachunek za prąd", "Akt notarialny",
                            "Świadectwo pracy", "Zaświadczenie o zarobkach", "Umowa o dzieło", "Gwarancja",
                            "Paragon", "Wyciąg bankowy", "Decyzja podatkowa", "Protokół odbioru", "Aneks do umowy"};
const QStringList kIssuers = {"PGE Obrót S.A.", "Orange Polska", "Urząd Skarbowy Łódź-Bałuty", "PZU SA",
                              "Kowalski i Wspólnicy sp. z o.o.", "Żabka Polska", "Bank Pekao", "Notariusz Nowak",
                              "Gmina Zgierz", "Allegro.pl"};
const QStringList kPlaces = {"Łódź", "Warszawa", "Kraków", "Gdańsk", "Poznań", "Wrocław", "Zgierz", "Szczecin"};
const QStringList kWords = {"płatność", "termin", "zwrot", "gwarancja", "rata", "kwartał", "oryginał", "kopia",
                            "ważne", "archiwum", "podpisano", "przedłużenie", "wypowiedzenie", "reklamacja"};
const QStringList kParties = {"Meble Kowalczyk", "Trans-Pol", "Żurawie Śląskie", "Gdańska Stocznia", "DHL Express",
                              "Hurtownia Łuczak", "Agro-Łan", "Bałtyk Logistics"};

// The upper bound of bounded is exclusive, so the index runs from 0 to size - 1; the list must not
// be empty.
QString pick(QRandomGenerator& r, const QStringList& l) { return l.at(r.bounded(l.size())); }

// Writes the attachment text that AttachmentsFromText reads. bounded(3) gives 0, 1 or 2
// attachments, so about a third of the documents get an empty string and carry none.
QString pliki(QRandomGenerator& r)
{
    QString s;
    for (int a = int(r.bounded(3)); a > 0; --a) {
        s += QStringLiteral("#PLIK#\r\n#Skan\r\n#%1\r\n#\r\n").arg(r.bounded(1000));
        // One or two files per attachment, since the upper bound 3 is excluded. The loop counts
        // down, so an attachment with two files lists "strona 2" before "strona 1".
        for (int f = int(r.bounded(1, 3)); f > 0; --f)
            s += QStringLiteral("*strona %1\r\n#{%2}.jpg\r\n").arg(f).arg(QString::number(r.generate64(), 16).toUpper());
    }
    return s;
}

// Any file at the path is deleted first and the random generator has a fixed seed, so the same
// count gives the same field values each time. That keeps timings from different runs comparable.
// General documents go in through the copier and the customs documents through Save, within the
// same series of transactions.
void generate(const QString& path, int general)
{
    QFile::remove(path);
    TBazaDM dm;
    dm.Connect(path);
    ProgramState state;
    DA_Baza store(dm, state);
    QRandomGenerator r(2015);
    QElapsedTimer t;
    t.start();
    dm.beginTransaction();
    state.setCurrentGroup(1);
    // The same rows as a Save each, with the statements prepared once: a million
    // documents in minutes rather than the better part of an hour.
    GeneralDocumentCopier copier(dm);
    for (int i = 0; i < general; ++i) {
        // Commits every 100,000 documents so that no single transaction grows with the whole
        // archive; i > 0 skips a commit before anything is written. With 250,000 documents this
        // fires at 100,000 and 200,000, and the last 50,000 are committed together with the
        // customs documents after both loops.
        if (i > 0 && i % 100000 == 0) {
            dm.commit();
            dm.beginTransaction();
            printf("%d documents\n", i);
            fflush(stdout);
        }
        DA_Item d;
        d.name = pick(r, kNames) + QStringLiteral(" ") + QString::number(r.bounded(1, 500));
        d.number = QStringLiteral("%1/%2").arg(r.bounded(1, 9999)).arg(2000 + r.bounded(26));
        d.issuer = pick(r, kIssuers);
        d.placeOfIssue = pick(r, kPlaces);
        // A decimal comma and two padded digits for the fraction, for example "1234,05".
        d.value = QStringLiteral("%1,%2").arg(r.bounded(1, 20000)).arg(r.bounded(100), 2, 10, QChar('0'));
        // Days stop at 28 so that the date exists in every month, February included. The order is
        // day-month-year here, while the customs declarationDate below is written year first.
        d.issueDate = QStringLiteral("%1-%2-%3").arg(r.bounded(1, 29), 2, 10, QChar('0')).arg(r.bounded(1, 13), 2, 10, QChar('0')).arg(2000 + r.bounded(26));
        // bounded(3) is nonzero two times out of three, and then the expiry date stays empty;
        // otherwise it is a bare year from 2020 to 2029.
        d.expiryDate = r.bounded(3) ? QString() : QString::number(2020 + r.bounded(10));
        d.binder = QStringLiteral("Segregator %1").arg(r.bounded(40));
        d.folder = r.bounded(2) ? QStringLiteral("Teczka %1").arg(r.bounded(12)) : QString();
        d.notes = pick(r, kWords) + QStringLiteral(" ") + pick(r, kWords) + QStringLiteral("\r\n") + pick(r, kWords);
        d.attachments().AttachmentsFromText(pliki(r));
        if (copier.copy(d, 1) != SaveOutcome::Inserted) {
            printf("document %d could not be written\n", i);
            return;
        }
    }
    // copier.copy is told its group in the call, but Save receives only the document, so the
    // current group is switched before the customs documents are saved.
    state.setCurrentGroup(6);
    for (int i = 0; i < 20000; ++i) {
        DA_Item d;
        // The loop counter ends the number, so no two customs documents share an ownNumber even
        // when their years match.
        d.ownNumber = QStringLiteral("W/%1/%2").arg(2015 + r.bounded(10)).arg(i);
        // The remainder is below 100,000,000 and is padded to eight digits, so the number keeps
        // one length: year 17 and remainder 1234 give "17PL3010200001234".
        d.documentNumber = QStringLiteral("%1PL30102%2").arg(15 + r.bounded(10)).arg(r.generate() % 100000000, 8, 10, QChar('0'));
        d.procedure = QStringList({"4000", "1000", "3151", "7100"}).at(r.bounded(4));
        d.operation = QStringList({"Zgłoszenie", "Zwolnienie", "Zamknięcie"}).at(r.bounded(3));
        d.clearance = QStringList({"IMPORT", "EKSPORT", "TRANZYT", "INNE"}).at(r.bounded(4));
        d.declarationDate = QStringLiteral("%1-%2-%3").arg(2015 + r.bounded(10)).arg(r.bounded(1, 13), 2, 10, QChar('0')).arg(r.bounded(1, 29), 2, 10, QChar('0'));
        d.sender = pick(r, kParties);
        d.receiver = pick(r, kParties);
        d.goods = QStringLiteral("1. Meble biurowe, waga: %1 kg").arg(r.bounded(5000));
        store.Save(d);
    }
    dm.commit();
    printf("generated %s in %.1f s\n", qPrintable(path), t.elapsed() / 1000.0);
}

// Bytes of heap in use (what the records really hold, unlike RSS which keeps freed pages).
qint64 heapInUse()
{
    // glibc counts blocks served by their own mmap in hblkhd and not in uordblks, so both are
    // needed or large buffers would be missed. The fields of mallinfo2 are size_t and do not wrap
    // at 2 GiB as the int fields of mallinfo do.
    return qint64(mallinfo2().uordblks) + qint64(mallinfo2().hblkhd);
}

double ms(QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// CPU time of this thread: on a loaded machine it moves far less than wall time.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Smallest CPU time of several runs, the one least disturbed by cold caches. The clock belongs to
// the calling thread, so work that f hands to another thread or process is not counted.
template <typename F>
double bestCpu(int runs, F f)
{
    // Larger than any real time, so the first run always replaces it; with runs at 0 this value
    // would be returned.
    double bestMs = 1e18;
    for (int i = 0; i < runs; ++i) {
        const double start = cpuMs();
        f();
        bestMs = std::min(bestMs, cpuMs() - start);
    }
    return bestMs;
}

// The same minimum taken on wall time, which does include waiting for a child process or another
// thread. A new timer for each run keeps the runs apart.
template <typename F>
double best(int runs, F f)
{
    double bestMs = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        bestMs = std::min(bestMs, ms(t));
    }
    return bestMs;
}

// Processor time of the finished child processes so far (the sqlite3 shell).
double childCpuMs()
{
    // The kernel adds a child here only once it has ended and been waited for, and the sum only
    // grows. A caller therefore takes the difference of two readings around a finished child.
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Characters the loaded fields hold, a text shared by many documents counted once.
qint64 textBytes(const QList<DA_Item>& records)
{
    // QString copies share one buffer until one of them is changed, so the buffer address tells
    // whether a text was already counted. The records must stay unchanged during the walk, or an
    // address could stand for another text.
    QSet<const void*> seen;
    qint64 n = 0;
    for (const DA_Item& d : records)
        for (const QString* s : {&d.name, &d.number, &d.value, &d.binder, &d.folder, &d.notes, &d.issueDate,
                                 &d.expiryDate, &d.issuer, &d.placeOfIssue, &d.id()})
            if (!s->isEmpty() && !seen.contains(s->constData())) {
                seen.insert(s->constData());
                // QString holds UTF-16, two bytes per unit: "Paragon" counts as 14 bytes.
                n += s->size() * 2;
            }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    tuneMallocForLargeLists();   // as the programs do
    QCoreApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/skrytnik-bench.skdb");
    // atoi turns text that is not a number into 0, which max raises to 1. The count matters only
    // when the archive has to be made; an existing file is used whatever its size.
    const int general = argc > 2 ? std::max(1, atoi(argv[2])) : 100000;
    if (!QFile::exists(path))
        generate(path, general);

    // Returns before the shell comparison and the searches, so that a profile is dominated by
    // RunListQuery.
    if (argc > 3 && qstrcmp(argv[3], "load") == 0) {
        ProgramState state;
        state.setCurrentGroup(1);
        TBazaDM dm;
        dm.Connect(path);
        DA_Baza store(dm, state);
        printf("load cpu %.1f ms (best of 10)\n", bestCpu(10, [&] { store.RunListQuery(); }));
        return 0;
    }

    // The sqlite3 shell reading the same rows, for comparison: wall and processor time.
    // "+grupa" keeps the shell on its fastest plan, the table scan, now that the archive
    // has an index on grupa for counting.
    double shellCpu = 1e18;
    const double shell = best(3, [&] {
        const double before = childCpuMs();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("sqlite3"), {path, QStringLiteral("select * from DK_ITEMS where +grupa = 1 order by IDDB desc")});
        // Waits without a limit. The child must be finished before childCpuMs is read again, or
        // its time would be absent from the difference.
        p.waitForFinished(-1);
        shellCpu = std::min(shellCpu, childCpuMs() - before);
    });

    ProgramState state;
    state.setCurrentGroup(1);
    TBazaDM dm;
    const qint64 heapBefore = heapInUse();
    // Held by pointer so that the store can be constructed inside the timed block, after Connect,
    // and still live for the rest of main.
    std::unique_ptr<DA_Baza> store;
    double openQueryLoadSort = 0, queryLoad = 0;
    {
        QElapsedTimer t;
        t.start();
        dm.Connect(path);
        store = std::make_unique<DA_Baza>(dm, state);
        store->RunListQuery();
        openQueryLoadSort = ms(t);
    }
    // Read before textBytes builds its set and before the reloads, so their allocations stay out
    // of the figure. The difference to heapBefore also covers what the connection and the store
    // allocated, not the records alone.
    const qint64 heapAfter = heapInUse();
    const qsizetype n = store->items.records.size();
    qint64 texts = textBytes(store->items.records);
    {
        // The attachment lists stay as their stored text (UTF-8) until used.
        QSqlQuery q = dm.newQuery();
        // length of a text counts characters, but of a blob it counts bytes, hence the cast: "ł"
        // is one character and two bytes in UTF-8.
        if (dm.Execute(QStringLiteral("select sum(length(cast(Pliki as blob))) from DK_ITEMS where grupa = 1"), true, {}, &q)
            && q.next())
            texts += q.value(0).toLongLong();
    }
    // Empties the list first so that each run fills it from nothing. The connection stays open,
    // which is why these times leave out the opening that openQueryLoadSort includes.
    const auto reload = [&] {
        state.setCurrentGroup(1);
        store->items.records.clear();
        store->RunListQuery();
    };
    queryLoad = best(3, reload);
    const double queryLoadCpu = bestCpu(3, reload);

    printf("documents loaded: %lld (group 1)\n", (long long)n);
    printf("sqlite3 shell, same rows:           %8.1f ms  (cpu %.1f ms)\n", shell, shellCpu);
    printf("open + query + load + sort (first): %8.1f ms\n", openQueryLoadSort);
    printf("query + load + sort (best of 3):    %8.1f ms  (%.2fx the shell)  cpu %.1f ms (%.2fx the shell's cpu)\n",
           queryLoad, queryLoad / shell, queryLoadCpu, queryLoadCpu / shellCpu);
    for (auto [code, label] : {std::pair{1001, "text (Nazwa)"}, {1004, "date key (Data wystawienia)"},
                               {1008, "value key (Wartość)"}, {100, "attachment count"}}) {
        // The sort key is set outside the timed calls; wall and CPU time come from separate series
        // of three runs each.
        store->setSort(GroupType::General, code, true);
        const double wall = best(3, [&] { store->SortList(); });
        printf("sort by %-30s %8.1f ms  (cpu %.1f ms)\n", label, wall, bestCpu(3, [&] { store->SortList(); }));
    }
    const double perDoc = double(heapAfter - heapBefore) / double(n);
    printf("memory per loaded document: %.0f bytes of heap (sizeof record %zu), of which text characters %.0f bytes "
           "(shared texts once, attachment lists as stored), the rest %.0f bytes\n",
           perDoc, sizeof(DA_Item), double(texts) / double(n), perDoc - double(texts) / double(n));

    // The first three searches use words from the lists above, so a generated archive can match
    // them; "xyzabc" is in none of them and shows the cost of finding nothing.
    for (const QString& search : {QStringLiteral("faktura łódź 2015"), QStringLiteral("umowa kowalski ważne"),
                                  QStringLiteral("\"rachunek za prąd\" pge"), QStringLiteral("xyzabc")}) {
        store->items.filter.searchText = search;
        dm.setSearchIndexEnabled(true);
        int hits = 0;
        // Builds and steps through the statement without creating records, so the time is that of
        // the database work alone.
        const double indexed = best(3, [&] {
            BoundStatement s = store->buildListQuery();
            QSqlQuery q = dm.newQuery();
            dm.Execute(s.sql, true, s.values, &q);
            // Reset in each run, or three runs over 40 matches would report 120.
            hits = 0;
            while (q.next())
                ++hits;
        });
        dm.setSearchIndexEnabled(false);
        const double scanned = best(1, [&] {
            BoundStatement s = store->buildListQuery();
            QSqlQuery q = dm.newQuery();
            dm.Execute(s.sql, true, s.values, &q);
            while (q.next()) {
            }
        });
        // Switched back on before the full load, which would otherwise time the plain scan, and
        // left on for the next search.
        dm.setSearchIndexEnabled(true);
        const double whole = best(3, [&] { store->RunListQuery(); });
        printf("search %-28s %6d hits: statement %7.1f ms indexed, %7.1f ms plain scan; with load+sort %7.1f ms\n",
               qPrintable(QStringLiteral("'%1'").arg(search)), hits, indexed, scanned, whole);
    }
    return 0;
}
