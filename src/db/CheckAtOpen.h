#pragma once
#include <QtGlobal>

// Archives up to this size are checked at every open (well under a second); bigger
// ones by BackgroundCheck after the open.
inline constexpr qint64 kCheckAtOpenLimit = 16 * 1024 * 1024;
