#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tillwise {

/// A failure reported by SQLite. `busy` tells a lock that outlasted the busy timeout apart from
/// real faults, so the HTTP layer can answer "try again" instead of "broken".
class DbError : public std::runtime_error
{
public:
    DbError(int code, const std::string &what) : std::runtime_error(what), m_code(code) {}
    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] bool busy() const;
    [[nodiscard]] bool constraint() const;

private:
    int m_code;
};

/// One prepared statement. Values only ever reach SQL through bind(): no text is spliced.
class Statement
{
public:
    Statement(sqlite3 *db, std::string_view sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&other) noexcept;

    Statement &bind(int index, std::int64_t value);
    Statement &bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement &bind(int index, std::string_view value);
    Statement &bind(int index, const std::string &value)
    {
        return bind(index, std::string_view(value));
    }
    Statement &bind(int index, const char *value) { return bind(index, std::string_view(value)); }
    Statement &bind(int index, std::nullptr_t);
    Statement &bind(int index, const std::optional<std::int64_t> &value);

    template <typename... Args> Statement &with(const Args &...args)
    {
        int index = 1;
        (bind(index++, args), ...);
        return *this;
    }

    /// Advances to the next row; false once the statement is done.
    bool step();
    /// Runs a statement that returns no rows.
    void run();

    [[nodiscard]] std::int64_t integer(int column) const;
    [[nodiscard]] std::string text(int column) const;
    [[nodiscard]] bool isNull(int column) const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

/// One connection, set up the same way every time: foreign keys on, WAL, a busy timeout so that
/// concurrent writers queue instead of failing at once.
class Database
{
public:
    explicit Database(const std::string &path);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    Statement prepare(std::string_view sql) { return Statement(m_db, sql); }
    /// For fixed SQL without parameters (schema, pragmas, transaction control).
    void exec(const char *sql);
    [[nodiscard]] std::int64_t lastInsertId() const;
    [[nodiscard]] int changes() const;
    [[nodiscard]] bool inTransaction() const;
    [[nodiscard]] sqlite3 *handle() const { return m_db; }

    /// Writers of one process queue on this mutex before asking SQLite for the write lock:
    /// SQLite's own wait for a busy lock sleeps in steps of up to 100 ms, which a till feels.
    void shareWriteQueue(std::mutex *queue) { m_writeQueue = queue; }
    [[nodiscard]] std::mutex *writeQueue() const { return m_writeQueue; }

private:
    sqlite3 *m_db = nullptr;
    std::mutex *m_writeQueue = nullptr;
};

/// BEGIN IMMEDIATE takes the write lock up front, so a read-modify-write of an order cannot
/// interleave with another writer: the second one waits for the first to commit.
/// Inside another transaction it becomes a savepoint: its own failure undoes only its own changes,
/// and the outer transaction decides whether anything is kept.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    std::unique_lock<std::mutex> m_queued;
    bool m_nested = false;
    bool m_done = false;
};

/// Connections are not shared between threads; each request borrows one for its duration.
class DatabasePool
{
public:
    explicit DatabasePool(std::string path) : m_path(std::move(path)) {}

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

    Lease acquire();
    [[nodiscard]] const std::string &path() const { return m_path; }

private:
    void release(std::unique_ptr<Database> db);

    std::string m_path;
    std::mutex m_mutex;
    std::mutex m_writeQueue;
    std::vector<std::unique_ptr<Database>> m_idle;
};

} // namespace tillwise
