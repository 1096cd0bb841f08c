#include "base/Guid.h"

#include <QUuid>

QString NewGuidName()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}
