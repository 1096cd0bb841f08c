#pragma once
#include <QString>

#include <zip.h>

// An open libzip archive that is discarded (nothing written) unless closed on purpose.
class ZipHandle
{
public:
    ZipHandle() = default;
    ZipHandle(const ZipHandle&) = delete;
    ZipHandle& operator=(const ZipHandle&) = delete;
    ~ZipHandle() { discard(); }

    // Opens path with libzip's flags; false with *reason set (libzip's words) when it cannot.
    bool open(const QString& path, int flags, QString* reason);
    zip_t* get() const { return m_zip; }
    // Writes the archive out; false with *reason set when that failed (the handle is then discarded).
    bool close(QString* reason);
    void discard();

    static QString errorText(zip_error_t* error) { return QString::fromLocal8Bit(zip_error_strerror(error)); }

private:
    zip_t* m_zip = nullptr;
};
