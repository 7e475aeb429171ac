// Repeated actions: a change sent again with its Idempotency-Key is answered again, never done
// twice, whether the first answer arrived, was lost, or is still being made.

#include "idempotency.h"
#include "server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using fixture::Answer;
using fixture::Backend;
using fixture::Json;

namespace {

constexpr const char *kTea = "101"; // 145.00 in the demo shop

Json line(const std::string &saleNo, const std::string &item = kTea)
{
    // The item routes spell the member "saleNo" while billing, cancelling and the create-order
    // answer use "saleno"; the spelling has to follow the route.
    return Json{{"saleNo", saleNo}, {"itemId", item}};
}

Json bill(const std::string &saleNo)
{
    // The figures fit an order holding exactly one kTea: 145.00 with 5 % tax inside is 145 × 5 /
    // 105 = 6.90. Tests that bill with this body add one item first.
    return Json{{"saleno", saleNo}, {"subtotal", 145.0},    {"tdsamount", 6.9},
                {"total", 145.0},   {"discounttotal", 0.0}, {"discountpercent", 0.0},
                {"pay", "cash"}};
}

/// Sends a whole request and hangs up without reading the answer, as a till whose connection
/// dropped does.
void sendAndHangUp(int port, const std::string &request)
{
    // Nothing is received before the close, so the server may still be working on the request when
    // this returns. A failed check here leaves this helper only; the calling test goes on.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QVERIFY(::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0);
    QCOMPARE(::send(fd, request.data(), request.size(), 0), ssize_t(request.size()));
    ::close(fd);
}

} // namespace

class TestServerIdempotency : public QObject
{
    Q_OBJECT

private:
    // One back end and its database serve the whole run, so tests see each other's orders and
    // keys. They stay apart by making new orders and mostly building keys from the sale number.
    std::unique_ptr<Backend> m_backend;

    // Without a token the order belongs to the fixture's own login, otherwise to the cashier whose
    // token is given. It has to return a value, so a failure aborts through qFatal instead of a
    // QVERIFY.
    std::string newOrder(const std::string &token = {})
    {
        const Json body{{"customer_no", "9876543210"}, {"customer_name", "Asha"}};
        const Answer a = token.empty()
                             ? m_backend->post("pos/create-order", body)
                             : m_backend->sendWith("POST", "pos/create-order", body.dump(),
                                                   {{"Authorization", "Bearer " + token}});
        if (a.status != 200)
            qFatal("create-order failed: %s", a.raw.c_str());
        return a.body["saleno"];
    }

    // The body is dumped afresh on each call, so equal Json gives equal bytes and a second call
    // with the same arguments is a true repeat.
    Answer keyedPost(const std::string &path, const Json &body, const std::string &key,
                     const std::string &token = {})
    {
        return m_backend->sendWith("POST", path, body.dump(), m_backend->keyed(key, token));
    }

    /// The order as the sales history shows it: its status and how many items it holds.
    std::pair<std::string, int> orderState(const std::string &saleNo)
    {
        // Just the first page is read, so this works for recent orders as long as the list puts
        // them there; an order further back comes out as "missing".
        const Answer a = m_backend->get("orders?page=1");
        for (const auto &o : a.body) {
            if (o["sale_no"] != saleNo)
                continue;
            // Quantities are summed, not lines, so an item added twice counts as 2 whether the
            // server merges the lines or keeps them apart.
            int items = 0;
            for (const auto &l : o["saleToOrderServices"])
                items += l["services_quantity"].get<int>();
            return {o["status"], items};
        }
        return {"missing", 0};
    }

private Q_SLOTS:
    void initTestCase() { m_backend = std::make_unique<Backend>(Backend::Shop::Demo); }
    void cleanupTestCase() { m_backend.reset(); }

