// Categories, products, units and the POS catalogue: answer shapes, paging and refusals.

#include "server_fixture.h"

using fixture::Answer;
using fixture::Backend;
using fixture::Json;

namespace {

// Runs the catalogue routes over HTTP: creating, changing, deleting, listing and searching
// categories and products, and the refusals for bad input. The tests share one Backend and the
// category made at the start, and Qt Test runs them in the order they are declared, so what one
// test leaves behind is there for the next. Tests that need exact totals or demo data start a
// Backend of their own. productBody builds a valid product request that tests then alter, and
// encodeSegment makes free text fit into one path segment.
Json productBody(const std::string &name, const std::string &category, const std::string &barcode)
{
    return Json{{"name", name},         {"price", "45.5"},       {"sku", "SKU1"},
                {"category", category}, {"description", "desc"}, {"product_hsncode", "0902"},
                {"product_unit", "1"},  {"barcode", barcode}};
}

// Keeps letters, digits and - . _ ~ and writes each other byte as % and two hex digits, so "AC/DC?
// #1" becomes "AC%2FDC%3F%20%231". Without this the slash would split the path and the question
// mark would start a query.
std::string encodeSegment(const std::string &text)
{
    std::string out;
    // Unsigned matters for bytes from 0x80 up: a negative char is not a valid argument for
    // std::isalnum, and %02X would print it sign-extended with more than two digits.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two digits and the terminating zero.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

} // namespace

class TestServerCatalogue : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Backend> m_backend;
    // Kept as text because product requests and answers carry the category id as a string,
    // although the category object itself has it as a number.
    std::string m_categoryId; // a category created by initTestCase

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<Backend>();
        const Answer a = m_backend->post(
            "categories",
            Json{{"categoryname", "Drinks"}, {"status", "Active"}, {"description", ""}});
        // A failure here stops the run before any test function, so the tests can rely on the
        // category being there.
        QCOMPARE(a.status, 201);
        m_categoryId = std::to_string(a.body["id"].get<std::int64_t>());
    }
    void cleanupTestCase() { m_backend.reset(); }

    // Leaves the category "Savouries" behind in the shared shop; later tests look categories up by
    // name or id rather than by position or total.
    void categoryCreateAndUpdateAnswerTheCategory()
    {
        Answer a = m_backend->post("categories", Json{{"categoryname", "Snacks"},
                                                      {"status", "Inactive"},
                                                      {"description", "Chips \"and\" more"}});
        QCOMPARE(a.status, 201);
        QVERIFY2(fixture::hasTypes(a.body, fixture::kCategoryTypes), a.raw.c_str());
        // The count is a string in the answer, not a number.
        QVERIFY(a.body["countproducts"] == "0");
        QVERIFY(a.body["description"] == "Chips \"and\" more");
        // The update below changes the name, so the id is what proves that the same category was
        // changed.
        const auto id = a.body["id"].get<std::int64_t>();

        a = m_backend->put(
            "categories/" + std::to_string(id),
            Json{{"categoryname", "Savouries"}, {"status", "Active"}, {"description", ""}});
        QCOMPARE(a.status, 200);
        QVERIFY(fixture::hasTypes(a.body, fixture::kCategoryTypes));
        QCOMPARE(a.body["id"].get<std::int64_t>(), id);
        QVERIFY(a.body["categoryname"] == "Savouries");
        QVERIFY(a.body["status"] == "Active");

        // A second category may not take the same name, whatever its case.
        a = m_backend->post(
            "categories",
            Json{{"categoryname", "savouries"}, {"status", "Active"}, {"description", ""}});
        // "savouries" differs from the stored "Savouries" in case alone and still conflicts.
        QCOMPARE(a.status, 409);
        QVERIFY(fixture::isError(a));
    }

    void pagingHandsOutTwentyAtATime()
    {
        // A shop of its own, because the shared one already holds categories and the total must be
        // exactly 41.
        Backend backend;
        // 41 fills two pages of 20 and leaves one record for the third, which tests both a full
        // and a partial page.
        for (int i = 1; i <= 41; ++i) {
            const Answer a =
                backend.post("categories", Json{{"categoryname", "Cat " + std::to_string(i)},
                                                {"status", "Active"},
                                                {"description", ""}});
            QCOMPARE(a.status, 201);
        }
        std::vector<std::string> names;
        // Pairs of page number and expected size. Page 4 lies past the end and is an empty list
        // with status 200, not an error.
        for (const auto &[page, size] : {std::pair{1, 20}, {2, 20}, {3, 1}, {4, 0}}) {
            const Answer a = backend.get("categories?page=" + std::to_string(page));
            QCOMPARE(a.status, 200);
            // The header gives the total over all pages, so it stays 41 on the page with one
            // record and on the empty one.
            QCOMPARE(a.header("x-pagination-total-count"), std::string("41"));
            QVERIFY(a.body.is_array());
            QCOMPARE(int(a.body.size()), size);
            for (const auto &c : a.body) {
                QVERIFY(fixture::hasTypes(c, fixture::kCategoryTypes));
                names.push_back(c["categoryname"]);
            }
        }
        // Every record exactly once across the pages.
        QCOMPARE(names.size(), size_t(41));
        // adjacent_find sees equal neighbours only, so the names have to be sorted for it to find
        // every duplicate. With 41 names and no duplicate, no record was skipped or repeated.
        std::sort(names.begin(), names.end());
        QVERIFY(std::adjacent_find(names.begin(), names.end()) == names.end());
    }

    // Follows one product from creation to deletion, each step building on the one before. The
    // totals of 1 and 0 assume that the shared shop holds no other product, so a test that leaves
    // products behind must be declared after this one.
    void productLifecycle()
    {
        Answer a =
            m_backend->post("products", productBody("Masala Tea", m_categoryId, "8901234567890"));
        QCOMPARE(a.status, 201);
        // The answer to a create is an array with a single product, not the bare object.
        QVERIFY2(a.body.is_array() && a.body.size() == 1, a.raw.c_str());
        Json product = a.body[0];
        QVERIFY2(fixture::hasTypes(product, fixture::kProductTypes), a.raw.c_str());
        // Sent as "45.5" and answered with two decimals.
        QVERIFY(product["price"] == "45.50");
        QVERIFY(product["category_id"] == m_categoryId);
        QVERIFY(product["category_name"] == "Drinks");
        QVERIFY(product["unit_short"] == "pcs");
        const std::string productId = product["product_id"];
        const std::string configId = product["config_product_id"];
        QVERIFY(productId != configId); // two different numbers, so a mix-up shows

        // The category now counts it.
        a = m_backend->get("categories?page=1");
        // Searched by name because other categories share the page.
        const auto drinks = std::find_if(a.body.begin(), a.body.end(), [](const Json &c) {
            return c["categoryname"] == "Drinks";
        });
        // Needed before the dereference below, as find_if returns end() when nothing matches.
        QVERIFY(drinks != a.body.end());
        QVERIFY((*drinks)["countproducts"] == "1");

        // Update goes to the product id and carries the config id.
        Json body = productBody("Masala Tea 500g", m_categoryId, "8901234567890");
        // The request spells this member without underscores, whereas answers call it
        // config_product_id.
        body["configproductid"] = configId;
        body["price"] = "120";
        a = m_backend->put("products/" + productId, body);
        QCOMPARE(a.status, 200);
        QVERIFY(a.body.is_array());
        QVERIFY(a.body[0]["name"] == "Masala Tea 500g");
        QVERIFY(a.body[0]["price"] == "120.00");
        // An update keeps the config id, so the id read at creation is still good for the delete
        // further down.
        QVERIFY(a.body[0]["config_product_id"] == configId);
        // The search follows the new name.
        QCOMPARE(m_backend->get("pos/search/500g").body["items"].size(), size_t(1));

        // A config id of another product is refused and changes nothing.
        body["configproductid"] = "99999";
        // A new name goes along with the wrong config id so that a partial write would show: the
        // listing below must still say "Masala Tea 500g".
        body["name"] = "Wrong";
        a = m_backend->put("products/" + productId, body);
        QCOMPARE(a.status, 422);
        QVERIFY(fixture::isError(a));

        // The barcode belongs to one live product only.
        a = m_backend->post("products", productBody("Copy", m_categoryId, "8901234567890"));
        QCOMPARE(a.status, 409);

        a = m_backend->get("products?page=1");
        // Still one product, so neither the refused update nor the refused copy added a record.
        QCOMPARE(a.header("x-pagination-total-count"), std::string("1"));
        QVERIFY(a.body[0]["name"] == "Masala Tea 500g");

        // A category with products cannot go; delete goes by config id and answers 200.
        QCOMPARE(m_backend->del("categories/" + m_categoryId).status, 409);
        // The product id is the wrong key for a delete. It answers 404 and must leave the product
        // in place, which the successful delete by config id then confirms.
        QCOMPARE(m_backend->del("products/" + productId).status, 404);
        a = m_backend->del("products/" + configId);
        QCOMPARE(a.status, 200);
        // Deleting twice is not silently accepted: the second attempt finds nothing.
        QCOMPARE(m_backend->del("products/" + configId).status, 404);
        a = m_backend->get("products?page=1");
        QCOMPARE(a.header("x-pagination-total-count"), std::string("0"));
        QVERIFY(a.body.empty());
        // The search has to drop the product as well, not just the listing and its total.
        QVERIFY(m_backend->get("pos/search/masala").body["items"].empty());
    }

    // Deletes a category made for the purpose, since later tests still need the shared one. It has
    // no products, which is what lets the delete through.
    void categoryDelete()
    {
        Answer a = m_backend->post(
            "categories",
            Json{{"categoryname", "Short lived"}, {"status", "Active"}, {"description", ""}});
        const std::string id = std::to_string(a.body["id"].get<std::int64_t>());
        a = m_backend->del("categories/" + id);
        QCOMPARE(a.status, 200);
        QCOMPARE(m_backend->del("categories/" + id).status, 404);
        // An update does not bring a deleted category back; the body is valid, so the 404 comes
        // from the missing id.
        QCOMPARE(
            m_backend
                ->put("categories/" + id,
                      Json{{"categoryname", "Back"}, {"status", "Active"}, {"description", ""}})
                .status,
            404);
    }

    void unitsAndPosCatalogue()
    {
        // The demo data goes into a shop of its own, which leaves the product totals in the shared
        // one alone.
        Backend demo(Backend::Shop::Demo);
        Answer a = demo.get("product-units");
        QCOMPARE(a.status, 200);
        // The list must not be empty, or the loop below would pass without checking anything.
        QVERIFY(a.body.is_array() && !a.body.empty());
        for (const auto &u : a.body)
            QVERIFY(fixture::hasTypes(u, {{"id", Json::value_t::number_integer},
                                          {"short_form", Json::value_t::string},
                                          {"label", Json::value_t::string}}));

        a = demo.get("pos");
        QCOMPARE(a.status, 200);
        QVERIFY(a.body["categories"].is_array() && !a.body["categories"].empty());
        QVERIFY(a.body["defaultItems"].is_array() && !a.body["defaultItems"].empty());
        for (const auto &c : a.body["categories"]) {
            QVERIFY(fixture::hasTypes(c, fixture::kCategoryTypes));
            QVERIFY(c["status"] == "Active"); // inactive ones stay off the till
        }
        for (const auto &p : a.body["defaultItems"])
            QVERIFY(fixture::hasTypes(p, fixture::kProductTypes));

        // A copy, because the next request overwrites a. Index 0 is valid thanks to the check for
        // an empty list above.
        const Json first = a.body["categories"][0];
        a = demo.get("pos/getitems/" + std::to_string(first["id"].get<std::int64_t>()));
        QCOMPARE(a.status, 200);
        // Ties the two routes together: the number of items listed must equal the category's own
        // count, which is a string, so the size is converted to match.
        QCOMPARE(std::to_string(a.body["items"].size()), first["countproducts"].get<std::string>());
        for (const auto &p : a.body["items"]) {
            QVERIFY(fixture::hasTypes(p, fixture::kProductTypes));
            QVERIFY(p["category_id"] == std::to_string(first["id"].get<std::int64_t>()));
        }
        // A well-formed id that matches no category is 404, while text that is not a number is
        // 400.
        QCOMPARE(demo.get("pos/getitems/999").status, 404);
        QCOMPARE(demo.get("pos/getitems/abc").status, 400);
    }

    void searchTakesOneEncodedSegment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hits");

        // Holds a slash, a question mark, a space and a hash, each of which would break the URL if
        // sent unencoded.
        QTest::newRow("slash and question mark") << "AC/DC? #1" << 1;
        // Matches inside the name and regardless of case, since the stored name has "C/DC".
        QTest::newRow("part of the name") << "c/dc" << 1;
        QTest::newRow("percent is literal") << "100%" << 1;
        // The product "axb" is in the shop, so an underscore taken as a one-character wildcard
        // would give 1 hit instead of 0.
        QTest::newRow("underscore is literal") << "a_b" << 0;
        QTest::newRow("by barcode") << "4006381333931" << 1;
        QTest::newRow("nothing") << "zzz" << 0;
    }
    void searchTakesOneEncodedSegment()
    {
        QFETCH(QString, text);
        QFETCH(int, hits);
        // Qt Test calls this function once per row. The flag creates the products on the first
        // call only; a second round would be refused with 409 for the repeated barcode.
        static bool created = false;
        if (!created) {
            QCOMPARE(m_backend
                         ->post("products",
                                productBody("AC/DC? #1 Cable", m_categoryId, "4006381333931"))
                         .status,
                     201);
            QCOMPARE(
                m_backend->post("products", productBody("100% Juice", m_categoryId, "")).status,
                201);
            // The second product with an empty barcode: the rule of one live product per barcode
            // does not apply to empty ones.
            QCOMPARE(m_backend->post("products", productBody("axb", m_categoryId, "")).status, 201);
            created = true;
        }
        const Answer a = m_backend->get("pos/search/" + encodeSegment(text.toStdString()));
        QCOMPARE(a.status, 200);
        QVERIFY(a.body["items"].is_array());
        // Exact counts hold because the product from productLifecycle was deleted before this test
        // runs.
        QCOMPARE(int(a.body["items"].size()), hits);
        for (const auto &p : a.body["items"])
            QVERIFY(fixture::hasTypes(p, fixture::kProductTypes));
    }

    // Pairs each bad request with its status. For bodies, 400 means that the JSON is broken or a
    // member is missing or of the wrong type, and 422 that the type is right but the value is not
    // acceptable. So price 10 as a number gives 400 and "-5" as a string gives 422.
    void badInputIsRefusedWithAnErrorObject_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body"); // "%1" stands for a real category id
        QTest::addColumn<int>("status");

        const auto text = [](const Json &j) { return QString::fromStdString(j.dump()); };
        // Starts from a valid product and sets one member, so a row can fail for that member
        // alone. It replaces a member already there, or adds one such as barcode.
        const auto product = [&](const char *key, const Json &value) {
            Json body{{"name", "P"},
                      {"price", "10"},
                      {"sku", "S"},
                      {"category", "%1"},
                      {"product_unit", "1"}};
            body[key] = value;
            return text(body);
        };
        // Takes JSON values rather than strings so that rows can pass a number or null as the
        // name.
        const auto category = [&](const Json &name, const Json &status) {
            return text(Json{{"categoryname", name}, {"status", status}});
        };

        QTest::newRow("not JSON") << "POST"
                                  << "categories"
                                  << "{\"categoryname\":" << 400;
        QTest::newRow("array body") << "POST"
                                    << "categories"
                                    << "[\"x\"]" << 400;
        QTest::newRow("name missing") << "POST"
                                      << "categories" << text(Json{{"status", "Active"}}) << 400;
        QTest::newRow("name a number") << "POST"
                                       << "categories" << category(7, "Active") << 400;
        QTest::newRow("name null") << "POST"
                                   << "categories" << category(nullptr, "Active") << 400;
        QTest::newRow("blank name") << "POST"
                                    << "categories" << category("  ", "Active") << 422;
        QTest::newRow("unknown status") << "POST"
                                        << "categories" << category("X", "On") << 422;
        QTest::newRow("name too long")
            << "POST"
            << "categories" << category(std::string(51, 'x'), "Active") << 422;
        QTest::newRow("id not a number") << "PUT"
                                         << "categories/abc" << category("X", "Active") << 400;
        QTest::newRow("price a number") << "POST"
                                        << "products" << product("price", 10) << 400;
        // Refused rather than rounded to two decimals.
        QTest::newRow("price three decimals") << "POST"
                                              << "products" << product("price", "1.234") << 422;
        QTest::newRow("price zero") << "POST"
                                    << "products" << product("price", "0.00") << 422;
        QTest::newRow("price negative") << "POST"
                                        << "products" << product("price", "-5") << 422;
        QTest::newRow("category an integer") << "POST"
                                             << "products" << product("category", 1) << 400;
        QTest::newRow("unknown category") << "POST"
                                          << "products" << product("category", "9999") << 422;
        QTest::newRow("unknown unit") << "POST"
                                      << "products" << product("product_unit", "999") << 422;
        QTest::newRow("barcode an object")
            << "POST"
            << "products" << product("barcode", Json::object()) << 400;
        QTest::newRow("page not a number") << "GET"
                                           << "products?page=x"
                                           << "" << 400;
        QTest::newRow("page zero") << "GET"
                                   << "categories?page=0"
                                   << "" << 400;
        QTest::newRow("no such route") << "GET"
                                       << "nothing-here"
                                       << "" << 404;
        // The path is written out by hand, because encodeSegment would turn the percent sign into
        // %25 and make the escape valid.
        QTest::newRow("malformed escape") << "GET"
                                          << "pos/search/ab%zz"
                                          << "" << 400;
    }
    void badInputIsRefusedWithAnErrorObject()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(int, status);
        // Puts the real category id in place of the marker. Bodies without the marker skip arg(),
        // which would print a warning about a missing place for its argument.
        const std::string text = body.contains("%1")
                                     ? body.arg(QString::fromStdString(m_categoryId)).toStdString()
                                     : body.toStdString();
        // sendRaw passes the text on untouched; post takes a Json value and could not send a
        // broken body.
        const Answer a = m_backend->sendRaw(method.toStdString(), path.toStdString(), text);
        QVERIFY2(a.status == status, (std::to_string(a.status) + " " + a.raw).c_str());
        QVERIFY2(fixture::isError(a), a.raw.c_str());
    }

    void transportLimits()
    {
        // A body of another type, and one over the size limit, are refused before any parsing.
        Answer a = m_backend->sendRaw("POST", "categories", "categoryname=x", "text/plain");
        // As JSON this text would be malformed and give 400, so 415 shows that the content type is
        // checked first.
        QCOMPARE(a.status, 415);
        QVERIFY(fixture::isError(a));
        // The name alone is 200 * 1024 = 204800 characters. Parsed, it would be refused with 422
        // as too long, so 413 shows that the size check comes first.
        const std::string huge = Json{{"categoryname", std::string(200 * 1024, 'x')}}.dump();
        a = m_backend->sendRaw("POST", "categories", huge);
        // The client must receive a real answer here: a connection dropped during the upload would
        // come out as status 0.
        QCOMPARE(a.status, 413);
        QVERIFY(fixture::isError(a));
        // The server is still there afterwards.
        QCOMPARE(m_backend->get("product-units").status, 200);
    }
};

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestServerCatalogue)
#include "tst_server_catalogue.moc"
