// Sign-in and the bearer gate in front of every other route.

#include "server_fixture.h"
#include "sign_in_guard.h"

using fixture::Answer;
using fixture::Backend;
using fixture::Json;

// Checks sign-in, the bearer check on the API routes, the limit on failed sign-ins and the
// password rules. Most tests send HTTP requests to one Backend, which starts before the first test
// and is shared until the last, so failed sign-ins in one test add to the same server's count. The
// test that uses up that count therefore starts a Backend of its own. The guard test drives
// SignInGuard directly with made-up times, and the password test works on a scratch database
// without a server.
class TestServerAuth : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Backend> m_backend;

private Q_SLOTS:
    void initTestCase() { m_backend = std::make_unique<Backend>(); }
    void cleanupTestCase() { m_backend.reset(); }

    void signInAnswersTheAuthRecord()
    {
        const Answer a = m_backend->post(
            "auths/login", Json{{"username", fixture::kContact}, {"password", fixture::kPassword}},
            false);
        QCOMPARE(a.status, 200);
        QVERIFY(fixture::hasTypes(a.body, {{"auth_key", Json::value_t::string},
                                           {"userId", Json::value_t::number_integer},
                                           {"contact", Json::value_t::string},
                                           {"email", Json::value_t::string},
                                           {"username", Json::value_t::string},
                                           {"profilePic", Json::value_t::string}}));
        // The record is built from the user's row, so these two checks keep the password and the
        // refusal member "msg" out of a successful answer.
        QVERIFY(!a.body.contains("password"));
        QVERIFY(!a.body.contains("msg"));
        QVERIFY(a.body["contact"] == fixture::kContact);
        // Each sign-in hands out its own key, and the new key works.
        QVERIFY(a.body["auth_key"] != m_backend->token());
        // A plain client, because Backend::get would send the fixture's own token and prove
        // nothing about the new key.
        auto c = m_backend->client();
        auto r = c->Get(Backend::path("product-units"),
                        {{"Authorization", "Bearer " + a.body["auth_key"].get<std::string>()}});
        // The result is empty when no answer came back, so it has to be checked before r->status
        // is read.
        QVERIFY(r);
        QCOMPARE(r->status, 200);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("member"); // the member the sign-in page reads

        // The contact is the fixture's cashier, so this row adds a real failure to the shared
        // server's count. Five within ten minutes would turn later sign-ins into 429, so keep rows
        // of this kind few.
        QTest::newRow("wrong password") << R"({"username":"9000000001","password":"nope"})"
                                        << "password";
        QTest::newRow("unknown cashier") << R"({"username":"9111111111","password":"x"})"
                                         << "msg";
        QTest::newRow("not JSON") << R"({"username":)"
                                  << "msg";
        QTest::newRow("missing password") << R"({"username":"9000000001"})"
                                          << "msg";
        // Eight digits would be long enough as a string; the row is refused because the JSON type
        // is a number.
        QTest::newRow("password a number") << R"({"username":"9000000001","password":12345678})"
                                           << "msg";
        QTest::newRow("array body") << R"(["9000000001","x"])"
                                    << "msg";
    }
    void refusals()
    {
        QFETCH(QString, body);
        QFETCH(QString, member);
        const Answer a = m_backend->sendRaw("POST", "auths/login", body.toStdString(),
                                            fixture::kJsonType, false);
        // The exact code is left open within 4xx. A request without any answer has status 0 and
        // fails here too.
        QVERIFY2(a.status >= 400 && a.status < 500, a.raw.c_str());
        QVERIFY(a.body.is_object());
        // Must come before the lookup below: the answer is const, and operator[] on a const JSON
        // object requires the key to exist.
        QVERIFY2(a.body.contains(member.toStdString()), a.raw.c_str());
        QVERIFY(a.body[member.toStdString()].is_string());
        QVERIFY(!a.body.contains("auth_key"));
    }

    // One row per route behind the gate; a new route needs a row here to be covered. The ids need
    // not exist, since a 401 is expected before anything is looked up. For example, categories/1
    // names nothing in this shop and must still answer 401, not 404.
    void everyRouteNeedsTheBearer_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");

        QTest::newRow("categories") << "GET"
                                    << "categories?page=1";
        QTest::newRow("create category") << "POST"
                                         << "categories";
        QTest::newRow("update category") << "PUT"
                                         << "categories/1";
        QTest::newRow("delete category") << "DELETE"
                                         << "categories/1";
        QTest::newRow("products") << "GET"
                                  << "products?page=1";
        QTest::newRow("create product") << "POST"
                                        << "products";
        QTest::newRow("update product") << "PUT"
                                        << "products/1";
        QTest::newRow("delete product") << "DELETE"
                                        << "products/101";
        QTest::newRow("units") << "GET"
                               << "product-units";
        QTest::newRow("pos") << "GET"
                             << "pos";
        QTest::newRow("items") << "GET"
                               << "pos/getitems/1";
        QTest::newRow("search") << "GET"
                                << "pos/search/tea";
        QTest::newRow("suggestions") << "GET"
                                     << "pos/get-customer-suggestions/9876";
        QTest::newRow("create order") << "POST"
                                      << "pos/create-order";
        QTest::newRow("add") << "POST"
                             << "pos/add-items-list";
        QTest::newRow("add barcode") << "POST"
                                     << "pos/add-items-list-barcode";
        QTest::newRow("decrease") << "POST"
                                  << "pos/decrease-items-list";
        QTest::newRow("delete line") << "POST"
                                     << "pos/delete-items-list";
        QTest::newRow("bill") << "POST"
                              << "pos/generate-bill";
        QTest::newRow("cancel") << "POST"
                                << "pos/cancel-order";
        QTest::newRow("orders") << "GET"
                                << "orders?expand=saleToOrderServices,cust,"
                                   "saleToOrderServices.product&page=1";
    }
    void everyRouteNeedsTheBearer()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        // One body serves all rows, though it does not fit most routes: a route that read it
        // before checking the key would answer something other than 401. For GET rows sendWith
        // drops it.
        const std::string body = R"({"saleNo":"SO000001","itemId":"101"})";
        const Answer none = m_backend->sendRaw(method.toStdString(), path.toStdString(), body,
                                               fixture::kJsonType, false);
        QCOMPARE(none.status, 401);
        QVERIFY(fixture::isError(none));
        QCOMPARE(none.header("WWW-Authenticate"), std::string("Bearer"));

        // A made-up key and a key sent under another scheme fare no better.
        for (const httplib::Headers &headers :
             {httplib::Headers{{"Authorization", "Bearer " + std::string(64, 'a')}},
              httplib::Headers{{"Authorization", "Basic " + m_backend->token()}},
              httplib::Headers{{"Authorization", m_backend->token()}}}) {
            // sendWith takes the headers as they are, while sendRaw could only send the valid key
            // or none. Two of the three cases carry the valid token, so it is the missing or wrong
            // scheme that must cause the refusal.
            const Answer a =
                m_backend->sendWith(method.toStdString(), path.toStdString(), body, headers);
            QCOMPARE(a.status, 401);
        }
    }

    // Passes each moment in as an offset from t0, so ten-minute windows are tested without
    // waiting. Each section uses contacts and addresses of its own, so that one section's failures
    // cannot block another's.
    void guardCountsPerContactAndPerAddress()
    {
        using namespace std::chrono_literals;
        tillwise::SignInGuard guard;
        const auto t0 = tillwise::SignInGuard::Clock::now();
        for (int i = 0; i < 4; ++i)
            guard.recordFailure("9000000001", "10.0.0." + std::to_string(i), t0 + i * 1min);
        // Four failures, at minutes 0 to 3, are one short of the limit.
        QVERIFY(!guard.blockedMinutes("9000000001", "10.0.0.9", t0 + 4min));
        // The fifth failure. Each came from a different address, so no address has more than one
        // and the contact's count alone can block. The first failure was at minute 0, which leaves
        // 10 - 4 = 6 minutes.
        guard.recordFailure("9000000001", "10.0.0.4", t0 + 4min);

        // The contact is blocked from any address; other contacts from those addresses are not.
        QCOMPARE(guard.blockedMinutes("9000000001", "10.0.0.9", t0 + 4min), std::optional(6));
        QVERIFY(!guard.blockedMinutes("9000000002", "10.0.0.1", t0 + 4min));
        // Until the first failure is ten minutes old: whole minutes, rounded up.
        QCOMPARE(guard.blockedMinutes("9000000001", "10.0.0.9", t0 + 9min + 1s), std::optional(1));
        // The block ends at exactly ten minutes; a second's remainder would still have counted as
        // one minute.
        QVERIFY(!guard.blockedMinutes("9000000001", "10.0.0.9", t0 + 10min));

        // Five failures from one address block it for every contact.
        for (int i = 0; i < 5; ++i)
            guard.recordFailure("91111" + std::to_string(i), "10.0.0.50", t0 + 20min);
        QCOMPARE(guard.blockedMinutes("9000000003", "10.0.0.50", t0 + 21min), std::optional(9));
        // The neighbouring address stays free: addresses are counted singly, not by range.
        QVERIFY(!guard.blockedMinutes("9000000003", "10.0.0.51", t0 + 21min));

        // The right password clears the contact's count, not the address's.
        for (int i = 0; i < 4; ++i)
            guard.recordFailure("9000000004", "10.0.1." + std::to_string(i), t0 + 40min);
        guard.recordSuccess("9000000004");
        // With the four earlier failures still counted this would be the fifth and block the
        // contact. The address is new, so its own count cannot interfere.
        guard.recordFailure("9000000004", "10.0.1.9", t0 + 41min);
        QVERIFY(!guard.blockedMinutes("9000000004", "10.0.1.9", t0 + 41min));
    }

    void tooManyFailuresAnswer429()
    {
        Backend backend; // its own count of failures
        for (int i = 0; i < 5; ++i) {
            const Answer a = backend.post(
                "auths/login", Json{{"username", fixture::kContact}, {"password", "wrong-pw"}},
                false);
            // The fifth failure is itself still answered 401; the block shows from the next
            // request on.
            QCOMPARE(a.status, 401);
        }
        // Even the right password is not checked now.
        const Answer a = backend.post(
            "auths/login", Json{{"username", fixture::kContact}, {"password", fixture::kPassword}},
            false);
        QCOMPARE(a.status, 429);
        // Just under ten minutes remain and are rounded up to 10, and Retry-After gives the same
        // wait in seconds, 10 * 60 = 600. Both hold as long as less than a minute has passed since
        // the first failure.
        QVERIFY(a.body["msg"] == "Too many attempts. Try again in 10 minutes.");
        QCOMPARE(a.header("Retry-After"), std::string("600"));
        // Keys already handed out keep working.
        QCOMPARE(backend.get("product-units").status, 200);
    }

    // Rows sit on both sides of each limit: 7 and 11 characters are refused, 8 and 10 accepted.
    void passwordsFitTheTill_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("7 characters") << "abcdefg" << false;
        QTest::newRow("8 characters") << "abcdefgh" << true;
        QTest::newRow("10 characters") << "abcdefghij" << true;
        QTest::newRow("11 characters") << "abcdefghijk" << false;
        // Ten code points of three bytes each, 30 bytes in UTF-8, so a limit counted in bytes
        // would refuse it.
        QTest::newRow("10 characters in more bytes") << QString::fromUtf8("पासवर्ड१२३") << true;
        // The literal holds a real tab. With it the password has 9 characters, a valid length, so
        // the tab alone causes the refusal. An editor that replaces tabs with spaces would change
        // what this row tests.
        QTest::newRow("control character") << "abcd	efgh" << false;
    }
    // Checks the rule twice, through passwordProblem, which returns an empty text for a good
    // password, and through createUser, which has to enforce it by throwing.
    void passwordsFitTheTill()
    {
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QCOMPARE(tillwise::passwordProblem(password.toStdString()).empty(), accepted);
        // Fresh for each row, so the same contact can be created again. Declared before db, it is
        // destroyed after it, once the connection is closed.
        fixture::ScratchDatabase scratch;
        const auto db = tillwise::openDatabase(scratch.location());
        tillwise::migrateSchema(*db);
        bool created = true;
        try {
            tillwise::createUser(*db, "c", "9000000005", "", password.toStdString());
        } catch (const tillwise::ApiError &e) {
            created = false;
            QCOMPARE(e.status(), 422);
            QVERIFY2(std::string(e.what()).find("8 to 10") != std::string::npos ||
                         std::string(e.what()).find("control") != std::string::npos,
                     e.what());
        }
        // Catches both mistakes: a good password refused and a bad one stored without an
        // exception.
        QCOMPARE(created, accepted);
    }

    // The counterpart to the gate test: "bearer" in lower case is the same scheme, whereas "Basic"
    // is another one and gets 401.
    void bearerSchemeIsCaseInsensitive()
    {
        auto c = m_backend->client();
        const auto r = c->Get(Backend::path("product-units"),
                              {{"Authorization", "bearer " + m_backend->token()}});
        QVERIFY(r);
        QCOMPARE(r->status, 200);
    }
};

QTEST_GUILESS_MAIN(TestServerAuth)
#include "tst_server_auth.moc"
