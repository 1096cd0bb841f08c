// A three-word search over the documents' fields and the text of their files:
// DOCS general documents, PAGES pages of file text of CHARS characters each.
// Plain timing program, not a test.
//   bench_file_text_search [DOCS] [PAGES] [CHARS] [ARCHIVE]
// With ARCHIVE given and present, the archive is reused instead of generated.
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "db/FileTextTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Page text and the document fields draw from this list, and the searches in main use words from
// it, so the hits come from chance and not from planted documents.
const QStringList kWords = {
    "faktura", "umowa", "najmu", "lokalu", "kowalski", "ważne", "płatność", "termin", "zapłaty", "odbiorca",
    "dostawca", "gwarancja", "przegląd", "serwis", "ubezpieczenie", "polisa", "składka", "rachunek", "bank",
    "przelew", "podatek", "deklaracja", "zeznanie", "urząd", "skarbowy", "czynsz", "media", "energia", "gaz",
    "woda", "ścieki", "odpady", "kaucja", "aneks", "wypowiedzenie", "protokół", "odbiór", "robót", "kosztorys",
    "zlecenie", "zamówienie", "dostawa", "towar", "usługa", "netto", "brutto", "VAT", "rabat", "korekta"};
const QStringList kPlaces = {"Łódź", "Kraków", "Gdańsk", "Poznań", "Wrocław", "Warszawa", "Lublin", "Szczecin"};

// Words of no meaning made of Polish syllables: the bulk of a page's vocabulary.
QStringList makeVocabulary(int size)
{
    // 24 syllables at 2 to 4 a word, because the upper bound of bounded(2, 5) is exclusive. Only
    // 576 two-syllable words exist, so a list of 20,000 entries holds repeats, and nothing removes
    // them.
    const QStringList syllables = {"ka", "pro", "sza", "wie", "do", "ną", "ło", "rze", "mi", "sto", "cz", "ja",
                                   "ny", "ść", "gó", "ra", "le", "ko", "zie", "wa", "tu", "bę", "dzi", "po"};
    // The fixed seed gives the same vocabulary on every run, which keeps timings comparable
    // between runs.
    QRandomGenerator r(7);
    QStringList words;
    for (int i = 0; i < size; ++i) {
        QString w;
        for (int n = int(r.bounded(2, 5)); n > 0; --n)
            w += syllables.at(int(r.bounded(syllables.size())));
        words << w;
    }
    return words;
}

// Builds one page from random words until it has at least chars characters. The generator is the
// caller's and moves on with each call, so successive pages differ while the whole archive stays
// repeatable.
QString pageText(QRandomGenerator& r, int chars)
{
    static const QStringList vocabulary = makeVocabulary(20000);
    QString s;
    // The loop stops only after a whole word and its separator, so a page can run slightly past
    // chars. The extra 32 leaves room for that without a reallocation.
    s.reserve(chars + 32);
    while (s.size() < chars) {
        // One draw of 0 to 99 picks the kind of word: 78 in 100 from the vocabulary, 3 a place, 5
        // a year from 2000 to 2025, 4 a number below 100,000 and 10 an office word.
        const int k = int(r.bounded(100));
        if (k >= 22)
            s += vocabulary.at(int(r.bounded(vocabulary.size())));
        else if (k < 3)
            s += kPlaces.at(int(r.bounded(kPlaces.size())));
        else if (k < 8)
            s += QString::number(2000 + r.bounded(26));
        else if (k < 12)
            s += QString::number(r.bounded(100000));
        else
            s += kWords.at(int(r.bounded(kWords.size())));
        s += (r.bounded(12) == 0) ? QChar('\n') : QChar(' ');
    }
    return s;
}

