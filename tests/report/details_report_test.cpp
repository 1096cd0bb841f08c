/*
 * Writes details reports to real PDF files and reads them back, checking the words in reading
 * order, the page breaks, the positions on the page and the embedded fonts. Most tests save
 * documents through a Rig, take its list, wrap it with detailsOf and open the written file with
 * the probe. The list has to be taken after the saves, since the request holds pointers to the
 * items that the query loaded. Other tests go through GenerateReport, which picks documents by
 * scope and row, or check the output names and what a failed write leaves on disk.
 */
#include "ReportRig.h"
#include "pdf/ReportFonts.h"

#include <QDir>
#include <QFile>

using namespace reporttest;

namespace {

// A document with all the printed fields filled and two attachments: one complete, the other with
// nothing to print but its code. The odd blanks and line breaks are there to be trimmed.
DA_Item fullDocument()
{
    DA_Item d;
    d.name = QStringLiteral("Alfa umowa najmu");
    d.number = QStringLiteral("FV/1/2024");
    d.issuer = QStringLiteral("Zakład Energetyczny");
    d.placeOfIssue = QStringLiteral("Łódź");
    d.value = QStringLiteral("1 234,50");
    d.issueDate = QStringLiteral("2024-01-15");
    d.expiryDate = QStringLiteral("2025-01-15");
    d.binder = QStringLiteral("Umowy");
    d.folder = QStringLiteral("Mieszkanie");
    d.notes = QStringLiteral("pierwsza linia\ndruga linia\ntrzecia linia");
    P_DocFile full;
    full.Code = QStringLiteral("Umowa");
    full.Number = QStringLiteral("U-7");
    full.Notes = QStringLiteral("  podpisana\n");
    // The printed file name joins the title given here with the extension of the stored name, so
    // this one appears as "Skan umowy.pdf".
    full.AddFile(QStringLiteral("Skan umowy"), QStringLiteral("{A1}.pdf"), false, {});
    full.AddFile(QStringLiteral("Aneks"), QStringLiteral("{B2}.jpg"), false, {});
    P_DocFile codeOnly;
    codeOnly.Code = QStringLiteral("Faktura");
    // Notes made only of white space count as empty and must not produce a notes row.
    codeOnly.Notes = QStringLiteral(" \n ");
    d.attachments() << full << codeOnly;
    return d;
}

// Leaves the options at their defaults, so a test changes only what it is about. The request keeps
// pointers, so the items must stay alive and in place until the report is written.
reports::Request detailsOf(const QList<const DA_Item*>& documents)
{
    reports::Request r;
    r.kind = reports::Kind::Details;
    r.documents = documents;
    return r;
}

} // namespace

TEST(DetailsReport, FieldsCaptionsAndAttachmentsInPrintOrder)
{
    Rig rig;
    rig.save(fullDocument());
    auto doc = probe::open(rig.write(detailsOf(rig.list())));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 1);
    EXPECT_EQ(probe::pageSize(*doc, 0), QSizeF(595, 842));
    const QString page = text(*doc, 0);
    // missingInOrder looks for each fragment after the end of the one before, so this checks the
    // order as well as the presence. An empty result means that nothing was missing; otherwise it
    // is the first fragment not found.
    EXPECT_EQ(missingInOrder(page, {"Alfa umowa najmu", "Numer / ID: FV/1/2024", "Wystawca: Zakład Energetyczny",
                                    "Miejsce wystawienia: Łódź", "Wartość: 1 234,50", "Data wystawienia: 2024-01-15",
                                    "Data ważności: 2025-01-15", "Segregator: Umowy", "Teczka: Mieszkanie",
                                    "Załączniki: 2", "Opis: pierwsza linia", "druga linia", "trzecia linia",
                                    "Załączniki (2)", "1) Umowa", "Kod: U-7", "Uwagi: podpisana",
                                    "Dołączone pliki: (1/2) Skan umowy.pdf", "(2/2) Aneks.jpg", "2) Faktura",
                                    footer(1)}),
              QString())
        << page.toStdString();
    // A three-line description names its caption once; an attachment with nothing
    // but a code prints only its numbered code row.
    EXPECT_EQ(page.count(QStringLiteral("Opis:")), 1);
    // Only the first attachment has a number, and its notes are the only ones with text, so each
    // of these captions may appear once.
    EXPECT_EQ(page.count(QStringLiteral("Kod:")), 1);
    EXPECT_EQ(page.count(QStringLiteral("Uwagi:")), 1);
    // Nothing may stand between the second attachment's code row and the footer, neither an empty
    // notes row nor an empty list of files.
    EXPECT_TRUE(page.endsWith(QStringLiteral("2) Faktura ") + footer(1))) << page.toStdString();
}

