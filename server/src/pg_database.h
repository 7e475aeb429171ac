#pragma once

#include "database.h"
#include "database_pool.h"

#include <string>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace tillwise {

/// A connection to a PostgreSQL database through libpq. Statements are prepared on the server
/// once per connection and run again by name; values travel apart from the SQL text.
/// Lock waits end after 10 s with a "busy" error, as SQLite's busy timeout does.
class PgDatabase final : public Database
{
public:
    /// `url`: postgresql://user@host:port/dbname, with any parameter libpq knows.
    explicit PgDatabase(const std::string &url);
    ~PgDatabase() override;

    [[nodiscard]] Dialect dialect() const override { return Dialect::Postgres; }
    Statement prepare(std::string_view sql) override;
    void exec(const std::string &sql) override;
    [[nodiscard]] bool inTransaction() const override;
    [[nodiscard]] bool usable() const override;

    /// Runs `sql` (written with `?` placeholders) with `values` (nullptr: NULL) of the given
    /// types; the result belongs to the caller. Throws DbError for a failure.
    pg_result *run(const std::string &sql, const std::string &types,
                   const std::vector<const char *> &values);

private:
    void begin() override;
    void commit() override;
    void rollback() noexcept override;
    [[noreturn]] void fail(pg_result *result);

    pg_conn *m_conn = nullptr;
    /// Statement names by SQL text and parameter types.
    std::unordered_map<std::string, std::string> m_prepared;
};

/// Every change is one transaction on a pooled connection, so that any number of servers can
/// work on one database at once; the rows a change depends on are locked by the store's SQL.
/// A transaction that PostgreSQL ended for a deadlock or a serialization failure runs again.
class PgPool final : public DatabasePool
{
public:
    explicit PgPool(const std::string &url) : DatabasePool(url) {}
    void change(const std::function<void(Database &)> &action) override;

private:
    std::unique_ptr<Database> connect() override;
};

/// SQL written with SQLite's placeholders (`?`, `?N`) in PostgreSQL's (`$N`), numbered as SQLite
/// numbers them. Quoted text and names are left alone.
std::string postgresPlaceholders(std::string_view sql);

} // namespace tillwise
