// Customs message files that would take the reader down: entities and deep nesting.
#include "ImportFixture.h"
#include "import/CustomsXmlImport.h"
#include "import/CustomsXmlReader.h"

#include <gtest/gtest.h>

using importtest::ImportFixture;

namespace {

// A file of about 10 KB that would grow to 2000 x 4000 = 8,000,000 characters in a single
// attribute once its entity references were expanded.
QByteArray entityBomb()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE DS [<!ENTITY e \"" + QByteArray(4000, 'a') + "\">]>\n"
                     "<DS><DeklaracjaSkrocona NrWlasny=\"DS/1\" OpisTowaru=\"";
    for (int i = 0; i < 2000; ++i)
        xml += "&e;";
    return xml + "\"><MiejsceData Data=\"2015-04-10\"/></DeklaracjaSkrocona></DS>";
}

QByteArray nested(int depth)
{
    QByteArray xml = "<?xml version=\"1.0\"?><DS><DeklaracjaSkrocona NrWlasny=\"DS/2\">";
    // A level costs 7 bytes, three for the opening tag and four for the closing one; the 64 leaves
    // room for the two outer closing tags.
    xml.reserve(xml.size() + depth * 7 + 64);
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml + "</DeklaracjaSkrocona></DS>";
}

// Joins the import fixture to gtest's base class, so the test bodies can use archive, write and
// count directly.
struct XmlShape : ImportFixture, ::testing::Test {};

TEST_F(XmlShape, RefusedFilesStopTheBatchAndStoreNothing)
{
    // The name becomes the file's name on disk, and the reason is a piece of text that its message
    // must contain.
    struct Case { const char* name; QByteArray xml; const char* reason; };
    const QList<Case> cases = {
        {"bomb.xml", entityBomb(), "DOCTYPE"},
        {"plain_doctype.xml", "<?xml version=\"1.0\"?><!DOCTYPE DS><DS/>", "DOCTYPE"},
        {"deep.xml", nested(200000), "zagnieżdżenie"},
    };
    for (const Case& c : cases) {
        const QString path = write(c.name, c.xml);
        const CustomsImportResult result = importCustomsXmlFiles(*archive.store, {path});
        EXPECT_TRUE(result.stopped) << c.name;
        EXPECT_EQ(result.importedCount, 0) << c.name;
        ASSERT_EQ(result.files.size(), 1);
        EXPECT_EQ(result.files[0].status, XmlFileOutcome::Stopped) << c.name;
        EXPECT_TRUE(result.files[0].messages.join(' ').contains(QString::fromUtf8(c.reason))) << c.name;
        EXPECT_TRUE(QFile::exists(path)) << "a refused file stays where it was";
    }
    // Counted once after all the cases, so a document stored by an earlier refused file would
    // still show here.
    EXPECT_EQ(count(), 0);
}

TEST(XmlShapeCheck, NestingUpToTheLimitPasses)
{
    const auto at = [](int depth) {
        QByteArray xml = "<r>";   // the root counts as one level
        // Starting at 1 leaves a level for the root: at(1) is just the root element, and at(3)
        // nests two more inside it.
        for (int i = 1; i < depth; ++i)
            xml += "<a>";
        for (int i = 1; i < depth; ++i)
            xml += "</a>";
        return checkXmlShape(xml + "</r>");
    };
    // An empty reason means the shape is accepted. The limit is inclusive: exactly kMaxXmlDepth
    // levels pass and one more is refused.
    EXPECT_TRUE(at(kMaxXmlDepth).reason.isEmpty());
    EXPECT_FALSE(at(kMaxXmlDepth + 1).reason.isEmpty());
}

} // namespace
