// bench_server: starts tillwise-server on a scratch shop and drives it the way tills do: add-item,
// the category GET and the search GET at a few numbers of tills, over HTTP and HTTPS, on kept-alive
// connections and with a fresh connection per request. Prints requests/s, p50 and p99 per run;
// --simulate adds tills that each send one request every 1-3 s, as a shop's tills do.
//
//   bench_server [--server PATH] [--seconds 3] [--tills 1,10,50] [--products 20000]
//                [--only NAME] [--simulate 200 --simulate-seconds 30]

#include "database.h"
#include "store.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <httplib.h>
#include <iostream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tillwise::Json;

namespace {

// Seeds a scratch shop by starting the server once, fills in bulk products directly through the
// database, then starts a server per transport and loads it from threads. A thread owns its Till
// and its own Result slot, so nothing is locked while requests run; the slots are merged after the
// join and printed. The tills share one sign-in token per server. ServerProcess ties the child
// process to a scope, so a server is stopped before the next one opens the same database.
constexpr const char *kContact = "9000000077";
constexpr const char *kPassword = "bench-pw-1";
constexpr const char *kBase = "/pos/api/web/v1/";
const char *const kSearches[] = {"tea", "rice", "dal", "soap", "bread", "milk"};

// Defaults stand for options left out. With simulateTills at 0 the shop simulation is skipped, and
// an empty only runs all three kinds of request.
struct Options
{
    std::string serverBinary;
    int seconds = 3;
    std::vector<int> tills{1, 10, 50};
    int extraProducts = 0;
    std::string only;
    int simulateTills = 0;
    int simulateSeconds = 30;
};

/// A running server started by this program; stopped by its own pid.
struct ServerProcess
{
    // Stays at -1 until the fork and again if the fork fails. The destructor's check matters, as
    // kill with -1 would signal every process the user may signal.
    pid_t pid = -1;
    int port = 0;
    bool tls = false;
    std::string ca;

