// Times the trash against the delete it replaced, in one run on one archive:
//   1,000 documents with two scanned pages each: moved into the trash one by one (each its
//   own transaction, as the window does) against the old delete (row deleted, then the
//   files nothing lists); restoring them; purging them;
//   the start-up purge of 10,000 old items on its worker thread, while the window loads
//   a group of 20,000 documents: the load's time with and without the purge running.
//
//   bench_trash_bench [DOCUMENTS]   (default 20,000 documents besides the 1,000)
#include "app/ArchiveTrash.h"
#include "app/StoredFileRule.h"
#include "app/TrashCleanup.h"
#include "base/PathInside.h"
#include "config/Folders.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "db/Tables.h"
#include "db/WriteTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

const QStringList kNames = {"Faktura VAT", "Umowa najmu lokalu", "Polisa OC", "Rachunek za prąd", "Akt notarialny",
                            "Świadectwo pracy", "Zaświadczenie o zarobkach", "Wyciąg bankowy", "Protokół odbioru"};

// A scanned page's size: the stored files are real files of that size.
const QByteArray kPage(350 * 1024, 'j');

QStringList addDocuments(DA_Baza& store, const QString& files, int count, int pages, const QString& tag)
{
    QStringList ids;
    WriteTransaction t(store.dm());
    for (int i = 0; i < count; ++i) {
        DA_Item d;
        d.name = kNames.at(i % kNames.size()) + QStringLiteral(" %1 %2").arg(tag).arg(i);
        d.number = QStringLiteral("%1/2024").arg(i);
        d.issuer = QStringLiteral("Urząd Skarbowy Łódź-Bałuty");
        if (pages > 0) {
            P_DocFile a;
            a.Code = QStringLiteral("Skan");
            for (int p = 0; p < pages; ++p) {
                const QString stored = QStringLiteral("%1-%2-%3.jpg").arg(tag).arg(i).arg(p);
                QFile f(pathInside(files, stored));
                if (f.open(QIODevice::WriteOnly))
                    f.write(kPage);
                a.Files.append({QStringLiteral("strona %1").arg(p + 1), stored});
            }
            d.attachments().append(a);
        }
        store.Save(d);
        ids << d.id();
    }
    t.commit();
    return ids;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int background = argc > 1 ? std::atoi(argv[1]) : 20000;
    QTemporaryDir dir;
    ProgramState state;
    state.dataFolder = dir.path() + QStringLiteral("/");
    const QString path = dir.filePath(QStringLiteral("skrytn.skdb"));
    Folders::adoptArchive(state, path);
    state.setCurrentGroup(1);
    QDir().mkpath(state.attachmentFolder);
    TBazaDM dm;
    if (!dm.Connect(path)) {
        std::printf("cannot create %s\n", qPrintable(path));
        return 1;
    }
    DA_Baza store(dm, state);
    store.groups.setDefaults();

    QElapsedTimer t;
    t.start();
    addDocuments(store, state.attachmentFolder, background, 0, QStringLiteral("tlo"));
    std::printf("archive: %d documents in group 1 (%.0f ms to write)\n", background, msSince(t));

    // The old delete against the trash, on two sets of 1,000 documents with two pages each.
    const QStringList oldWay = addDocuments(store, state.attachmentFolder, 1000, 2, QStringLiteral("stary"));
    const QStringList trashWay = addDocuments(store, state.attachmentFolder, 1000, 2, QStringLiteral("kosz"));
    t.restart();
    for (const QString& id : oldWay) {
        DA_Item stored;
        WriteTransaction transaction(dm);
        store.LoadById(id, stored);
        store.Delete(id);
        transaction.commit();
        StoredFileRule(store).DeleteUnlisted(stored.attachments());
    }
    const double oldMs = msSince(t);
    ArchiveTrash trash(store);
    const QString operation = ArchiveTrash::newOperation();
    t.restart();
    for (const QString& id : trashWay)
        trash.moveDocument(Tables::kGeneral, id, operation);
    const double moveMs = msSince(t);
    t.restart();
    const bool restored = trash.restoreOperation(operation).ok;
    const double restoreMs = msSince(t);
    for (const QString& id : trashWay)
        trash.moveDocument(Tables::kGeneral, id, operation);
    t.restart();
    const int purged = trash.empty();
    const double purgeMs = msSince(t);
    std::printf("1,000 documents with 2 pages: old delete %.0f ms; into the trash %.0f ms (%.2fx); "
                "restore %.0f ms (%s); purge %.0f ms (%d items)\n",
                oldMs, moveMs, moveMs / oldMs, restoreMs, restored ? "all back" : "FAILED", purgeMs, purged);

    // 10,000 old items, purged on the worker thread while the list loads.
    const QStringList old = addDocuments(store, state.attachmentFolder, 10000, 1, QStringLiteral("stare"));
    for (const QString& id : old)
        trash.moveDocument(Tables::kGeneral, id, operation);
    QSqlQuery q = dm.newQuery();
    dm.Execute(QStringLiteral("update SK_KOSZ set Usunieto='2020-01-01T00:00:00Z'"), false, {}, &q);
    auto loadTimes = [&](int runs) {
        QList<double> ms;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer l;
            l.start();
            store.RunListQuery(true);
            ms << msSince(l);
        }
        std::sort(ms.begin(), ms.end());
        return ms;
    };
    const QList<double> quiet = loadTimes(5);
    TrashCleanup cleanup;
    int gone = -1;
    QObject::connect(&cleanup, &TrashCleanup::finished, [&](int n) { gone = n; });
    t.restart();
    cleanup.start(path, QString(), state, 30);
    const QList<double> busy = loadTimes(5);
    while (cleanup.isRunning())
        QThread::msleep(20);
    const double cleanupMs = msSince(t);
    QCoreApplication::processEvents();
    std::printf("load of group 1 (%lld documents): median %.0f ms alone, %.0f ms while the purge runs (%.2fx)\n",
                qlonglong(store.items.size()), quiet.at(quiet.size() / 2), busy.at(busy.size() / 2),
                busy.at(busy.size() / 2) / quiet.at(quiet.size() / 2));
    std::printf("start-up purge of 10,000 items older than 30 days: %.1f s on its thread (%d purged)\n", cleanupMs / 1000,
                gone);
    return 0;
}
