#include "copy_shop.h"

#include "pg_database.h"
#include "schema.h"
#include "sqlite_database.h"

#include <filesystem>
#include <ostream>
#include <sqlite3.h>
#include <vector>

namespace tillwise {

namespace {

// Every table of the shop, each after the tables it refers to. SQLite's search index is left
// behind: PostgreSQL searches with its own. So are managers' approvals, good for two minutes.
constexpr const char *kTables[] = {
    "users",    "sessions",     "categories",        "units", "products",         "customers",
    "sales",    "sale_lines",   "idempotency_keys",  "shop",  "invoice_counters", "invoices",
    "counters", "credit_notes", "credit_note_lines", "shifts", "shift_cash", "sale_tenders",
    "day_entries", "z_reports",
};

// Tables whose ids PostgreSQL hands out: its counter of ids continues after the copied ones.
constexpr const char *kNumberedTables[] = {"users",     "categories", "units",      "products",
                                           "customers", "sales",      "sale_lines", "credit_notes",
                                           "shifts",    "shift_cash", "day_entries"};

/// What must agree between the file and the copy: rows of every table and every stored amount.
struct Check
{
    std::string what;
    std::string sql;
};

std::vector<Check> checks()
{
    std::vector<Check> out;
    for (const char *table : kTables)
        out.push_back({std::string(table) + " rows", std::string("SELECT COUNT(*) FROM ") + table});
    const std::pair<const char *, const char *> amounts[] = {
        {"sales", "sub_total_paise"},
        {"sales", "tax_paise"},
        {"sales", "discount_paise"},
        {"sales", "total_paise"},
        {"sale_lines", "quantity * price_paise"},
        {"products", "price_paise"},
        {"credit_notes", "total_paise"},
        {"credit_notes", "tax_paise"},
        {"credit_note_lines", "amount_paise - discount_paise"},
        {"sale_tenders", "amount_paise"},
        {"day_entries", "total_paise"},
        {"shifts", "float_paise"},
        {"shift_cash", "amount_paise"},
    };
    for (const auto &[table, amount] : amounts)
        out.push_back({std::string("sum of ") + table + "." + amount,
                       std::string("SELECT COALESCE(SUM(") + amount + "), 0) FROM " + table});
    return out;
}

std::int64_t valueOf(Database &db, const std::string &sql)
{
    auto st = db.prepare(sql);
    st.step();
    return st.integer(0);
}

/// Copies one table row by row, values with the types SQLite holds them in.
std::int64_t copyTable(SqliteDatabase &from, Database &to, const char *table)
{
    sqlite3_stmt *rows = nullptr;
    const std::string select = std::string("SELECT * FROM ") + table;
    if (sqlite3_prepare_v2(from.handle(), select.c_str(), -1, &rows, nullptr) != SQLITE_OK)
        throw DbError(DbError::Kind::Other, sqlite3_errmsg(from.handle()));
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owned(rows, sqlite3_finalize);
    const int columns = sqlite3_column_count(rows);
    std::string insert = std::string("INSERT INTO ") + table + " (";
    std::string values;
    for (int i = 0; i < columns; ++i) {
        insert += std::string(i ? ", " : "") + sqlite3_column_name(rows, i);
        values += i ? ", ?" : "?";
    }
    insert += ") VALUES (" + values + ")";
    std::int64_t copied = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        auto st = to.prepare(insert);
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(rows, i)) {
            case SQLITE_NULL:
                st.bind(i + 1, nullptr);
                break;
            case SQLITE_INTEGER:
                st.bind(i + 1, static_cast<std::int64_t>(sqlite3_column_int64(rows, i)));
                break;
            default:
                st.bind(i + 1, std::string_view(
                                   reinterpret_cast<const char *>(sqlite3_column_text(rows, i)),
                                   static_cast<size_t>(sqlite3_column_bytes(rows, i))));
            }
        }
        st.run();
        ++copied;
    }
    if (rc != SQLITE_DONE)
        throw DbError(DbError::Kind::Other, sqlite3_errmsg(from.handle()));
    return copied;
}

} // namespace

void copyShopToPostgres(const std::string &sqlitePath, const std::string &url, std::ostream &out)
{
    if (isPostgresUrl(sqlitePath))
        throw std::runtime_error("migrate-to copies an SQLite file: name it with --db");
    if (!isPostgresUrl(url))
        throw std::runtime_error("migrate-to needs a postgresql:// URL, not " + url);
    if (!std::filesystem::exists(sqlitePath))
        throw std::runtime_error("there is no database at " + sqlitePath);

    SqliteDatabase from(sqlitePath);
    migrateSchema(from);
    PgDatabase to(url);
    if (schemaVersion(to) != 0 || valueOf(to, "SELECT COUNT(*) FROM pg_catalog.pg_tables"
                                              " WHERE schemaname = current_schema()") != 0)
        throw std::runtime_error(displayLocation(url) +
                                 " is not empty; migrate-to copies only into an empty database");

    const ShopSetupLock lock(to);
    Transaction tx(to);
    migrateSchema(to);
    // The schema's first counters were made for empty tables; the file's own come over instead.
    to.exec("DELETE FROM counters");
    // One read snapshot of the file: rows that refer to each other are copied as they were.
    from.exec("BEGIN");
    std::int64_t rows = 0;
    for (const char *table : kTables)
        rows += copyTable(from, to, table);
    for (const char *table : kNumberedTables)
        to.exec(std::string("SELECT setval(pg_get_serial_sequence('") + table +
                "', 'id'), (SELECT COALESCE(MAX(id), 0) + 1 FROM " + table + "), false)");

    for (const Check &check : checks()) {
        const std::int64_t expected = valueOf(from, check.sql);
        const std::int64_t found = valueOf(to, check.sql);
        out << check.what << ": " << found << (found == expected ? "" : " (differs)") << "\n";
        if (found != expected)
            throw std::runtime_error("the copy differs from " + sqlitePath + " in " + check.what +
                                     ": " + std::to_string(found) + " instead of " +
                                     std::to_string(expected) + "; nothing was kept");
    }
    from.exec("COMMIT");
    tx.commit();
    out << "copied " << rows << " rows of " << std::size(kTables) << " tables from " << sqlitePath
        << " into " << displayLocation(url) << "; every row count and total matches\n";
}

} // namespace tillwise
