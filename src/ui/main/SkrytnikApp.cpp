#include "ui/main/SkrytnikApp.h"

#include <QApplication>

int runSkrytnik(int argc, char** argv)
{
    QApplication app(argc, argv);
    return 0;
}
