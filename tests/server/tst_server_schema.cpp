// Schema versions: a shop's database from an earlier release is brought forward with every sale
// intact, a failing step changes nothing, and a database from a newer release is left alone.

#include "schema.h"
#include "seed.h"
#include "store.h"

#include <QTemporaryDir>
#include <QTest>

using tillwise::Database;

namespace {

/// Every sale with its lines, as text, to compare before and after.
std::vector<std::string> salesOf(Database &db)
{
    std::vector<std::string> rows;
    auto st = db.prepare("SELECT s.sale_no, s.status, s.total_paise, s.pay_by,"
                         " group_concat(l.product_id || 'x' || l.quantity || '@' || l.price_paise)"
                         " FROM sales s LEFT JOIN sale_lines l ON l.sale_id = s.id"
                         " GROUP BY s.id ORDER BY s.id");
    while (st.step())
        rows.push_back(st.text(0) + " " + st.text(1) + " " + st.text(2) + " " + st.text(3) + " " +
                       st.text(4));
    return rows;
}

bool hasTable(Database &db, const char *name)
{
    auto st = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    st.with(name);
    return st.step();
}

} // namespace

class TestServerSchema : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    std::string freshPath()
    {
        return m_dir.filePath(QString("db%1.sqlite").arg(++m_files)).toStdString();
    }

private Q_SLOTS:
    void firstVersionIsBroughtForwardWithEverySale()
    {
        Database db(freshPath());
        tillwise::migrateSchema(db, tillwise::migrations().first(1));
        QCOMPARE(tillwise::schemaVersion(db), 1);
        tillwise::seedDemoShop(db);
        const auto before = salesOf(db);
        QVERIFY(before.size() >= 3);

        tillwise::migrateSchema(db);
        QCOMPARE(tillwise::schemaVersion(db), tillwise::migrations().back().version);
        QCOMPARE(salesOf(db), before);
        QVERIFY(hasTable(db, "idempotency_keys"));
        tillwise::migrateSchema(db); // nothing left to do
        QCOMPARE(salesOf(db), before);
    }

    void failingStepChangesNothing()
    {
        Database db(freshPath());
        tillwise::migrateSchema(db, tillwise::migrations().first(1));
        const tillwise::Migration steps[] = {
            tillwise::migrations()[0],
            {2, "CREATE TABLE half_done (a); INSERT INTO no_such_table VALUES (1);"}};
        QVERIFY_THROWS_EXCEPTION(tillwise::DbError, tillwise::migrateSchema(db, steps));
        QCOMPARE(tillwise::schemaVersion(db), 1);
        QVERIFY(!hasTable(db, "half_done"));
        QVERIFY(!db.inTransaction());
    }

    void newerDatabaseIsRefused()
    {
        Database db(freshPath());
        tillwise::migrateSchema(db);
        const int newer = tillwise::migrations().back().version + 1;
        db.exec(("PRAGMA user_version = " + std::to_string(newer)).c_str());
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
