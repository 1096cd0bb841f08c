#pragma once
#include <QByteArrayView>
#include <QString>

#include <string>
#include <string_view>
#include <unordered_map>

// Shares one QString among the equal texts of a column while a list is read: binders,
// issuers, places and dates repeat across thousands of documents, and a shared text
// costs no heap block and no decoding. A column whose texts mostly differ soon stops
// being pooled, so it pays only for a short probe.
class TextPool
{
public:
    // The text of bytes (UTF-8), shared with an equal earlier one where there is one.
    QString text(QByteArrayView bytes);

private:
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
    qsizetype m_seen = 0;
    bool m_pooling = true;
};
