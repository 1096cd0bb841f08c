#pragma once
#include "db/ArchiveDatabase.h"

// A write transaction for one load–change–save: begun at construction (waiting for
// another writer up to the busy timeout), rolled back unless committed. Inside a
// transaction that is already open it does nothing: the outer one decides.
class WriteTransaction
{
public:
    explicit WriteTransaction(TBazaDM& dm) : m_dm(dm)
    {
        if (dm.inTransaction())
            m_state = Nested;
        else
            m_state = dm.beginTransaction() ? Open : Failed;
    }
    ~WriteTransaction()
    {
        if (m_state == Open)
            m_dm.rollback();
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    bool began() const { return m_state != Failed; }
    bool commit()
    {
        if (m_state == Nested)
            return true;
        if (m_state != Open || !m_dm.commit())
            return false;
        m_state = Done;
        return true;
    }

private:
    enum State { Open, Nested, Failed, Done };
    TBazaDM& m_dm;
    State m_state;
};
