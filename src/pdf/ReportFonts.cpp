#include "pdf/ReportFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace reportfonts {
namespace {

const QString kFallbackFamily = QStringLiteral("DejaVu Sans");

struct Loaded
{
    QString tahomaFamily;   // empty when the files were not found
};

const Loaded& loaded()
{
    static const Loaded state = [] {
        Loaded s;
        // Debian's fonts-wine; the older layout kept them under fonts/truetype.
        const QStringList folders = {QStringLiteral("/usr/share/wine/fonts/"),
                                     QStringLiteral("/usr/share/fonts/truetype/wine/")};
        for (const QString& folder : folders) {
            for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
                const QString path = folder + QLatin1String(file);
                if (!QFile::exists(path))
                    continue;
                const int id = QFontDatabase::addApplicationFont(path);
                const QStringList families = QFontDatabase::applicationFontFamilies(id);
                if (id >= 0 && !families.isEmpty() && s.tahomaFamily.isEmpty())
                    s.tahomaFamily = families.first();
            }
            if (!s.tahomaFamily.isEmpty())
                break;
        }
        return s;
    }();
    return state;
}

} // namespace

bool tahomaLoaded() { return !loaded().tahomaFamily.isEmpty(); }

QString familyFor(const QString& requested)
{
    const QString name = requested.trimmed();
    if (name.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0 || name.isEmpty())
        return tahomaLoaded() ? loaded().tahomaFamily : kFallbackFamily;
    loaded();   // an application font may be what was asked for
    if (QFontDatabase::hasFamily(name))
        return name;
    return kFallbackFamily;
}

QFont font(const QString& requested, double pointSize, bool bold, bool italic)
{
    QFont f(familyFor(requested));
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    // Kerning would make our measured widths differ from what the PDF shows.
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

} // namespace reportfonts
