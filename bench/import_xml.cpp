// Times the customs XML import: 1,000 message files into an archive that already
// holds 20,000 customs documents. Half the files are new declarations, the rest
// follow-up messages for stored documents (release by own number, closure by MRN).
//
//   bench_import_xml [documents] [files]
#include "config/Folders.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "import/CustomsXmlImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Number 42 gives ZW/2015/000042. The archive and the follow-up messages both use this function
// and mrn(), which is what makes a message match a stored document.
QString own(int i) { return QStringLiteral("ZW/2015/%1").arg(i, 6, 10, QChar('0')); }
QString mrn(int i) { return QStringLiteral("15PL301000T%1").arg(i, 7, 10, QChar('0')); }

// Stores the documents the import has to search through. Each is numbered by its index, so any
// index below documents names a stored one.
void fillArchive(DA_Baza& store, int documents)
{
    // All the saves share one transaction; committing each alone would make the filling dominate
    // the program's run time.
    store.dm().beginTransaction();
    for (int i = 0; i < documents; ++i) {
        DA_Item d;
        d.ownNumber = own(i);
        d.documentNumber = mrn(i);
        d.operation = QStringLiteral("IM");
        // Every third document, starting with 0, is a transit one: 6,667 of 20,000.
        d.clearance = i % 3 ? QStringLiteral("IMPORT") : QStringLiteral("TRANZYT");
        d.sender = QStringLiteral("Nadawca numer %1 GmbH").arg(i % 400);
        d.receiver = QStringLiteral("Odbiorca %1 Sp. z o.o.").arg(i % 700);
        // Days stop at 28, so the date is valid in every month. Document 13 gets 2015-02-14.
        d.declarationDate = QStringLiteral("2015-%1-%2").arg(i % 12 + 1, 2, 10, QChar('0')).arg(i % 28 + 1, 2, 10, QChar('0'));
        d.goods = QStringLiteral("Krzesła biurowe partia %1\r\nMasa netto: 412 | Kod towarowy: 9401300000").arg(i);
        P_DocFile a;
        a.Code = QStringLiteral("N380");
        a.Number = QStringLiteral("FV/%1").arg(i);
        d.attachments().append(a);
        store.Save(d);
    }
    store.dm().commit();
}

// Makes the k-th message. The same k and documents give the same bytes, so both runs import
// identical files.
QByteArray messageFor(int k, int documents)
{
    // Scatters the follow-ups over the archive instead of hitting neighbouring rows: with 20,000
    // documents k = 2 picks 15838 and k = 3 picks 3757. documents must not be zero, and the int
    // product holds up to k = 271,181.
    const int stored = (k * 7919) % documents;
    switch (k % 4) {
    case 0:
    case 1:
        // A single arg(k) fills both %1 places. The NOWE/ prefix keeps these own numbers apart
        // from the stored ZW/ ones. The three goods items carry fewer and fewer attributes, the
        // last one having no net mass.
        return QStringLiteral(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SAD><Zgloszenie NrWlasny=\"NOWE/%1\" P1a=\"IM\">"
                   "<Nadawca Nazwa=\"Möbelwerk Schröder GmbH\"/><Odbiorca Nazwa=\"Meblex Łódź\"/><Rodzaj Typ=\"H\"/>"
                   "<MiejsceData Data=\"2015-03-02\"/>"
                   "<Towar OpisTowaru=\"Krzesła\" MasaNetto=\"412\" KodTowarowy=\"9401300000\" Procedura=\"40\" "
                   "ProceduraPoprzednia=\"00\"><WartoscTowaru WartoscStatystyczna=\"18450\"/>"
                   "<DokumentWymagany Kod=\"N380\" Nr=\"FV/N/%1\"/></Towar>"
                   "<Towar OpisTowaru=\"Biurka\" MasaNetto=\"980\" KodTowarowy=\"9403303000\"/>"
                   "<Towar OpisTowaru=\"Szafy\" KodTowarowy=\"9403109800\"/></Zgloszenie></SAD>\n")
            .arg(k)
            .toUtf8();
    // A release names its document by own number, so it depends on the lookup by NumerWlasny.
    case 2:
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PZC><ZwolnienieDoProcedury NrWlasny=\"%1\" "
                              "NrCelina=\"OGL/%2\" DataZwolnienia=\"2015-03-05T14:22:10\"/></PZC>\n")
            .arg(own(stored))
            .arg(k)
            .toUtf8();
    // The remainder here is 3, as k is not negative. A closure carries only the MRN, which
    // fillArchive stored as the document number.
    default:
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IE045><Naglowek MRN=\"%1\"/>"
                              "<ZamkniecieTranzytu DataZamkniecia=\"2015-06-06T11:30:00\"/></IE045>\n")
            .arg(mrn(stored))
            .toUtf8();
    }
}

