/*
 * Talks to PostgreSQL through libpq behind the Database interface. A statement gathers its
 * parameters as text and sends nothing until its first step; then the connection prepares the SQL,
 * or finds it already prepared, runs it and hands back the whole result, which the statement owns
 * and walks row by row. A failed libpq call becomes a DbError whose kind comes from the SQLSTATE
 * code, and the pool runs a change again only for the kind Retry. The cache of prepared names
 * belongs to one connection, as the server's prepared statements do.
 */
#include "pg_database.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <libpq-fe.h>

namespace tillwise {

namespace {

// Type ids of the parameters, as PostgreSQL's catalogue numbers them.
constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;

// A failed transaction is run again this many times in all before its error is answered.
constexpr int kAttempts = 4;

// Sorts a failure by its SQLSTATE, whose first two characters name a class: 23505, a duplicate
// key, gives Constraint, and 40P01, a deadlock, gives Retry. A lost connection is Busy whatever
// the code says; a failure without a code is Other.
DbError::Kind kindOf(const char *state, bool connectionLost)
{
    if (connectionLost || !state)
        return connectionLost ? DbError::Kind::Busy : DbError::Kind::Other;
    const std::string_view code(state);
    if (code.substr(0, 2) == "23")
        return DbError::Kind::Constraint;
    if (code == "40001" || code == "40P01")
        return DbError::Kind::Retry;
    // No lock in time, a statement time-out, a server shutting down or out of connections: the
    // same request may well succeed a moment later.
    if (code == "55P03" || code == "57014" || code.substr(0, 2) == "08" ||
        code.substr(0, 3) == "57P" || code.substr(0, 2) == "53")
        return DbError::Kind::Busy;
    return DbError::Kind::Other;
}

std::string trimmedMessage(const char *message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// One run of one SQL text. It keeps a reference to its connection, so the connection must outlive
// the first step; the rows are read from the statement's own result.
class PgStatement final : public StatementBackend
{
public:
    PgStatement(PgDatabase &db, std::string_view sql) : m_db(db), m_sql(sql) {}
    ~PgStatement() override { PQclear(m_result); }
    PgStatement(const PgStatement &) = delete;
    PgStatement &operator=(const PgStatement &) = delete;

    void bindInteger(int index, std::int64_t value) override
    {
        // The longest 64-bit value, with its sign, takes 20 characters, so the conversion cannot
        // run out of room.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        slot(index, 'i') = std::string(digits, end);
    }
    void bindText(int index, std::string_view value) override { slot(index, 't') = value; }
    void bindNull(int index) override
    {
        slot(index, 'n');
        m_nulls[index - 1] = true;
    }

    // The first call runs the statement with the values bound so far; values bound later change
    // nothing. The row index starts at -1, so the first increment lands on row 0. A statement that
    // returns no rows, such as a plain INSERT, answers false at once but has been carried out.
    bool step() override
    {
        if (!m_result) {
            std::vector<const char *> values(m_values.size());
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = m_nulls[i] ? nullptr : m_values[i].c_str();
            m_result = m_db.run(m_sql, m_types, values);
        }
        return ++m_row < PQntuples(m_result);
    }

    [[nodiscard]] std::int64_t integer(int column) const override
    {
        const char *value = PQgetvalue(m_result, m_row, column);
        // libpq gives an empty string for NULL, which leaves the 0 in place; isNull tells the two
        // apart.
        std::int64_t out = 0;
        std::from_chars(value, value + std::strlen(value), out);
        return out;
    }
    [[nodiscard]] std::string text(int column) const override
    {
        return std::string(PQgetvalue(m_result, m_row, column),
                           static_cast<size_t>(PQgetlength(m_result, m_row, column)));
    }
    [[nodiscard]] bool isNull(int column) const override
    {
        return PQgetisnull(m_result, m_row, column) == 1;
    }

private:
    // Parameters count from 1. The three lists grow together, so that one index fits all of them
    // in step. Binding the same index again replaces its type and clears an earlier NULL.
    std::string &slot(int index, char type)
    {
        const auto at = static_cast<size_t>(index - 1);
        if (m_values.size() <= at) {
            m_values.resize(at + 1);
            m_nulls.resize(at + 1);
            m_types.resize(at + 1, 'n');
        }
        m_types[at] = type;
        m_nulls[at] = false;
        return m_values[at];
    }

    PgDatabase &m_db;
    std::string m_sql;
    std::vector<std::string> m_values;
    std::vector<bool> m_nulls;
    std::string m_types; // one letter a parameter: i(nteger), t(ext), n(ull)
    PGresult *m_result = nullptr;
    int m_row = -1;
};

} // namespace

// Copies the text once from left to right, tracking whether it is inside quotes so that a question
// mark there stays as it is.
std::string postgresPlaceholders(std::string_view sql)
{
    std::string out;
    out.reserve(sql.size() + 16);
    int highest = 0;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote) {
            out += c;
            if (c == quote)
                quote = 0; // a doubled quote closes and reopens: the same either way
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            out += c;
            continue;
        }
        if (c != '?') {
            out += c;
            continue;
        }
        size_t end = i + 1;
        while (end < sql.size() && sql[end] >= '0' && sql[end] <= '9')
            ++end;
        // A bare ? takes the number after the highest so far, and ?N takes N. The increment is
        // undone for ?N by highest - 1: "? ?1 ?" becomes "$1 $1 $2", because ?1 leaves highest at
        // 1.
        int number = ++highest;
        if (end > i + 1) {
            number = std::stoi(std::string(sql.substr(i + 1, end - i - 1)));
            highest = std::max(highest - 1, number);
        }
        out += '$' + std::to_string(number);
        i = end - 1;
    }
    return out;
}

