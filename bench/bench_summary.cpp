// bench_summary: the dashboard's figures and the X report on a shop with many sales. Fills a
// scratch shop straight through SQL with invoiced sales spread over the past year, starts the
// server on it in this process and times GET pos/summary and GET pos/report/x over HTTP.
//
//   bench_summary [--sales 100000] [--store postgresql://...] [--runs 50]
//
// Without --store the shop is an SQLite file in a temporary folder. With it, the URL must name
// an empty schema (options=-csearch_path%3D...) that the bench may fill.

#include "auth.h"
#include "api.h"
#include "clock.h"
#include "database.h"
#include "day.h"
#include "schema.h"
#include "seed.h"
#include "server.h"
#include "store.h"

#include "bench_stats.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <httplib.h>
#include <random>
#include <string>

namespace fs = std::filesystem;
using tillwise::Json;

namespace {

// The login name: main creates the bench user with this contact and later sends it as "username"
// in the sign-in request, so both uses must read the same constant.
constexpr const char *kContact = "9000000078";
constexpr const char *kPassword = "bench-pw-2";
// Seconds in a day, 86400. It is 64 bits wide so that 365 * kDay and the times derived from it
// stay in 64-bit arithmetic.
constexpr std::int64_t kDay = 24 * 3600;

/// Sales as the server would have left them: a sale, its lines with their taxed figures, its
/// invoice, its tender and its entry in the day's books; one in twenty with a return.
void fill(tillwise::Database &db, int sales, std::int64_t now)
{
    // The fixed seed makes each run draw the same sequence, so two runs with the same --sales
    // differ in the code under test and not in the draws.
    std::mt19937 random(7);
    // Must not be empty by the time sales are drawn, because its size is a divisor below. That is
    // why main seeds the demo shop before calling fill.
    std::vector<std::pair<std::int64_t, std::int64_t>> products; // id, price
    {
        auto st = db.prepare("SELECT id, price_paise FROM products WHERE deleted = 0");
        while (st.step())
            products.emplace_back(st.integer(0), st.integer(1));
    }
    std::int64_t customer = 0;
    {
        // One customer, made here, owns all the sales. RETURNING id hands back the new key in the
        // same statement, which works on both SQLite and PostgreSQL.
        auto st = db.prepare("INSERT INTO customers (contact, name) VALUES ('9876599999', 'Bench')"
                             " RETURNING id");
        customer = *st.firstInteger();
    }
    // One transaction covers the whole loop and the closing update. Without it each insert would
    // commit by itself, which on an SQLite file costs a disk sync per statement and would make a
    // fill of 100000 sales very slow.
    tillwise::Transaction tx(db);
    for (int i = 0; i < sales; ++i) {
        // Spread over the year back from now; one in a hundred (a busy day's thousand bills)
        // within the last ten hours.
        const std::int64_t at = i % 100 == 0 ? now - static_cast<std::int64_t>(random() % 36000)
                                            : now - static_cast<std::int64_t>(random() % (365 * kDay));
        char saleNo[32];
        // Numbers are padded to seven digits: i = 0 gives SB0000001, its invoice below becomes
        // BISB0000001 and its credit note BCSB0000001. Deriving all three from i keeps them unique
        // within the run.
        std::snprintf(saleNo, sizeof saleNo, "SB%07d", i + 1);
        auto sale = db.prepare("INSERT INTO sales (sale_no, customer_id, status, pay_by)"
                               " VALUES (?, ?, 'invoiced', 'cash') RETURNING id");
        sale.with(saleNo, customer);
        const std::int64_t saleId = *sale.firstInteger();
        std::int64_t total = 0;
        std::vector<std::int64_t> lineIds;
        for (int l = 0; l < 3; ++l) {
            const auto &[product, price] = products[(random() % products.size())];
            const std::int64_t qty = 1 + static_cast<std::int64_t>(random() % 3);
            // The price includes the 5% tax, so the taxable part is value * 100 / 105, rounded
            // down. A value of 100 gives 95 taxable and 5 tax, which the two halves below split as
            // (5 + 1) / 2 = 3 and 5 / 2 = 2. The rounding up in the first half makes the parts add
            // up to the value again when the tax is odd.
            const std::int64_t value = qty * price;
            const std::int64_t taxable = value * 100 / 105;
            auto line = db.prepare(
                "INSERT INTO sale_lines (sale_id, product_id, quantity, price_paise, tax_bp,"
                " gst_rate_bp, discount_paise, taxable_paise, cgst_paise, sgst_paise, igst_paise)"
                " VALUES (?, ?, ?, ?, 500, 500, 0, ?, ?, ?, 0) ON CONFLICT DO NOTHING RETURNING id");
            line.with(saleId, product, qty, price, taxable, (value - taxable + 1) / 2,
                      (value - taxable) / 2);
            // A line skipped by ON CONFLICT returns no row, and so no id. Only lines really stored
            // count towards the total, so the sale, its tender and its day entry agree with the
            // lines in the table.
            if (const auto id = line.firstInteger()) {
                lineIds.push_back(*id);
                total += value;
            }
        }
        // The sale is inserted first because its lines need its id. Its totals can only be written
        // here, once it is known which lines were stored.
        auto up = db.prepare("UPDATE sales SET sub_total_paise = ?, total_paise = ? WHERE id = ?");
        up.with(total, total, saleId);
        up.run();
        auto invoice = db.prepare("INSERT INTO invoices (sale_id, invoice_no, invoice_date,"
                                  " document) VALUES (?, ?, '2026-01-01', '{}')");
        invoice.with(saleId, std::string("BI") + saleNo);
        invoice.run();
        auto tender = db.prepare("INSERT INTO sale_tenders (sale_id, position, type, amount_paise,"
                                 " tendered_paise) VALUES (?, 0, 'cash', ?, ?)");
        tender.with(saleId, total, total);
        tender.run();
        // Of the rows written for a bill, only this entry receives the drawn time; the invoice
        // date is the same constant for each sale. The spread over the year therefore lives in the
        // day entries.
        tillwise::enterDay(db, {"bill", saleId, std::nullopt, at, 0, 0, total});
        // Multiples of 100 are also multiples of 20, so each bill placed on purpose in the last
        // ten hours gets a return too. With 100000 sales that is 1000 recent bills with returns,
        // out of 5000 returns in total.
        if (i % 20 == 0 && !lineIds.empty()) {
            auto note = db.prepare(
                "INSERT INTO credit_notes (sale_id, credit_note_no, credit_note_date, refund,"
                " total_paise, tax_paise, document) VALUES (?, ?, '2026-01-01', 'cash', 100, 5,"
                " '{}') RETURNING id");
            note.with(saleId, std::string("BC") + saleNo);
            const std::int64_t noteId = *note.firstInteger();
            auto line = db.prepare("INSERT INTO credit_note_lines (credit_note_id, sale_line_id,"
                                   " quantity, amount_paise, discount_paise, taxable_paise,"
                                   " cgst_paise, sgst_paise, igst_paise)"
                                   " VALUES (?, ?, 1, 100, 0, 95, 3, 2, 0)");
            // Returns one piece of the sale's first stored line. The fixed figures agree with each
            // other and with the note's total: 95 taxable + 3 + 2 = 100.
            line.with(noteId, lineIds.front());
            line.run();
            tillwise::enterDay(db, {"return", saleId, noteId, at + 60, 0, 0, 100});
        }
    }
    // Every day before today was closed by its Z: the open day holds the last ten hours' bills.
    auto closed = db.prepare("UPDATE day_entries SET z_no = 0 WHERE made_at < ?");
    // The recent bills lie at most 35999 seconds back, so the strict comparison with now - 36000
    // leaves them open. Bills from the year-wide draw that happen to fall inside the same ten
    // hours stay open as well.
    closed.with(now - 36000);
    closed.run();
    tx.commit();
}

// Sends the same GET one after another on the caller's client and returns one wall-clock time per
// request in ms. The first answer that is missing or not 200 throws, so a failed request never
// enters the figures.
std::vector<double> timeRequests(httplib::Client &client, const httplib::Headers &auth,
                         const std::string &path, int runs)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto res = client.Get(std::string(tillwise::kApiBase) + path, auth);
        // The clock stops before the status is checked, so the check is not part of the measured
        // time.
        const auto end = std::chrono::steady_clock::now();
        if (!res || res->status != 200)
            throw std::runtime_error(path + " failed: " + (res ? res->body : "no answer"));
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    return ms;
}

