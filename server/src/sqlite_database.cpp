#include "sqlite_database.h"

#include "write_batcher.h"

#include <sqlite3.h>

namespace tillwise {

namespace {

DbError::Kind kindOf(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError::Kind::Busy;
    case SQLITE_CONSTRAINT:
        return DbError::Kind::Constraint;
    default:
        return DbError::Kind::Other;
    }
}

[[noreturn]] void fail(sqlite3 *db, int code)
{
    throw DbError(kindOf(code), db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

class SqliteStatement final : public StatementBackend
{
public:
    SqliteStatement(sqlite3 *db, std::string_view sql) : m_db(db)
    {
        const int rc =
            sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
        if (rc != SQLITE_OK)
            fail(db, rc);
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void bindInteger(int index, std::int64_t value) override
    {
        check(sqlite3_bind_int64(m_stmt, index, value));
    }
    void bindText(int index, std::string_view value) override
    {
        check(sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
    }
    void bindNull(int index) override { check(sqlite3_bind_null(m_stmt, index)); }

    bool step() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(m_db, sqlite3_extended_errcode(m_db));
    }

    [[nodiscard]] std::int64_t integer(int column) const override
    {
        return sqlite3_column_int64(m_stmt, column);
    }
    [[nodiscard]] std::string text(int column) const override
    {
        const auto *p = sqlite3_column_text(m_stmt, column);
        if (!p)
            return {};
        return std::string(reinterpret_cast<const char *>(p),
                           static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
    }
    [[nodiscard]] bool isNull(int column) const override
    {
        return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail(m_db, rc);
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace

SqliteDatabase::SqliteDatabase(const std::string &path)
{
    const int rc =
        sqlite3_open_v2(path.c_str(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(kindOf(rc), "cannot open database " + path + ": " + message);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 10000);
    exec("PRAGMA foreign_keys = ON");
    exec("PRAGMA journal_mode = WAL");
    // A sale that was answered as stored must survive a power cut, not only a crash.
    exec("PRAGMA synchronous = FULL");
}

SqliteDatabase::~SqliteDatabase()
{
    sqlite3_close(m_db);
}

Statement SqliteDatabase::prepare(std::string_view sql)
{
    return Statement(std::make_unique<SqliteStatement>(m_db, sql));
}

void SqliteDatabase::exec(const std::string &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw DbError(kindOf(sqlite3_extended_errcode(m_db)), message);
    }
}

bool SqliteDatabase::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

void SqliteDatabase::begin()
{
    if (m_writeQueue)
        m_queued = std::unique_lock(*m_writeQueue);
    try {
        // BEGIN IMMEDIATE takes the write lock up front: a second writer waits for the first
        // to commit instead of failing halfway through.
        exec("BEGIN IMMEDIATE");
    } catch (...) {
        if (m_queued)
            m_queued.unlock();
        throw;
    }
}

void SqliteDatabase::commit()
{
    exec("COMMIT");
    if (m_queued)
        m_queued.unlock();
}

void SqliteDatabase::rollback() noexcept
{
    if (inTransaction())
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (m_queued)
        m_queued.unlock();
}

SqlitePool::SqlitePool(const std::string &path)
    : DatabasePool(path), m_writer(std::make_unique<WriteBatcher>(path))
{}

SqlitePool::~SqlitePool() = default;

void SqlitePool::change(const std::function<void(Database &)> &action)
{
    m_writer->run(action);
}

std::unique_ptr<Database> SqlitePool::connect()
{
    auto db = std::make_unique<SqliteDatabase>(location());
    db->shareWriteQueue(&m_writeQueue);
    return db;
}

} // namespace tillwise
