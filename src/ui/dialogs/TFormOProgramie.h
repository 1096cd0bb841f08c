#pragma once
#include <QDialog>

// "O programie": logo, title, version and what the program is for.
class TFormOProgramie : public QDialog
{
    Q_OBJECT
public:
    explicit TFormOProgramie(const QString& version, QWidget* parent = nullptr);
};
