// Sort of 100,000 (or COUNT) loaded documents by each key kind, in memory (no archive),
// also for instruction counts under callgrind:
//   bench_list_sort [COUNT]
//   valgrind --tool=callgrind --toggle-collect='sortedOrder*' build/bench/bench_list_sort
#include "base/MallocTuning.h"
#include "db/DocumentRecord.h"
#include "db/SortOrder.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    tuneMallocForLargeLists();   // as the programs do
    QCoreApplication app(argc, argv);
    const QStringList names = {"Faktura VAT", "Umowa najmu lokalu", "Polisa OC", "Rachunek za prąd", "Akt notarialny",
                               "Świadectwo pracy", "Zaświadczenie o zarobkach", "Umowa o dzieło", "Gwarancja"};
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    QRandomGenerator r(2015);
    QList<DA_Item> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        DA_Item d(P_Object::NoNewId{});
        d.name = names.at(r.bounded(names.size())) + QStringLiteral(" ") + QString::number(r.bounded(1, 500));
        d.value = QStringLiteral("%1,%2").arg(r.bounded(1, 20000)).arg(r.bounded(100), 2, 10, QChar('0'));
        d.issueDate = QStringLiteral("%1-%2-%3").arg(r.bounded(1, 29), 2, 10, QChar('0')).arg(r.bounded(1, 13), 2, 10, QChar('0')).arg(2000 + r.bounded(26));
        for (int a = int(r.bounded(3)); a > 0; --a) {
            d.attachments().append(P_DocFile(P_Object::NoNewId{}));
            d.attachments().last().Files.append(P_FileItem{QStringLiteral("strona 1"), QStringLiteral("a.jpg")});
        }
        records.append(d);
    }
    for (auto [code, label] : {std::pair{1001, "text (Nazwa)"}, {1004, "date key"}, {1008, "value key"}, {100, "attachment count"}}) {
        // Best CPU time of three: on a loaded machine it moves far less than wall time.
        double best = 1e18;
        QList<int> order;
        for (int run = 0; run < 3; ++run) {
            timespec a{}, b{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
            order = sortedOrder(records, code, true);
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
            best = std::min(best, double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) / 1e6);
        }
        printf("sort by %-20s cpu %7.1f ms (first %d)\n", label, best, order.first());
    }
    return 0;
}