void run(int documents, int files, bool withIndexes)
{
    // Each run gets its own folder and a new archive, so the second run does not meet documents
    // imported by the first.
    QTemporaryDir dir;
    // One state object serves both runs, so the folder, archive and group are set again each time.
    ProgramState& state = ProgramState::instance();
    const QString path = QDir(dir.path()).filePath(QStringLiteral("skrytn.skdb"));
    state.dataFolder = dir.path() + QChar('/');
    Folders::adoptArchive(state, path);
    state.setCurrentGroup(6);
    TBazaDM dm;
    if (!dm.Connect(path)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return;
    }
    DA_Baza store(dm, state);

    QElapsedTimer timer;
    timer.start();
    fillArchive(store, documents);
    // Read before the indexes are dropped, so both runs fill the archive with them in place and
    // only the import times show the difference.
    const qint64 fillMs = timer.elapsed();
    // The archive's own indexes on ID, NumerWlasny and NumerDokumentu; dropped to show what they save.
    if (!withIndexes)
        for (const char* index : {"ZV_ITEMS_ID", "ZV_ITEMS_NumerWlasny", "ZV_ITEMS_NumerDokumentu"})
            dm.Execute(QStringLiteral("drop index if exists %1").arg(QLatin1String(index)), false);

    const QString inbox = QDir(dir.path()).filePath(QStringLiteral("przychodzace"));
    QDir().mkpath(inbox);
    QStringList paths;
    // All files are written before the timer restarts, which keeps their creation out of the
    // import time. Each QFile closes at the end of its pass, so the import finds complete files.
    for (int k = 0; k < files; ++k) {
        const QString file = QDir(inbox).filePath(QStringLiteral("komunikat_%1.xml").arg(k, 5, 10, QChar('0')));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(messageFor(k, documents));
        paths << file;
    }

    timer.restart();
    const CustomsImportResult result = importCustomsXmlFiles(store, paths);
    const qint64 importMs = timer.elapsed();
    // The same kind of files one by one, each committed on its own (as a single drop would).
    QStringList single;
    for (int k = 0; k < 100; ++k) {
        const QString file = QDir(inbox).filePath(QStringLiteral("pojedynczy_%1.xml").arg(k, 5, 10, QChar('0')));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(messageFor(files + k, documents));
        single << file;
    }
    timer.restart();
    // These files go into the same archive, after the batch.
    for (const QString& file : std::as_const(single))
        ImportXmlFile(store, file);
    const qint64 singleMs = timer.elapsed();

    // qMax keeps the time per file defined when files is 0.
    std::printf("%-16s archive %d documents (filled in %lld ms); %d files: %d imported in %lld ms (%.2f ms a file)\n",
                withIndexes ? "with indexes" : "indexes dropped", documents, static_cast<long long>(fillMs), files,
                result.importedCount, static_cast<long long>(importMs), double(importMs) / qMax(1, files));
    std::printf("%-16s 100 files through ImportXmlFile one by one: %lld ms (%.2f ms a file)\n",
                withIndexes ? "with indexes" : "indexes dropped", static_cast<long long>(singleMs), singleMs / 100.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int documents = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int files = argc > 2 ? std::atoi(argv[2]) : 1000;
    // The indexed run comes first; the two lines to compare are printed one after the other.
    run(documents, files, true);
    run(documents, files, false);
    return 0;
}
