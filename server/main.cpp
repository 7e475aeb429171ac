// tillwise-server: the reference back end for Tillwise POS tills.

#include "auth.h"
#include "commands.h"
#include "database.h"
#include "schema.h"
#include "seed.h"
#include "server.h"
#include "shop.h"
#include "store.h"
#include "tls.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Printed on stdout for --help and on stderr after a usage error. The defaults named here are
// written out by hand, so a change in Options or parseArgs needs the same change in this text.
constexpr const char *kUsage = R"(usage: tillwise-server [options]
       tillwise-server --db DB cashier add|passwd|list|disable ... | shop show|set ...
       tillwise-server --db FILE backup TARGET
       tillwise-server --db FILE migrate-to postgresql://user@host:port/dbname

  --db DB                 the shop's database: an SQLite file, or a PostgreSQL database as
                          postgresql://user@host:port/dbname (default: $TILLWISE_DATABASE_URL,
                          else tillwise.sqlite)
  --listen ADDR:PORT      address to listen on (default: 127.0.0.1:8443; port 0 picks a free port)
  --tls-cert FILE         PEM certificate chain to serve
  --tls-key FILE          PEM private key of that certificate
  --tls-self-signed DIR   make (or reuse) a local CA and a localhost certificate in DIR
  --plain-http            serve without TLS (only on a loopback address)
  --demo                  fill an empty database with a demo shop
  --help                  show this text

  cashier add CONTACT [--name NAME]   add a cashier (password from the terminal or stdin)
  cashier passwd CONTACT              set a new password; signs the cashier's tills out
  cashier list                        list the cashiers
  cashier disable CONTACT             disable a cashier; signs their tills out
  shop show                           the shop's facts as invoices state them
  shop set --name NAME --address ADDRESS [--gstin GSTIN] [--state-code NN]
           [--invoice-prefix P] [--composition | --no-composition] [--timezone AREA/CITY]
                                      set them (later, any of the options alone);
                                      the next invoice uses them
  backup TARGET                       consistent copy of an SQLite database, also while
                                      serving (PostgreSQL: pg_dump)
  migrate-to URL                      copy an SQLite shop into an empty PostgreSQL database
                                      and check every row count and total

On first start, a cashier account is created from TILLWISE_DEMO_CONTACT and
TILLWISE_DEMO_PASSWORD; without them a password is generated and printed once.
The first line on standard output is "listening on <base URL>".
)";

// What the command line asks for. parseArgs returns it either with a command and the TLS fields
// unchecked, or without one and with exactly one way of serving chosen.
struct Options
{
    std::string db;
    std::string host = "127.0.0.1";
    int port = 8443;
    std::string tlsCert, tlsKey, selfSignedDir;
    bool plainHttp = false;
    bool demo = false;
    std::vector<std::string> command; // cashier, shop or backup ...: run it instead of serving
};

// Exits with status 2, while failures at run time return 1. Being noreturn, it lets callers go on
// as if the check had passed.
[[noreturn]] void usageError(const std::string &message)
{
    std::cerr << "tillwise-server: " << message << "\n\n" << kUsage;
    std::exit(2);
}

// Splits at the last colon, so an IPv6 address keeps its own: "[::1]:8443" gives host "::1" and
// port 8443. Returns false for a missing colon, an empty host or a bad port, and changes `o` only
// once everything has been checked.
bool parseListen(const std::string &text, Options &o)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string host = text.substr(0, colon);
    if (host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const std::string port = text.substr(colon + 1);
    // At most five digits and nothing else, so stoi can neither throw nor overflow: the largest
    // text that gets through is 99999, which the range check below refuses.
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int value = std::stoi(port);
    if (value > 65535)
        return false;
    o.host = host;
    o.port = value;
    return true;
}

// A variable that is set but empty counts as not set.
std::string envOr(const char *name, const std::string &fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? value : fallback;
}

