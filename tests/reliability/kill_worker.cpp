// The child of the forced-kill test: writes the archive without pause (documents,
// customs imports, attachment copies, backup copies, the group and binder files) until it is killed.
#include "attachments/DocFiles.h"
#include "backup/ArchiveBackup.h"
#include "config/Binders.h"
#include "config/Folders.h"
#include "config/Groups.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "db/WriteTransaction.h"
#include "import/CustomsXmlImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

// Returns 2 for missing arguments and 3 when the archive does not open. After that the loop has no
// way out, and the parent test treats a worker that ended by itself as a failure.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString archive = QString::fromLocal8Bit(argv[1]);
    const QString inbox = QString::fromLocal8Bit(argv[2]);
    // Seeded with the number of the kill, so a worker with the same number draws its random values
    // from the same sequence; only the moment of the kill differs.
    QRandomGenerator rng(quint32(QString::fromLatin1(argv[3]).toUInt()));

    ProgramState& state = ProgramState::instance();
    // Must come before the uses below: the attachment folder, the group file and the binder file
    // are all taken from state.
    Folders::setArchivePaths(state, archive);
    QDir().mkpath(state.attachmentFolder);
    TBazaDM dm;
    if (!dm.Connect(archive))
        return 3;
    DA_Baza store(dm, state);
    store.groups.read(state.groupFile);
    const QString source = QDir(inbox).filePath(QStringLiteral("scan.pdf"));
    QFile::remove(source);
    {
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(64 * 1024, 'p'));
    }

    for (quint32 n = 0;; ++n) {
        // Joins the worker's number and the turn, such as 3-17, so documents, message files and
        // backup copies get new names across all workers of a test.
        const QString tag = QStringLiteral("%1-%2").arg(argv[3]).arg(n);
        // Draws 0 to 4. The 3 has no case of its own and falls to default, which rewrites the
        // group and binder files.
        switch (rng.bounded(5)) {
        case 0: {
            state.setCurrentGroup(1);
            DA_Item item;
            item.name = QStringLiteral("Dokument ") + tag;
            // Up to 3999 characters, so rows vary from short ones to ones that fill much of a
            // page.
            item.notes = QString(int(rng.bounded(4000)), QChar('n'));
            store.Save(item);
            break;
        }
        case 1: {
            state.setCurrentGroup(6);
            const QString path = QDir(inbox).filePath(tag + QStringLiteral(".xml"));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(QStringLiteral("<?xml version=\"1.0\"?><DS><DeklaracjaSkrocona NrWlasny=\"DS/%1\">"
                                   "<MiejsceData Data=\"2015-04-10\"/><DokumentPoprzedni Kod=\"N705\" Nr=\"%1\"/>"
                                   "</DeklaracjaSkrocona></DS>").arg(tag).toUtf8());
            // Closed before the import, which opens the file by its path and must find the whole
            // text there and not a part still in the buffer.
            f.close();
            importCustomsXmlFiles(store, {path});
            break;
        }
        case 2: {
            // Load, copy the file in, save: one write transaction.
            state.setCurrentGroup(1);
            // Begun before a document is picked, so that no other writer can change its list
            // between the load and the save.
            WriteTransaction write(dm);
            const auto rows = dm.select(QStringLiteral("select ID from DK_ITEMS order by random() limit 1"));
            DA_Item item;
            // In a new archive no document may exist yet; then this turn does nothing.
            if (!write.began() || !rows || !rows->next() || !store.LoadById(rows->text(0), item))
                break;
            P_DocFile a;
            a.Notes = tag;
            // The copy is made before the document that lists it is saved. A kill between the two
            // leaves a file nobody lists, which the parent test accepts, and never a listed file
            // that is missing.
            a.AddFile(QString(), source, true, state.attachmentFolder);
            item.attachments().append(a);
            // If the save or the commit fails, no document lists the new copy, so it is deleted
            // again. last() is the attachment appended just above.
            if (store.Save(item) == SaveOutcome::NotWritten || !write.commit())
                item.attachments().last().DeleteFilesAndClear(state.attachmentFolder);
            break;
        }
        case 4: {
            // A backup copy; only the newest finished copy is kept, so the folder stays small.
            QDir copies(QDir(inbox).filePath(QStringLiteral("kopie")));
            copies.mkpath(QStringLiteral("."));
            const QStringList done = copies.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Time);
            // Sorted by time the newest copy comes first, so starting at 1 spares it. The removal
            // comes before the new copy is made, so a kill during the backup still leaves a
            // finished one.
            for (qsizetype i = 1; i < done.size(); ++i)
                copies.remove(done.at(i));
            ArchiveBackup::make(archive, copies.filePath(QStringLiteral("kopia-") + tag + QStringLiteral(".zip")), JobControl{});
            break;
        }
        default: {
            GroupList groups;
            groups.read(state.groupFile);
            groups.write(state.groupFile);
            // At most 50 binder names but a new folder name each time, so the file keeps growing
            // and a kill has more of it to cut.
            state.binders.addBinderAndFolder(QStringLiteral("Segregator ") + QString::number(rng.bounded(50)), tag);
            state.binders.write(state.binderFile, 1);
            break;
        }
        }
    }
}
