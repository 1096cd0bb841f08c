// The window's side of the files' text: the background reader with its status-area
// indicator, and the matched file with its excerpt under the document title.
#include "UiRig.h"
#include "app/AttachmentCommands.h"
#include "app/FileTextWorker.h"
#include "db/FileTextTable.h"
#include "pdf/PDFManager.h"
#include "ui/main/AttachmentPanel.h"
#include "ui/main/FileTextStatus.h"

#include <QLabel>
#include <QTableView>
#include <QToolButton>

using namespace uitest;
using testsupport::RecordingDialogs;

namespace {

// Draws the line as real text in a font instead of a picture of it, which gives the background
// reader something to extract. SaveToFile's result is handed back for the caller to assert.
bool writeTextPdf(const QString& path, const QString& line)
{
    PDFManager pdf;
    pdf.BeginDocument(false);
    const int font = pdf.SetFont(QStringLiteral("Tahoma"), QString());
    pdf.DrawTextBox(font, line, 0, 60, 60, 460, 0, 12, true, false);
    return pdf.SaveToFile(path);
}

using Started = StartedWindow;

} // namespace

TEST(FileTextWindow, AttachedFilesAreReadInTheBackgroundAndTheHitIsShownUnderTheTitle)
{
    Started s;
    QTemporaryDir source;
    const QString pdf = source.filePath("gwarancja.pdf");
    ASSERT_TRUE(writeTextPdf(pdf, QStringLiteral("Karta gwarancyjna pralki automatycznej, numer seryjny 4471")));
    DA_Item doc = s.rig->add(1, "Gwarancja");
    ASSERT_TRUE(AttachmentCommands(s.rig->baza).AppendFromFiles(doc, {pdf}));
    // The file was attached after the window had started, so the worker is woken by hand. Reading
    // runs in the background, hence the two waits: the count in the table first, then the
    // indicator, which may hide a little later.
    s.rig->window.fileTextWorker()->wake();
    EXPECT_TRUE(QTest::qWaitFor([&] { return FileTextTable::counts(s.rig->dm).read == 1; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.rig->window.fileTextStatus()->isVisible(); }, 5000));

    auto* search = s.rig->find<QLineEdit>("ButtonedEditFiltr");
    // Neither word is in the document's name, so the match has to come from the PDF. The query is
    // in capitals while the file says "pralki", so case must not matter.
    search->setText(QStringLiteral("PRALKI 4471"));
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(s.rig->baza.items.size(), 1);
    s.rig->find<QTableView>("ListViewItems")->selectRow(0);
    s.rig->window.TimerShowInfoDokTimer();
    QLabel* hit = s.rig->window.attachmentPanel()->textHit();
    EXPECT_FALSE(hit->isHidden());
    EXPECT_TRUE(hit->text().contains(QStringLiteral("<i>gwarancja / gwarancja</i>"))) << hit->text().toStdString();
    // Each matched word is marked on its own and keeps the spelling of the file, not that of the
    // query.
    EXPECT_TRUE(hit->text().contains(QStringLiteral("<b><u>pralki</u></b>"))) << hit->text().toStdString();
    EXPECT_TRUE(hit->text().contains(QStringLiteral("<b><u>4471</u></b>"))) << hit->text().toStdString();

    // A search the fields answer alone shows no file.
    search->setText(QStringLiteral("Gwarancja"));
    QTest::keyClick(search, Qt::Key_Return);
    s.rig->find<QTableView>("ListViewItems")->selectRow(0);
    s.rig->window.TimerShowInfoDokTimer();
    EXPECT_TRUE(hit->isHidden());
}

TEST(FileTextWindow, TheIndicatorCountsAndPausesTheReader)
{
    Started s;
    FileTextStatus* status = s.rig->window.fileTextStatus();
    // Progress is fed in directly, so the numbers do not depend on real files being read.
    status->showProgress(12, 480);
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->label()->text(), QStringLiteral("Odczytywanie tekstu: 12 z 480"));
    status->pauseButton()->click();
    EXPECT_TRUE(s.rig->window.fileTextWorker()->isPaused());
    EXPECT_TRUE(status->label()->text().endsWith(QStringLiteral("(wstrzymane)")));
    EXPECT_EQ(status->pauseButton()->text(), QStringLiteral("Wznów"));
    status->pauseButton()->click();
    EXPECT_FALSE(s.rig->window.fileTextWorker()->isPaused());
    // Done equal to total means finished, and the indicator hides itself.
    status->showProgress(480, 480);
    EXPECT_TRUE(status->isHidden());
}