Options parseArgs(int argc, char **argv)
{
    Options o;
    // A URL may hold a password: the environment keeps it out of the process list.
    o.db = envOr("TILLWISE_DATABASE_URL", "tillwise.sqlite");
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves the loop's own index on, so the value is not read
        // again as an option. A name at the end of the line with no value ends the program.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usageError(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--db")
            o.db = value();
        else if (arg == "--listen") {
            if (!parseListen(value(), o))
                usageError("--listen takes ADDR:PORT, for example 127.0.0.1:8443");
        } else if (arg == "--tls-cert")
            o.tlsCert = value();
        else if (arg == "--tls-key")
            o.tlsKey = value();
        else if (arg == "--tls-self-signed")
            o.selfSignedDir = value();
        else if (arg == "--plain-http")
            o.plainHttp = true;
        else if (arg == "--demo")
            o.demo = true;
        else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (arg == "cashier" || arg == "shop" || arg == "backup" || arg == "migrate-to") {
            // The command takes over the rest of the line, its own options included: "--db
            // shop.sqlite cashier add X --name Y" stores cashier, add, X, --name, Y. Options of
            // the server itself, such as --db, must therefore come before the command word.
            o.command.assign(argv + i, argv + argc);
            break;
        } else
            usageError("unknown option " + arg);
    }
    // Commands do not listen on a port, so they need no choice of TLS.
    if (!o.command.empty())
        return o;
    const bool givenFiles = !o.tlsCert.empty() || !o.tlsKey.empty();
    if (givenFiles && (o.tlsCert.empty() || o.tlsKey.empty()))
        usageError("--tls-cert and --tls-key go together");
    // Each way of serving counts as 1, and the two file options together count as one way. Only a
    // sum of 1 gets past the two checks below, so serving without TLS has to be asked for by name
    // and is never a silent default.
    const int tlsChoices = int(givenFiles) + int(!o.selfSignedDir.empty()) + int(o.plainHttp);
    if (tlsChoices == 0)
        usageError("choose --tls-cert/--tls-key, --tls-self-signed DIR or --plain-http");
    if (tlsChoices > 1)
        usageError("choose only one of --tls-cert/--tls-key, --tls-self-signed and --plain-http");
    if (o.plainHttp && !tillwise::isLoopback(o.host))
        usageError("--plain-http is refused on " + o.host +
                   ": passwords and auth keys would cross the network in the clear");
    return o;
}

/// The first cashier of a fresh database. No password lives in the code: it comes from the
/// environment or is generated and shown this one time.
void ensureCashier(tillwise::Database &db)
{
    // A database that already has users is left as it is, so the environment variables have no
    // effect on later starts.
    if (tillwise::hasUsers(db))
        return;
    const std::string contact = envOr("TILLWISE_DEMO_CONTACT", "9000000001");
    std::string password = envOr("TILLWISE_DEMO_PASSWORD", "");
    const bool generated = password.empty();
    if (generated)
        password = tillwise::randomPassword();
    else if (const std::string problem = tillwise::passwordProblem(password); !problem.empty()) {
        // The till could never send a longer one: refuse it now rather than at the counter.
        std::cerr << "tillwise-server: TILLWISE_DEMO_PASSWORD: " << problem << "\n";
        // std::exit does not unwind the stack, so the setup transaction opened in main is never
        // committed. The next start finds the shop as it was before this one and can begin again.
        std::exit(2);
    }
    tillwise::createUser(db, "cashier", contact, "", password);
    // Goes to stderr, because the first line on stdout is promised to be the "listening on" line
    // that other programs read.
    std::cerr << "created cashier account: contact " << contact;
    if (generated)
        std::cerr << ", password " << password << " (shown only this once)";
    std::cerr << "\n";
}

} // namespace