TEST(DetailsReport, EveryDocumentStartsAPageAndLongOnesContinue)
{
    Rig rig;
    rig.save(fullDocument());
    DA_Item empty;
    empty.name = QStringLiteral("Beta pusty");
    rig.save(empty);
    DA_Item longOne;
    longOne.name = QStringLiteral("Gamma długi opis");
    QStringList lines;
    // Ninety lines are more than one page holds, which forces the description onto a second page.
    for (int i = 1; i <= 90; ++i)
        lines << QStringLiteral("wiersz %1").arg(i);
    longOne.notes = lines.join(QChar('\n'));
    rig.save(longOne);

    const QString path = rig.write(detailsOf(rig.list()));
    auto doc = probe::open(path);
    ASSERT_TRUE(doc);
    // One page each for Alfa and Beta and two for Gamma, whose description does not fit on one.
    ASSERT_EQ(doc->numPages(), 4);
    // The fourth page opens with a line of the description itself, so neither the title nor a
    // caption is repeated at the top of a continuation.
    const QStringList firstWords = {"Alfa", "Beta", "Gamma", "wiersz"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(probe::pageSize(*doc, i), QSizeF(595, 842)) << i;
        const QString page = text(*doc, i);
        EXPECT_TRUE(page.startsWith(firstWords[i])) << page.toStdString();
        EXPECT_TRUE(page.endsWith(footer(i + 1))) << page.toStdString();
    }
    // Empty fields still show their captions; no attachments: "-" and no table.
    EXPECT_EQ(missingInOrder(text(*doc, 1), {"Beta pusty", "Numer / ID:", "Wystawca:", "Data ważności:", "Teczka:",
                                             "Załączniki: -", "Opis:", footer(2)}),
              QString());
    EXPECT_FALSE(text(*doc, 1).contains(QStringLiteral("Załączniki (")));
    // The long description runs on, in order, without repeating its caption.
    const QString both = text(*doc, 2) + QChar(' ') + text(*doc, 3);
    // The blank at the end of each fragment keeps "wiersz 9" from being satisfied by "wiersz 90"
    // if the shorter line were lost.
    QStringList expected;
    for (int i = 1; i <= 90; ++i)
        expected << QStringLiteral("wiersz %1 ").arg(i);
    EXPECT_EQ(missingInOrder(both + QChar(' '), expected), QString());
    EXPECT_EQ(both.count(QStringLiteral("Opis:")), 1);

    // Fonts: both styles of the report font, embedded.
    const auto fonts = doc->fonts();
    // The regular and the bold style are separate fonts in the file, hence at least two.
    ASSERT_GE(fonts.size(), 2);
    bool bold = false;
    for (const auto& f : fonts) {
        EXPECT_TRUE(f.isEmbedded()) << f.name().toStdString();
        // The family name is checked only when Tahoma was loaded, since a machine without it
        // prints in another font. Embedding and the bold style are required either way.
        if (reportfonts::tahomaLoaded()) {
            EXPECT_TRUE(f.name().contains(QStringLiteral("Tahoma"))) << f.name().toStdString();
        }
        bold = bold || f.name().contains(QStringLiteral("Bold"), Qt::CaseInsensitive);
    }
    EXPECT_TRUE(bold);
}

