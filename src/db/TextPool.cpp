#include "db/TextPool.h"

namespace {
constexpr qsizetype kLongest = 64;      // longer texts rarely repeat
constexpr qsizetype kProbe = 512;       // texts read before the pool judges its column
constexpr size_t kMostTexts = 16384;    // a bound on what a pool keeps
} // namespace

QString TextPool::text(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString::fromUtf8(bytes);
    if (!m_pooling || bytes.size() > kLongest)
        return QString::fromUtf8(bytes);
    ++m_seen;
    const std::string_view key(bytes.data(), size_t(bytes.size()));
    if (const auto it = m_texts.find(key); it != m_texts.end())
        return it->second;
    QString decoded = QString::fromUtf8(bytes);
    if (m_seen == kProbe && m_texts.size() * 2 > size_t(kProbe)) {
        // Mostly distinct (numbers, values, notes): pooling would only cost.
        m_pooling = false;
        m_texts.clear();
        return decoded;
    }
    if (m_texts.size() < kMostTexts)
        m_texts.emplace(key, decoded);
    return decoded;
}
