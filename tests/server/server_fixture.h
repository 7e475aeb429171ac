#pragma once

// A fresh back end per fixture: its own database, one cashier, served over plain HTTP on a free
// loopback port, and a client that is already signed in. The database is an SQLite file in a
// temporary directory, or with TILLWISE_TEST_STORE=postgres a schema of its own in the
// PostgreSQL database named by TILLWISE_TEST_POSTGRES (scripts/test starts one): the same tests
// run on both stores.

#include "api.h"
#include "auth.h"
#include "database.h"
#include "database_pool.h"
#include "schema.h"
#include "seed.h"
#include "server.h"
#include "store.h"

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <httplib.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace fixture {

using tillwise::Json;

inline constexpr const char *kContact = "9000000001";
inline constexpr const char *kPassword = "p w\"q\\'1"; // 8 characters, quotes and all
inline constexpr const char *kJsonType = "application/json; charset=utf-8";

struct Answer
{
    int status = 0; // 0: no answer at all
    Json body;
    httplib::Headers headers;
    std::string raw;

    [[nodiscard]] std::string header(const std::string &name) const
    {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

/// True when this run of the tests is the one on PostgreSQL.
inline bool onPostgres()
{
    const char *store = std::getenv("TILLWISE_TEST_STORE");
    return store && std::string(store) == "postgres";
}

/// The database where each test makes its own schema. Without one the PostgreSQL run has nothing
/// to run on: it ends as skipped (CTest's SKIP_RETURN_CODE) rather than passing unseen.
inline std::string postgresForTests()
{
    const char *url = std::getenv("TILLWISE_TEST_POSTGRES");
    if (!url || !*url) {
        std::fprintf(stderr, "skipped: TILLWISE_TEST_POSTGRES names no database for the"
                             " PostgreSQL run (scripts/test starts one)\n");
        std::exit(77);
    }
    return url;
}

/// A fresh, empty shop database for one test, gone with this object: a file in a temporary
/// directory, or on PostgreSQL a schema of its own, which its URL puts first on the search path.
class ScratchDatabase
{
public:
    ScratchDatabase()
    {
        if (!onPostgres()) {
            m_location = m_dir.filePath("shop.sqlite").toStdString();
            return;
        }
        static std::atomic<int> made{0};
        const std::string base = postgresForTests();
        m_schema = "t" + std::to_string(::getpid()) + "_" + std::to_string(++made);
        tillwise::openDatabase(base)->exec("DROP SCHEMA IF EXISTS " + m_schema +
                                           " CASCADE; CREATE SCHEMA " + m_schema);
        m_location = base + (base.find('?') == std::string::npos ? "?" : "&") +
                     "options=-csearch_path%3D" + m_schema + "%2Cpublic";
    }
    ~ScratchDatabase()
    {
        if (m_schema.empty())
            return;
        try {
            tillwise::openDatabase(postgresForTests())
                ->exec("DROP SCHEMA IF EXISTS " + m_schema + " CASCADE");
        } catch (const std::exception &) {
            // The cluster goes away after the tests; a schema left now costs nothing.
        }
    }
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    [[nodiscard]] const std::string &location() const { return m_location; }
    /// Another SQLite file in the same directory (SQLite runs only: a backup's target, say).
    [[nodiscard]] std::string file(const QString &name) const
    {
        return m_dir.filePath(name).toStdString();
    }

private:
    QTemporaryDir m_dir;
    std::string m_schema;
    std::string m_location;
};

inline Answer toAnswer(const httplib::Result &result)
{
    Answer a;
    if (!result)
        return a;
    a.status = result->status;
    a.headers = result->headers;
    a.raw = result->body;
    a.body = Json::parse(result->body, nullptr, false);
    return a;
}

class Backend
{
public:
    enum class Shop
    {
        Empty,
        Demo,
    };

    /// `location`: a database to serve (to reopen one, as after a restart); empty: a fresh one
    /// of its own.
    explicit Backend(Shop shop = Shop::Empty, const std::string &location = {},
                     const tillwise::EngineLimits &limits = {})
        : m_limits(limits)
    {
        if (!tillwise::initCrypto())
            qFatal("libsodium did not start");
        if (location.empty())
            m_scratch = std::make_unique<ScratchDatabase>();
        m_location = location.empty() ? m_scratch->location() : location;
        {
            const auto db = tillwise::openDatabase(m_location);
            tillwise::migrateSchema(*db);
            if (!tillwise::hasUsers(*db)) {
                tillwise::createUser(*db, "cashier", kContact, "till@example.com", kPassword);
                if (shop == Shop::Demo)
                    tillwise::seedDemoShop(*db);
                else
                    tillwise::seedUnits(*db);
            }
        }
        start();
        const Answer login =
            post("auths/login", Json{{"username", kContact}, {"password", kPassword}}, false);
        if (login.status != 200)
            qFatal("fixture sign-in failed: %s", login.raw.c_str());
        m_token = login.body["auth_key"].get<std::string>();
    }

    void start()
    {
        tillwise::ServerOptions options;
        options.database = m_location;
        options.port = 0;
        options.limits = m_limits;
        options.clock = [this] {
            const std::int64_t pinned = m_pinnedClock;
            return pinned != 0 ? pinned : tillwise::unixSeconds();
        };
        m_server = std::make_unique<tillwise::Server>(options);
        m_server->start();
    }

    ~Backend() { m_server.reset(); }

    /// Stops the server and starts a new one on the same database, as after a restart.
    void restart()
    {
        m_server.reset();
        start();
    }

    /// Bills from now on are dated at `unixSeconds` (0: the real time again).
    void pinClock(std::int64_t unixSeconds) { m_pinnedClock = unixSeconds; }

    [[nodiscard]] std::unique_ptr<httplib::Client> client() const
    {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", m_server->port());
        c->set_connection_timeout(5);
        c->set_read_timeout(30);
        return c;
    }

    [[nodiscard]] httplib::Headers auth() const { return {{"Authorization", "Bearer " + m_token}}; }
    [[nodiscard]] httplib::Headers keyed(const std::string &key,
                                         const std::string &token = {}) const
    {
        return {{"Authorization", "Bearer " + (token.empty() ? m_token : token)},
                {"Idempotency-Key", key}};
    }

    [[nodiscard]] static std::string path(const std::string &relative)
    {
        return std::string(tillwise::kApiBase) + relative;
    }

    Answer get(const std::string &relative, bool signedIn = true) const
    {
        return toAnswer(client()->Get(path(relative), signedIn ? auth() : httplib::Headers{}));
    }

    Answer sendWith(const std::string &method, const std::string &relative, const std::string &body,
                    const httplib::Headers &headers, const char *type = kJsonType) const
    {
        auto c = client();
        if (method == "POST")
            return toAnswer(c->Post(path(relative), headers, body, type));
        if (method == "PUT")
            return toAnswer(c->Put(path(relative), headers, body, type));
        if (method == "DELETE")
            return toAnswer(c->Delete(path(relative), headers, body, type));
        return toAnswer(c->Get(path(relative), headers));
    }

    Answer sendRaw(const std::string &method, const std::string &relative, const std::string &body,
                   const char *type = kJsonType, bool signedIn = true) const
    {
        return sendWith(method, relative, body, signedIn ? auth() : httplib::Headers{}, type);
    }

    Answer post(const std::string &relative, const Json &body, bool signedIn = true) const
    {
        return sendRaw("POST", relative, body.dump(), kJsonType, signedIn);
    }
    Answer put(const std::string &relative, const Json &body) const
    {
        return sendRaw("PUT", relative, body.dump());
    }
    Answer del(const std::string &relative) const { return sendRaw("DELETE", relative, ""); }

    [[nodiscard]] const std::string &token() const { return m_token; }
    [[nodiscard]] const std::string &location() const { return m_location; }
    /// A connection of the test's own to the database the server serves.
    [[nodiscard]] std::unique_ptr<tillwise::Database> database() const
    {
        return tillwise::openDatabase(m_location);
    }
    [[nodiscard]] int port() const { return m_server->port(); }

private:
    std::unique_ptr<ScratchDatabase> m_scratch;
    tillwise::EngineLimits m_limits;
    std::string m_location;
    std::unique_ptr<tillwise::Server> m_server;
    std::string m_token;
    std::atomic<std::int64_t> m_pinnedClock{0};
};

/// True when every member named in `members` is present with the JSON type given.
inline bool hasTypes(const Json &object,
                     const std::vector<std::pair<const char *, Json::value_t>> &members)
{
    if (!object.is_object())
        return false;
    for (const auto &[key, type] : members) {
        const auto it = object.find(key);
        if (it == object.end())
            return false;
        const bool isInteger = it->is_number_integer();
        if (type == Json::value_t::number_integer ? !isInteger : it->type() != type)
            return false;
    }
    return true;
}

/// Member types of a product object, as the tills read them.
inline const std::vector<std::pair<const char *, Json::value_t>> kProductTypes{
    {"product_id", Json::value_t::string},    {"config_product_id", Json::value_t::string},
    {"name", Json::value_t::string},          {"description", Json::value_t::string},
    {"price", Json::value_t::string},         {"product_hsncode", Json::value_t::string},
    {"sku", Json::value_t::string},           {"category_id", Json::value_t::string},
    {"category_name", Json::value_t::string}, {"unit_id", Json::value_t::string},
    {"unit_short", Json::value_t::string},    {"barcode", Json::value_t::string},
    {"product_igst", Json::value_t::string},  {"product_cgst", Json::value_t::string},
    {"product_sgst", Json::value_t::string},
};

inline const std::vector<std::pair<const char *, Json::value_t>> kCategoryTypes{
    {"id", Json::value_t::number_integer},    {"categoryname", Json::value_t::string},
    {"status", Json::value_t::string},        {"description", Json::value_t::string},
    {"countproducts", Json::value_t::string},
};

/// An error object as every refusal carries it.
inline bool isError(const Answer &a)
{
    return a.body.is_object() && a.body.contains("error") && a.body.contains("message") &&
           a.header("Content-Type") == kJsonType;
}

} // namespace fixture
