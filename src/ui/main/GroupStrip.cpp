#include "ui/main/GroupStrip.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

GroupStrip::GroupStrip(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelTop"));
    setFixedHeight(57);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* title = new QLabel(QStringLiteral("Skrytnik:"), this);
    title->setObjectName(QStringLiteral("LabelTytul"));
    QFont titleFont(QStringLiteral("serif"));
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
    connect(m_groups, &QComboBox::currentIndexChanged, this, &GroupStrip::groupChosen);

    m_settings = new QToolButton(this);
    m_settings->setObjectName(QStringLiteral("SpeedButton5"));
    m_settings->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_settings->setToolTip(QStringLiteral("Ustawienia programu"));

    // Language flags: kept hidden; texts already on screen would not follow a switch.
    auto* flags = new QWidget(this);
    flags->setObjectName(QStringLiteral("PanelFlagi"));
    auto* flagLayout = new QHBoxLayout(flags);
    flagLayout->setContentsMargins(0, 0, 0, 0);
    for (auto [name, code] : {std::pair{"Image2", "PL"}, std::pair{"Image3", "EN"}}) {
        auto* flag = new QToolButton(flags);
        flag->setObjectName(QString::fromLatin1(name));
        flag->setText(QString::fromLatin1(code));
        flag->setToolButtonStyle(Qt::ToolButtonTextOnly);
        flag->setAutoRaise(true);
        const QString lang = QString::fromLatin1(code);
        connect(flag, &QToolButton::clicked, this, [this, lang] { Q_EMIT languageChosen(lang); });
        flagLayout->addWidget(flag);
    }
    flags->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(m_groups);
    layout->addWidget(m_settings);
    layout->addStretch();
    layout->addWidget(flags);
}