TEST(DetailsReport, ManyFilesOfOneAttachmentBreakAcrossPagesWithoutLoss)
{
    Rig rig;
    DA_Item d;
    d.name = QStringLiteral("Delta skany");
    P_DocFile scans;
    scans.Code = QStringLiteral("Skany");
    // All the files belong to one attachment, so the break has to fall inside its list of files
    // and not between two attachments.
    for (int i = 1; i <= 120; ++i)
        scans.AddFile(QStringLiteral("strona%1").arg(i), QStringLiteral("{S%1}.jpg").arg(i), false, {});
    d.attachments() << scans;
    rig.save(d);
    auto doc = probe::open(rig.write(detailsOf(rig.list())));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 2);
    // The fragments carry both the running number and the total, from "(1/120) strona1.jpg" to
    // "(120/120) strona120.jpg", so a file dropped or swapped at the page break is reported by
    // name.
    QStringList expected;
    for (int i = 1; i <= 120; ++i)
        expected << QStringLiteral("(%1/120) strona%1.jpg").arg(i);
    EXPECT_EQ(missingInOrder(allText(*doc), expected), QString());
    EXPECT_TRUE(text(*doc, 1).endsWith(footer(2)));
}

// Margins, the top margin and the header move the content; the footer rule spans
// the printable width.
TEST(DetailsReport, MarginsTopMarginAndHeaderPlaceTheContent)
{
    // Margin setting 0 gives 1.5 cm on both sides, 1 gives 2.0 and 1.0, and 2 gives 2.5 and 1.0.
    // Each step of the top margin lowers the title by 0.5 cm and a header adds another 0.5. The
    // last row adds them up: two steps are 1.0 cm, plus 0.5 for the header, makes 1.5.
    struct Case
    {
        int margins, top;
        const char* header;
        double left, right, titleDrop;   // cm; titleDrop: below the plain 1.5 cm top
    } cases[] = {
        {0, 0, "", 1.5, 1.5, 0.0},
        {1, 0, "", 2.0, 1.0, 0.0},
        {2, 0, "", 2.5, 1.0, 0.0},
        {0, 1, "", 1.5, 1.5, 0.5},
        {0, 2, "", 1.5, 1.5, 1.0},
        {0, 0, "Biuro rachunkowe", 1.5, 1.5, 0.5},
        {1, 2, "Biuro rachunkowe", 2.0, 1.0, 1.5},
    };
    Rig rig;
    rig.save(QStringLiteral("Omega"));
    const QList<const DA_Item*> documents = rig.list();
    // Stays negative until the first case sets it. That case must remain the plain one, with no
    // top margin step and no header, because the later drops are measured from it.
    double plainTop = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.margins).arg(c.top).arg(c.header).toStdString());
        reports::Request r = detailsOf(documents);
        r.options.margins = c.margins;
        r.options.topMargin = c.top;
        r.options.header = QString::fromUtf8(c.header);
        auto doc = probe::open(rig.write(r));
        ASSERT_TRUE(doc);
        const QRectF title = boxOf(*doc, 0, QStringLiteral("Omega"));
        // boxOf gives an empty box when the word is missing; stopping here keeps the position
        // checks from measuring that box.
        ASSERT_FALSE(title.isEmpty());
        EXPECT_NEAR(title.left(), cm(c.left), 0.8);
        if (plainTop < 0)
            plainTop = title.top();
        EXPECT_NEAR(title.top() - plainTop, cm(c.titleDrop), 0.5);
        const QString page = text(*doc, 0);
        EXPECT_EQ(page.startsWith(QStringLiteral("Biuro rachunkowe Omega")), !r.options.header.isEmpty());

        // Rules at 4 pixels a point: the footer rule 1.5 cm above the bottom edge
        // spans the margins; a header rule lies on the top margin only with a header.
        const QImage image = probe::render(*doc, 0, 288);
        // Finds the leftmost and rightmost dark pixel near a height given in points and returns
        // them in points. It looks at five pixel rows, two above and two below, so a thin rule is
        // still found when rounding shifts it by up to half a point. The second argument skips
        // everything left of it: 300 points start the search at pixel 1200.
        auto inkSpan = [&](double yPt, double fromXPt = 0) {
            int first = -1, last = -1;
            for (int dy = -2; dy <= 2; ++dy) {
                const int y = int(std::lround(yPt * 4)) + dy;
                for (int x = int(fromXPt * 4); x < image.width(); ++x)
                    if (image.pixelColor(x, y).lightness() < 235) {
                        first = first < 0 ? x : std::min(first, x);
                        last = std::max(last, x);
                    }
            }
            // A negative start tells the caller that there was no ink. Adding 1 to the last column
            // gives the right edge of that pixel, not its left one.
            return std::pair{first < 0 ? -1.0 : first / 4.0, (last + 1) / 4.0};
        };
        // On a page 842 points high this looks at about 799.5 points from the top, which is pixel
        // row 3198.
        const auto [from, to] = inkSpan(842 - cm(1.5));
        EXPECT_NEAR(from, cm(c.left), 1.0);
        EXPECT_NEAR(to, 595 - cm(c.right), 1.0);
        const double topMargin = cm(c.top == 0 ? 1.5 : c.top == 1 ? 2.0 : 2.5);
        // Right of the title, which starts on the top margin itself.
        EXPECT_EQ(inkSpan(topMargin, 300).first >= 0, !r.options.header.isEmpty());
    }
}

