#pragma once
#include <QFont>
#include <QString>

// Fonts of the documents we draw. fontconfig maps "Tahoma" to DejaVu Sans, so the
// real Tahoma (Wine's, regular and bold, full Polish coverage) is loaded from its
// files on first use; DejaVu Sans stands in when those files are missing.
// Needs a QGuiApplication.
namespace reportfonts {

// Family to use for a requested font name: "Tahoma" gives the loaded Tahoma or
// DejaVu Sans; an installed family gives itself; anything else DejaVu Sans.
QString familyFor(const QString& requested);

// True when Wine's Tahoma was found and loaded.
bool tahomaLoaded();

// A font of the resolved family, sized in points.
QFont font(const QString& requested, double pointSize, bool bold = false, bool italic = false);

} // namespace reportfonts