    // Waiting for the exit, not just asking for it, means the child has let go of the database
    // file when the destructor returns, and leaves no zombie behind.
    ~ServerProcess()
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Forks the server on port 0, so that the system picks a free port, and learns that port from the
// first line the child prints. That line also serves as the ready signal: this function returns
// after the server has announced itself.
std::unique_ptr<ServerProcess> startServer(const Options &o, const fs::path &dir, bool tls)
{
    int out[2];
    if (::pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    // Made before the fork, so that a throw further down still runs the destructor and stops the
    // child.
    auto server = std::make_unique<ServerProcess>();
    server->tls = tls;
    server->ca = (dir / "tls" / "ca.pem").string();
    // The argument array below holds pointers into these strings, so they are named variables that
    // last until execv.
    const std::string db = (dir / "shop.sqlite").string();
    const std::string tlsDir = (dir / "tls").string();
    const std::string log = (dir / (tls ? "https.log" : "http.log")).string();
    server->pid = ::fork();
    if (server->pid == 0) {
        ::setenv("TILLWISE_DEMO_CONTACT", kContact, 1);
        ::setenv("TILLWISE_DEMO_PASSWORD", kPassword, 1);
        ::dup2(out[1], STDOUT_FILENO);
        // Each transport has its own log, opened for writing from the start, so the HTTP run
        // replaces what the seeding start wrote.
        std::freopen(log.c_str(), "w", stderr);
        ::close(out[0]);
        std::vector<const char *> args{o.serverBinary.c_str(), "--db",  db.c_str(), "--listen",
                                       "127.0.0.1:0",          "--demo"};
        if (tls) {
            args.push_back("--tls-self-signed");
            args.push_back(tlsDir.c_str());
        } else {
            args.push_back("--plain-http");
        }
        // execv finds the end of the arguments by this null.
        args.push_back(nullptr);
        ::execv(o.serverBinary.c_str(), const_cast<char *const *>(args.data()));
        // Reached when execv fails. _Exit leaves without running the parent's exit handlers or
        // flushing its buffered output a second time.
        std::_Exit(127);
    }
    ::close(out[1]);
    std::string line;
    char c;
    // Reads single bytes up to the first newline. The parent's write end is closed above, so if
    // the child dies the read returns 0 and the loop ends with a short or empty line, which the
    // check below turns into an error.
    while (::read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(out[0]);
    const auto colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos)
        throw std::runtime_error("the server did not start; see " + log);
    server->port = std::stoi(line.substr(colon + 1));
    return server;
}

// Both transports are handed back as the common base class, so Till and signIn need not know which
// one they use.
std::unique_ptr<httplib::ClientImpl> connect(const ServerProcess &server, bool keepAlive)
{
    std::unique_ptr<httplib::ClientImpl> client;
    if (server.tls) {
        auto tls = std::make_unique<httplib::SSLClient>("127.0.0.1", server.port);
        // The certificate is self-signed, so verification works against the CA file in the
        // server's own folder and fails against the system's store.
        tls->set_ca_cert_path(server.ca);
        tls->enable_server_certificate_verification(true);
        client = std::move(tls);
    } else {
        client = std::make_unique<httplib::ClientImpl>("127.0.0.1", server.port);
    }
    // Without keep-alive each request pays for a new TCP connection, and over HTTPS for a TLS
    // handshake too; that is the difference the "fresh" runs show.
    client->set_keep_alive(keepAlive);
    // As libcurl in the till does: the body must not wait for the header's ACK.
    client->set_tcp_nodelay(true);
    client->set_connection_timeout(10);
    client->set_read_timeout(60);
    return client;
}

// Uses the same contact and password that startServer hands to the child through its environment.
// Throws unless the answer is a 200, since no run makes sense without a token.
std::string signIn(const ServerProcess &server)
{
    auto client = connect(server, false);
    const auto r = client->Post(std::string(kBase) + "auths/login",
                                Json{{"username", kContact}, {"password", kPassword}}.dump(),
                                "application/json");
    if (!r || r->status != 200)
        throw std::runtime_error("sign-in failed");
    return Json::parse(r->body)["auth_key"];
}

std::string randomKey(std::mt19937_64 &rng)
{
    // Two numbers of 16 hex digits each, padded with zeros, and the closing null make 33.
    char text[33];
    std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(rng()),
                  static_cast<unsigned long long>(rng()));
    return text;
}

/// One till: its connection, its open order and what it asks next.
class Till
{
public:
    // Each Till has its own generator and connection and is meant for one thread. The seed decides
    // its keys as well as its choices, so two tills with the same seed would send the same keys.
    Till(const ServerProcess &server, const std::string &token, bool keepAlive, unsigned seed)
        : m_rng(seed), m_headers{{"Authorization", "Bearer " + token}}
    {
        m_client = connect(server, keepAlive);
    }

    /// What went wrong last: an HTTP status, or a transport error.
    std::string lastFailure;

    /// Sends one request of the kind named; false when it failed or was refused.
    bool send(const std::string &kind)
    {
        if (kind == "add-item")
            return addItem();
        // Categories 1 to 7.
        if (kind == "category")
            return get("pos/getitems/" + std::to_string(1 + m_rng() % 7));
        // Any kind that is not named above ends up here as a search.
        return get(std::string("pos/search/") + kSearches[m_rng() % std::size(kSearches)]);
    }

private:
    bool post(const std::string &path, const Json &body, Json *answer = nullptr)
    {
        httplib::Headers headers = m_headers;
        // A new key per POST makes the server do the work again; with a repeated one it would
        // answer from its store.
        headers.emplace("Idempotency-Key", randomKey(m_rng));
        const auto r = m_client->Post(kBase + path, headers, body.dump(), "application/json");
        if (!noteFailure(r))
            return false;
        // The answer is written after a 200 and not otherwise, so callers check the return value
        // before reading it.
        if (answer)
            *answer = Json::parse(r->body, nullptr, false);
        return true;
    }

