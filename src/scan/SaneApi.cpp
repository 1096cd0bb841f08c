/*
 * Fills the table of SANE function pointers from a library opened at run time. The table is all or
 * nothing, so loaded() can judge it by the init pointer alone.
 */
#include "scan/SaneApi.h"

#include <QLibrary>

namespace {
template <typename F>
bool resolve(QLibrary& lib, const char* name, F& target)
{
    target = reinterpret_cast<F>(lib.resolve(name));
    return target != nullptr;
}
} // namespace

bool SaneApi::load(const QString& libraryName)
{
    *this = SaneApi();
    // Never unloaded: backends keep threads and handlers that outlive any one scan.
    QLibrary lib(libraryName);
    if (!lib.load())
        return false;
    // Looked up into a local table first: the && chain stops at the first missing name, and a
    // half-filled table must not reach *this, which was emptied at the start.
    SaneApi api;
    const bool all = resolve(lib, "sane_init", api.init) && resolve(lib, "sane_exit", api.exit) &&
                     resolve(lib, "sane_get_devices", api.getDevices) && resolve(lib, "sane_open", api.open) &&
                     resolve(lib, "sane_close", api.close) &&
                     resolve(lib, "sane_get_option_descriptor", api.getOptionDescriptor) &&
                     resolve(lib, "sane_control_option", api.controlOption) &&
                     resolve(lib, "sane_get_parameters", api.getParameters) && resolve(lib, "sane_start", api.start) &&
                     resolve(lib, "sane_read", api.read) && resolve(lib, "sane_cancel", api.cancel) &&
                     resolve(lib, "sane_strstatus", api.strstatus);
    if (!all)
        return false;
    *this = api;
    return true;
}
