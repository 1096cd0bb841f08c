/*
 * Maps scan settings onto a SANE device's options and reads back what the device can do. Options
 * are looked up by name for each use and accepted only while active and settable, because setting
 * one SANE option may switch others on or off or change their ranges. Numbers are moved to the
 * nearest value the option's constraint allows, and modes and sources are picked by searching the
 * device's own names for known words. capabilities() and apply() share those lookups, so a mode or
 * source is offered by the same rule that later selects it. apply() depends on its order:
 * resolution precedes the area, and backend options come last.
 */
#include "scan/DeviceOptions.h"

#include <sane/saneopts.h>

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Candidates for a device that gives a resolution range; a device with a word list has its own
// values offered instead.
const int kCommonResolutions[] = {75, 100, 150, 200, 300, 400, 600, 1200, 2400};

// A SANE_Word holds a plain integer or a 16.16 fixed-point number, and only the option's type
// tells which: the word 98304 is 1.5 when fixed.
double toDouble(SANE_Value_Type type, SANE_Word w)
{
    return type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

// Integer options are rounded, not cut: 299.6 becomes 300.
SANE_Word toWord(SANE_Value_Type type, double v)
{
    return type == SANE_TYPE_FIXED ? SANE_FIX(v) : static_cast<SANE_Word>(std::lround(v));
}

// The value the constraint allows that lies nearest to v.
double fit(const SANE_Option_Descriptor* d, double v)
{
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        const auto* r = d->constraint.range;
        const double lo = toDouble(d->type, r->min), hi = toDouble(d->type, r->max);
        const double quant = toDouble(d->type, r->quant);
        v = std::clamp(v, lo, hi);
        // Steps count from the minimum, not from zero, and a quant of 0 means no steps. With range
        // 50 to 1200 and step 100, 320 gives 50 + 3 * 100 = 350; 1200 would round up to 1250, so
        // the result is capped at the maximum again.
        if (quant > 0)
            v = std::min(hi, lo + std::round((v - lo) / quant) * quant);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
        // Entry 0 of a SANE word list is its length, so values start at 1. On a tie the earlier
        // entry wins, and an empty list leaves v as it was.
        const SANE_Word* list = d->constraint.word_list;
        double best = v, bestGap = -1;
        for (int i = 1; i <= list[0]; ++i) {
            const double c = toDouble(d->type, list[i]);
            if (bestGap < 0 || std::abs(c - v) < bestGap) {
                best = c;
                bestGap = std::abs(c - v);
            }
        }
        v = best;
    }
    return v;
}

// Only value is lowered, so the words must be given in lower case. They match anywhere inside it.
bool matches(const QString& value, std::initializer_list<const char*> words)
{
    const QString lower = value.toLower();
    for (const char* w : words)
        if (lower.contains(QLatin1String(w)))
            return true;
    return false;
}

// A source with none of these words counts as a flatbed in sourceName().
bool isFeeder(const QString& source)
{
    return matches(source, {"adf", "feeder", "automatic", "podajnik"});
}

// Any other text, empty included, means off; setText() reports no error for it.
bool yes(const QString& v)
{
    const QString l = v.trimmed().toLower();
    return l == QLatin1String("yes") || l == QLatin1String("true") || l == QLatin1String("1") ||
           l == QLatin1String("on");
}

} // namespace

