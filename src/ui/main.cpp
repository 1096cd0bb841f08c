#include "base/MallocTuning.h"
#include "ui/main/SkrytnikApp.h"

int main(int argc, char** argv)
{
    tuneMallocForLargeLists();
    return runSkrytnik(argc, argv);
}
