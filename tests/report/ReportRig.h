#pragma once
#include <QLocale>
// A real archive with documents, and what a reader of a report PDF sees: words in
// reading order (line by line, left to right) with their boxes, page sizes, fonts.
#include "PdfProbe.h"
#include "TestArchive.h"
#include "db/DocumentRecord.h"
#include "report/DocumentReport.h"

#include <QRectF>
#include <gtest/gtest.h>

#include <algorithm>
#include <list>

namespace reporttest {

struct Word
{
    QString text;
    QRectF box;
};

// Words of a page sorted into lines (by vertical centre) and, within a line, by x.
inline std::vector<Word> words(Poppler::Document& doc, int page)
{
    std::vector<Word> all;
    for (const auto& b : doc.page(page)->textList())
        all.push_back(Word{QString(b->text()).replace(QChar(0x00A0), QChar(' ')), b->boundingBox()});
    std::stable_sort(all.begin(), all.end(), [](const Word& a, const Word& b) { return a.box.center().y() < b.box.center().y(); });
    std::vector<std::vector<Word>> lines;
    for (const Word& w : all) {
        if (lines.empty() || std::abs(w.box.center().y() - lines.back().front().box.center().y()) > 3.0)
            lines.emplace_back();
        lines.back().push_back(w);
    }
    std::vector<Word> ordered;
    for (auto& line : lines) {
        std::stable_sort(line.begin(), line.end(), [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
        ordered.insert(ordered.end(), line.begin(), line.end());
    }
    return ordered;
}

// The page's text in reading order, single blanks between words.
inline QString text(Poppler::Document& doc, int page)
{
    QStringList parts;
    for (const Word& w : words(doc, page))
        parts << w.text;
    return parts.join(QChar(' ')).simplified();
}

inline QString allText(Poppler::Document& doc)
{
    QStringList pages;
    for (int i = 0; i < doc.numPages(); ++i)
        pages << text(doc, i);
    return pages.join(QChar(' '));
}

// Empty when every fragment occurs in text after the previous one; else the first missing.
inline QString missingInOrder(const QString& text, const QStringList& fragments)
{
    qsizetype from = 0;
    for (const QString& f : fragments) {
        const qsizetype at = text.indexOf(f, from);
        if (at < 0)
            return f;
        from = at + f.size();
    }
    return {};
}

// The first word exactly equal to w on a page; an empty box when there is none.
inline QRectF boxOf(Poppler::Document& doc, int page, const QString& w)
{
    for (const Word& word : words(doc, page))
        if (word.text == w)
            return word.box;
    return {};
}

inline QString footer(int page)
{
    return QStringLiteral("Skrytnik [https://skrytnik.varnhold.example/] | v.%1 Strona: %2")
        .arg(QStringLiteral(SKRYTNIK_VERSION))
        .arg(page);
}

inline double cm(double v) { return v * 72.0 / 2.54; }

// Totals are written in the user's locale: tests that read them choose it.
struct DefaultLocale
{
    QLocale previous;
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous); }
};

inline QLocale polish() { return QLocale(QLocale::Polish, QLocale::Poland); }

// A real archive in group 1 whose current list the reports print.
struct Rig
{
    testsupport::TestArchive archive;

    Rig() { archive.state.setCurrentGroup(1); }

    DA_Item& save(DA_Item item)
    {
        EXPECT_NE(archive.store->Save(item), SaveOutcome::NotWritten);
        saved.push_back(item);
        return saved.back();
    }
    DA_Item& save(const QString& name, const QString& value = {}, const QString& binder = {},
                  const QString& folder = {})
    {
        DA_Item item;
        item.name = name;
        item.value = value;
        item.binder = binder;
        item.folder = folder;
        return save(item);
    }
    // The list as the main window has it: queried and sorted (by name here).
    QList<const DA_Item*> list()
    {
        archive.store->RunListQuery();
        QList<const DA_Item*> documents;
        for (int r = 0; r < archive.store->items.size(); ++r)
            documents << &archive.store->items.displayed(r);
        return documents;
    }
    QString write(const reports::Request& request, const QString& name = QStringLiteral("r.pdf"))
    {
        const QString path = archive.folder.file(name);
        const reports::Result result = reports::WriteReport(request, path);
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(result.path, path);
        return path;
    }

    std::list<DA_Item> saved;
};

} // namespace reporttest
