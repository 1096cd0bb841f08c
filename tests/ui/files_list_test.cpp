// The attachment list under the document list: rows, separators, states, sorting, columns.
#include "UiRig.h"
#include "TestFolders.h"
#include "base/IniFile.h"
#include "ui/main/FilesListModel.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>

using namespace uitest;
using testsupport::RecordingDialogs;

namespace {

struct FilesRig
{
    FilesRig()
    {
        script.steps = {{SelectionDialogScript::NewAt, {}}};
        rig.start();
        // Each file gets its own content, for example "plik a.jpg", so no two of the four are
        // alike; the attachments are built from this list by position.
        for (const char* name : {"a.jpg", "b.pdf", "c.png", "d.txt"}) {
            sources << source.file(name);
            testsupport::writeAll(sources.last(), QByteArray("plik ") + name);
        }
    }
    ~FilesRig()
    {
        dialogs.answers = {UserDialogs::Yes};
        rig.window.close();
    }

    // Attaches consecutive entries of sources, as many as files says, beginning at first: files 3
    // and first 1 gives b.pdf, c.png and d.txt. first + files may not exceed 4, and files 0 leaves
    // the attachment without a file.
    P_DocFile attachment(const QString& code, const QString& number, const QString& notes, int files, int first = 0)
    {
        P_DocFile a;
        a.Code = code;
        a.Number = number;
        a.Notes = notes;
        for (int k = 0; k < files; ++k)
            EXPECT_TRUE(a.AddFile({}, sources.at(first + k), true, rig.state.attachmentFolder));
        return a;
    }
    // Saves a document with the attachments, shows it selected and fills the attachment list.
    void show(P_DocFiles attachments)
    {
        DA_Item item;
        item.name = "Dokument z plikami";
        item.attachments() = std::move(attachments);
        rig.baza.Save(item);
        rig.window.OdswiezListe(true, item.id());
        rig.window.TimerShowInfoDokTimer();
    }
    QTableView* files() { return rig.find<QTableView>("ListViewPliki"); }
    QStringList columnTexts(int column)
    {
        // Separator rows and the further files of an attachment count too, as empty strings in the
        // code column.
        QStringList out;
        for (int r = 0; r < files()->model()->rowCount(); ++r)
            out << files()->model()->index(r, column).data().toString();
        return out;
    }
    void clickHeader(int section)
    {
        QHeaderView* header = files()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(section) + 5, 5));
    }
    // Reads the property "ruleEnabled", not isEnabled(), which would also be false when a parent
    // widget is disabled. A widget without the property reads as false.
    bool rule(const char* name) { return rig.find<QObject>(name)->property("ruleEnabled").toBool(); }

    PrivateHome home;
    RecordingDialogs dialogs;
    SelectionDialogScript script;
    Rig rig;
    testsupport::TempFolder source;
    QStringList sources;
};

} // namespace

TEST(AttachmentList, RowsFilesAndSeparators)
{
    FilesRig f;
    f.rig.window.resize(1200, 800);
    f.show({f.attachment("Faktura", "1", "x", 3), f.attachment("   ", "2", "", 1, 3), f.attachment("Zdjęcie", "3", "", 0)});
    // Sorted by code: the blank code comes first and reads "[brak nazwy]".
    EXPECT_EQ(f.columnTexts(0), QStringList({"[brak nazwy]", "Faktura", "", "", "", "Zdjęcie"}));
    // Six rows for three attachments: one for d.txt, three for "Faktura", a separator, and one for
    // "Zdjęcie", which has a row although it has no file.
    EXPECT_EQ(f.columnTexts(1), QStringList({"2", "1", "", "", "", "3"}));
    EXPECT_EQ(f.columnTexts(3), QStringList({" (1/1) d.txt", " (1/3) a.jpg", " (2/3) b.pdf", " (3/3) c.png",
                                             "" /* separator after three files */, "" /* no file, nothing after */}));
    // Rows take the colour of their attachment's index, the separator that of the one before it.
    const QList<QColor> colours = {{255, 255, 253}, {255, 255, 225}, {255, 255, 225}, {255, 255, 225},
                                   {255, 255, 225}, {255, 255, 253}};
    // The two colours alternate by attachment, not by row: index 0 ends in 253, index 1 in 225 for
    // its three files and separator, and index 2 in 253 again.
    for (int r = 0; r < colours.size(); ++r)
        EXPECT_EQ(f.files()->model()->index(r, 0).data(Qt::BackgroundRole).value<QBrush>().color(), colours.at(r)) << r;
    // The last column takes the free width.
    EXPECT_GE(f.files()->horizontalHeader()->sectionSize(3), 100);
}

