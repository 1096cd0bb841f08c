// The same 100,000-document group in an archive file and on a PostgreSQL server:
// query + load + sort of the whole group, and three-word searches, on both.
//
//   bench_server_archive ADDRESS [FILE]
// ADDRESS names an empty server database (e.g. postgresql://me@%2Ftmp%2Fpg:5432/bench for a
// local socket); FILE (default /tmp/skrytnik-server-bench.skdb) is made when missing and
// copied to the server when the server holds no documents.
#include "app/ArchiveCopy.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The searches in measure() look for words from these four lists, such as faktura, kowalski,
// zgierz and rata. Changing an entry can change the hit counts, and an archive file made earlier
// keeps the old words.
const QStringList kNames = {"Faktura VAT", "Umowa najmu lokalu", "Polisa OC", "Rachunek za prąd", "Akt notarialny",
                            "Świadectwo pracy", "Zaświadczenie o zarobkach", "Umowa o dzieło", "Gwarancja",
                            "Paragon", "Wyciąg bankowy", "Decyzja podatkowa", "Protokół odbioru", "Aneks do umowy"};
const QStringList kIssuers = {"PGE Obrót S.A.", "Orange Polska", "Urząd Skarbowy Łódź-Bałuty", "PZU SA",
                              "Kowalski i Wspólnicy sp. z o.o.", "Żabka Polska", "Bank Pekao", "Notariusz Nowak"};
const QStringList kPlaces = {"Łódź", "Warszawa", "Kraków", "Gdańsk", "Poznań", "Wrocław", "Zgierz", "Szczecin"};
const QStringList kWords = {"płatność", "termin", "zwrot", "gwarancja", "rata", "kwartał", "oryginał", "kopia",
                            "ważne", "archiwum", "podpisano", "przedłużenie", "wypowiedzenie", "reklamacja"};

// bounded() excludes its upper limit, so the index stays within the list. The list must not be
// empty.
QString pick(QRandomGenerator& r, const QStringList& l) { return l.at(r.bounded(l.size())); }

// Fills a new archive inside a single transaction, which spares a commit for each of the 100,000
// documents. The documents get no attachments, so no files have to exist beside the archive.
void generate(const QString& path)
{
    TBazaDM dm;
    dm.Connect(path);
    // A fixed seed makes the generator give the same sequence each time, so a file made again by
    // the same program holds the same documents.
    QRandomGenerator r(2015);
    dm.beginTransaction();
    GeneralDocumentCopier copier(dm);
    for (int i = 0; i < 100000; ++i) {
        DA_Item d;
        d.name = pick(r, kNames) + QStringLiteral(" ") + QString::number(r.bounded(1, 999));
        d.number = QStringLiteral("%1/%2").arg(r.bounded(1, 500)).arg(r.bounded(2000, 2016));
        d.issuer = pick(r, kIssuers);
        d.placeOfIssue = pick(r, kPlaces);
        // Upper limits are excluded: years run from 2000 to 2015, months from 1 to 12 and days
        // from 1 to 28, so the date exists in every month. Month and day are padded to two digits.
        d.issueDate = QStringLiteral("%1-%2-%3").arg(r.bounded(2000, 2016)).arg(r.bounded(1, 13), 2, 10, QChar('0')).arg(r.bounded(1, 29), 2, 10, QChar('0'));
        d.value = QString::number(r.bounded(10, 100000)) + QStringLiteral(",00");
        d.notes = pick(r, kWords) + QStringLiteral(" ") + pick(r, kWords) + QStringLiteral(" ") + pick(r, kWords);
        // The 1 is the group that measure() makes current; the two must agree or the list would
        // not show these documents.
        copier.copy(d, 1);
    }
    dm.commit();
}

double ms(QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Median of five runs.
template <typename F> double median(F f)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(ms(t));
    }
    std::sort(times.begin(), times.end());
    // The middle of five sorted times, so one slow first run has no effect: 90, 40, 41, 43, 42
    // sorts to 40, 41, 42, 43, 90 and gives 42.
    return times[2];
}

// Runs the same queries for either archive. State and store are made anew here, so both sides
// start with the same sort column, group and filter.
void measure(const char* label, TBazaDM& dm)
{
    ProgramState state;
    state.settings.docColumn[0] = 1001;   // sort by name
    state.setCurrentGroup(1);
    DA_Baza store(dm, state);
    // The filter is set again in every run, and the query is repeated in full each time. The count
    // printed afterwards is what the last run left in the store.
    const double whole = median([&] {
        store.items.filter = DA_Filtr{};
        store.RunListQuery();
    });
    std::printf("%-8s query + load + sort of %lld documents: %.0f ms\n", label, (long long)store.items.size(), whole);
    // The escaped quotes in the third search are part of the text handed to the filter. fromUtf8
    // is needed for the Polish letters.
    for (const char* search : {"faktura łódź 2015", "umowa kowalski ważne", "\"umowa najmu\" zgierz rata"}) {
        const double t = median([&] {
            store.items.filter = DA_Filtr{FilterKind::All, {}, {}, QString::fromUtf8(search)};
            store.RunListQuery();
        });
        std::printf("%-8s search %-30s %5lld hits: %.1f ms\n", label, search, (long long)store.items.size(), t);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_server_archive ADDRESS [FILE]\n");
        return 2;
    }
    const QString address = QString::fromLocal8Bit(argv[1]);
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/tmp/skrytnik-server-bench.skdb");
    // An existing file is used as it is. After a change to generate() it has to be deleted by hand
    // to be made again.
    if (!QFile::exists(file)) {
        QElapsedTimer t;
        t.start();
        generate(file);
        std::printf("generated %s in %.1f s\n", qPrintable(file), ms(t) / 1000);
    }
    TBazaDM sqlite, server;
    // When the file cannot be opened, || stops there and the server is not tried.
    if (!sqlite.Connect(file) || !server.Connect(address)) {
        std::fprintf(stderr, "cannot open: %s %s\n", qPrintable(sqlite.lastError()), qPrintable(server.lastError()));
        return 1;
    }
    // The copy is made when the count was read and is zero. A server that already holds documents
    // keeps them, so later runs measure the earlier copy.
    const auto count = server.select(QStringLiteral("select count(*) from DK_ITEMS"));
    if (count && count->next() && count->integer(0) == 0) {
        // Each archive is paired with an empty temporary folder, which is enough because the
        // generated documents have no attachments.
        QTemporaryDir a, b;
        QElapsedTimer t;
        t.start();
        const ArchiveCopy::Result r = ArchiveCopy::copy({&sqlite, a.path()}, {&server, b.path()});
        std::printf("copy-archive to the server: %s in %.1f s\n", r.ok ? "ok" : qPrintable(r.error), ms(t) / 1000);
        // Gives PostgreSQL's planner fresh statistics after the bulk load; until they exist it may
        // choose poor plans, and the server's times would suffer.
        server.Execute(QStringLiteral("analyze"), false);
    }
    measure("SQLite", sqlite);
    measure("server", server);
    return 0;
}
