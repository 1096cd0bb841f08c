// Times the document list of the main window on a big archive: each repaint of the
// whole visible list while it is scrolled from the top to the end, and a change of
// the sort column (sort, rows asked for again, list painted).
//
//   QT_QPA_PLATFORM=offscreen bench_ui_list [ARCHIVE]
//   (default /tmp/skrytnik-1m.skdb; make it with bench_archive_bench /tmp/skrytnik-1m.skdb 1000000)
#include "base/MallocTuning.h"
#include "base/IniFile.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/Columns.h"
#include "db/DocumentStore.h"
#include "ui/main/DocumentListModel.h"
#include "ui/main/DocumentListPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double msSince(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

struct Spread
{
    double median = 0, p99 = 0, worst = 0;
};

Spread spreadOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)], v.back()};
}

} // namespace

int main(int argc, char** argv)
{
    tuneMallocForLargeLists();   // as the programs do
    QApplication app(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/skrytnik-1m.skdb");
    if (!QFile::exists(path)) {
        std::printf("%s is missing: make it with bench_archive_bench %s 1000000\n", qPrintable(path), qPrintable(path));
        return 1;
    }
    ProgramState& state = ProgramState::instance();
    state.setCurrentGroup(1);
    TBazaDM dm;
    dm.Connect(path);
    DA_Baza baza(dm, state);
    baza.columns = Columns::readLayout(IniFile(), 1);

    QElapsedTimer t;
    t.start();
    baza.RunListQuery(true);
    std::printf("documents: %lld, query + load + sort %.0f ms (first)", (long long)baza.items.size(), msSince(t));
    t.restart();
    baza.RunListQuery(true);
    std::printf(", %.0f ms (again)\n", msSince(t));

    QMenu columnMenu;
    DocumentListPanel panel(baza, state, &columnMenu);
    panel.resize(1600, 900);
    panel.show();
    panel.reload();
    QApplication::processEvents();
    QTableView* view = panel.view();
    QScrollBar* bar = view->verticalScrollBar();
    std::printf("visible rows: about %d, scroll range %d\n", view->viewport()->height() / std::max(1, view->rowHeight(0)),
                bar->maximum());

    // Whole-list repaints (a scroll by a line repaints less): page by page from the top,
    // then jumps across the list as a dragged scroll bar makes them.
    std::vector<double> pages, jumps;
    for (int i = 0; i < 300; ++i) {
        bar->setValue(i * bar->pageStep());
        t.restart();
        view->viewport()->repaint();
        pages.push_back(msSince(t));
    }
    for (int i = 0; i <= 300; ++i) {
        bar->setValue(int(qint64(bar->maximum()) * ((i * 7919) % 301) / 300));
        t.restart();
        view->viewport()->repaint();
        jumps.push_back(msSince(t));
    }
    const Spread p = spreadOf(pages), j = spreadOf(jumps);
    std::printf("repaint, page by page:  median %.2f ms, 99th %.2f ms, worst %.2f ms (300 repaints)\n", p.median, p.p99, p.worst);
    std::printf("repaint, jumps:         median %.2f ms, 99th %.2f ms, worst %.2f ms (301 repaints)\n", j.median, j.p99, j.worst);

    // A click on a column header: the window sorts, asks for the rows again and paints.
    bar->setValue(bar->maximum() / 2);
    for (auto [code, label] : {std::pair{1004, "Data wystawienia (date)"}, {1008, "Wartość (value)"},
                               {100, "attachment count"}, {1001, "Nazwa (text)"}, {1001, "Nazwa (text)"}}) {
        t.restart();
        baza.ColumnClick(code);
        panel.reload();
        view->viewport()->repaint();
        std::printf("re-sort by %-24s %-11s %7.0f ms\n", label, baza.sortAscending(GroupType::General) ? "ascending" : "descending",
                    msSince(t));
    }
    return 0;
}