    bool get(const std::string &path)
    {
        return noteFailure(m_client->Get(kBase + path, m_headers));
    }

    // Anything but a 200 is a failure, other 2xx codes included. The body is cut to 80 characters
    // to keep the report to a line.
    bool noteFailure(const httplib::Result &r)
    {
        if (r && r->status == 200)
            return true;
        lastFailure = r ? "HTTP " + std::to_string(r->status) + " " + r->body.substr(0, 80)
                        : "transport: " + httplib::to_string(r.error());
        return false;
    }

    // Opens an order when there is none or the current one has had 300 adds, so orders do not grow
    // without limit during a long run. The call that opens one sends two requests but is timed as
    // one, so call 301 is slower. If opening fails, the state is left alone and the next call
    // tries again.
    bool addItem()
    {
        if (m_saleNo.empty() || m_adds >= 300) {
            Json order;
            if (!post("pos/create-order",
                      Json{{"customer_no", "9800000000"}, {"customer_name", ""}}, &order))
                return false;
            m_saleNo = order["saleno"];
            m_adds = 0;
        }
        // Counted before sending, so a refused add uses up one of the 300 as well.
        ++m_adds;
        // Item ids 101 to 136.
        const std::string item = std::to_string(101 + m_rng() % 36);
        return post("pos/add-items-list", Json{{"saleNo", m_saleNo}, {"itemId", item}});
    }

    std::mt19937_64 m_rng;
    httplib::Headers m_headers;
    std::unique_ptr<httplib::ClientImpl> m_client;
    std::string m_saleNo;
    int m_adds = 0;
};

/// CPU seconds (user + system) the process has used so far, from /proc.
double cpuSeconds(pid_t pid)
{
    std::FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f)
        return 0;
    // Zeroed and read one byte short, so the text ends in a null for strrchr and sscanf.
    char text[1024] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    // Fields after the command name, which is in parentheses and may hold spaces.
    const char *rest = std::strrchr(text, ')');
    unsigned long utime = 0, stime = 0;
    // Two characters past the parenthesis is the state letter. That and ten numbers are skipped,
    // then user and system time are stored; skipped fields do not count, so success is 2.
    if (n == 0 || !rest ||
        std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                    &stime) != 2)
        return 0;
    // The kernel counts in clock ticks: 250 ticks at 100 a second are 2.5 seconds.
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Serves both as one till's share and as the total of a run; the two time fields are filled in the
// total alone.
struct Result
{
    double serverCpuSeconds = 0;
    std::vector<double> latenciesMs;
    int failures = 0;
    std::string sampleFailure;
    double seconds = 0;
};

// Picks the nearest rank and reorders the values while doing so. For 200 values and 0.99 the
// position is 0.99 * 199 + 0.5 = 197.51, so index 197. No values give 0.
double percentile(std::vector<double> &values, double p)
{
    if (values.empty())
        return 0;
    const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    std::nth_element(values.begin(), values.begin() + static_cast<long>(index), values.end());
    return values[index];
}

/// `tills` threads, each sending the next request when the last is answered, or after a pause
/// drawn from `pause` when one is given (the shop simulation).
Result run(const ServerProcess &server, const std::string &token, const std::string &kind,
           int tills, bool keepAlive, int seconds, std::pair<int, int> pauseMs = {0, 0})
{
    // Sized in full before any thread starts, so it does not move while threads hold references to
    // their slots.
    std::vector<Result> parts(static_cast<size_t>(tills));
    std::vector<std::thread> threads;
    const double cpuBefore = cpuSeconds(server.pid);
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    // Three of five picks are add-item, so about 60 percent of the simulated requests write.
    static const char *const kMix[] = {"add-item", "add-item", "add-item", "category", "search"};
    for (int t = 0; t < tills; ++t) {
        threads.emplace_back([&, t] {
            // Fresh seeds every run: a key from an earlier run would be answered from the store.
            Till till(server, token, keepAlive, std::random_device{}());
            // Unlike the till's seed, this one is fixed per thread, so the pauses and the mix are
            // drawn from the same sequence in each run.
            std::mt19937 rng(static_cast<unsigned>(t + 17));
            Result &mine = parts[static_cast<size_t>(t)];
            while (Clock::now() < end) {
                if (pauseMs.second > 0) {
                    std::uniform_int_distribution<int> pause(pauseMs.first, pauseMs.second);
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause(rng)));
                    // The pause may have run past the end, in which case no further request is
                    // started.
                    if (Clock::now() >= end)
                        break;
                }
                const std::string what = kind == "mix" ? kMix[rng() % std::size(kMix)] : kind;
                const auto before = Clock::now();
                const bool ok = till.send(what);
                const std::chrono::duration<double, std::milli> took = Clock::now() - before;
                // Failed requests are timed too, so they count in the rate and the percentiles.
                mine.latenciesMs.push_back(took.count());
                if (!ok) {
                    ++mine.failures;
                    mine.sampleFailure = till.lastFailure;
                }
            }
        });
    }
    for (auto &t : threads)
        t.join();
    Result all;
    // Measured after the join, because a request begun just before the end is still completed. The
    // rate is worked out over this real time, not the seconds asked for.
    all.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Read while the server is still running; its /proc entry goes away with it.
    all.serverCpuSeconds = cpuSeconds(server.pid) - cpuBefore;
    for (auto &p : parts) {
        all.latenciesMs.insert(all.latenciesMs.end(), p.latenciesMs.begin(), p.latenciesMs.end());
        all.failures += p.failures;
        if (!p.sampleFailure.empty())
            all.sampleFailure = p.sampleFailure;
    }
    return all;
}

