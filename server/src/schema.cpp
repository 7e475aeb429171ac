/*
 * Brings a shop's database up to the schema this server works with, on SQLite or PostgreSQL. Each
 * dialect has its own list of numbered SQL steps, and the database itself remembers the number it
 * has reached, in SQLite's user_version or in a one-row table on PostgreSQL. Migration reads that
 * number, refuses a database that is ahead of the list, and otherwise runs the steps above it in
 * order and records the new number in the same transaction. On PostgreSQL an advisory lock held
 * around that transaction makes servers that start together take turns.
 */
#include "schema.h"

#include <string>

namespace tillwise {

namespace {

// Versions must rise from entry to entry, since migrateSchema runs them in array order and takes
// the last one's number as the newest. A database that has passed a step does not run it again, so
// a changed text reaches only databases still below it; a change meant for all of them needs a new
// step at the end, with one of the same number in the PostgreSQL list. Later steps build on
// earlier ones: 6 replaces the pay_by column that 1 made, and 7 drops the approvals table of 6 and
// makes it again with a wider check.
constexpr Migration kSqliteSteps[] = {
    {1, R"SQL(
CREATE TABLE users (
    id INTEGER PRIMARY KEY,
    username TEXT NOT NULL,
    contact TEXT NOT NULL UNIQUE,
    email TEXT NOT NULL DEFAULT '',
    profile_pic TEXT NOT NULL DEFAULT '',
    password_hash TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE sessions (
    token_digest TEXT PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at INTEGER NOT NULL,
    last_used_at INTEGER NOT NULL
);
CREATE TABLE categories (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('Active', 'Inactive')),
    description TEXT NOT NULL DEFAULT '',
    deleted INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX categories_live_name ON categories(name COLLATE NOCASE) WHERE deleted = 0;
CREATE TABLE units (
    id INTEGER PRIMARY KEY,
    short_form TEXT NOT NULL UNIQUE,
    label TEXT NOT NULL
);
CREATE TABLE products (
    id INTEGER PRIMARY KEY,
    config_id INTEGER NOT NULL UNIQUE,
    name TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    price_paise INTEGER NOT NULL CHECK (price_paise > 0),
    hsn_code TEXT NOT NULL DEFAULT '',
    sku TEXT NOT NULL DEFAULT '',
    category_id INTEGER NOT NULL REFERENCES categories(id),
    unit_id INTEGER REFERENCES units(id),
    barcode TEXT NOT NULL DEFAULT '',
    igst_bp INTEGER NOT NULL DEFAULT 0,
    cgst_bp INTEGER NOT NULL DEFAULT 0,
    sgst_bp INTEGER NOT NULL DEFAULT 0,
    deleted INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX products_live_barcode ON products(barcode) WHERE deleted = 0 AND barcode <> '';
CREATE INDEX products_live_category ON products(category_id) WHERE deleted = 0;
CREATE TABLE customers (
    id INTEGER PRIMARY KEY,
    contact TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL DEFAULT ''
);
CREATE TABLE sales (
    id INTEGER PRIMARY KEY,
    sale_no TEXT NOT NULL UNIQUE,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    status TEXT NOT NULL CHECK (status IN ('draft', 'invoiced', 'cancelled')),
    sub_total_paise INTEGER NOT NULL DEFAULT 0,
    tax_paise INTEGER NOT NULL DEFAULT 0,
    discount_bp INTEGER NOT NULL DEFAULT 0,
    discount_paise INTEGER NOT NULL DEFAULT 0,
    total_paise INTEGER NOT NULL DEFAULT 0,
    pay_by TEXT CHECK (pay_by IN ('cash', 'card', 'upi')),
    created_by INTEGER REFERENCES users(id),
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE sale_lines (
    id INTEGER PRIMARY KEY,
    sale_id INTEGER NOT NULL REFERENCES sales(id),
    product_id INTEGER NOT NULL REFERENCES products(id),
    quantity INTEGER NOT NULL CHECK (quantity > 0),
    price_paise INTEGER NOT NULL,
    tax_bp INTEGER NOT NULL,
    UNIQUE (sale_id, product_id)
);
)SQL"},
    // The answer to each Idempotency-Key, kept for a day so a repeated action is answered again
    // instead of done twice.
    {2, R"SQL(
CREATE TABLE idempotency_keys (
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    idempotency_key TEXT NOT NULL,
    request_digest TEXT NOT NULL,
    status INTEGER NOT NULL,
    body TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    PRIMARY KEY (user_id, idempotency_key)
) WITHOUT ROWID;
CREATE INDEX idempotency_keys_created ON idempotency_keys(created_at);
)SQL"},
    // Cashier accounts can be switched off; the product search gets a trigram index so that a
    // part of a name is found without reading every product.
    {3, R"SQL(
ALTER TABLE users ADD COLUMN disabled INTEGER NOT NULL DEFAULT 0;
CREATE VIRTUAL TABLE product_search USING fts5(
    name, sku, content = 'products', content_rowid = 'id', tokenize = 'trigram');
CREATE TRIGGER product_search_insert AFTER INSERT ON products BEGIN
    INSERT INTO product_search (rowid, name, sku) VALUES (new.id, new.name, new.sku);
END;
CREATE TRIGGER product_search_update AFTER UPDATE OF name, sku ON products BEGIN
    INSERT INTO product_search (product_search, rowid, name, sku)
        VALUES ('delete', old.id, old.name, old.sku);
    INSERT INTO product_search (rowid, name, sku) VALUES (new.id, new.name, new.sku);
END;
CREATE TRIGGER product_search_delete AFTER DELETE ON products BEGIN
    INSERT INTO product_search (product_search, rowid, name, sku)
        VALUES ('delete', old.id, old.name, old.sku);
END;
INSERT INTO product_search (product_search) VALUES ('rebuild');
)SQL"},
    // GST invoices. The shop's facts are one row that every till bills under. Invoice numbers
    // count per prefix and financial year in a row updated in the billing transaction, so they
    // have no gaps and no repeats. Each invoice keeps the document as issued, which later
    // changes of the shop or the catalogue never touch.
    {4, R"SQL(
CREATE TABLE shop (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    name TEXT NOT NULL,
    address TEXT NOT NULL,
    gstin TEXT NOT NULL DEFAULT '',
    state_code TEXT NOT NULL DEFAULT '',
    invoice_prefix TEXT NOT NULL DEFAULT '',
    composition INTEGER NOT NULL DEFAULT 0,
    timezone TEXT NOT NULL DEFAULT 'Asia/Kolkata',
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE TABLE invoice_counters (
    prefix TEXT NOT NULL,
    financial_year TEXT NOT NULL,
    last_serial INTEGER NOT NULL,
    PRIMARY KEY (prefix, financial_year)
) WITHOUT ROWID;
CREATE TABLE invoices (
    sale_id INTEGER PRIMARY KEY REFERENCES sales(id),
    invoice_no TEXT NOT NULL UNIQUE,
    invoice_date TEXT NOT NULL,
    buyer_gstin TEXT NOT NULL DEFAULT '',
    buyer_name TEXT NOT NULL DEFAULT '',
    buyer_address TEXT NOT NULL DEFAULT '',
    document TEXT NOT NULL
);
CREATE TRIGGER invoices_never_change BEFORE UPDATE ON invoices BEGIN
    SELECT RAISE(ABORT, 'an issued invoice never changes');
END;
CREATE TRIGGER invoices_never_go BEFORE DELETE ON invoices BEGIN
    SELECT RAISE(ABORT, 'an issued invoice is never deleted');
END;
)SQL"},
    // Numbers handed out to people (sale numbers, product ids) come from a counter row taken in
    // the writing transaction: never twice, and no gap when a transaction fails.
    {5, R"SQL(
CREATE TABLE counters (
    name TEXT PRIMARY KEY,
    last_value INTEGER NOT NULL
) WITHOUT ROWID;
INSERT INTO counters (name, last_value) SELECT 'sale', COALESCE(MAX(id), 0) FROM sales;
INSERT INTO counters (name, last_value)
    SELECT 'product_config', COALESCE(MAX(config_id), 100) FROM products;
)SQL"},
    // Tenders, returns and roles. A bill split over several tenders is paid by "split"; SQLite
    // cannot change a column's check, so pay_by is made again. Credit notes keep their document
    // as issued, like invoices, and their lines say how much of each sale line went back.
    // Existing accounts become managers, so that nobody is locked out by the upgrade. Approvals
    // are kept only as digests and live for two minutes.
    {6, R"SQL(
ALTER TABLE sales RENAME COLUMN pay_by TO pay_by_before_split;
ALTER TABLE sales ADD COLUMN pay_by TEXT CHECK (pay_by IN ('cash', 'card', 'upi', 'split'));
UPDATE sales SET pay_by = pay_by_before_split;
ALTER TABLE sales DROP COLUMN pay_by_before_split;
ALTER TABLE users ADD COLUMN role TEXT NOT NULL DEFAULT 'manager'
    CHECK (role IN ('cashier', 'manager'));
ALTER TABLE shop ADD COLUMN upi_id TEXT NOT NULL DEFAULT '';
ALTER TABLE shop ADD COLUMN cashier_max_discount_bp INTEGER NOT NULL DEFAULT 1000;
CREATE TABLE credit_notes (
    id INTEGER PRIMARY KEY,
    sale_id INTEGER NOT NULL REFERENCES sales(id),
    credit_note_no TEXT NOT NULL UNIQUE,
    credit_note_date TEXT NOT NULL,
    refund TEXT NOT NULL CHECK (refund IN ('cash', 'card', 'upi')),
    reason TEXT NOT NULL DEFAULT '',
    total_paise INTEGER NOT NULL,
    tax_paise INTEGER NOT NULL,
    created_by INTEGER REFERENCES users(id),
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    document TEXT NOT NULL
);
CREATE INDEX credit_notes_sale ON credit_notes(sale_id);
CREATE TABLE credit_note_lines (
    credit_note_id INTEGER NOT NULL REFERENCES credit_notes(id),
    sale_line_id INTEGER NOT NULL REFERENCES sale_lines(id),
    quantity INTEGER NOT NULL CHECK (quantity > 0),
    amount_paise INTEGER NOT NULL,
    discount_paise INTEGER NOT NULL,
    taxable_paise INTEGER NOT NULL,
    cgst_paise INTEGER NOT NULL,
    sgst_paise INTEGER NOT NULL,
    igst_paise INTEGER NOT NULL,
    PRIMARY KEY (credit_note_id, sale_line_id)
) WITHOUT ROWID;
CREATE INDEX credit_note_lines_sale_line ON credit_note_lines(sale_line_id);
CREATE TRIGGER credit_notes_never_change BEFORE UPDATE ON credit_notes BEGIN
    SELECT RAISE(ABORT, 'an issued credit note never changes');
END;
CREATE TRIGGER credit_notes_never_go BEFORE DELETE ON credit_notes BEGIN
    SELECT RAISE(ABORT, 'an issued credit note is never deleted');
END;
CREATE TABLE approvals (
    token_digest TEXT PRIMARY KEY,
    action TEXT NOT NULL CHECK (action IN ('discount', 'return')),
    cashier_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    manager_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL
) WITHOUT ROWID;
)SQL"},
    // Closing the day. A shift is one till's drawer from its float to its count; only one is
    // open per till. Every bill, return and cancelled draft is entered once in day_entries, under
    // the shift it was made in (if its till named one) and, once a Z report closes the day, under
    // that Z's number; entries made before this step are entered as closed (Z 0), so the first Z
    // covers only what came after the upgrade. Tenders and each line's taxed figures are kept in
    // columns so that reports add them up in SQL instead of reading documents.
    // A Z report may also be approved for a cashier.
    {7, R"SQL(
CREATE TABLE shifts (
    id INTEGER PRIMARY KEY,
    till TEXT NOT NULL,
    opened_by INTEGER NOT NULL REFERENCES users(id),
    opened_at INTEGER NOT NULL,
    float_paise INTEGER NOT NULL CHECK (float_paise >= 0),
    closed_by INTEGER REFERENCES users(id),
    closed_at INTEGER,
    counted_paise INTEGER,
    report TEXT
);
CREATE UNIQUE INDEX shifts_open_till ON shifts(till) WHERE closed_at IS NULL;
CREATE TABLE shift_cash (
    id INTEGER PRIMARY KEY,
    shift_id INTEGER NOT NULL REFERENCES shifts(id),
    kind TEXT NOT NULL CHECK (kind IN ('in', 'out')),
    amount_paise INTEGER NOT NULL CHECK (amount_paise > 0),
    reason TEXT NOT NULL DEFAULT '',
    user_id INTEGER REFERENCES users(id),
    made_at INTEGER NOT NULL
);
CREATE INDEX shift_cash_shift ON shift_cash(shift_id);
CREATE TABLE sale_tenders (
    sale_id INTEGER NOT NULL REFERENCES sales(id),
    position INTEGER NOT NULL,
    type TEXT NOT NULL CHECK (type IN ('cash', 'card', 'upi')),
    amount_paise INTEGER NOT NULL,
    tendered_paise INTEGER NOT NULL,
    PRIMARY KEY (sale_id, position)
);
ALTER TABLE sale_lines ADD COLUMN gst_rate_bp INTEGER;
ALTER TABLE sale_lines ADD COLUMN discount_paise INTEGER;
ALTER TABLE sale_lines ADD COLUMN taxable_paise INTEGER;
ALTER TABLE sale_lines ADD COLUMN cgst_paise INTEGER;
ALTER TABLE sale_lines ADD COLUMN sgst_paise INTEGER;
ALTER TABLE sale_lines ADD COLUMN igst_paise INTEGER;
CREATE TABLE day_entries (
    id INTEGER PRIMARY KEY,
    kind TEXT NOT NULL CHECK (kind IN ('bill', 'return', 'cancel')),
    sale_id INTEGER NOT NULL REFERENCES sales(id),
    credit_note_id INTEGER REFERENCES credit_notes(id),
    made_at INTEGER NOT NULL,
    user_id INTEGER REFERENCES users(id),
    shift_id INTEGER REFERENCES shifts(id),
    total_paise INTEGER NOT NULL DEFAULT 0,
    z_no INTEGER
);
CREATE INDEX day_entries_z ON day_entries(z_no, kind);
CREATE INDEX day_entries_at ON day_entries(made_at, kind, total_paise);
CREATE INDEX day_entries_shift ON day_entries(shift_id);
CREATE TABLE z_reports (
    z_no INTEGER PRIMARY KEY,
    business_date TEXT NOT NULL UNIQUE,
    issued_at INTEGER NOT NULL,
    issued_by INTEGER REFERENCES users(id),
    document TEXT NOT NULL
);
INSERT INTO counters (name, last_value) VALUES ('z_report', 0);
DROP TABLE approvals;
CREATE TABLE approvals (
    token_digest TEXT PRIMARY KEY,
    action TEXT NOT NULL CHECK (action IN ('discount', 'return', 'z_report')),
    cashier_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    manager_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL
) WITHOUT ROWID;
INSERT INTO day_entries (kind, sale_id, made_at, user_id, total_paise, z_no)
    SELECT 'bill', id, CAST(strftime('%s', updated_at) AS INTEGER), created_by, total_paise, 0
    FROM sales WHERE status = 'invoiced';
INSERT INTO day_entries (kind, sale_id, credit_note_id, made_at, user_id, total_paise, z_no)
    SELECT 'return', sale_id, id, CAST(strftime('%s', created_at) AS INTEGER), created_by,
        total_paise, 0 FROM credit_notes;
)SQL"},
};

// The same steps for PostgreSQL. Integers are 64 bits as in SQLite; the time stamps are the
// same text; SQLite's NOCASE is lower() under the "C" collation (ASCII letters fold, bytes order);
// the trigram search is pg_trgm's.
constexpr Migration kPostgresSteps[] = {
    {1, R"SQL(
CREATE TABLE users (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    username TEXT NOT NULL,
    contact TEXT NOT NULL UNIQUE,
    email TEXT NOT NULL DEFAULT '',
    profile_pic TEXT NOT NULL DEFAULT '',
    password_hash TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')
);
CREATE TABLE sessions (
    token_digest TEXT PRIMARY KEY,
    user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    created_at BIGINT NOT NULL,
    last_used_at BIGINT NOT NULL
);
CREATE INDEX sessions_user ON sessions(user_id);
CREATE TABLE categories (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    name TEXT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('Active', 'Inactive')),
    description TEXT NOT NULL DEFAULT '',
    deleted INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX categories_live_name ON categories(lower(name COLLATE "C")) WHERE deleted = 0;
CREATE TABLE units (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    short_form TEXT NOT NULL UNIQUE,
    label TEXT NOT NULL
);
CREATE TABLE products (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    config_id BIGINT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    price_paise BIGINT NOT NULL CHECK (price_paise > 0),
    hsn_code TEXT NOT NULL DEFAULT '',
    sku TEXT NOT NULL DEFAULT '',
    category_id BIGINT NOT NULL REFERENCES categories(id),
    unit_id BIGINT REFERENCES units(id),
    barcode TEXT NOT NULL DEFAULT '',
    igst_bp BIGINT NOT NULL DEFAULT 0,
    cgst_bp BIGINT NOT NULL DEFAULT 0,
    sgst_bp BIGINT NOT NULL DEFAULT 0,
    deleted INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX products_live_barcode ON products(barcode) WHERE deleted = 0 AND barcode <> '';
CREATE INDEX products_live_category ON products(category_id) WHERE deleted = 0;
CREATE TABLE customers (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    contact TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL DEFAULT ''
);
CREATE TABLE sales (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    sale_no TEXT NOT NULL UNIQUE,
    customer_id BIGINT NOT NULL REFERENCES customers(id),
    status TEXT NOT NULL CHECK (status IN ('draft', 'invoiced', 'cancelled')),
    sub_total_paise BIGINT NOT NULL DEFAULT 0,
    tax_paise BIGINT NOT NULL DEFAULT 0,
    discount_bp BIGINT NOT NULL DEFAULT 0,
    discount_paise BIGINT NOT NULL DEFAULT 0,
    total_paise BIGINT NOT NULL DEFAULT 0,
    pay_by TEXT CHECK (pay_by IN ('cash', 'card', 'upi')),
    created_by BIGINT REFERENCES users(id),
    created_at TEXT NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'),
    updated_at TEXT NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')
);
CREATE TABLE sale_lines (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    sale_id BIGINT NOT NULL REFERENCES sales(id),
    product_id BIGINT NOT NULL REFERENCES products(id),
    quantity BIGINT NOT NULL CHECK (quantity > 0),
    price_paise BIGINT NOT NULL,
    tax_bp BIGINT NOT NULL,
    UNIQUE (sale_id, product_id)
);
)SQL"},
    {2, R"SQL(
CREATE TABLE idempotency_keys (
    user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    idempotency_key TEXT NOT NULL,
    request_digest TEXT NOT NULL,
    status INTEGER NOT NULL,
    body TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    PRIMARY KEY (user_id, idempotency_key)
);
CREATE INDEX idempotency_keys_created ON idempotency_keys(created_at);
)SQL"},
    // pg_trgm is a trusted extension: the database's owner may create it.
    {3, R"SQL(
ALTER TABLE users ADD COLUMN disabled INTEGER NOT NULL DEFAULT 0;
CREATE EXTENSION IF NOT EXISTS pg_trgm;
CREATE INDEX products_search_name ON products USING gin (name gin_trgm_ops);
CREATE INDEX products_search_sku ON products USING gin (sku gin_trgm_ops);
)SQL"},
    {4, R"SQL(
CREATE TABLE shop (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    name TEXT NOT NULL,
    address TEXT NOT NULL,
    gstin TEXT NOT NULL DEFAULT '',
    state_code TEXT NOT NULL DEFAULT '',
    invoice_prefix TEXT NOT NULL DEFAULT '',
    composition INTEGER NOT NULL DEFAULT 0,
    timezone TEXT NOT NULL DEFAULT 'Asia/Kolkata',
    updated_at TEXT NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')
);
CREATE TABLE invoice_counters (
    prefix TEXT NOT NULL,
    financial_year TEXT NOT NULL,
    last_serial BIGINT NOT NULL,
    PRIMARY KEY (prefix, financial_year)
);
CREATE TABLE invoices (
    sale_id BIGINT PRIMARY KEY REFERENCES sales(id),
    invoice_no TEXT NOT NULL UNIQUE,
    invoice_date TEXT NOT NULL,
    buyer_gstin TEXT NOT NULL DEFAULT '',
    buyer_name TEXT NOT NULL DEFAULT '',
    buyer_address TEXT NOT NULL DEFAULT '',
    document TEXT NOT NULL
);
CREATE FUNCTION invoices_never_change() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        RAISE EXCEPTION 'an issued invoice is never deleted';
    END IF;
    RAISE EXCEPTION 'an issued invoice never changes';
END
$$;
CREATE TRIGGER invoices_never_change BEFORE UPDATE OR DELETE ON invoices
    FOR EACH ROW EXECUTE FUNCTION invoices_never_change();
)SQL"},
    {5, R"SQL(
CREATE TABLE counters (
    name TEXT PRIMARY KEY,
    last_value BIGINT NOT NULL
);
INSERT INTO counters (name, last_value) SELECT 'sale', COALESCE(MAX(id), 0) FROM sales;
INSERT INTO counters (name, last_value)
    SELECT 'product_config', COALESCE(MAX(config_id), 100) FROM products;
)SQL"},
    {6, R"SQL(
ALTER TABLE sales DROP CONSTRAINT sales_pay_by_check;
ALTER TABLE sales ADD CONSTRAINT sales_pay_by_check
    CHECK (pay_by IN ('cash', 'card', 'upi', 'split'));
ALTER TABLE users ADD COLUMN role TEXT NOT NULL DEFAULT 'manager'
    CHECK (role IN ('cashier', 'manager'));
ALTER TABLE shop ADD COLUMN upi_id TEXT NOT NULL DEFAULT '';
ALTER TABLE shop ADD COLUMN cashier_max_discount_bp BIGINT NOT NULL DEFAULT 1000;
CREATE TABLE credit_notes (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    sale_id BIGINT NOT NULL REFERENCES sales(id),
    credit_note_no TEXT NOT NULL UNIQUE,
    credit_note_date TEXT NOT NULL,
    refund TEXT NOT NULL CHECK (refund IN ('cash', 'card', 'upi')),
    reason TEXT NOT NULL DEFAULT '',
    total_paise BIGINT NOT NULL,
    tax_paise BIGINT NOT NULL,
    created_by BIGINT REFERENCES users(id),
    created_at TEXT NOT NULL DEFAULT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'),
    document TEXT NOT NULL
);
CREATE INDEX credit_notes_sale ON credit_notes(sale_id);
CREATE TABLE credit_note_lines (
    credit_note_id BIGINT NOT NULL REFERENCES credit_notes(id),
    sale_line_id BIGINT NOT NULL REFERENCES sale_lines(id),
    quantity BIGINT NOT NULL CHECK (quantity > 0),
    amount_paise BIGINT NOT NULL,
    discount_paise BIGINT NOT NULL,
    taxable_paise BIGINT NOT NULL,
    cgst_paise BIGINT NOT NULL,
    sgst_paise BIGINT NOT NULL,
    igst_paise BIGINT NOT NULL,
    PRIMARY KEY (credit_note_id, sale_line_id)
);
CREATE INDEX credit_note_lines_sale_line ON credit_note_lines(sale_line_id);
CREATE FUNCTION credit_notes_never_change() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'DELETE' THEN
        RAISE EXCEPTION 'an issued credit note is never deleted';
    END IF;
    RAISE EXCEPTION 'an issued credit note never changes';
END
$$;
CREATE TRIGGER credit_notes_never_change BEFORE UPDATE OR DELETE ON credit_notes
    FOR EACH ROW EXECUTE FUNCTION credit_notes_never_change();
CREATE TABLE approvals (
    token_digest TEXT PRIMARY KEY,
    action TEXT NOT NULL CHECK (action IN ('discount', 'return')),
    cashier_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    manager_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    expires_at BIGINT NOT NULL
);
)SQL"},
    {7, R"SQL(
CREATE TABLE shifts (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    till TEXT NOT NULL,
    opened_by BIGINT NOT NULL REFERENCES users(id),
    opened_at BIGINT NOT NULL,
    float_paise BIGINT NOT NULL CHECK (float_paise >= 0),
    closed_by BIGINT REFERENCES users(id),
    closed_at BIGINT,
    counted_paise BIGINT,
    report TEXT
);
CREATE UNIQUE INDEX shifts_open_till ON shifts(till) WHERE closed_at IS NULL;
CREATE TABLE shift_cash (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    shift_id BIGINT NOT NULL REFERENCES shifts(id),
    kind TEXT NOT NULL CHECK (kind IN ('in', 'out')),
    amount_paise BIGINT NOT NULL CHECK (amount_paise > 0),
    reason TEXT NOT NULL DEFAULT '',
    user_id BIGINT REFERENCES users(id),
    made_at BIGINT NOT NULL
);
CREATE INDEX shift_cash_shift ON shift_cash(shift_id);
CREATE TABLE sale_tenders (
    sale_id BIGINT NOT NULL REFERENCES sales(id),
    position BIGINT NOT NULL,
    type TEXT NOT NULL CHECK (type IN ('cash', 'card', 'upi')),
    amount_paise BIGINT NOT NULL,
    tendered_paise BIGINT NOT NULL,
    PRIMARY KEY (sale_id, position)
);
ALTER TABLE sale_lines ADD COLUMN gst_rate_bp BIGINT;
ALTER TABLE sale_lines ADD COLUMN discount_paise BIGINT;
ALTER TABLE sale_lines ADD COLUMN taxable_paise BIGINT;
ALTER TABLE sale_lines ADD COLUMN cgst_paise BIGINT;
ALTER TABLE sale_lines ADD COLUMN sgst_paise BIGINT;
ALTER TABLE sale_lines ADD COLUMN igst_paise BIGINT;
CREATE TABLE day_entries (
    id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    kind TEXT NOT NULL CHECK (kind IN ('bill', 'return', 'cancel')),
    sale_id BIGINT NOT NULL REFERENCES sales(id),
    credit_note_id BIGINT REFERENCES credit_notes(id),
    made_at BIGINT NOT NULL,
    user_id BIGINT REFERENCES users(id),
    shift_id BIGINT REFERENCES shifts(id),
    total_paise BIGINT NOT NULL DEFAULT 0,
    z_no BIGINT
);
CREATE INDEX day_entries_z ON day_entries(z_no, kind);
CREATE INDEX day_entries_at ON day_entries(made_at, kind, total_paise);
CREATE INDEX day_entries_shift ON day_entries(shift_id);
CREATE TABLE z_reports (
    z_no BIGINT PRIMARY KEY,
    business_date TEXT NOT NULL UNIQUE,
    issued_at BIGINT NOT NULL,
    issued_by BIGINT REFERENCES users(id),
    document TEXT NOT NULL
);
INSERT INTO counters (name, last_value) VALUES ('z_report', 0);
ALTER TABLE approvals DROP CONSTRAINT approvals_action_check;
ALTER TABLE approvals ADD CONSTRAINT approvals_action_check
    CHECK (action IN ('discount', 'return', 'z_report'));
INSERT INTO day_entries (kind, sale_id, made_at, user_id, total_paise, z_no)
    SELECT 'bill', id, CAST(extract(epoch FROM updated_at::timestamp) AS BIGINT), created_by,
        total_paise, 0 FROM sales WHERE status = 'invoiced';
INSERT INTO day_entries (kind, sale_id, credit_note_id, made_at, user_id, total_paise, z_no)
    SELECT 'return', sale_id, id, CAST(extract(epoch FROM created_at::timestamp) AS BIGINT),
        created_by, total_paise, 0 FROM credit_notes;
)SQL"},
};

} // namespace

// Both lists run from 1 to 7 and must keep the same numbers, because a version stands for the same
// stage of the schema in either dialect. The span points into arrays that live as long as the
// program, so callers may keep it.
std::span<const Migration> migrations(Dialect dialect)
{
    if (dialect == Dialect::Postgres)
        return kPostgresSteps;
    return kSqliteSteps;
}

// Answers 0 for a database that has no schema yet, which makes every step count as still to do. It
// only reads: asking a fresh PostgreSQL database for its version does not create the version
// table. It can therefore be called before the setup lock is held, and again inside the migrating
// transaction.
int schemaVersion(Database &db)
{
    if (db.dialect() == Dialect::Sqlite) {
        auto st = db.prepare("PRAGMA user_version");
        st.step();
        return static_cast<int>(st.integer(0));
    }
    // to_regclass answers NULL for a table that does not exist, where selecting from it would
    // raise an error. That matters inside migrateSchema's transaction: on PostgreSQL an error
    // there would spoil the whole transaction, and the steps after it would be refused. The CASE
    // turns the answer into 0 or 1, which integer() can read.
    if (auto known = db.prepare("SELECT CASE WHEN to_regclass('schema_version') IS NULL THEN 0"
                                " ELSE 1 END");
        !known.step() || known.integer(0) == 0)
        return 0;
    // An aggregate without GROUP BY returns one row even from an empty table. MAX is NULL there,
    // and COALESCE makes it 0, the same answer as for a missing table.
    auto st = db.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_version");
    st.step();
    return static_cast<int>(st.integer(0));
}

// Replaces the recorded version without a transaction of its own. The caller must have one open
// together with the steps it records; otherwise a failure between the two could leave tables of
// one version under the number of another, and on PostgreSQL a failure after the DELETE would
// leave no number at all.
void setSchemaVersion(Database &db, int version)
{
    if (db.dialect() == Dialect::Sqlite) {
        db.exec("PRAGMA user_version = " + std::to_string(version));
        return;
    }
    // The table is made by the first migration and found by the later ones. It stands outside the
    // numbered steps because it has to be there to record whichever of them ran.
    db.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    // Deleting before inserting keeps the table at one row: a database going from 5 to 7 ends with
    // a single 7 and no trace of 5. Other connections go on seeing the old row until the
    // surrounding transaction commits.
    db.exec("DELETE FROM schema_version");
    auto st = db.prepare("INSERT INTO schema_version (version) VALUES (?)");
    st.with(version);
    st.run();
}

// The number of PostgreSQL's advisory lock for setting a shop up: any number, the same in every
// server.
constexpr const char *kSetupLock = "7461701";

// Waits until no other session holds the lock. It is a session lock, not a transaction lock, so it
// can be taken before BEGIN and outlasts COMMIT. The connection's lock_timeout applies to the
// wait: after 10 seconds the statement fails with a DbError of kind Busy, and since the
// constructor has then thrown, no unlock is sent for a lock that was not obtained. On SQLite the
// object does nothing.
ShopSetupLock::ShopSetupLock(Database &db) : m_db(db)
{
    if (m_db.dialect() == Dialect::Postgres)
        m_db.exec(std::string("SELECT pg_advisory_lock(") + kSetupLock + ")");
}

// Gives the lock back on the same connection that took it, as PostgreSQL requires. The end of a
// transaction does not release it, so without this a connection that stays open would keep other
// servers waiting. The unlock needs a session that accepts statements: inside a failed transaction
// PostgreSQL would refuse it and the lock would stay held, so a transaction used under the lock
// has to end first.
ShopSetupLock::~ShopSetupLock()
{
    if (m_db.dialect() != Dialect::Postgres)
        return;
    // A destructor must not let an exception out, least of all while another one is already
    // unwinding the stack, where it would end the program. The error that made the migration fail
    // therefore reaches the caller unchanged.
    try {
        m_db.exec(std::string("SELECT pg_advisory_unlock(") + kSetupLock + ")");
    } catch (const DbError &) {
        // A lost connection has let go of the lock already.
    }
}

// Picks the list that matches the connection's dialect and leaves the work to the overload below.
// The SQL of one list does not run on the other database: WITHOUT ROWID and fts5 are SQLite's,
// identity columns and plpgsql are PostgreSQL's.
void migrateSchema(Database &db)
{
    migrateSchema(db, migrations(db.dialect()));
}

// Reads the version twice: once without the lock, to settle the usual cases cheaply, and once
// under it, to decide which steps to run. With seven steps, a database at 5 skips the first five,
// runs 6 and 7 and is recorded as 7; a new one runs all seven. The steps must be sorted by
// version. An error from a step goes to the caller and the commit is not reached.
void migrateSchema(Database &db, std::span<const Migration> steps)
{
    // An empty list counts as version 0: a fresh database is then already up to date, and one with
    // a recorded version above 0 is refused.
    const int newest = steps.empty() ? 0 : steps.back().version;
    // Shared by both readings of the version, since the number found under the lock may differ
    // from the first one. An equal version passes. A higher one means tables and rules that this
    // server's SQL was not written for, and there are no steps that lead back down, so the only
    // way out is an error that tells the operator what to do.
    const auto refuseNewer = [&](int found) {
        if (found > newest)
            throw DbError(DbError::Kind::Other,
                          "the database has schema version " + std::to_string(found) +
                              ", written by a newer tillwise-server; this one knows versions"
                              " up to " +
                              std::to_string(newest) +
                              ". Run the newer server, or restore a backup made for this one.");
    };
    // Done before the comparison and before the lock, so a database that is ahead is turned away
    // without waiting for anyone and without a write.
    refuseNewer(schemaVersion(db));
    // This is the way most starts go: the schema is current, and the server goes on without lock
    // or transaction. Past this line the version read was lower than the newest, because a higher
    // one has just been refused.
    if (schemaVersion(db) == newest)
        return;

    // The lock is taken before the version is read again: two servers starting on one
    // database cannot both apply a step.
    ShopSetupLock lock(db);
    // One transaction holds all the missing steps and the new number. Both databases can roll back
    // CREATE and ALTER, so if step 7 fails, step 6 of the same run is undone too and the next
    // start begins again from the old version. It is declared after the lock on purpose: locals
    // are destroyed in reverse order, so the transaction ends before the unlock is sent. The other
    // way round, the next server could get the lock and read the version before this commit had
    // become visible.
    Transaction tx(db);
    // This reading decides. Say two servers start on an empty PostgreSQL database and both read 0
    // above. The first gets the lock and commits version 7; the second has been waiting, now reads
    // 7 here, and finds no step left to run. With the earlier 0 it would try to create the users
    // table a second time and fail.
    const int current = schemaVersion(db);
    // While this server waited for the lock, a newer one may have migrated the database. If this
    // one knows versions up to 7 and now finds 8, it must stop here, or it would go on to write 7
    // over the 8.
    refuseNewer(current);
    // The steps go through exec and not prepare, because each is a script of many statements, and
    // PostgreSQL accepts only one statement in a prepared text. Exec also passes the text on as
    // written, with no translation of placeholders, so a step has to be complete SQL in its own
    // dialect.
    for (const Migration &step : steps) {
        if (step.version > current)
            db.exec(step.sql);
    }
    // Written once after the loop, not after each step, since nobody outside the transaction could
    // see the numbers in between. When another server has done the work already, this writes the
    // same number again and changes nothing.
    setSchemaVersion(db, newest);
    // Only here do the new tables and their number become visible to other connections, both at
    // the same moment. The lock is still held at this point and is released when the function
    // returns.
    tx.commit();
}

} // namespace tillwise
