#pragma once
#include <QString>

// A new GUID in registry form: braces, upper case, 38 characters.
QString NewGuidName();
