/*
 * Builds a small about box with logo, title, version and description, whose close button accepts
 * the dialog; everything happens in the constructor and no state is kept.
 */
#include "ui/dialogs/TFormOProgramie.h"
#include "ui/dialogs/DialogKeys.h"
#include "ui/icons/ProgramIcons.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFormOProgramie::TFormOProgramie(const QString& version, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormOProgramie"));
    setWindowTitle(QStringLiteral("O programie"));

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("ImageLogo"));
    logo->setPixmap(ProgramIcons::icon(ProgramIcons::Id::Application).pixmap(64, 64));
    // The label recognises the markup by itself and shows it as rich text.
    auto* title = new QLabel(QStringLiteral("<span style=\"font-size:20px; font-weight:bold\">Skrytnik</span>"), this);
    title->setObjectName(QStringLiteral("LabelTytul"));
    auto* ver = new QLabel(QStringLiteral("Wersja ") + version, this);
    ver->setObjectName(QStringLiteral("LabelWersja"));
    auto* about = new QLabel(QStringLiteral(
        "Archiwum dokumentów papierowych i elektronicznych: rachunków, faktur, umów, polis, "
        "świadectw i zgłoszeń celnych. Dokumenty są porządkowane w grupach, segregatorach i teczkach, "
        "mają dołączone skany i pliki, a wyszukiwarka przegląda wszystkie pola naraz."), this);
    about->setObjectName(QStringLiteral("LabelOpis"));
    about->setWordWrap(true);
    // A wrapping label has no natural width of its own, so this minimum keeps the text from being
    // laid out as a narrow, tall column.
    about->setMinimumWidth(360);
    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setObjectName(QStringLiteral("ButtonZamknij"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(ver);
    text->addSpacing(8);
    text->addWidget(about);
    auto* top = new QHBoxLayout;
    top->addWidget(logo, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The dialog follows its layout's size hint and cannot be resized by the user, so a longer
    // version text widens it automatically.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    DialogKeys::enterMovesOn(this, close);
}