// Sorts its own copy and picks the element at index p * size, rounded down, without interpolating.
// With 50 timings p = 0.9 gives index 45, and p = 0.99 gives 49, the slowest. The min keeps p = 1
// inside the vector. The set must not be empty, which holds here because main keeps runs at 1 or
// more.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    int sales = 100000;
    int runs = 50;
    std::string store;
    // Options come in pairs of name and value, hence the step of two.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--sales"))
            sales = std::stoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::stoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--store"))
            store = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: bench_summary [--sales N] [--runs N] [--store URL]\n");
            return 2;
        }
    }
    if (!tillwise::initCrypto())
        return 1;
    // The process id in the name keeps benches running at the same time out of each other's
    // folder. The folder is made even when --store is given, so the clean-up at the end is the
    // same in both cases.
    const fs::path dir = fs::temp_directory_path() / ("bench-summary-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string location = store.empty() ? (dir / "shop.sqlite").string() : store;
    // Read once and shared by the fill, the direct queries and the server's clock. Filling can
    // take a while, and a moving clock would shift the ten-hour window away from the bills placed
    // in it.
    const std::int64_t now = tillwise::unixSeconds();
    try {
        {
            // The order matters: the tables must exist before the user and the demo shop go in,
            // and fill needs the demo shop's products.
            const auto db = tillwise::openDatabase(location);
            tillwise::migrateSchema(*db);
            tillwise::createUser(*db, "bench", kContact, "", kPassword);
            tillwise::seedDemoShop(*db);
            const auto start = std::chrono::steady_clock::now();
            fill(*db, sales, now);
            std::printf("filled %d sales in %.1f s\n", sales,
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                            .count());
            // After a bulk load PostgreSQL's planner still works from old statistics until they
            // are refreshed. Doing it here keeps the query plans from depending on when autovacuum
            // gets to it.
            if (db->dialect() == tillwise::Dialect::Postgres)
                db->exec("ANALYZE");
        }
        {
            // The queries alone, on a connection of this program's own, without HTTP.
            const auto db = tillwise::openDatabase(location);
            for (const char *what : {"summary()", "xReport()"}) {
                std::vector<double> ms;
                // Three extra rounds run first and are not recorded, so cold caches do not distort
                // the percentiles. Exactly `runs` timings remain.
                for (int i = 0; i < runs + 3; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    if (what[0] == 's')
                        tillwise::summary(*db, now);
                    else
                        tillwise::xReport(*db, now);
                    if (i >= 3)
                        ms.push_back(std::chrono::duration<double, std::milli>(
                                         std::chrono::steady_clock::now() - start)
                                         .count());
                }
                std::printf("%-14s p50 %7.2f ms  p90 %7.2f ms  p99 %7.2f ms  (in process)\n", what,
                            percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 0.99));
            }
        }
        tillwise::ServerOptions options;
        options.database = location;
        // Port 0 lets the system pick a free port, so the real one is known only after start();
        // the client below asks the server for it.
        options.port = 0;
        // The server sees the same frozen time as the fill, so its figures cover the same open day
        // as the direct queries above.
        options.clock = [now] { return now; };
        tillwise::Server server(options);
        server.start();
        httplib::Client client("127.0.0.1", server.port());
        // As a till's connection is: kept alive, without Nagle's delay on the request.
        client.set_tcp_nodelay(true);
        client.set_keep_alive(true);
        client.set_read_timeout(30);
        const auto login =
            client.Post(std::string(tillwise::kApiBase) + "auths/login",
                        Json{{"username", kContact}, {"password", kPassword}}.dump(),
                        "application/json");
        if (!login || login->status != 200)
            throw std::runtime_error("sign-in failed");
        const httplib::Headers auth{
            {"Authorization",
             "Bearer " + Json::parse(login->body)["auth_key"].get<std::string>()}};
        for (const char *path : {"pos/summary", "pos/report/x"}) {
            timeRequests(client, auth, path, 3); // warm the caches
            const auto ms = timeRequests(client, auth, path, runs);
            std::printf("%-14s p50 %7.2f ms  p90 %7.2f ms  p99 %7.2f ms  (%d runs, %d sales)\n",
                        path, percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 0.99),
                        runs, sales);
        }
    } catch (const std::exception &e) {
        // A failure removes the folder even when BENCH_SUMMARY_KEEP is set. What was written to a
        // database named by --store stays there on both paths, because only the folder is deleted.
        std::fprintf(stderr, "bench_summary: %s\n", e.what());
        fs::remove_all(dir);
        return 1;
    }
    if (!std::getenv("BENCH_SUMMARY_KEEP"))
        fs::remove_all(dir);
    else
        std::printf("kept %s\n", dir.c_str());
    return 0;
}
