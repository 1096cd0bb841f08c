// Feeds every file of tests/fuzz/corpus/<target>/ to its target once: the corpus
// (and every crash ever found, kept there) stays harmless in the normal build.
#include "FuzzTargets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QDir corpus(QStringLiteral(SKRYTNIK_FUZZ_CORPUS));
    size_t count = 0;
    const fuzz::NamedTarget* all = fuzz::targets(&count);
    int files = 0;
    for (size_t i = 0; i < count; ++i) {
        const QDir folder(corpus.filePath(QString::fromLatin1(all[i].name)));
        const QStringList names = folder.entryList(QDir::Files, QDir::Name);
        if (names.isEmpty()) {
            std::fprintf(stderr, "no corpus for %s\n", all[i].name);
            return 1;
        }
        for (const QString& name : names) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray data = file.readAll();
            all[i].run(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
            ++files;
        }
    }
    std::printf("%d corpus files replayed\n", files);
    return 0;
}