TEST(AttachmentList, SelectionStatesFollowTheRow)
{
    FilesRig f;
    f.show({f.attachment("Pusty", "", "", 0), f.attachment("Pełny", "", "", 1)});
    // The file buttons stay in place, disabled until a row of an attachment is selected.
    auto* panel = f.rig.find<QWidget>("PanelPanelAkcjiZalacznik");
    EXPECT_TRUE(panel->isVisibleTo(&f.rig.window));
    for (const char* name : {"ButtonPrzypisz", "ButtonSkanuj", "ButtonPokaz", "ButtonUsunPrzypisanie"})
        EXPECT_FALSE(f.rule(name)) << name;
    EXPECT_TRUE(f.rule("ButtonDodaj"));
    EXPECT_TRUE(f.rule("ButtonMail"));
    EXPECT_FALSE(f.rule("ButtonEdytuj"));

    struct Case { int row; bool show; };
    // Rows in the default order (code ascending): "Pełny" first, "Pusty" second.
    for (const Case& c : QList<Case>{{1, false}, {0, true}}) {
        f.files()->selectRow(c.row);
        EXPECT_TRUE(panel->isVisibleTo(&f.rig.window));
        // These four need no more than a selected attachment, while the two after the loop also
        // need it to have a file: false for "Pusty", true for "Pełny".
        for (const char* name : {"ButtonPrzypisz", "ButtonSkanuj", "ButtonEdytuj", "ButtonUsun"})
            EXPECT_TRUE(f.rule(name)) << name;
        EXPECT_EQ(f.rule("ButtonPokaz"), c.show);
        EXPECT_EQ(f.rule("ButtonUsunPrzypisanie"), c.show);
    }
}

TEST(AttachmentList, HeaderClicksSortAttachmentsAndTheOrderIsKept)
{
    FilesRig f;
    f.show({f.attachment("B", "2", "z", 1), f.attachment("A", "3", "y", 3, 1), f.attachment("C", "1", "x", 0)});
    // Drops the blank cells of further files and separators, leaving one code for each attachment
    // in the shown order.
    auto codes = [&] {
        QStringList out;
        for (const QString& c : f.columnTexts(0))
            if (!c.isEmpty())
                out << c;
        return out;
    };
    EXPECT_EQ(codes(), QStringList({"A", "B", "C"}));
    struct Step { int section; QStringList order; };
    // Section 1 sorts up by number (C 1, B 2, A 3) and a second click turns it round; a click on
    // another section starts ascending again. Notes run x, y, z for C, A, B, and in the files
    // column C has none, B has a.jpg and A begins with b.pdf.
    const QList<Step> steps = {{1, {"C", "B", "A"}}, {1, {"A", "B", "C"}}, {2, {"C", "A", "B"}}, {3, {"C", "B", "A"}}};
    for (const Step& s : steps) {
        f.clickHeader(s.section);
        EXPECT_EQ(codes(), s.order) << s.section;
    }
    // The sort column is kept by its code, not its section number: section 3 is 2004, just as
    // section 2 is 2003 in the column file.
    EXPECT_EQ(f.rig.state.settings.filesColumn[0], 2004);
    EXPECT_TRUE(f.rig.state.settings.filesAsc[0]);
    // The shown order is the document's order from now on.
    const DA_Item* doc = f.rig.window.selectedDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->attachments().first().Code, QStringLiteral("C"));
}

