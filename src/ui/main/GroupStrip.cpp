/*
 * Builds the white strip above the document list, with the title, group selector, settings button
 * and language flags. The strip makes no decisions itself: a change of group or a click on a flag
 * leaves it as a signal. The settings button has no connection here, so its owner connects it
 * through settingsButton().
 */
#include "ui/main/GroupStrip.h"
#include "ui/icons/ProgramIcons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

GroupStrip::GroupStrip(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelTop"));
    setFixedHeight(57);
    // A child widget does not paint its own background by default; without this the white set in
    // the palette below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* title = new QLabel(QStringLiteral("Skrytnik:"), this);
    title->setObjectName(QStringLiteral("LabelTytul"));
    QFont titleFont(QStringLiteral("serif"));
    // The style hint lets Qt choose another serif face when no font matches the name.
    titleFont.setStyleHint(QFont::Serif);
    titleFont.setBold(true);
    titleFont.setPixelSize(21);
    title->setFont(titleFont);

    m_groups = new QComboBox(this);
    m_groups->setObjectName(QStringLiteral("AdvComboBoxGrupy"));
    m_groups->setEditable(false);
    m_groups->setMinimumWidth(260);
    QFont big = m_groups->font();
    big.setPixelSize(16);
    m_groups->setFont(big);
    // currentIndexChanged also fires when code fills or clears the selector, with -1 for no entry.
    // A caller that fills the list must block the signals or expect groupChosen() then.
    connect(m_groups, &QComboBox::currentIndexChanged, this, &GroupStrip::groupChosen);

    m_settings = new QToolButton(this);
    m_settings->setObjectName(QStringLiteral("SpeedButton5"));
    m_settings->setIcon(ProgramIcons::icon(ProgramIcons::Id::Settings));
    m_settings->setToolTip(QStringLiteral("Ustawienia programu"));

    // Language flags: they switch the texts the program builds from now on; texts
    // already on screen stay as they are.
    auto* flags = new QWidget(this);
    flags->setObjectName(QStringLiteral("PanelFlagi"));
    auto* flagLayout = new QHBoxLayout(flags);
    flagLayout->setContentsMargins(0, 0, 0, 0);
    // One entry here makes one flag button: object name, language code, picture and tooltip. The
    // code is also what languageChosen() carries.
    const struct { const char* name; const char* code; ProgramIcons::Id picture; const char* hint; } flagList[] = {
        {"Image2", "PL", ProgramIcons::Id::FlagPl, "Polski"},
        {"Image3", "EN", ProgramIcons::Id::FlagEn, "English"},
    };
    for (const auto& [name, code, picture, hint] : flagList) {
        auto* flag = new QToolButton(flags);
        flag->setObjectName(QString::fromLatin1(name));
        flag->setText(QString::fromLatin1(code));
        flag->setIcon(ProgramIcons::icon(picture));
        flag->setIconSize(QSize(24, 16));
        flag->setToolTip(QString::fromUtf8(hint));
        flag->setToolButtonStyle(Qt::ToolButtonIconOnly);
        flag->setAutoRaise(true);
        // The lambda keeps its own copy of the code, because the names bound in the loop refer to
        // the local array, which is gone by the time of a click.
        const QString lang = QString::fromLatin1(code);
        connect(flag, &QToolButton::clicked, this, [this, lang] { Q_EMIT languageChosen(lang); });
        flagLayout->addWidget(flag);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(m_groups);
    layout->addWidget(m_settings);
    // The stretch takes the spare width, which keeps the flags at the right edge.
    layout->addStretch();
    layout->addWidget(flags);
}
