#include "database_pool.h"

#include "pg_database.h"
#include "sqlite_database.h"

namespace tillwise {

std::unique_ptr<DatabasePool> DatabasePool::open(const std::string &location)
{
    if (isPostgresUrl(location))
        return std::make_unique<PgPool>(location);
    return std::make_unique<SqlitePool>(location);
}

DatabasePool::Lease::~Lease()
{
    if (m_db)
        m_pool->release(std::move(m_db));
}

DatabasePool::Lease DatabasePool::acquire()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            auto db = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(db));
        }
    }
    return Lease(*this, connect());
}

void DatabasePool::release(std::unique_ptr<Database> db)
{
    // A connection the database server dropped is closed; the next request opens a new one.
    if (!db->usable() || db->inTransaction())
        return;
    std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(db));
}

} // namespace tillwise
