#pragma once

#include "database.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tillwise {

/// The shop's database as the server uses it: connections lent to requests for reading, and a
/// way to run a change that returns only once the change is committed. Each kind of database
/// runs changes its own way (SQLite: group commit on one writer; PostgreSQL: a transaction per
/// change on any connection, so that several servers can share one database).
class DatabasePool
{
public:
    virtual ~DatabasePool() = default;
    DatabasePool(const DatabasePool &) = delete;
    DatabasePool &operator=(const DatabasePool &) = delete;

    /// The pool for the database at `location` (see openDatabase()).
    static std::unique_ptr<DatabasePool> open(const std::string &location);

    class Lease
    {
    public:
        Lease(DatabasePool &pool, std::unique_ptr<Database> db) : m_pool(&pool), m_db(std::move(db))
        {}
        Lease(Lease &&) = default;
        ~Lease();
        Database &operator*() { return *m_db; }
        Database *operator->() { return m_db.get(); }

    private:
        DatabasePool *m_pool;
        std::unique_ptr<Database> m_db;
    };

    /// A connection of its own until the lease ends.
    Lease acquire();

    /// Runs `action` in a transaction (or a savepoint of one) and returns once its changes are
    /// committed. An exception from `action` undoes its changes and is rethrown here.
    virtual void change(const std::function<void(Database &)> &action) = 0;

    [[nodiscard]] const std::string &location() const { return m_location; }

protected:
    explicit DatabasePool(std::string location) : m_location(std::move(location)) {}
    virtual std::unique_ptr<Database> connect() = 0;

private:
    void release(std::unique_ptr<Database> db);

    std::string m_location;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Database>> m_idle;
};

} // namespace tillwise
