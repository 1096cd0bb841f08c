// The main window's help entries, language flags and pictures.
#include "UiRig.h"
#include "lang/LangAdmin.h"
#include "TestFolders.h"
#include "ui/icons/ProgramIcons.h"

#include <QAction>
#include <QDesktopServices>
#include <QImage>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

using namespace uitest;
using testsupport::RecordingDialogs;

namespace {

// This destructor runs before that of StartedWindow, so rig can still be used in it. langAdmin()
// is reached without the window, so a language left at English could last beyond the test that
// chose it.
struct Started : StartedWindow
{
    // The window's language goes back to Polish before the window closes.
    ~Started() { langAdmin().SetLanguage(rig->state.configFolder, "PL"); }
};

class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    // Qt calls the slot by its name for file addresses, which is why the class needs Q_OBJECT and
    // the .moc include at the end. The destructor unsets the handler, so later file addresses go
    // to the desktop again.
    OpenedUrls() { QDesktopServices::setUrlHandler("file", this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

TEST(HelpEntries, OpenTheShippedManualAndNameAMissingFile)
{
    Started s;
    OpenedUrls opened;
    // The test program lives in the build folder, beside its staged share/skrytnik/.
    const QString help = s.rig->state.programDataFolder + "help/";
    ASSERT_TRUE(QFileInfo(help + "index.html").isFile()) << help.toStdString();

    s.rig->find<QAction>("Pomocdoprogramu1")->trigger();
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.last(), QUrl::fromLocalFile(help + "index.html"));
    EXPECT_TRUE(s.dialogs.messages.isEmpty());

    // Without the shipped files (the PDF is left out of builds without weasyprint) the
    // user is told which file is missing instead of nothing happening.
    testsupport::TempFolder empty;
    // The trailing slash is needed because "help/" is appended straight to this folder.
    s.rig->state.programDataFolder = empty.path() + "/";
    s.rig->find<QAction>("PomocformatPDF1")->trigger();
    // Still the one address from before: a missing file is not handed to the desktop.
    EXPECT_EQ(opened.urls.size(), 1);
    ASSERT_EQ(s.dialogs.messages.size(), 1);
    EXPECT_TRUE(s.dialogs.messages.last().contains(empty.path() + "/help/help.pdf"));
}

TEST(LanguageFlags, SwitchTheLookupAndWriteNewLinesIntoTheUserConfigFolder)
{
    Started s;
    QToolButton* english = s.rig->find<QToolButton>("Image3");
    QToolButton* polish = s.rig->find<QToolButton>("Image2");
    ASSERT_TRUE(english && polish);
    EXPECT_TRUE(english->isVisible());
    EXPECT_FALSE(english->icon().isNull());

    english->click();
    EXPECT_EQ(langAdmin().language(), "EN");
    EXPECT_EQ(GetText("KOM", "Czy chcesz zamknąć program?"), "Do you want to close the program?");
    // A text with no translation comes back unchanged, and the lookup adds it to the user's
    // EN.txt, which is read below.
    EXPECT_EQ(GetText("KOM", "Tekst bez tłumaczenia"), "Tekst bez tłumaczenia");

    polish->click();
    EXPECT_EQ(langAdmin().language(), "PL");
    EXPECT_EQ(GetText("KOM", "Pytanie"), "Pytanie");
    const QString userFile = s.home.configFile("LANG/EN.txt");
    // Compares the whole file: a byte order mark, then one line with the NEW_ prefix and CR LF.
    // The translated question is not in it, nor is "Pytanie", which was asked for in Polish.
    EXPECT_EQ(testsupport::readAll(userFile),
              QByteArray("\xEF\xBB\xBF") + QStringLiteral("KOM_Tekst bez tłumaczenia=NEW_Tekst bez tłumaczenia\r\n").toUtf8());
    EXPECT_FALSE(QFileInfo::exists(s.rig->state.programFolder + "LANG")) << "nothing is written beside the program";
}

TEST(ProgramPictures, EveryIconDrawsAndTheImageOnlyButtonsCarryThem)
{
    // The SVG icons need their resource and Qt's SVG icon engine; a missing one draws nothing.
    using ProgramIcons::Id;
    for (Id id : {Id::Application, Id::AttachmentAdd, Id::AttachmentEdit, Id::AttachmentDelete, Id::FileOpen,
                  Id::FileUnlink, Id::Scan, Id::Preview, Id::MailSend, Id::ExportPdf, Id::RotateLeft, Id::RotateRight,
                  Id::Mirror, Id::Settings, Id::Search, Id::SearchClear, Id::Help, Id::FlagPl, Id::FlagEn}) {
        const QImage image = QIcon(ProgramIcons::resourcePath(id)).pixmap(24, 24).toImage();
        ASSERT_FALSE(image.isNull()) << ProgramIcons::resourcePath(id).toStdString();
        // An icon that draws nothing may still give a valid, fully transparent image, so the
        // pixels with some opacity are counted; a 24 by 24 picture has 576 and more than 24 must
        // be painted.
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(painted, 24) << ProgramIcons::resourcePath(id).toStdString();
    }

    Started s;
    // QIcon has no comparison operator, so both icons are drawn at the same size and their pixels
    // compared.
    const auto same = [](const QIcon& a, Id id) {
        return a.pixmap(24, 24).toImage() == ProgramIcons::icon(id).pixmap(24, 24).toImage();
    };
    const struct { const char* name; Id id; } buttons[] = {
        {"ButtonDodaj", Id::AttachmentAdd}, {"ButtonEdytuj", Id::AttachmentEdit}, {"ButtonUsun", Id::AttachmentDelete},
        {"ButtonPrzypisz", Id::FileOpen}, {"ButtonSkanuj", Id::Scan}, {"ButtonUsunPrzypisanie", Id::FileUnlink},
    };
    for (const auto& b : buttons) {
        auto* button = s.rig->find<QPushButton>(b.name);
        ASSERT_NE(button, nullptr);
        // These buttons carry a picture and no text, so a wrong icon would leave nothing on the
        // button to tell it by.
        EXPECT_TRUE(button->text().isEmpty()) << b.name;
        EXPECT_TRUE(same(button->icon(), b.id)) << b.name;
    }
    EXPECT_TRUE(same(s.rig->find<QToolButton>("SpeedButton5")->icon(), Id::Settings));
}

#include "help_language_test.moc"