    void repeatIsAnsweredAgainNotDoneAgain_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("status"); // of the order afterwards
        QTest::newRow("add item") << "pos/add-items-list"
                                  << "draft";
        QTest::newRow("generate bill") << "pos/generate-bill"
                                       << "invoiced";
    }
    void repeatIsAnsweredAgainNotDoneAgain()
    {
        QFETCH(QString, path);
        QFETCH(QString, status);
        const std::string saleNo = newOrder();
        // An order needs an item before it can be billed, so the billing row adds one without a
        // key; the keyed request is then the bill alone.
        const bool billing = path.endsWith("generate-bill");
        if (billing)
            m_backend->post("pos/add-items-list", line(saleNo));
        const Json body = billing ? bill(saleNo) : line(saleNo);

        // The sale number makes the key new for each data row. A fixed key would meet the first
        // row's request in the second row and be refused as reused.
        const std::string key = "3f1c2a9e-0d1b-4c55-9a0e-" + saleNo;
        const Answer first = keyedPost(path.toStdString(), body, key);
        QCOMPARE(first.status, 200);
        for (int i = 0; i < 2; ++i) {
            const Answer again = keyedPost(path.toStdString(), body, key);
            QCOMPARE(again.status, first.status);
            // The raw text is compared, not the parsed JSON, so a repeat that was worked out again
            // with a different figure or member order would show.
            QCOMPARE(again.raw, first.raw);
            QCOMPARE(again.header("Content-Type"), std::string(fixture::kJsonType));
        }
        // Three sends must leave one item: had each add been carried out, the count would be 3.
        QCOMPARE(orderState(saleNo), std::make_pair(status.toStdString(), 1));

        // A refusal is an answer too: repeated, it is the same refusal.
        const Answer refused = keyedPost("pos/add-items-list", line("SO999999"), key + "-x");
        QCOMPARE(refused.status, 404);
        QCOMPARE(keyedPost("pos/add-items-list", line("SO999999"), key + "-x").raw, refused.raw);
    }

    void lostBillAnswerIsRepeatedOnce()
    {
        const std::string saleNo = newOrder();
        m_backend->post("pos/add-items-list", line(saleNo));
        const std::string key = "lost-bill-" + saleNo;
        // This must be the same text keyedPost sends below for the same key; both dump
        // bill(saleNo). Keys are also kept per cashier, so the hand-written request carries the
        // back end's own token.
        const std::string body = bill(saleNo).dump();
        sendAndHangUp(m_backend->port(),
                      "POST " + Backend::path("pos/generate-bill") +
                          " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                          m_backend->token() + "\r\nIdempotency-Key: " + key +
                          "\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body);

        // The cashier taps "bill" again: same key, and the answer is the bill, not a refusal.
        const Answer again = keyedPost("pos/generate-bill", bill(saleNo), key);
        // Nothing waits for the first request to finish, so the repeat may arrive while that bill
        // is still being made. A 409 here would mean it was treated as a second bill.
        QCOMPARE(again.status, 200);
        QVERIFY(again.body["sale"]["status"] == "invoiced");
        QCOMPARE(orderState(saleNo), std::make_pair(std::string("invoiced"), 1));
        // Without the key the same tap is a second bill, which the order refuses.
        QCOMPARE(m_backend->post("pos/generate-bill", bill(saleNo)).status, 409);
    }

    void concurrentRepeatsActOnce()
    {
        const std::string saleNo = newOrder();
        const std::string key = "burst-" + saleNo;
        constexpr int kThreads = 6;
        // Sized before the threads start, so each thread writes its own element with no lock and
        // no reallocation. The checks wait until after the joins and run on the test's thread.
        std::vector<Answer> answers(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The index is captured by value because the loop changes t while earlier threads are
            // still running.
            threads.emplace_back([&, t] {
                answers[t] = m_backend->sendWith("POST", "pos/add-items-list", line(saleNo).dump(),
                                                 m_backend->keyed(key));
            });
        }
        for (auto &t : threads)
            t.join();
        for (const Answer &a : answers) {
            QCOMPARE(a.status, 200);
            QCOMPARE(a.raw, answers.front().raw);
        }
        QCOMPARE(orderState(saleNo).second, 1);
    }

    void keyReusedForAnotherRequestIsRefused()
    {
        const std::string saleNo = newOrder();
        const std::string key = "reused-" + saleNo;
        QCOMPARE(keyedPost("pos/add-items-list", line(saleNo), key).status, 200);
        // The three differ from the first request in the body alone, in the path alone, and in
        // both, so neither part may be left out when a request is matched to its key.
        for (const auto &[path, body] : {std::pair{"pos/add-items-list", line(saleNo, "105")},
                                         {"pos/decrease-items-list", line(saleNo)},
                                         {"pos/cancel-order", Json{{"saleno", saleNo}}}}) {
            const Answer a = keyedPost(path, body, key);
            QCOMPARE(a.status, 422);
            QVERIFY(fixture::isError(a));
            QVERIFY(a.body["error"] == "idempotency_key_reused");
        }
        // One draft item shows that none was carried out: the add would give 2, the decrease 0,
        // and the cancel another status.
        QCOMPARE(orderState(saleNo), std::make_pair(std::string("draft"), 1));

        // A key no till would send is refused outright.
        for (const std::string &bad : {std::string(256, 'k'), std::string("two words")}) {
            QCOMPARE(keyedPost("pos/add-items-list", line(saleNo), bad).status, 400);
        }
        QCOMPARE(orderState(saleNo).second, 1);
    }

    void keysOfDifferentCashiersDoNotMeet()
    {
        {
            tillwise::createUser(*m_backend->database(), "second", "9000000002", "", "other-pw1");
        }
        const Answer login = m_backend->post(
            "auths/login", Json{{"username", "9000000002"}, {"password", "other-pw1"}}, false);
        QCOMPARE(login.status, 200);
        const std::string other = login.body["auth_key"];

        const std::string mine = newOrder();
        const std::string theirs = newOrder(other);
        // A fixed key is fine here because no other test uses it. For one cashier the second
        // request, naming another order, would be a 422 as in the test before.
        const std::string key = "same-key-on-two-tills";
        QCOMPARE(keyedPost("pos/add-items-list", line(mine), key).status, 200);
        const Answer a = keyedPost("pos/add-items-list", line(theirs), key, other);
        QCOMPARE(a.status, 200); // not a 422: the key is the other cashier's own
        QCOMPARE(orderState(mine).second, 1);
        QCOMPARE(orderState(theirs).second, 1);
    }

    void answerIsForgottenAfterADay()
    {
        const std::string saleNo = newOrder();
        const std::string key = "old-" + saleNo;
        QCOMPARE(keyedPost("pos/add-items-list", line(saleNo), key).status, 200);
        {
            const auto db = m_backend->database();
            // Ageing the stored row replaces a day's wait. RETURNING gives a row back only if the
            // key was found, so the check below also proves that the answer had been stored.
            auto st = db->prepare("UPDATE idempotency_keys SET created_at = created_at - ?"
                                  " WHERE idempotency_key = ? RETURNING 1");
            st.with(tillwise::kIdempotencyKeepSeconds, key);
            QVERIFY(st.firstInteger());
        }
        QCOMPARE(keyedPost("pos/add-items-list", line(saleNo), key).status, 200);
        // The count of 2 shows the forgotten key was acted on again; the next repeat must leave it
        // at 2.
        QCOMPARE(orderState(saleNo).second, 2);
        // The new answer is kept for the next day.
        QCOMPARE(keyedPost("pos/add-items-list", line(saleNo), key).status, 200);
        QCOMPARE(orderState(saleNo).second, 2);
    }
};

QTEST_GUILESS_MAIN(TestServerIdempotency)
#include "tst_server_idempotency.moc"
