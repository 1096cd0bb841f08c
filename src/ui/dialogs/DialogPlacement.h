#pragma once
#include <QRect>

// Dialogs open centred on the window they belong to and inside its screen: also a
// dialog made once and shown again, and on desktops without a window manager to place
// windows (kiosk setups).
namespace DialogPlacement {

// Places every dialog of the application as it is shown.
void installForApplication();

// Where a dialog frame of the given size goes: centred on owner, then moved into screen
// (its top-left corner stays on the screen when it is larger).
QRect placed(const QRect& owner, const QSize& dialog, const QRect& screen);

} // namespace DialogPlacement
