#pragma once
#include "base/Guid.h"

#include <QString>

// Base of the record classes: an identifier that is never empty (an empty one is
// replaced at once by a new GUID) and a spare text that documents do not use.
class P_Object
{
public:
    P_Object() : m_id(NewGuidName()) {}
    // For objects about to be read from storage: the identifier comes with the row
    // (setId), so no GUID is drawn for nothing.
    struct NoNewId {};
    explicit P_Object(NoNewId) {}
    virtual ~P_Object() = default;
    P_Object(const P_Object&) = default;
    P_Object& operator=(const P_Object&) = default;

    const QString& id() const { return m_id; }
    void setId(const QString& id) { m_id = id.isEmpty() ? NewGuidName() : id; }

    const QString& extra() const { return m_extra; }
    void setExtra(const QString& text) { m_extra = text; }

private:
    QString m_id;
    QString m_extra;
};
