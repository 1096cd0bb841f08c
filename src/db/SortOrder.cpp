#include "db/SortOrder.h"
#include "db/Columns.h"
#include "db/DocumentRecord.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

namespace {

QLocale userLocale()
{
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::Polish, QLocale::Poland) : locale;
}

} // namespace

SortCollator::SortCollator(const QLocale& locale, Qt::CaseSensitivity cs) : m_collator(locale)
{
    m_collator.setCaseSensitivity(cs);
}

const SortCollator& SortCollator::forUser()
{
    static const SortCollator collator(userLocale());
    return collator;
}

const SortCollator& SortCollator::forUserCaseSensitive()
{
    static const SortCollator collator(userLocale(), Qt::CaseSensitive);
    return collator;
}

QString SortCollator::wordSortText(const QString& text)
{
    if (!text.contains(QChar('-')) && !text.contains(QChar('\'')))
        return text;
    QString s = text;
    s.remove(QChar('-')).remove(QChar('\''));
    return s;
}

int SortCollator::compare(const QString& a, const QString& b) const
{
    return m_collator.compare(wordSortText(a), wordSortText(b));
}

QCollatorSortKey SortCollator::sortKey(const QString& text) const
{
    return m_collator.sortKey(wordSortText(text));
}

namespace {

bool asciiDigits(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    return true;
}

// Keys made of digits alone (values, dates, counts) collate as their characters
// compare, so they need no collation key. An empty key and "!" (a date that is not
// one) are placed as the collator places them, checked once.
bool collatesAsDigits(const SortCollator& collator)
{
    static const bool yes = collator.compare(QString(), QStringLiteral("!")) < 0
        && collator.compare(QStringLiteral("!"), QStringLiteral("0")) < 0
        && collator.compare(QStringLiteral("0"), QStringLiteral("9")) < 0
        && collator.compare(QStringLiteral("09"), QStringLiteral("1")) < 0;
    return yes;
}

// The texts as digits that compare as the collator would, or false when one is not.
bool asDigitKeys(std::vector<QString>& texts)
{
    for (QString& t : texts) {
        t = SortCollator::wordSortText(t);
        if (t == QLatin1String("!"))
            t = QString(1, QChar(1));   // below every digit, above the empty key
        else if (!asciiDigits(t))
            return false;
    }
    return true;
}

// Digit keys of up to 17 characters as integers that order as the texts do: each
// character one base-12 digit (the end of the text 0, the "\1" of a non-date 1,
// '0'..'9' 2..11), so a shorter text sorts before the longer ones it begins.
bool packDigitKeys(const std::vector<QString>& texts, std::vector<quint64>& packed)
{
    constexpr int kWidth = 17;   // 12^17 fits in 64 bits
    packed.resize(texts.size());
    for (size_t k = 0; k < texts.size(); ++k) {
        const QString& t = texts[k];
        if (t.size() > kWidth)
            return false;
        quint64 v = 0;
        for (int p = 0; p < kWidth; ++p) {
            v *= 12;
            if (p < t.size())
                v += t.at(p).unicode() == 1 ? 1 : quint64(t.at(p).unicode() - u'0') + 2;
        }
        packed[k] = v;
    }
    return true;
}

// Ties: the older document (higher position) first, so that reversing gives newer first.
QList<int> orderByPackedKeys(const std::vector<quint64>& packed, const std::vector<int>& distinct, bool ascending)
{
    std::vector<std::pair<quint64, int>> keyed(distinct.size());
    for (size_t i = 0; i < distinct.size(); ++i)
        keyed[i] = {packed[size_t(distinct[i])], int(i)};
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    QList<int> order(qsizetype(keyed.size()));
    for (size_t i = 0; i < keyed.size(); ++i)
        order[qsizetype(ascending ? i : keyed.size() - 1 - i)] = keyed[i].second;
    return order;
}

} // namespace

