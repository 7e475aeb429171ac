#pragma once

#include "database.h"
#include "database_pool.h"

#include <memory>
#include <mutex>

struct sqlite3;

namespace tillwise {

class WriteBatcher;

/// A connection to an SQLite file, set up the same way every time: foreign keys on, WAL,
/// durable commits and a busy timeout so that concurrent writers queue instead of failing.
class SqliteDatabase final : public Database
{
public:
    explicit SqliteDatabase(const std::string &path);
    ~SqliteDatabase() override;

    [[nodiscard]] Dialect dialect() const override { return Dialect::Sqlite; }
    Statement prepare(std::string_view sql) override;
    void exec(const std::string &sql) override;
    [[nodiscard]] bool inTransaction() const override;
    [[nodiscard]] sqlite3 *handle() const { return m_db; }

    /// Writers of one process queue on this mutex before asking SQLite for the write lock:
    /// SQLite's own wait for a busy lock sleeps in steps of up to 100 ms, which a till feels.
    void shareWriteQueue(std::mutex *queue) { m_writeQueue = queue; }

private:
    void begin() override;
    void commit() override;
    void rollback() noexcept override;

    sqlite3 *m_db = nullptr;
    std::mutex *m_writeQueue = nullptr;
    std::unique_lock<std::mutex> m_queued;
};

/// Reads on pooled connections; every change on the one writer, committed in groups.
class SqlitePool final : public DatabasePool
{
public:
    explicit SqlitePool(const std::string &path);
    ~SqlitePool() override;
    void change(const std::function<void(Database &)> &action) override;

private:
    std::unique_ptr<Database> connect() override;

    std::mutex m_writeQueue;
    std::unique_ptr<WriteBatcher> m_writer;
};

} // namespace tillwise