PgDatabase::PgDatabase(const std::string &url)
{
    m_conn = PQconnectdb(url.c_str());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // The message lives inside the connection, so it is copied before PQfinish frees it. The
        // destructor does not run when a constructor throws, hence the clean-up by hand.
        const std::string message = trimmedMessage(PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DbError(DbError::Kind::Busy,
                      "cannot connect to the database " + displayLocation(url) + ": " + message);
    }
    if (PQsetClientEncoding(m_conn, "UTF8") != 0) {
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DbError(DbError::Kind::Other, "the database does not speak UTF-8");
    }
    // Notices ("already exists, skipping") are for people at a console, not for the log.
    PQsetNoticeProcessor(
        m_conn, [](void *, const char *) {}, nullptr);
    // Like SQLite's busy timeout: a change that waits this long for a lock is answered "busy".
    exec("SET lock_timeout = '10s'");
}

PgDatabase::~PgDatabase()
{
    PQfinish(m_conn);
}

Statement PgDatabase::prepare(std::string_view sql)
{
    return Statement(std::make_unique<PgStatement>(*this, sql));
}

// Takes over the result, which may be null when libpq could not make one; the connection's own
// message then serves. Text and code are read before PQclear frees them.
void PgDatabase::fail(PGresult *result)
{
    const bool lost = PQstatus(m_conn) != CONNECTION_OK;
    const std::string message =
        trimmedMessage(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn));
    const DbError::Kind kind =
        kindOf(result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr, lost);
    PQclear(result);
    throw DbError(kind, lost ? "the connection to the database was lost: " + message : message);
}

PGresult *PgDatabase::run(const std::string &sql, const std::string &types,
                          const std::vector<const char *> &values)
{
    // The types are part of the key because a prepared statement has fixed parameter types: the
    // same SQL with an integer and later with NULL is prepared twice.
    std::string key = sql;
    key += '\x1f';
    key += types;
    auto named = m_prepared.find(key);
    if (named == m_prepared.end()) {
        std::vector<Oid> oids(types.size());
        for (size_t i = 0; i < types.size(); ++i)
            oids[i] = types[i] == 'i' ? kInt8 : types[i] == 't' ? kText : 0;
        // Entries are not removed, so the map's size gives a fresh name each time: s0, s1 and so
        // on. A failed prepare throws before the entry is made.
        const std::string name = "s" + std::to_string(m_prepared.size());
        PGresult *made = PQprepare(m_conn, name.c_str(), postgresPlaceholders(sql).c_str(),
                                   static_cast<int>(oids.size()), oids.data());
        if (PQresultStatus(made) != PGRES_COMMAND_OK)
            fail(made);
        PQclear(made);
        named = m_prepared.emplace(std::move(key), name).first;
    }
    PGresult *result =
        PQexecPrepared(m_conn, named->second.c_str(), static_cast<int>(values.size()),
                       values.data(), nullptr, nullptr, 0);
    const auto status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        fail(result);
    return result;
}

void PgDatabase::exec(const std::string &sql)
{
    PGresult *result = PQexec(m_conn, sql.c_str());
    const auto status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result);
    PQclear(result);
}

// A failed transaction counts as open, since PostgreSQL refuses further work until it is ended. On
// a broken connection the answer is false, so rollback sends nothing.
bool PgDatabase::inTransaction() const
{
    const auto state = PQtransactionStatus(m_conn);
    return state == PQTRANS_INTRANS || state == PQTRANS_INERROR;
}

bool PgDatabase::usable() const
{
    return PQstatus(m_conn) == CONNECTION_OK;
}

void PgDatabase::begin()
{
    exec("BEGIN");
}

void PgDatabase::commit()
{
    // PostgreSQL answers COMMIT of a failed transaction with a rollback, not an error.
    const bool failed = PQtransactionStatus(m_conn) == PQTRANS_INERROR;
    PGresult *result = PQexec(m_conn, "COMMIT");
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        fail(result);
    // The command tag tells what really happened: a COMMIT that ended in a rollback is tagged
    // ROLLBACK.
    const bool committed = std::strcmp(PQcmdStatus(result), "COMMIT") == 0;
    PQclear(result);
    if (failed || !committed)
        throw DbError(DbError::Kind::Other, "the transaction failed and was rolled back");
}

void PgDatabase::rollback() noexcept
{
    if (inTransaction())
        PQclear(PQexec(m_conn, "ROLLBACK"));
}

// The action may run up to four times, each time in a new transaction, so whatever it does outside
// the database must bear repeating. A Retry error raised by the commit itself is handled the same
// way; on the fourth attempt, or for another kind, the error goes to the caller.
void PgPool::change(const std::function<void(Database &)> &action)
{
    for (int attempt = 1;; ++attempt) {
        auto db = acquire();
        try {
            Transaction tx(*db);
            action(*db);
            tx.commit();
            return;
        } catch (const DbError &e) {
            if (e.kind() != DbError::Kind::Retry || attempt == kAttempts)
                throw;
        }
    }
}

std::unique_ptr<Database> PgPool::connect()
{
    return std::make_unique<PgDatabase>(location());
}

} // namespace tillwise