QList<int> sortedOrder(const QList<DA_Item>& records, int code, bool ascending)
{
    const int n = int(records.size());
    const SortCollator& collator = SortCollator::forUser();
    // A column holds few distinct texts (names, dates, counts repeat): one key per
    // distinct text, ranked once, then the documents are ordered by rank, which
    // compares as fast as an integer. Mostly distinct texts (values) gain nothing from
    // it and pay for the hashing: when most of the first texts differ, the rest are
    // taken as they come.
    constexpr int kProbe = 20000;
    bool repeats = true;
    const bool dateColumn = code == 1004 || code == 1005;
    QHash<QString, int> distinctOf;
    std::vector<QString> texts;
    std::vector<int> distinct(n);
    texts.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (repeats && i == kProbe && texts.size() * 2 > size_t(i)) {
            repeats = false;
            distinctOf.clear();
        }
        if (dateColumn && repeats) {
            // Dates repeat: a key is made once per distinct date text (texts of different
            // forms may still give equal keys, which rank equal below).
            const QString& date = code == 1004 ? records.at(i).issueDate : records.at(i).expiryDate;
            auto it = distinctOf.find(date);
            if (it == distinctOf.end()) {
                it = distinctOf.insert(date, int(texts.size()));
                texts.push_back(Columns::cellText(records.at(i), code, false));
            }
            distinct[i] = *it;
            continue;
        }
        QString text = Columns::cellText(records.at(i), code, false);
        if (!repeats) {
            distinct[i] = int(texts.size());
            texts.push_back(std::move(text));
            continue;
        }
        auto it = distinctOf.find(text);
        if (it == distinctOf.end()) {
            it = distinctOf.insert(text, int(texts.size()));
            texts.push_back(std::move(text));
        }
        distinct[i] = *it;
    }
    distinctOf.clear();

    // Values, dates and counts compare as plain digit strings; other texts by their
    // collation keys, which are costly to make but quick to compare.
    const bool numericKey = code == 100 || code == 1004 || code == 1005 || code == 1008;
    std::vector<QCollatorSortKey> keys;
    std::function<int(int, int)> compare;
    if (numericKey && collatesAsDigits(collator) && asDigitKeys(texts)) {
        // Most keys fit in an integer: a million documents sort in a fraction of a second.
        if (std::vector<quint64> packed; packDigitKeys(texts, packed))
            return orderByPackedKeys(packed, distinct, ascending);
        compare = [&](int a, int b) { return QStringView(texts[a]).compare(QStringView(texts[b])); };
    } else {
        keys.reserve(texts.size());
        for (const QString& t : texts)
            keys.push_back(collator.sortKey(t));
        compare = [&](int a, int b) { return keys[a].compare(keys[b]); };
    }

    std::vector<int> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    // Ties: the older document (higher position) first, so that reversing gives newer first.
    if (texts.size() * 2 > size_t(n)) {
        // Ranking would sort nearly as many keys twice.
        std::sort(idx.begin(), idx.end(), [&](int a, int b) {
            const int c = compare(distinct[a], distinct[b]);
            return c != 0 ? c < 0 : a > b;
        });
    } else {
        std::vector<int> byKey(texts.size());
        std::iota(byKey.begin(), byKey.end(), 0);
        std::sort(byKey.begin(), byKey.end(), [&](int a, int b) { return compare(a, b) < 0; });
        // Texts whose keys compare equal (e.g. differing only in case) share a rank.
        std::vector<int> rank(texts.size());
        for (size_t k = 0; k < byKey.size(); ++k)
            rank[byKey[k]] = k > 0 && compare(byKey[k], byKey[k - 1]) == 0 ? rank[byKey[k - 1]] : int(k);
        std::sort(idx.begin(), idx.end(), [&](int a, int b) {
            const int ra = rank[distinct[a]];
            const int rb = rank[distinct[b]];
            return ra != rb ? ra < rb : a > b;
        });
    }
    if (!ascending)
        std::reverse(idx.begin(), idx.end());
    return QList<int>(idx.begin(), idx.end());
}

QList<int> attachmentOrder(const P_DocFiles& attachments, int code, bool ascending)
{
    QList<int> idx(attachments.size());
    std::iota(idx.begin(), idx.end(), 0);
    const SortCollator& collator = SortCollator::forUserCaseSensitive();
    auto compare = [&](const P_DocFile& a, const P_DocFile& b) -> int {
        switch (code) {
        case 2001: return collator.compare(a.Code, b.Code);
        case 2002: return collator.compare(a.Number, b.Number);
        case 2003: return collator.compare(a.Notes, b.Notes);
        case 2004: return int(a.Files.size()) - int(b.Files.size());
        default: return 0;
        }
    };
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        const int c = compare(attachments.at(a), attachments.at(b));
        return ascending ? c < 0 : c > 0;
    });
    return idx;
}