int main(int argc, char **argv)
{
    Options options = parseArgs(argc, argv);
    // Has to come before the commands as well as the server, since both handle passwords.
    if (!tillwise::initCrypto()) {
        std::cerr << "tillwise-server: libsodium failed to start\n";
        return 1;
    }
    if (!options.command.empty()) {
        // Backups and a new database hold password hashes: readable by the owner only.
        ::umask(077);
        // The second value tells the command whether standard input is a terminal or, for example,
        // a pipe.
        return tillwise::runCommand(options.db, options.command,
                                    {std::cin, ::isatty(STDIN_FILENO) == 1}, std::cout, std::cerr);
    }

    // Signals are taken by sigwait below; the server threads inherit the blocked mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before the server starts its threads, as a thread takes its mask from the one that
    // creates it. A stop signal that arrives during setup stays pending until sigwait picks it up,
    // so setup is not cut off halfway.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed would otherwise end the whole process. With
    // the signal ignored, the write just returns an error.
    std::signal(SIGPIPE, SIG_IGN);
    // Idle connections cost a descriptor each, not a thread: allow as many as the system lets
    // this process have (service managers often start it with a soft limit of 1024).
    rlimit descriptors{};
    if (::getrlimit(RLIMIT_NOFILE, &descriptors) == 0 &&
        descriptors.rlim_cur < descriptors.rlim_max) {
        // A process may raise its soft limit up to the hard one without special rights. The result
        // is not checked: if the call fails, the server runs with the limit it had.
        descriptors.rlim_cur = descriptors.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &descriptors);
    }

    // Keeps log lines from different threads from mixing. It is declared before `server` and so
    // destroyed after it, because the log function refers to it for as long as the server lives.
    std::mutex logMutex;
    tillwise::ServerOptions serverOptions;
    serverOptions.database = options.db;
    // The messages below print this form and not options.db, which may be a URL with a password in
    // it.
    const std::string shown = tillwise::displayLocation(options.db);
    serverOptions.host = options.host;
    serverOptions.port = options.port;
    serverOptions.tlsCert = options.tlsCert;
    serverOptions.tlsKey = options.tlsKey;
    serverOptions.log = [&logMutex](const std::string &line) {
        std::lock_guard lock(logMutex);
        std::cerr << line << "\n";
    };

    // Empty until setup has succeeded. It lives outside the try block so that the code after it
    // can still use the server.
    std::optional<tillwise::Server> server;
    try {
        {
            // The block closes the setup connection and gives up the lock before the server opens
            // the database through its own options.
            const auto shop = tillwise::openDatabase(options.db);
            tillwise::Database &db = *shop;
            // Several servers may start on one database at once: one sets the shop up, the
            // others find it done.
            const tillwise::ShopSetupLock lock(db);
            tillwise::migrateSchema(db);
            // Seeding and the first cashier are committed together. If one of them fails, the next
            // start does not find a half-filled shop that no longer counts as empty.
            tillwise::Transaction setup(db);
            if (options.demo) {
                // Makes --demo harmless to repeat: on a restart the shop is no longer empty and is
                // kept as it is.
                if (tillwise::isEmptyShop(db)) {
                    tillwise::seedDemoShop(db);
                    std::cerr << "seeded the demo shop into " << shown << "\n";
                } else {
                    std::cerr << shown << " already holds a shop; not seeding\n";
                }
            } else if (tillwise::isEmptyShop(db)) {
                // Without --demo a new shop gets only its units; products are left for the shop to
                // enter.
                tillwise::seedUnits(db);
            }
            ensureCashier(db);
            if (tillwise::shopFacts(db).name.empty())
                std::cerr << "the shop's facts are not set, so invoices name no seller; set them"
                             " with: tillwise-server --db "
                          << shown << " shop set --name NAME --address ADDRESS [--gstin ...]\n";
            setup.commit();
        }
        if (!options.selfSignedDir.empty()) {
            // parseArgs allows only one way of serving, so this does not overwrite files given
            // with --tls-cert and --tls-key.
            const auto files = tillwise::ensureSelfSignedTls(options.selfSignedDir);
            serverOptions.tlsCert = files.serverCert;
            serverOptions.tlsKey = files.serverKey;
            std::cerr << "CA certificate for the tills: " << files.caCert << "\n";
        }
        // Built only now, when the certificate paths are final. An error here or in start(), such
        // as a port already in use, is caught below and ends with status 1.
        server.emplace(serverOptions);
        server->start();
    } catch (const std::exception &e) {
        std::cerr << "tillwise-server: " << e.what() << "\n";
        return 1;
    }

    // Printed after start(), so with port 0 it shows the port really taken. endl flushes the line,
    // which matters when stdout is a pipe: a program waiting for it, as bench_tap_line does, would
    // otherwise get nothing.
    std::cout << "listening on " << server->baseUrl() << std::endl;

    int received = 0;
    // The main thread sleeps here until SIGINT or SIGTERM arrives. Because the signal is taken by
    // a normal call and not in a handler, the shutdown below may use streams and locks freely.
    sigwait(&signals, &received);
    std::cerr << "stopping\n";
    server->stop();
    return 0;
}