// The main window's entry: scopes, output names in the temporary folder, settings.
TEST(DetailsReport, GenerateReportScopesAndOutputNames)
{
    Rig rig;
    rig.save(QStringLiteral("Anna: umowa/2024"));
    rig.save(QStringLiteral("Bartosz"));
    rig.save(QStringLiteral("Celina"));
    // Called for what it does to the store, not for its result: the query fills and sorts the
    // list, making Anna row 0, Bartosz row 1 and Celina row 2. The row numbers below refer to that
    // order.
    rig.list();
    DA_Baza& store = *rig.archive.store;
    store.state().settings.reportHeader = QStringLiteral("Nagłówek biura");
    const QString temp = rig.archive.state.tempFolder;
    ASSERT_FALSE(temp.isEmpty());

    // Without rows there is nothing to print: the call reports NoDocumentChosen with a message for
    // the user, and the temporary folder stays empty.
    const auto none = reports::GenerateReport(store, reports::Kind::Details, reports::Scope::Chosen,
                                              reports::Orientation::Upright, {});
    EXPECT_EQ(none.status, reports::Result::NoDocumentChosen);
    EXPECT_EQ(none.error, QStringLiteral("Zaznacz dokument na liście!"));
    EXPECT_TRUE(QDir(temp).entryList(QDir::Files).isEmpty());

    struct Case
    {
        // The rows are deliberately out of order. With {2, 0} the Chosen scope prints Anna alone,
        // AllSelected prints Anna and then Celina as in the list, and AllOfList ignores the rows
        // altogether.
        reports::Kind kind;
        reports::Scope scope;
        QList<int> rows;
        const char* file;
        QStringList titles;   // first words of the pages / rows, in order
        QSizeF size;
    } cases[] = {
        {reports::Kind::Details, reports::Scope::Chosen, {2, 0}, "Anna_ umowa_2024.pdf", {"Anna:"}, {595, 842}},
        {reports::Kind::Details, reports::Scope::AllSelected, {2, 0}, "lista dokumentów.pdf", {"Anna:", "Celina"}, {595, 842}},
        {reports::Kind::Details, reports::Scope::AllOfList, {1}, "lista dokumentów.pdf", {"Anna:", "Bartosz", "Celina"}, {595, 842}},
        {reports::Kind::List, reports::Scope::AllSelected, {1, 2}, "lista dokumentów.pdf", {"Bartosz", "Celina"}, {842, 595}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto result = reports::GenerateReport(store, c.kind, c.scope, reports::Orientation::Sideways, c.rows);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        EXPECT_EQ(result.path, QDir(temp).filePath(QString::fromUtf8(c.file)));
        auto doc = probe::open(result.path);
        ASSERT_TRUE(doc);
        EXPECT_EQ(probe::pageSize(*doc, 0), c.size) << "details are always upright";
        // Details give one page per document here, so titles are matched page by page. The list
        // puts its documents on one page, where the order of the rows is checked, and Anna, whose
        // row was not selected, must be absent.
        if (c.kind == reports::Kind::Details) {
            ASSERT_EQ(doc->numPages(), c.titles.size());
            for (int i = 0; i < doc->numPages(); ++i)
                EXPECT_TRUE(text(*doc, i).startsWith(QStringLiteral("Nagłówek biura ") + c.titles[i]));
        } else {
            EXPECT_EQ(missingInOrder(text(*doc, 0), c.titles), QString());
            EXPECT_FALSE(text(*doc, 0).contains(QStringLiteral("Anna")));
        }
    }
}

TEST(DetailsReport, OutputFileNames)
{
    // Both list scopes use a fixed name whatever the document is called. Chosen uses the trimmed
    // name, then the own number when the name is blank, then "dokument". In the path-like case
    // each slash and the bar become underscores, giving ".._.._etc_a_b", and the leading dot is
    // replaced as well.
    struct Case
    {
        reports::Scope scope;
        const char* name;
        const char* own;
        const char* expected;
    } cases[] = {
        {reports::Scope::AllOfList, "x", "", "lista dokumentów.pdf"},
        {reports::Scope::AllSelected, "x", "", "lista dokumentów.pdf"},
        {reports::Scope::Chosen, "  Umowa najmu  ", "", "Umowa najmu.pdf"},
        {reports::Scope::Chosen, "../../etc/a|b", "", "_._.._etc_a_b.pdf"},   // never hidden either
        {reports::Scope::Chosen, "", "SAD 12/3", "SAD 12_3.pdf"},
        {reports::Scope::Chosen, "   ", "", "dokument.pdf"},
    };
    for (const Case& c : cases) {
        DA_Item d;
        d.name = QString::fromUtf8(c.name);
        d.ownNumber = QString::fromUtf8(c.own);
        EXPECT_EQ(reports::OutputFileName(c.scope, &d), QString::fromUtf8(c.expected)) << c.name;
    }
}

TEST(DetailsReport, EmptySelectionGivesOnePageWithTheFrameOnly)
{
    Rig rig;
    // With no documents the writer still produces a valid one-page file that carries the header
    // and the footer.
    reports::Request r = detailsOf({});
    r.options.header = QStringLiteral("Nagłówek");
    auto doc = probe::open(rig.write(r));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 1);
    EXPECT_EQ(text(*doc, 0), QStringLiteral("Nagłówek ") + footer(1));
}

TEST(DetailsReport, AFailedWriteKeepsTheOldFile)
{
    Rig rig;
    rig.save(fullDocument());
    const QString path = rig.archive.folder.file(QStringLiteral("stary.pdf"));
    ASSERT_TRUE(testsupport::writeAll(path, "stara zawartość"));
    reports::Result result;
    {
        // The limit lives only inside these braces, so it affects the write but not the checks
        // that follow. At 2000 bytes the report cannot be completed.
        testsupport::FileSizeLimit limit(2000);
        result = reports::WriteReport(detailsOf(rig.list()), path);
    }
    EXPECT_EQ(result.status, reports::Result::WriteFailed);
    EXPECT_FALSE(result.error.isEmpty());
    // The old bytes must survive unchanged, so a failed write may not have truncated or partly
    // replaced the target.
    EXPECT_EQ(testsupport::readAll(path), QByteArray("stara zawartość"));
    // The pattern has a wildcard on both sides and hidden files are included, so a leftover
    // partial file named after the target would show up next to it.
    EXPECT_EQ(QDir(rig.archive.folder.path()).entryList({"*stary.pdf*"}, QDir::Files | QDir::Hidden), QStringList{"stary.pdf"});
}