// Takes its own copy because percentile reorders the latencies. As an example, 3000 requests in 3
// seconds are 1000 a second, and 1.5 CPU seconds over them are 500 us each.
void report(const std::string &label, Result r)
{
    const double rate = static_cast<double>(r.latenciesMs.size()) / r.seconds;
    const double p50 = percentile(r.latenciesMs, 0.50);
    const double p90 = percentile(r.latenciesMs, 0.90);
    const double p99 = percentile(r.latenciesMs, 0.99);
    // Server CPU per request: what the rate could reach with the machine to itself.
    const double cpuUs = r.latenciesMs.empty()
                             ? 0
                             : r.serverCpuSeconds * 1e6 / static_cast<double>(r.latenciesMs.size());
    std::printf("%-40s %9.1f req/s  p50 %8.2f ms  p90 %8.2f ms  p99 %8.2f ms  server %6.0f us"
                " CPU/req  failed %d\n",
                label.c_str(), rate, p50, p90, p99, cpuUs, r.failures);
    if (!r.sampleFailure.empty())
        std::printf("    e.g. %s\n", r.sampleFailure.c_str());
    // Output to a pipe or file is buffered, so this makes each line appear as soon as its run is
    // over.
    std::fflush(stdout);
}

/// The demo shop as the server seeds it, plus `extraProducts` in a category of their own, so
/// the search has a large catalogue to look through while the category GET stays shop-sized.
/// Plain SQL of the first schema, so that older servers can be measured on the same data.
void prepareShop(const Options &o, const fs::path &dir)
{
    startServer(o, dir, false); // seeds the shop and its first cashier, then stops
    // The handle returned above is already destroyed at the end of its statement, and its
    // destructor waited for the server to exit, so the database is opened here with no server on
    // it.
    const auto shop = tillwise::openDatabase((dir / "shop.sqlite").string());
    tillwise::Database &db = *shop;
    // One transaction for all the rows; committing thousands of inserts one by one would be far
    // slower.
    tillwise::Transaction tx(db);
    const std::int64_t category =
        *db.prepare("INSERT INTO categories (name, status) VALUES ('Bulk stock', 'Active')"
                    " RETURNING id")
             .firstInteger();
    for (int i = 0; i < o.extraProducts; ++i) {
        auto st = db.prepare("INSERT INTO products (config_id, name, price_paise, sku, category_id)"
                             " VALUES (?, ?, ?, ?, ?)");
        // Prices run from 1000 to 5999 paise and start over at item 5000. The config ids begin at
        // 100000, well clear of the 101 to 136 that add-item asks for.
        st.with(100000 + i, "Stock item " + std::to_string(i), 1000 + i % 5000,
                "ST" + std::to_string(i), category);
        st.run();
    }
    tx.commit();
}