// Option 0 of a SANE device holds the number of options, itself included, so the search runs from
// 1 to count - 1. Returns -1 when the count can't be read or no option has the name.
int DeviceOptions::find(const char* name) const
{
    const SANE_Option_Descriptor* first = m_api.getOptionDescriptor(m_handle, 0);
    SANE_Int count = 0;
    if (!first || m_api.controlOption(m_handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = m_api.getOptionDescriptor(m_handle, i);
        if (d && d->name && qstrcmp(d->name, name) == 0)
            return i;
    }
    return -1;
}

// Returns null for a missing, inactive or read-only option, and writes index only on success. The
// answer can change after another option is set, so ask again rather than keep it.
const SANE_Option_Descriptor* DeviceOptions::settable(const char* name, int* index) const
{
    const int i = find(name);
    if (i < 0)
        return nullptr;
    const SANE_Option_Descriptor* d = m_api.getOptionDescriptor(m_handle, i);
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
        return nullptr;
    if (index)
        *index = i;
    return d;
}

// Leaves *value untouched on failure, which lets callers preload a fallback.
bool DeviceOptions::number(const char* name, double* value) const
{
    int i = -1;
    const SANE_Option_Descriptor* d = settable(name, &i);
    // The size check admits single-word options only: an array option would write past the one
    // word read into below.
    if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size != sizeof(SANE_Word))
        return false;
    SANE_Word w = 0;
    if (m_api.controlOption(m_handle, i, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD)
        return false;
    *value = toDouble(d->type, w);
    return true;
}

// The value is fitted first, so a good status doesn't mean the exact number was taken: 320 may be
// set as 300. Callers needing the real value read it back with number().
SANE_Status DeviceOptions::setNumber(const char* name, double value)
{
    int i = -1;
    const SANE_Option_Descriptor* d = settable(name, &i);
    if (!d)
        return SANE_STATUS_UNSUPPORTED;
    if ((d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size != sizeof(SANE_Word))
        return SANE_STATUS_INVAL;
    SANE_Word w = toWord(d->type, fit(d, value));
    return m_api.controlOption(m_handle, i, SANE_ACTION_SET_VALUE, &w, nullptr);
}

SANE_Status DeviceOptions::setString(const char* name, const QString& value)
{
    int i = -1;
    const SANE_Option_Descriptor* d = settable(name, &i);
    if (!d)
        return SANE_STATUS_UNSUPPORTED;
    if (d->type != SANE_TYPE_STRING)
        return SANE_STATUS_INVAL;
    QByteArray buffer = value.toUtf8();
    // A SANE string option may use a buffer of d->size bytes, so a short value is padded with
    // zeros to that size. A longer one still gets its terminator.
    buffer.resize(std::max<qsizetype>(buffer.size() + 1, d->size), '\0');
    return m_api.controlOption(m_handle, i, SANE_ACTION_SET_VALUE, buffer.data(), nullptr);
}

// Sets an option from text, converted by the option's type. Numbers use a decimal point whatever
// the locale, so "1,5" is refused as invalid. Buttons and groups are unsupported.
SANE_Status DeviceOptions::setText(const QString& name, const QString& value)
{
    const QByteArray key = name.toUtf8();
    int i = -1;
    const SANE_Option_Descriptor* d = settable(key.constData(), &i);
    if (!d)
        return SANE_STATUS_UNSUPPORTED;
    switch (d->type) {
    case SANE_TYPE_BOOL: {
        SANE_Word w = yes(value) ? SANE_TRUE : SANE_FALSE;
        return m_api.controlOption(m_handle, i, SANE_ACTION_SET_VALUE, &w, nullptr);
    }
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? setNumber(key.constData(), v) : SANE_STATUS_INVAL;
    }
    case SANE_TYPE_STRING: return setString(key.constData(), value);
    default: return SANE_STATUS_UNSUPPORTED;
    }
}

// Empty both for an option that can't be set and for one without a string list; callers take
// either as "no choices named".
QStringList DeviceOptions::strings(const char* name) const
{
    QStringList list;
    int i = -1;
    const SANE_Option_Descriptor* d = settable(name, &i);
    if (d && d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
            list << QString::fromUtf8(*s);
    return list;
}

// Returns the device's own spelling of the first matching mode, or an empty string. viaDepth must
// not be null; when it comes back true, the caller also has to set the bit depth to 1.
QString DeviceOptions::modeName(ScanMode mode, bool* viaDepth) const
{
    *viaDepth = false;
    const QStringList modes = strings(SANE_NAME_SCAN_MODE);
    for (const QString& m : modes) {
        const bool hit = mode == ScanMode::Color  ? matches(m, {"color", "colour", "rgb"})
                         : mode == ScanMode::Gray ? matches(m, {"gray", "grey"})
                                                  : matches(m, {"lineart", "binary", "black"});
        if (hit)
            return m;
    }
    // No line-art mode: grey at one bit a pixel is the same picture.
    if (mode == ScanMode::Lineart) {
        int i = -1;
        const SANE_Option_Descriptor* d = settable(SANE_NAME_BIT_DEPTH, &i);
        bool oneBit = false;
        if (d && d->constraint_type == SANE_CONSTRAINT_WORD_LIST)
            for (int k = 1; k <= d->constraint.word_list[0]; ++k)
                oneBit = oneBit || d->constraint.word_list[k] == 1;
        bool unused = false;
        // The recursion ends after one level, since a Gray request never enters this branch.
        const QString gray = oneBit ? modeName(ScanMode::Gray, &unused) : QString();
        if (!gray.isEmpty()) {
            *viaDepth = true;
            return gray;
        }
    }
    return {};
}

// One-sided sources win over duplex ones whatever their order: from "Flatbed", "ADF Duplex", "ADF"
// a feeder request gets "ADF". The first duplex source is returned only when nothing else fits.
QString DeviceOptions::sourceName(ScanSource source) const
{
    const QStringList sources = strings(SANE_NAME_SCAN_SOURCE);
    QString duplex;
    for (const QString& s : sources) {
        if ((source == ScanSource::Feeder) != isFeeder(s))
            continue;
        if (matches(s, {"duplex", "back"})) {
            duplex = duplex.isEmpty() ? s : duplex;
            continue;
        }
        return s;
    }
    return duplex;
}

DeviceCapabilities DeviceOptions::capabilities() const
{
    DeviceCapabilities caps;
    int i = -1;
    if (const SANE_Option_Descriptor* d = settable(SANE_NAME_SCAN_RESOLUTION, &i)) {
        if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
            for (int k = 1; k <= d->constraint.word_list[0]; ++k)
                caps.resolutions << static_cast<int>(std::lround(toDouble(d->type, d->constraint.word_list[k])));
        } else if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
            const double lo = toDouble(d->type, d->constraint.range->min);
            const double hi = toDouble(d->type, d->constraint.range->max);
            // Keeps values the device can hit exactly. With range 50 to 1200 and step 50, 75 would
            // be fitted to 100 and is dropped, while 100 stays.
            for (int r : kCommonResolutions)
                if (r >= lo && r <= hi && std::abs(fit(d, r) - r) < 0.5)
                    caps.resolutions << r;
            // With no common value in reach, the maximum is offered so the list isn't empty.
            if (caps.resolutions.isEmpty())
                caps.resolutions << static_cast<int>(std::lround(hi));
        }
        // std::unique drops only neighbouring duplicates, hence the sort; fixed-point values can
        // become equal once rounded.
        std::sort(caps.resolutions.begin(), caps.resolutions.end());
        caps.resolutions.erase(std::unique(caps.resolutions.begin(), caps.resolutions.end()), caps.resolutions.end());
    }
    for (ScanMode m : {ScanMode::Color, ScanMode::Gray, ScanMode::Lineart}) {
        bool viaDepth = false;
        if (!modeName(m, &viaDepth).isEmpty())
            caps.modes << m;
    }
    // Without a feeder there is nothing to choose, so sources stays empty even when the device
    // names a flatbed.
    if (!sourceName(ScanSource::Feeder).isEmpty()) {
        if (!sourceName(ScanSource::Flatbed).isEmpty())
            caps.sources << ScanSource::Flatbed;
        caps.sources << ScanSource::Feeder;
    }
    const SANE_Option_Descriptor* bx = settable(SANE_NAME_SCAN_BR_X, nullptr);
    const SANE_Option_Descriptor* by = settable(SANE_NAME_SCAN_BR_Y, nullptr);
    if (bx && by && bx->constraint_type == SANE_CONSTRAINT_RANGE && by->constraint_type == SANE_CONSTRAINT_RANGE) {
        caps.hasGeometry = true;
        // Used for pixel units if the current resolution can't be read: 2550 pixels at 300 dpi are
        // 215.9 mm.
        double dpi = 300;
        number(SANE_NAME_SCAN_RESOLUTION, &dpi);
        auto mm = [dpi](const SANE_Option_Descriptor* d) {
            const double v = toDouble(d->type, d->constraint.range->max);
            return d->unit == SANE_UNIT_PIXEL ? v * 25.4 / dpi : v;
        };
        caps.maxWidthMm = mm(bx);
        caps.maxHeightMm = mm(by);
    }
    return caps;
}

