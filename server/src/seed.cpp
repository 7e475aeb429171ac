/*
 * Fills a database with starting rows: the units alone, or a whole demo shop. The demo writes its
 * catalogue in one transaction, then the shop's facts, then sends past sales through createOrder,
 * changeLine, cancelOrder and generateBill. The steps lean on each other: products look up the
 * categories and units stored before them, and sales name products by the config ids given out
 * while the products were inserted. The order of the product and customer tables is therefore part
 * of the data, and moving an entry changes what the past sales contain.
 */
#include "seed.h"

#include "clock.h"
#include "money.h"
#include "shop.h"
#include "store.h"

#include <array>
#include <cstdio>
#include <vector>

namespace tillwise {

namespace {

// The texts become numbers at insert time: price and gst must be forms that parseMoney and
// parseRate accept, because seedDemoShop dereferences their results directly.
struct DemoProduct
{
    const char *name;
    const char *price;
    // Must equal a name in kCategories, since the product's category_id is looked up by this text.
    const char *category;
    // Must equal a short form from insertUnits, which is how unit_id is found.
    const char *unit;
    const char *hsn;
    const char *gst; // total GST rate, split evenly into CGST and SGST
};

// Prices include GST, as they are printed on the pack.
constexpr std::array<DemoProduct, 36> kProducts{{
    {"Masala Chai 250g", "145.00", "Beverages", "pkt", "0902", "5"},
    {"Filter Coffee 200g", "180.00", "Beverages", "pkt", "0901", "5"},
    {"Green Tea 25 bags", "165.00", "Beverages", "box", "0902", "5"},
    {"Mango Drink 1L", "99.00", "Beverages", "l", "2202", "12"},
    {"Cola 750ml", "45.00", "Beverages", "pcs", "2202", "28"},
    {"Mineral Water 1L", "20.00", "Beverages", "pcs", "2201", "18"},
    {"Salted Chips 52g", "20.00", "Snacks", "pkt", "2005", "12"},
    {"Bhujia 400g", "110.00", "Snacks", "pkt", "2106", "12"},
    {"Roasted Peanuts 200g", "60.00", "Snacks", "pkt", "2008", "12"},
    {"Cream Biscuits 120g", "30.00", "Snacks", "pkt", "1905", "18"},
    {"Dark Chocolate 100g", "125.50", "Snacks", "pcs", "1806", "18"},
    {"Popcorn 70g", "35.00", "Snacks", "pkt", "1904", "12"},
    {"Toned Milk 500ml", "27.00", "Dairy", "pkt", "0401", "0"},
    {"Curd 400g", "45.00", "Dairy", "pcs", "0403", "5"},
    {"Paneer 200g", "90.00", "Dairy", "pkt", "0406", "5"},
    {"Butter 100g", "56.00", "Dairy", "pcs", "0405", "12"},
    {"Cheese Slices 200g", "140.00", "Dairy", "pkt", "0406", "12"},
    {"Ghee 500ml", "325.00", "Dairy", "pcs", "0405", "12"},
    {"Whole Wheat Bread", "45.00", "Bakery", "pcs", "1905", "0"},
    {"Pav 6 pcs", "30.00", "Bakery", "pkt", "1905", "0"},
    {"Rusk 300g", "55.00", "Bakery", "pkt", "1905", "18"},
    {"Fruit Cake 250g", "85.00", "Bakery", "pcs", "1905", "18"},
    {"Basmati Rice", "120.00", "Staples", "kg", "1006", "5"},
    {"Toor Dal", "160.00", "Staples", "kg", "0713", "0"},
    {"Wheat Atta 5kg", "265.00", "Staples", "pkt", "1101", "5"},
    {"Sugar", "48.00", "Staples", "kg", "1701", "5"},
    {"Iodised Salt 1kg", "28.00", "Staples", "pkt", "2501", "0"},
    {"Sunflower Oil 1L", "155.00", "Staples", "l", "1512", "5"},
    {"Bath Soap 100g", "42.00", "Personal Care", "pcs", "3401", "18"},
    {"Shampoo 180ml", "175.00", "Personal Care", "pcs", "3305", "18"},
    {"Toothpaste 150g", "98.00", "Personal Care", "pcs", "3306", "18"},
    {"Hand Wash 200ml", "99.00", "Personal Care", "pcs", "3401", "18"},
    {"Dish Wash Bar", "10.00", "Household", "pcs", "3402", "18"},
    {"Detergent Powder 1kg", "120.00", "Household", "pkt", "3402", "18"},
    {"Floor Cleaner 1L", "189.00", "Household", "l", "3402", "18"},
    {"Garbage Bags 30 pcs", "75.00", "Household", "pkt", "3923", "18"},
}};

constexpr std::array<std::array<const char *, 2>, 7> kCategories{{
    {"Beverages", "Tea, coffee, soft drinks and water"},
    {"Snacks", "Chips, namkeen, biscuits and chocolate"},
    {"Dairy", "Milk, curd, paneer, butter and ghee"},
    {"Bakery", "Bread, pav, rusk and cakes"},
    {"Staples", "Rice, dal, atta, sugar, salt and oil"},
    {"Personal Care", "Soap, shampoo and toothpaste"},
    {"Household", "Cleaning supplies"},
}};

// Contact first, then name. PastSale::customer is an index into this array, so new entries belong
// at the end.
constexpr std::array<std::array<const char *, 2>, 8> kCustomers{{
    {"9876501234", "Asha Verma"},
    {"9876502345", "Ravi Kumar"},
    {"9812345670", "Meera Nair"},
    {"9823456701", "Imran Shaikh"},
    {"8765432109", "Priya Das"},
    {"7654321098", "Vikram Singh"},
    {"9988776655", "Lakshmi Iyer"},
    {"6543210987", "Arjun Mehta"},
}};

/// A valid EAN-13 from a 12-digit stem, so a real scanner test with printed labels works.
std::string ean13(const std::string &stem)
{
    // The check digit brings the weighted sum up to a multiple of ten, with weights 1, 3, 1, 3 and
    // so on from the left. The stem 890123400001 sums to 8+27+0+3+2+9+4+0+0+0+0+3 = 56, so the
    // digit is 4 and the code 8901234000014.
    int sum = 0;
    for (size_t i = 0; i < 12; ++i)
        sum += (stem[i] - '0') * (i % 2 ? 3 : 1);
    // The outer % 10 covers a sum that is already a multiple of ten: 10 - 0 would be 10, which is
    // no single digit, and becomes 0.
    return stem + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Reads the first column of the first row that matches key. The row must exist, because the result
// of step() is not looked at; the callers insert categories and units earlier in the same
// transaction.
std::int64_t idOf(Database &db, const char *sql, const std::string &key)
{
    auto st = db.prepare(sql);
    st.with(key);
    st.step();
    return st.integer(0);
}

// Opens no transaction of its own, since both callers already hold one. Units that exist are
// skipped, so it can run again on a database that seedUnits has filled.
void insertUnits(Database &db)
{
    static constexpr std::array<std::array<const char *, 2>, 8> kUnits{{
        {"pcs", "Piece"},
        {"kg", "Kilogram"},
        {"g", "Gram"},
        {"l", "Litre"},
        {"ml", "Millilitre"},
        {"pkt", "Packet"},
        {"box", "Box"},
        {"dz", "Dozen"},
    }};
    for (const auto &[shortForm, label] : kUnits) {
        auto st = db.prepare(
            "INSERT INTO units (short_form, label) VALUES (?, ?) ON CONFLICT DO NOTHING");
        st.with(shortForm, label);
        st.run();
    }
}

} // namespace

bool isEmptyShop(Database &db)
{
    // Counts cannot be negative, so the sum is 0 only when the three tables are all empty. Units
    // are left out on purpose of the test: a database that has only been through seedUnits still
    // counts as empty.
    auto st = db.prepare("SELECT (SELECT COUNT(*) FROM categories) + (SELECT COUNT(*) FROM"
                         " products) + (SELECT COUNT(*) FROM sales)");
    st.step();
    return st.integer(0) == 0;
}

void seedUnits(Database &db)
{
    Transaction tx(db);
    insertUnits(db);
    tx.commit();
}

void seedDemoShop(Database &db)
{
    {
        // The enclosing block ends this transaction before seedDemoShopFacts runs, because
        // changeShop opens its own.
        Transaction tx(db);
        insertUnits(db);
        for (const auto &[name, description] : kCategories) {
            auto st = db.prepare(
                "INSERT INTO categories (name, status, description) VALUES (?, 'Active', ?)");
            st.with(name, description);
            st.run();
        }
        // One inactive category shows how the till hides them from the POS page.
        db.exec("INSERT INTO categories (name, status, description)"
                " VALUES ('Seasonal', 'Inactive', 'Festival specials, off season')");

        // Feeds both the barcode and the SKU, so neither repeats within the table: 1 gives the
        // stem 890123400001 and the SKU TW0001.
        int serial = 1;
        for (const auto &p : kProducts) {
            const std::int64_t gst = *parseRate(p.gst);
            // Seven fixed digits, five padded ones and the terminating null: exactly 13 bytes, and
            // the 12 digits that ean13 needs.
            char stem[13];
            std::snprintf(stem, sizeof stem, "8901234%05d", serial);
            char sku[16];
            std::snprintf(sku, sizeof sku, "TW%04d", serial);
            auto st = db.prepare(
                "INSERT INTO products (config_id, name, description, price_paise, hsn_code, sku,"
                " category_id, unit_id, barcode, igst_bp, cgst_bp, sgst_bp)"
                " VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // The number drawn here becomes the config_id that the past sales use. SGST takes what
            // is left after CGST is halved, so the two parts add up to the whole even for an odd
            // rate: 25 would split into 12 and 13.
            st.with(nextNumber(db, "product_config"), p.name, *parseMoney(p.price), p.hsn, sku,
                    idOf(db, "SELECT id FROM categories WHERE name = ?", p.category),
                    idOf(db, "SELECT id FROM units WHERE short_form = ?", p.unit), ean13(stem), gst,
                    gst / 2, gst - gst / 2);
            st.run();
            ++serial;
        }
        tx.commit();
    }

    // The facts come first: the past bills below are invoiced under them.
    seedDemoShopFacts(db);

    // Past sales go through the same order logic a till uses, so their totals are consistent.
    struct PastSale
    {
        int customer;
        std::vector<std::int64_t> items; // config ids, one entry per unit added
        const char *outcome;             // "invoiced", "cancelled" or "draft"
        const char *pay;
        // Percentage of the subtotal; read only for invoiced sales.
        double discount;
    };
    // A repeated id adds another unit: {101, 101, 107, 113} makes four changeLine calls, two of
    // them for 101. The ids must be among those handed out to the products above.
    const std::vector<PastSale> sales{
        {0, {101, 101, 107, 113}, "invoiced", "cash", 0},
        {1, {123, 124, 126, 128}, "invoiced", "upi", 10},
        {2, {111, 110, 110}, "invoiced", "card", 0},
        {3, {129, 131, 133}, "cancelled", "", 0},
        {4, {104, 105, 105, 106}, "invoiced", "cash", 20},
        {5, {115, 116, 119}, "draft", "", 0},
        {6, {102, 122}, "invoiced", "upi", 0},
        {7, {134, 135}, "draft", "", 0},
    };
    for (const auto &s : sales) {
        const Json order =
            createOrder(db, kCustomers[s.customer][0], kCustomers[s.customer][1], std::nullopt);
        const std::string saleNo = order["saleno"];
        // Keeps the answer to the latest changeLine, so after the loop its sub_total covers the
        // whole order. An invoiced sale therefore needs at least one item.
        Json last;
        for (std::int64_t item : s.items)
            last = changeLine(db, saleNo, item, LineChange::Add);
        // Copied into a std::string so that == compares the text and not the pointers. A draft
        // matches neither branch and stays as the order calls left it.
        const std::string outcome = s.outcome;
        if (outcome == "cancelled") {
            cancelOrder(db, saleNo);
        } else if (outcome == "invoiced") {
            // The subtotal arrives as text. With 200.00 and a discount of 10 percent, the bill
            // gets a discountTotal of 20.00 and a total of 180.00.
            const double sub = std::stod(last["sale"]["sub_total"].get<std::string>());
            const double discount = sub * s.discount / 100;
            BillInput bill;
            bill.saleNo = saleNo;
            bill.subtotal = sub;
            bill.total = sub - discount;
            bill.discountTotal = discount;
            bill.discountPercent = s.discount;
            bill.pay = s.pay;
            Actor owner; // the shop's own manager
            owner.now = unixSeconds();
            generateBill(db, bill, owner);
        }
    }
    // The demo's sales are its past: closed before the first business day the tills report on.
    db.exec("UPDATE day_entries SET z_no = 0 WHERE z_no IS NULL");
    // Customers who have not bought yet still show up as suggestions.
    for (const auto &[contact, name] : kCustomers) {
        // A row that clashes with a stored customer is skipped, so the stored one stays as it is.
        auto st = db.prepare(
            "INSERT INTO customers (contact, name) VALUES (?, ?) ON CONFLICT DO NOTHING");
        st.with(contact, name);
        st.run();
    }
}

} // namespace tillwise
