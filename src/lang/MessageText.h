#pragma once
#include "lang/LangAdmin.h"

// A text of the messages and questions (language section "KOM"), in the language chosen.
inline QString kom(const QString& polishText)
{
    return GetText(QStringLiteral("KOM"), polishText);
}
inline QString kom(const char* polishText)
{
    return kom(QString::fromUtf8(polishText));
}
