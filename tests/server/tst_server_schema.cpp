// Schema versions: a shop's database from an earlier release is brought forward with every sale
// intact, a failing step changes nothing, and a database from a newer release is left alone.

#include "day.h"
#include "server_fixture.h"

#include <list>

using tillwise::Database;

namespace {

/// Every sale with its lines, as text, to compare before and after.
std::vector<std::string> salesOf(Database &db)
{
    std::vector<std::string> rows;
    auto st = db.prepare("SELECT s.sale_no, s.status, s.total_paise, s.pay_by, l.product_id,"
                         " l.quantity, l.price_paise FROM sales s"
                         " LEFT JOIN sale_lines l ON l.sale_id = s.id ORDER BY s.id, l.id");
    while (st.step()) {
        const std::string sale =
            st.text(0) + " " + st.text(1) + " " + st.text(2) + " " + st.text(3) + ":";
        if (rows.empty() || rows.back().rfind(sale, 0) != 0)
            rows.push_back(sale);
        rows.back() += " " + st.text(4) + "x" + st.text(5) + "@" + st.text(6);
    }
    return rows;
}

/// A shop as the first release wrote it: today's seed cannot make one, it bills with invoices.
void fillFirstVersion(Database &db)
{
    db.exec(R"SQL(
INSERT INTO users (id, username, contact, password_hash) VALUES (1, 'Owner', '9000000009', 'x');
INSERT INTO categories (id, name, status) VALUES (1, 'Beverages', 'Active');
INSERT INTO products (id, config_id, name, price_paise, hsn_code, category_id, igst_bp, cgst_bp,
                      sgst_bp)
    VALUES (1, 101, 'Masala Chai 250g', 14500, '0902', 1, 500, 250, 250),
           (2, 105, 'Cola 750ml', 4500, '2202', 1, 2800, 1400, 1400);
INSERT INTO customers (id, contact, name) VALUES (1, '9876501234', 'Asha Verma');
INSERT INTO sales (id, sale_no, customer_id, status, sub_total_paise, tax_paise, discount_bp,
                   discount_paise, total_paise, pay_by)
    VALUES (1, 'SO000001', 1, 'invoiced', 33500, 1675, 1000, 3350, 30150, 'cash'),
           (2, 'SO000002', 1, 'draft', 4500, 984, 0, 0, 4500, NULL),
           (3, 'SO000003', 1, 'cancelled', 14500, 690, 0, 0, 14500, NULL);
INSERT INTO sale_lines (sale_id, product_id, quantity, price_paise, tax_bp)
    VALUES (1, 1, 2, 14500, 500), (1, 2, 1, 4500, 2800), (2, 2, 1, 4500, 2800),
           (3, 1, 1, 14500, 500);
)SQL");
    // Rows written with their ids leave PostgreSQL's counter of ids behind them.
    if (db.dialect() == tillwise::Dialect::Postgres)
        db.exec("SELECT setval(pg_get_serial_sequence('sales', 'id'), 3);"
                "SELECT setval(pg_get_serial_sequence('users', 'id'), 1)");
}

bool hasTable(Database &db, const char *name)
{
    auto st = db.prepare(db.dialect() == tillwise::Dialect::Sqlite
                             ? "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"
                             : "SELECT 1 WHERE to_regclass(?) IS NOT NULL");
    st.with(name);
    return st.step();
}

} // namespace

class TestServerSchema : public QObject
{
    Q_OBJECT

private:
    std::list<fixture::ScratchDatabase> m_scratch;

    std::unique_ptr<Database> fresh()
    {
        return tillwise::openDatabase(m_scratch.emplace_back().location());
    }
    static std::span<const tillwise::Migration> steps(Database &db)
    {
        return tillwise::migrations(db.dialect());
    }

private Q_SLOTS:
    void firstVersionIsBroughtForwardWithEverySale()
    {
        const auto fresh = this->fresh();
        Database &db = *fresh;
        tillwise::migrateSchema(db, steps(db).first(1));
        QCOMPARE(tillwise::schemaVersion(db), 1);
        fillFirstVersion(db);
        const auto before = salesOf(db);
        QCOMPARE(before.size(), size_t(3));

        tillwise::migrateSchema(db);
        QCOMPARE(tillwise::schemaVersion(db), steps(db).back().version);
        QCOMPARE(salesOf(db), before);
        QVERIFY(hasTable(db, "idempotency_keys"));
        // Accounts from before roles may do all they could: nobody is locked out.
        QCOMPARE(tillwise::listUsers(db).at(0).role, std::string("manager"));
        tillwise::migrateSchema(db); // nothing left to do
        QCOMPARE(salesOf(db), before);

        // A sale billed before invoices existed gets no made-up one; a draft carries on and is
        // invoiced when billed.
        try {
            tillwise::invoiceDocument(db, "SO000001");
            QFAIL("an invoice was made up for an old bill");
        } catch (const tillwise::ApiError &e) {
            QCOMPARE(e.status(), 409);
            QCOMPARE(e.code(), std::string("not_invoiced"));
        }
        tillwise::BillInput bill;
        bill.saleNo = "SO000002";
        bill.subtotal = bill.total = 45.0;
        bill.pay = "cash";
        tillwise::Actor owner;
        owner.now = 1'800'000'000;
        const auto answer = tillwise::generateBill(db, bill, owner);
        QVERIFY(answer["sale"]["invoice_no"] == "2627/000001"); // 15 January 2027
        QVERIFY(!tillwise::invoiceDocument(db, "SO000002").empty());
        // The old bill is history to the day's reports: only the new one is in the open day.
        const auto x = tillwise::xReport(db, owner.now);
        QVERIFY2(x["counts"]["bills"] == 1 && x["net"] == "45.00", x.dump().c_str());
        // Sale numbers carry on after the last one.
        QVERIFY(tillwise::createOrder(db, "9876501234", "", std::nullopt)["saleno"] == "SO000004");
    }

    void failingStepChangesNothing()
    {
        const auto fresh = this->fresh();
        Database &db = *fresh;
        tillwise::migrateSchema(db, steps(db).first(1));
        const tillwise::Migration failing[] = {
            steps(db)[0],
            {2, "CREATE TABLE half_done (a INTEGER); INSERT INTO no_such_table VALUES (1);"}};
        QVERIFY_THROWS_EXCEPTION(tillwise::DbError, tillwise::migrateSchema(db, failing));
        QCOMPARE(tillwise::schemaVersion(db), 1);
        QVERIFY(!hasTable(db, "half_done"));
        QVERIFY(!db.inTransaction());
    }

    void newerDatabaseIsRefused()
    {
        const auto fresh = this->fresh();
        Database &db = *fresh;
        tillwise::migrateSchema(db);
        const int newer = steps(db).back().version + 1;
        tillwise::setSchemaVersion(db, newer);
        try {
            tillwise::migrateSchema(db);
            QFAIL("a newer database was accepted");
        } catch (const tillwise::DbError &e) {
            const std::string message = e.what();
            QVERIFY2(message.find("newer tillwise-server") != std::string::npos, e.what());
        }
        QCOMPARE(tillwise::schemaVersion(db), newer);
    }
};

QTEST_GUILESS_MAIN(TestServerSchema)
#include "tst_server_schema.moc"
