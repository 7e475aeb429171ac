#include "database.h"

#include "pg_database.h"
#include "sqlite_database.h"

namespace tillwise {

bool isPostgresUrl(std::string_view location)
{
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::string displayLocation(const std::string &location)
{
    if (!isPostgresUrl(location))
        return location;
    std::string shown = location;
    // postgresql://user:secret@host/db: the password sits between the user's colon and the @.
    const size_t authority = shown.find("://") + 3;
    const size_t end = std::min(shown.find_first_of("/?", authority), shown.size());
    const size_t at = shown.rfind('@', end);
    if (at != std::string::npos && at >= authority) {
        const size_t colon = shown.find(':', authority);
        if (colon < at)
            shown.replace(colon + 1, at - colon - 1, "***");
    }
    // ...or in a password=... parameter of the query.
    for (size_t key = shown.find("password=", shown.find('?')); key != std::string::npos;
         key = shown.find("password=", key + 1)) {
        if (shown[key - 1] != '?' && shown[key - 1] != '&')
            continue;
        const size_t from = key + 9;
        shown.replace(from, std::min(shown.find('&', from), shown.size()) - from, "***");
    }
    return shown;
}

std::unique_ptr<Database> openDatabase(const std::string &location)
{
    if (isPostgresUrl(location))
        return std::make_unique<PgDatabase>(location);
    return std::make_unique<SqliteDatabase>(location);
}

Transaction::Transaction(Database &db) : m_db(db), m_nested(db.inTransaction())
{
    if (m_nested)
        m_db.exec("SAVEPOINT nested");
    else
        m_db.begin();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    if (!m_nested) {
        m_db.rollback();
        return;
    }
    try {
        m_db.exec("ROLLBACK TO nested; RELEASE nested");
    } catch (const DbError &) {
        // The failure may have ended the whole transaction already; nothing more to undo here.
    }
}

void Transaction::commit()
{
    if (m_nested)
        m_db.exec("RELEASE nested");
    else
        m_db.commit();
    m_done = true;
}

} // namespace tillwise
