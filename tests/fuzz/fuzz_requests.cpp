// The server's reading of requests: header, path segments and the JSON body of every route, run
// against a real shop database by the same routes as the server. Input: one HTTP request as sent;
// "@KEY@" stands for a signed-in cashier's auth key. An answer of 500 means some input escaped
// the routes' own checks, and counts as a finding.
#include "api.h"
#include "database_pool.h"
#include "schema.h"
#include "seed.h"
#include "sign_in_guard.h"
#include "store.h"

#include <httplib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

/// One request in, the answer collected; never blocks.
class MemoryStream final : public httplib::Stream
{
public:
    explicit MemoryStream(std::string input) : m_input(std::move(input)) {}
    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t read(char *ptr, size_t size) override
    {
        const size_t n = std::min(size, m_input.size() - m_position);
        m_input.copy(ptr, n, m_position);
        m_position += n;
        return ssize_t(n);
    }
    ssize_t write(const char *ptr, size_t size) override
    {
        m_output.append(ptr, size);
        return ssize_t(size);
    }
    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        ip = "127.0.0.1";
        port = 8443;
    }
    socket_t socket() const override { return INVALID_SOCKET; }
    const std::string &output() const { return m_output; }

private:
    std::string m_input;
    size_t m_position = 0;
    std::string m_output;
};

class Routes final : public httplib::Server
{
public:
    bool serve(httplib::Stream &stream)
    {
        bool closed = false;
        return process_request(stream, true, closed, nullptr);
    }
};

struct Shop
{
    std::string dir;
    std::unique_ptr<tillwise::DatabasePool> pool;
    tillwise::SignInGuard guard;
    Routes routes;
    std::string key;
};

Shop *shop = nullptr;

void removeShop()
{
    std::error_code ignored;
    std::filesystem::remove_all(shop->dir, ignored);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A database on tmpfs when there is one: every change is a durable commit.
    const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    shop = new Shop;
    shop->dir = std::string(base) + "/tillwise-fuzz-" + std::to_string(getpid());
    std::filesystem::create_directories(shop->dir);
    std::atexit(removeShop);
    const std::string path = shop->dir + "/shop.sqlite";
    shop->pool = tillwise::DatabasePool::open(path);
    {
        auto db = shop->pool->acquire();
        tillwise::migrateSchema(*db);
        tillwise::seedDemoShop(*db);
        tillwise::createUser(*db, "Fuzz", "9000000001", "", "fuzzpass1");
        const auto signIn = tillwise::login(*db, "9000000001", "fuzzpass1");
        if (!signIn.ok) {
            std::fprintf(stderr, "the fuzz cashier cannot sign in\n");
            std::abort();
        }
        shop->key = signIn.body.at("auth_key").get<std::string>();
        // Two open orders for the seeds' line changes, bill and cancel (SO000009, SO000010).
        tillwise::createOrder(*db, "9876500002", "Fuzz", std::nullopt);
        tillwise::createOrder(*db, "9876500003", "Fuzz", std::nullopt);
    }
    tillwise::installApi(shop->routes, *shop->pool, shop->guard, {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string request(reinterpret_cast<const char *>(data), size);
    for (size_t at = request.find("@KEY@"); at != std::string::npos;
         at = request.find("@KEY@", at + shop->key.size()))
        request.replace(at, 5, shop->key);
    MemoryStream stream(std::move(request));
    shop->routes.serve(stream);
    // FUZZ_SHOW_ANSWERS=1 prints each answer: how the answer seeds of the client's targets are
    // made.
    static const bool show = std::getenv("FUZZ_SHOW_ANSWERS") != nullptr;
    if (show)
        std::fwrite(stream.output().data(), 1, stream.output().size(), stdout);
    if (stream.output().rfind("HTTP/1.1 500", 0) == 0) {
        std::fprintf(stderr, "answer 500:\n%s\n", stream.output().c_str());
        std::abort();
    }
    return 0;
}