TEST(AttachmentList, ColumnMenuHidesAndTheLayoutIsSavedPerGroupType)
{
    FilesRig f;
    f.show({f.attachment("A", "1", "", 0)});
    QHeaderView* header = f.files()->horizontalHeader();
    Q_EMIT header->customContextMenuRequested(QPoint(5, 5));
    auto* menu = f.rig.find<QMenu>("PopupMenuShowKolumny");
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions().at(2)->text(), QStringLiteral("Uwagi"));
    menu->actions().at(2)->trigger();
    // trigger() runs the action without closing the menu, so the popup is hidden by hand.
    menu->hide();
    EXPECT_TRUE(header->isSectionHidden(2));

    IniFile ini(f.home.configFile("column_files.ini"));
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readInt("type_1", "Count", 0), 4);
    // Items are numbered from 1, so section 2 is Item_3.
    EXPECT_EQ(ini.readInt("type_1", "Item_3_kod", 0), 2003);
    // A hidden column stays in the file with width 0. The fallback of -1 keeps a missing key from
    // passing as 0.
    EXPECT_EQ(ini.readInt("type_1", "Item_3_width", -1), 0);
    EXPECT_EQ(ini.readString("type_1", "Item_3_name"), QStringLiteral("Uwagi"));

    // Shown again with its default width.
    Q_EMIT header->customContextMenuRequested(QPoint(5, 5));
    menu->actions().at(2)->trigger();
    menu->hide();
    EXPECT_FALSE(header->isSectionHidden(2));
    EXPECT_EQ(header->sectionSize(2), 100);
}

// Each group kind has its own layout; a column the kind's layout does not list gets its
// default width (not the width it had in the other kind), and a stored alignment counts.
TEST(AttachmentList, EachGroupKindHasItsLayoutAndUnlistedColumnsTheirDefaultWidth)
{
    FilesRig f;
    f.show({f.attachment("A", "1", "", 0)});
    IniFile ini(f.home.configFile("column_files.ini"));
    ini.load();
    // Kind 1 lists just 2003 with width 0, which hides section 2; kind 2 lists just 2001, 150 wide
    // with alignment 3. Each leaves the other's column out, so a value carried over on a switch
    // would show.
    ini.writeInt("type_1", "Count", 1);
    ini.writeInt("type_1", "Item_1_kod", 2003);
    ini.writeInt("type_1", "Item_1_width", 0);
    ini.writeInt("type_2", "Count", 1);
    ini.writeInt("type_2", "Item_1_kod", 2001);
    ini.writeInt("type_2", "Item_1_width", 150);
    ini.writeInt("type_2", "Item_1_align", 3);
    ASSERT_TRUE(ini.save());
    f.rig.window.WczytajKolumnyPlikow();
    QHeaderView* header = f.files()->horizontalHeader();
    ASSERT_TRUE(header->isSectionHidden(2));
    auto* model = qobject_cast<FilesListModel*>(f.files()->model());
    ASSERT_NE(model, nullptr);
    auto* groups = f.rig.find<QComboBox>("AdvComboBoxGrupy");
    groups->setCurrentIndex(groups->findData(6));   // "Celne", the customs kind
    ASSERT_EQ(f.rig.baza.currentType(), GroupType::Customs);
    EXPECT_EQ(header->sectionSize(0), 150);
    EXPECT_EQ(model->columns().at(0).align, 3);
    EXPECT_FALSE(header->isSectionHidden(2));
    EXPECT_EQ(header->sectionSize(2), 100);

    groups->setCurrentIndex(groups->findData(1));
    EXPECT_TRUE(header->isSectionHidden(2));
    // Section 0 is not listed for kind 1, so it goes from 150 and alignment 3 back to its
    // defaults, 130 and 1.
    EXPECT_EQ(header->sectionSize(0), 130) << "not the customs kind's width";
    EXPECT_EQ(model->columns().at(0).align, 1);
}