void generate(const QString& path, int docs, int pages, int chars)
{
    TBazaDM dm;
    dm.Connect(path);
    QRandomGenerator r(2015);
    QElapsedTimer t;
    t.start();
    // One transaction spans all the inserts. Without it each row would be committed on its own and
    // generating would take far longer.
    dm.beginTransaction();
    QSqlQuery doc = dm.newQuery();
    doc.prepare(QStringLiteral("insert into DK_ITEMS (ID, Nazwa, Numer, Wystawca, UWAGI, Grupa, Pliki) values (?, ?, ?, ?, ?, 1, ?)"));
    QSqlQuery text = dm.newQuery();
    text.prepare(QStringLiteral("insert into PLIKI_TEKST (Plik, Tabela, IDDB, Tekst, Jezyk, Odczytano, Stan) "
                                "values (?, 'DK_ITEMS', ?, ?, 'pol+eng', '2026-01-01 10:00:00', 1)"));
    int page = 0;
    for (int i = 1; i <= docs; ++i) {
        // Spreads the pages evenly by taking the running share less the pages already written.
        // With 3 documents and 10 pages the shares are 3, 6 and 10, so the documents get 3, 3 and
        // 4. The product needs 64 bits: 300,000 * 100,000 does not fit an int.
        const int filesHere = int((qint64(pages) * i) / docs) - page;
        QString pliki = QStringLiteral("#PLIK#\r\n#Skan\r\n#1\r\n#\r\n");
        QStringList names;
        for (int f = 0; f < filesHere; ++f) {
            // The same name goes into the document's Pliki text and into the Plik column of its
            // text row, so the two must stay equal. No image file is written.
            names << QStringLiteral("{%1-%2}.jpg").arg(i).arg(f);
            pliki += QStringLiteral("*strona %1\r\n#%2\r\n").arg(f + 1).arg(names.last());
        }
        // Values are bound by position, so these calls must keep the order of the columns in the
        // prepared insert.
        doc.addBindValue(QStringLiteral("{%1}").arg(i));
        doc.addBindValue(kWords.at(int(r.bounded(kWords.size()))) + QStringLiteral(" ") + QString::number(r.bounded(500)));
        doc.addBindValue(QStringLiteral("%1/%2").arg(r.bounded(1, 9999)).arg(2000 + r.bounded(26)));
        doc.addBindValue(kPlaces.at(int(r.bounded(kPlaces.size()))));
        doc.addBindValue(kWords.at(int(r.bounded(kWords.size()))));
        doc.addBindValue(pliki);
        doc.exec();
        // The text rows refer to their document by this row id, so the document has to be inserted
        // first.
        const qint64 iddb = doc.lastInsertId().toLongLong();
        for (const QString& name : names) {
            text.addBindValue(name);
            text.addBindValue(iddb);
            text.addBindValue(pageText(r, chars));
            text.exec();
            ++page;
        }
    }
    // Committed before the elapsed time is read, so the printed time includes the commit.
    dm.commit();
    printf("generated %d documents and %d pages of %d characters in %.1f s\n", docs, page, chars, t.elapsed() / 1000.0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int docs = argc > 1 ? atoi(argv[1]) : 100000;
    const int pages = argc > 2 ? atoi(argv[2]) : 300000;
    const int chars = argc > 3 ? atoi(argv[3]) : 300;
    // Declared before the database object, so the connection is gone by the time the folder and a
    // generated archive in it are deleted.
    QTemporaryDir dir;
    const QString path = argc > 4 ? QString::fromLocal8Bit(argv[4]) : dir.filePath(QStringLiteral("skrytn.skdb"));
    // With an existing archive the first three arguments have no effect on the data.
    if (!QFile::exists(path))
        generate(path, docs, pages, chars);

    TBazaDM dm;
    dm.Connect(path);
    ProgramState state;
    // Matches the Grupa value of 1 that generate() writes into each document.
    state.settings.currentGroup = 1;
    DA_Baza store(dm, state);
    for (const char* search : {"faktura łódź 2015", "umowa kowalski ważne", "\"umowa najmu\" kaucja", "protokół 4471"}) {
        for (bool fileText : {false, true}) {
            state.settings.searchFileText = fileText;
            store.items.filter.searchText = QString::fromUtf8(search);
            double best = 1e9;
            int hits = 0;
            // The best of three runs is kept, which leaves out the slower first read. Building the
            // query and stepping through every row are both inside the timed part.
            for (int run = 0; run < 3; ++run) {
                QElapsedTimer t;
                t.start();
                const BoundStatement s = store.buildListQuery();
                const auto rows = dm.select(s.sql, s.values);
                // Reset for each run, otherwise the printed count would be the sum of all three.
                hits = 0;
                while (rows && rows->next())
                    ++hits;
                best = std::min(best, t.nsecsElapsed() / 1e6);
            }
            printf("%-28s files' text %-3s: %7.1f ms, %d documents\n", search, fileText ? "on" : "off", best, hits);
        }
    }
    return 0;
}