SANE_Status DeviceOptions::applyArea(const ScanSettings& settings)
{
    int ix = -1, iy = -1;
    const SANE_Option_Descriptor* bx = settable(SANE_NAME_SCAN_BR_X, &ix);
    const SANE_Option_Descriptor* by = settable(SANE_NAME_SCAN_BR_Y, &iy);
    if (!bx || !by || bx->constraint_type != SANE_CONSTRAINT_RANGE || by->constraint_type != SANE_CONSTRAINT_RANGE)
        return SANE_STATUS_GOOD;   // a device without a settable area scans what it scans
    // The device's resolution is read back because fitting may have changed the requested one, and
    // pixel sizes must follow the real value.
    double dpi = settings.resolution;
    number(SANE_NAME_SCAN_RESOLUTION, &dpi);
    const auto [wMm, hMm] = pageSizeMm(settings.page);
    // A size of zero or less selects the full extent, and a page larger than the device is cut to
    // its maximum. For a pixel unit, 210 mm at 300 dpi is about 2480 pixels past the minimum.
    auto edge = [dpi](const SANE_Option_Descriptor* d, double sizeMm) {
        const double lo = toDouble(d->type, d->constraint.range->min);
        const double hi = toDouble(d->type, d->constraint.range->max);
        if (sizeMm <= 0)
            return hi;
        const double size = d->unit == SANE_UNIT_PIXEL ? sizeMm / 25.4 * dpi : sizeMm;
        return std::min(hi, lo + size);
    };
    // The top-left corner goes to its minimum first, as edge() measures from there; a corner left
    // by an earlier scan would shrink the page. Failures here don't stop the scan.
    for (const char* corner : {SANE_NAME_SCAN_TL_X, SANE_NAME_SCAN_TL_Y}) {
        int i = -1;
        if (const SANE_Option_Descriptor* d = settable(corner, &i); d && d->constraint_type == SANE_CONSTRAINT_RANGE)
            setNumber(corner, toDouble(d->type, d->constraint.range->min));
    }
    SANE_Status rc = setNumber(SANE_NAME_SCAN_BR_X, edge(bx, wMm));
    if (rc == SANE_STATUS_GOOD)
        rc = setNumber(SANE_NAME_SCAN_BR_Y, edge(by, hMm));
    return rc;
}

