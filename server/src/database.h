#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tillwise {

/// The two kinds of database a shop can live in. The SQL of the store is the same for both but
/// for the few places where their languages differ, which ask the connection for its dialect.
enum class Dialect
{
    Sqlite,
    Postgres,
};

/// A failure reported by the database. The kind tells a lock that outlasted its time-out (or a
/// database that cannot be reached) apart from a broken rule and from real faults, so the HTTP
/// layer can answer "try again" or "conflict" instead of "broken".
class DbError : public std::runtime_error
{
public:
    enum class Kind
    {
        Other,
        Busy,       // locked too long, or the database is out of reach: try again later
        Constraint, // a unique key, foreign key or check refused the change
        Retry,      // a deadlock or serialization failure: the transaction may run again at once
    };
    DbError(Kind kind, const std::string &what) : std::runtime_error(what), m_kind(kind) {}
    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool busy() const { return m_kind == Kind::Busy || m_kind == Kind::Retry; }
    [[nodiscard]] bool constraint() const { return m_kind == Kind::Constraint; }

private:
    Kind m_kind;
};

/// What a database does with one prepared statement; each kind of database has its own.
class StatementBackend
{
public:
    virtual ~StatementBackend() = default;
    virtual void bindInteger(int index, std::int64_t value) = 0;
    virtual void bindText(int index, std::string_view value) = 0;
    virtual void bindNull(int index) = 0;
    virtual bool step() = 0;
    [[nodiscard]] virtual std::int64_t integer(int column) const = 0;
    [[nodiscard]] virtual std::string text(int column) const = 0;
    [[nodiscard]] virtual bool isNull(int column) const = 0;
};

/// One prepared statement. Values only ever reach SQL through bind(): no text is spliced.
/// Placeholders are written `?` (or `?N` to use one value twice), for either kind of database.
class Statement
{
public:
    explicit Statement(std::unique_ptr<StatementBackend> backend) : m_backend(std::move(backend)) {}

    Statement &bind(int index, std::int64_t value)
    {
        m_backend->bindInteger(index, value);
        return *this;
    }
    Statement &bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement &bind(int index, std::string_view value)
    {
        m_backend->bindText(index, value);
        return *this;
    }
    Statement &bind(int index, const std::string &value)
    {
        return bind(index, std::string_view(value));
    }
    Statement &bind(int index, const char *value) { return bind(index, std::string_view(value)); }
    Statement &bind(int index, std::nullptr_t)
    {
        m_backend->bindNull(index);
        return *this;
    }
    Statement &bind(int index, const std::optional<std::int64_t> &value)
    {
        return value ? bind(index, *value) : bind(index, nullptr);
    }

    template <typename... Args> Statement &with(const Args &...args)
    {
        int index = 1;
        (bind(index++, args), ...);
        return *this;
    }

    /// Advances to the next row; false once the statement is done.
    bool step() { return m_backend->step(); }
    /// Runs a statement that returns no rows.
    void run()
    {
        while (step()) {
        }
    }
    /// Runs the statement to its end (an INSERT ... RETURNING id, say) and gives the first
    /// column of its first row, if it gave one.
    std::optional<std::int64_t> firstInteger()
    {
        if (!step())
            return std::nullopt;
        const std::int64_t value = integer(0);
        run();
        return value;
    }

    [[nodiscard]] std::int64_t integer(int column) const { return m_backend->integer(column); }
    [[nodiscard]] std::string text(int column) const { return m_backend->text(column); }
    [[nodiscard]] bool isNull(int column) const { return m_backend->isNull(column); }

private:
    std::unique_ptr<StatementBackend> m_backend;
};

/// One connection to the shop's database. Not shared between threads: each request borrows one
/// from its pool for its duration.
class Database
{
public:
    virtual ~Database() = default;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    [[nodiscard]] virtual Dialect dialect() const = 0;
    virtual Statement prepare(std::string_view sql) = 0;
    /// For fixed SQL without parameters (schema, transaction control); may hold several
    /// statements.
    virtual void exec(const std::string &sql) = 0;
    [[nodiscard]] virtual bool inTransaction() const = 0;
    /// False once the connection is lost; its pool then drops it instead of lending it again.
    [[nodiscard]] virtual bool usable() const { return true; }

protected:
    Database() = default;

private:
    friend class Transaction;
    /// A transaction that will write: SQLite takes its write lock up front.
    virtual void begin() = 0;
    virtual void commit() = 0;
    /// Never throws: it runs in destructors, after whatever made the transaction fail.
    virtual void rollback() noexcept = 0;
};

/// Opens the database at `location`: a postgresql:// (or postgres://) URL, or else the path of
/// an SQLite file, made if missing.
std::unique_ptr<Database> openDatabase(const std::string &location);

/// True for a location that names a PostgreSQL database rather than a file.
bool isPostgresUrl(std::string_view location);

/// The location as it may be shown or logged: a password in the URL is replaced by "***".
std::string displayLocation(const std::string &location);

/// A write transaction. Inside another transaction it becomes a savepoint: its own failure undoes
/// only its own changes, and the outer transaction decides whether anything is kept.
/// On SQLite it takes the write lock first, so a read-modify-write of an order cannot interleave
/// with another writer; on PostgreSQL the store locks the rows it is about to change.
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
    bool m_nested = false;
    bool m_done = false;
};

} // namespace tillwise