// "1,10,50" gives three runs. A part that is not a number makes stoi throw, which main reports.
std::vector<int> parseList(const std::string &text)
{
    std::vector<int> out;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        out.push_back(std::stoi(part));
    return out;
}

Options parseArgs(int argc, char **argv)
{
    Options o;
    // By default the server binary is looked for beside this program.
    o.serverBinary = (fs::path(argv[0]).parent_path() / "tillwise-server").string();
    // Options come in pairs of name and value, hence the step of two.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--server")
            o.serverBinary = value;
        else if (arg == "--seconds")
            o.seconds = std::stoi(value);
        else if (arg == "--tills")
            o.tills = parseList(value);
        else if (arg == "--products")
            o.extraProducts = std::stoi(value);
        else if (arg == "--only")
            o.only = value;
        else if (arg == "--simulate")
            o.simulateTills = std::stoi(value);
        else if (arg == "--simulate-seconds")
            o.simulateSeconds = std::stoi(value);
        else
            throw std::runtime_error("unknown option " + arg);
    }
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        const Options o = parseArgs(argc, argv);
        // Writing to a connection the server has closed then returns an error, counted as a failed
        // request, instead of ending the program.
        std::signal(SIGPIPE, SIG_IGN);
        // A writable array, since mkdtemp puts the chosen name in place of the X's.
        char scratch[] = "/tmp/tillwise-bench-XXXXXX";
        if (!::mkdtemp(scratch))
            return 1;
        const fs::path dir = scratch;
        prepareShop(o, dir);
        std::printf("server %s, shop in %s, %d extra products\n", o.serverBinary.c_str(), scratch,
                    o.extraProducts);

        for (const bool tls : {false, true}) {
            // Lives for one pass of the loop, so the HTTP server has stopped before the HTTPS one
            // starts on the same shop. Data added by the first pass is still there in the second.
            const auto server = startServer(o, dir, tls);
            const std::string token = signIn(*server);
            for (const char *kind : {"add-item", "category", "search"}) {
                if (!o.only.empty() && o.only != kind)
                    continue;
                for (const bool keepAlive : {true, false}) {
                    for (const int tills : o.tills) {
                        const Result r = run(*server, token, kind, tills, keepAlive, o.seconds);
                        report(std::string(kind) + (tls ? " https" : " http") +
                                   (keepAlive ? " keep-alive " : " fresh ") +
                                   std::to_string(tills) + " tills",
                               r);
                    }
                }
            }
            // The simulation runs over HTTPS alone, and --only does not affect it.
            if (tls && o.simulateTills > 0) {
                for (const bool keepAlive : {true, false}) {
                    // Pauses of 1 to 3 seconds average 2, so 200 tills send somewhat under 100
                    // requests a second.
                    const Result r = run(*server, token, "mix", o.simulateTills, keepAlive,
                                         o.simulateSeconds, {1000, 3000});
                    report("shop https" + std::string(keepAlive ? " keep-alive " : " fresh ") +
                               std::to_string(o.simulateTills) + " tills",
                           r);
                }
            }
        }
        // An exception skips this, so after a failed start the log named in the message can still
        // be read.
        fs::remove_all(dir);
    } catch (const std::exception &e) {
        std::cerr << "bench_server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