// Stops at the first failure and names the step in detail, which may be null and is left alone on
// success. Options set before the failure stay set.
SANE_Status DeviceOptions::apply(const ScanSettings& settings, QString* detail)
{
    auto failed = [detail](SANE_Status rc, const QString& what) {
        if (detail)
            *detail = what;
        return rc;
    };
    bool viaDepth = false;
    const QString mode = modeName(settings.mode, &viaDepth);
    if (!mode.isEmpty()) {
        if (SANE_Status rc = setString(SANE_NAME_SCAN_MODE, mode); rc != SANE_STATUS_GOOD)
            return failed(rc, QStringLiteral("mode %1").arg(mode));
    } else if (!strings(SANE_NAME_SCAN_MODE).isEmpty() && settings.mode != ScanMode::Color) {
        // Reached only if the device lists modes and none fits. Colour is let through with the
        // device's current mode, as is any request on a device without a mode list.
        return failed(SANE_STATUS_UNSUPPORTED, QStringLiteral("mode"));
    }
    // Eight bits a sample unless line art: a JPEG holds no more, and a device may
    // still hold another depth from an earlier scan.
    if (viaDepth)
        setNumber(SANE_NAME_BIT_DEPTH, 1);
    else if (settings.mode != ScanMode::Lineart)
        setNumber(SANE_NAME_BIT_DEPTH, 8);

    if (settable(SANE_NAME_SCAN_RESOLUTION, nullptr))
        if (SANE_Status rc = setNumber(SANE_NAME_SCAN_RESOLUTION, settings.resolution); rc != SANE_STATUS_GOOD)
            return failed(rc, QStringLiteral("resolution %1").arg(settings.resolution));

    // A missing flatbed name is accepted, since a device without a choice of source may not list
    // one; a missing feeder is an error.
    const QString source = sourceName(settings.source);
    if (!source.isEmpty()) {
        if (SANE_Status rc = setString(SANE_NAME_SCAN_SOURCE, source); rc != SANE_STATUS_GOOD)
            return failed(rc, QStringLiteral("source %1").arg(source));
    } else if (settings.source == ScanSource::Feeder) {
        return failed(SANE_STATUS_UNSUPPORTED, QStringLiteral("source"));
    }

    // Must follow the resolution, which converts millimetres to pixels, and the source, which may
    // change the ranges of the area.
    if (SANE_Status rc = applyArea(settings); rc != SANE_STATUS_GOOD)
        return failed(rc, QStringLiteral("scan area"));

    // Applied last, so an entry naming an option set above overrides it.
    for (const auto& [name, value] : settings.backendOptions)
        if (SANE_Status rc = setText(name, value); rc != SANE_STATUS_GOOD)
            return failed(rc, QStringLiteral("%1=%2").arg(name, value));
    return SANE_STATUS_GOOD;
}
