/*
 * Opens, writes out or drops a libzip archive, holding at most one at a time and turning libzip's
 * errors into text.
 */
#include "backup/ZipHandle.h"

#include <QFile>

bool ZipHandle::open(const QString& path, int flags, QString* reason)
{
    discard();
    int errorCode = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), flags, &errorCode);
    if (m_zip)
        return true;
    zip_error_t error;
    zip_error_init_with_code(&error, errorCode);
    *reason = errorText(&error);
    zip_error_fini(&error);
    return false;
}

bool ZipHandle::close(QString* reason)
{
    if (zip_close(m_zip) == 0) {
        m_zip = nullptr;
        return true;
    }
    *reason = errorText(zip_get_error(m_zip));
    // A failed zip_close leaves the archive allocated; it is freed only after its error text was
    // read.
    discard();
    return false;
}

void ZipHandle::discard()
{
    if (m_zip)
        zip_discard(m_zip);
    m_zip = nullptr;
}
