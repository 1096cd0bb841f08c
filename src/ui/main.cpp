#include "ui/main/SkrytnikApp.h"

int main(int argc, char** argv)
{
    return runSkrytnik(argc, argv);
}
