// The LIKE matcher of searches: same answers as a plain reference, without blowing up.
#include "db/SqlDialect.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The reference: the pattern as an anchored, case-insensitive regular expression.
bool referenceLike(const QString& pattern, const QString& text)
{
    QString rx;
    for (QChar c : pattern)
        rx += c == '%' ? QStringLiteral(".*") : c == '_' ? QStringLiteral(".") : QRegularExpression::escape(c);
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re.match(text).hasMatch();
}

TEST(LikeMatcher, AgreesWithTheReference)
{
    struct Case { QString pattern; QString text; bool match; };
    const QList<Case> cases = {
        {"%łódź%", "Oddział ŁÓDŹ-Bałuty", true},
        {"%a%b", "xaxb", true},
        {"%a%b", "xaxbx", false},
        {"a_c", "abc", true},
        {"a_c", "ac", false},
        {"%", "", true},
        {"_", "", false},
        {"%%a%%", "bab", true},
        {"%ab%ab%", "abab", true},
        {"%aab", "aaab", true},
        {"%a_b%", "axxb acb", true},
        {"ż%", "Żółw", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unicodeLike(c.pattern, c.text), c.match) << c.pattern.toStdString() << " / " << c.text.toStdString();
        EXPECT_EQ(referenceLike(c.pattern, c.text), c.match) << "reference: " << c.pattern.toStdString();
    }
    // Random short patterns and texts over a small alphabet hit the back-tracking paths.
    QRandomGenerator rng(19);
    const QString alphabet = QStringLiteral("abAB%_ł");
    for (int n = 0; n < 20000; ++n) {
        QString p, t;
        for (int i = rng.bounded(7); i > 0; --i)
            p += alphabet.at(rng.bounded(alphabet.size()));
        for (int i = rng.bounded(9); i > 0; --i)
            t += QStringLiteral("abłŁAB").at(rng.bounded(6));
        ASSERT_EQ(unicodeLike(p, t), referenceLike(p, t)) << p.toStdString() << " / " << t.toStdString();
    }
}

TEST(LikeMatcher, ManyPercentSignsOnALongTextFinish)
{
    // Before, each '%' multiplied the work: this pattern did not finish in minutes.
    const QString text = QString(2000, QChar('a'));
    EXPECT_FALSE(unicodeLike(QStringLiteral("%a%a%a%a%a%a%a%b"), text));
    EXPECT_TRUE(unicodeLike(QStringLiteral("%a%a%a%a%a%a%a%"), text));
}

} // namespace
