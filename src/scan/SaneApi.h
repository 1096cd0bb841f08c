#pragma once
#include <sane/sane.h>

#include <QString>

// libsane's entry points, looked up at run time so that the program starts (and
// says why it cannot scan) on a system without the scanning library.
struct SaneApi
{
    SANE_Status (*init)(SANE_Int* version, SANE_Auth_Callback authorize) = nullptr;
    void (*exit)() = nullptr;
    SANE_Status (*getDevices)(const SANE_Device*** list, SANE_Bool localOnly) = nullptr;
    SANE_Status (*open)(SANE_String_Const name, SANE_Handle* handle) = nullptr;
    void (*close)(SANE_Handle handle) = nullptr;
    const SANE_Option_Descriptor* (*getOptionDescriptor)(SANE_Handle handle, SANE_Int option) = nullptr;
    SANE_Status (*controlOption)(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                                 SANE_Int* info) = nullptr;
    SANE_Status (*getParameters)(SANE_Handle handle, SANE_Parameters* params) = nullptr;
    SANE_Status (*start)(SANE_Handle handle) = nullptr;
    SANE_Status (*read)(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength, SANE_Int* length) = nullptr;
    void (*cancel)(SANE_Handle handle) = nullptr;
    SANE_String_Const (*strstatus)(SANE_Status status) = nullptr;

    // Fills the table from libraryName; false (and the table left empty) when the
    // library or one of its functions is missing.
    bool load(const QString& libraryName);
    bool loaded() const { return init != nullptr; }
};
