#pragma once
#include <QStringList>

// Entry of skrytnik-cli: parses the arguments and runs one verb over the core.
int runCli(const QStringList& args);
