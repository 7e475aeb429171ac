// The tillwise-server executable as scripts run it: its first output line, its refusals of
// unsafe options, its commands, TLS with a generated CA that a client can verify, and several
// servers serving one database at once.

#include "server_fixture.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using fixture::Json;

namespace {

// Owns one server process. QProcess can be neither copied nor moved, so the unique_ptr is what
// lets start() and launch() return a Running by value. Destroying the QProcess kills a process
// that still runs, so a test that returns early on a failed check leaves no server behind.
struct Running
{
    std::unique_ptr<QProcess> process;
    // Trimmed first line of standard output. It stays empty until awaitFirstLine() has run, and
    // also afterwards if the server exited without printing, which is how a refusal to serve shows
    // up here.
    QString firstLine;
};

/// Starts the server; awaitFirstLine() then waits until it says where it listens.
Running start(const QStringList &args, const QString &password = "demo-pw-12")
{
    Running r;
    r.process = std::make_unique<QProcess>();
    // The child gets the caller's environment plus a fixed demo contact. An empty password removes
    // the variable instead of setting it to an empty text, so a value set in the caller's own
    // environment cannot leak into the tests that need a server without one.
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("TILLWISE_DEMO_CONTACT", "9000000009");
    if (!password.isEmpty())
        env.insert("TILLWISE_DEMO_PASSWORD", password);
    else
        env.remove("TILLWISE_DEMO_PASSWORD");
    r.process->setProcessEnvironment(env);
    r.process->start(TILLWISE_SERVER_BINARY, args);
    // The process may still be starting at this point. Returning without waiting lets
    // serversShareOneDatabase() have two servers under way at once; launch() is for tests that
    // need the address straight away.
    return r;
}

// Drives the process by blocking waits, since no event loop runs during a test. Only standard
// output is read here; what the server logs to standard error stays buffered in the QProcess for
// the test to read later.
void awaitFirstLine(Running &r)
{
    if (!r.process->waitForStarted(5000))
        return;
    // Ends on a complete line or on the process's exit, whichever comes first. The 200 ms only
    // limits one wait, so a server that refuses to start ends the loop soon after it exits and
    // leaves firstLine empty.
    while (!r.process->canReadLine() && r.process->state() == QProcess::Running)
        r.process->waitForReadyRead(200);
    r.firstLine = QString::fromUtf8(r.process->readLine()).trimmed();
}

Running launch(const QStringList &args, const QString &password = "demo-pw-12")
{
    Running r = start(args, password);
    awaitFirstLine(r);
    return r;
}

struct Finished
{
    // Keeps -1 when the command crashed or did not finish in time. The tests expect 0, 1 or 2, so
    // neither case can pass for a real exit code.
    int code = -1;
    QString out, err;
};

/// Runs a command of the executable to its end, `input` on its standard input.
Finished command(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(TILLWISE_SERVER_BINARY, args);
    p.waitForStarted(5000);
    p.write(input);
    // Closing the channel gives the command an end of input after `input`. With empty input it
    // sees the end at once, which the "no password at all" case relies on: the command has to
    // report the missing password instead of waiting for one.
    p.closeWriteChannel();
    Finished f;
    // exitCode() means something only after a normal exit, so both conditions are needed. The 20
    // seconds also bound a server started through command(): if it keeps serving when it should
    // have failed, the code stays -1.
    if (p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit)
        f.code = p.exitCode();
    f.out = QString::fromUtf8(p.readAllStandardOutput());
    f.err = QString::fromUtf8(p.readAllStandardError());
    return f;
}

/// A fresh database for the executable, as --db takes it.
struct Shop
{
    // Must be declared before `db`, because members are initialised in order of declaration and
    // `db` is computed from this one. It also has to outlive the servers and commands that are
    // given the location.
    fixture::ScratchDatabase scratch;
    QString db = QString::fromStdString(scratch.location());
};

int portOf(const Running &r)
{
    return r.firstLine.section(':', -1).section('/', 0, 0).toInt();
}

fixture::Answer signIn(int port, const std::string &contact, const std::string &password)
{
    httplib::Client client("127.0.0.1", port);
    return fixture::toAnswer(client.Post("/pos/api/web/v1/auths/login",
                                         Json{{"username", contact}, {"password", password}}.dump(),
                                         fixture::kJsonType));
}

// Asks for a resource that needs a key and returns the HTTP status, which tells whether the key is
// still accepted. No answer at all gives 0, so a dead connection cannot be taken for the 401 of an
// ended key.
int statusWithKey(int port, const std::string &key)
{
    httplib::Client client("127.0.0.1", port);
    const auto r =
        client.Get("/pos/api/web/v1/product-units", {{"Authorization", "Bearer " + key}});
    return r ? r->status : 0;
}

/// The serials of invoice numbers such as TW2627/000012, by prefix and year.
std::map<std::string, std::vector<int>> serialsBySeries(const std::vector<std::string> &numbers)
{
    std::map<std::string, std::vector<int>> series;
    for (const std::string &number : numbers) {
        // Splits at the last slash: "TW2627/000012" adds 12 to the series "TW2627". std::stoi
        // reads base 10 by default, so the leading zeros do not turn the serial into an octal
        // number.
        const size_t slash = number.rfind('/');
        series[number.substr(0, slash)].push_back(std::stoi(number.substr(slash + 1)));
    }
    // Sorted so that the caller can compare position i with serial i + 1; a gap or a duplicate
    // then shows as a mismatch.
    for (auto &[name, serials] : series)
        std::sort(serials.begin(), serials.end());
    return series;
}

// Asks the server to end and requires a normal exit with code 0, so each test that calls this also
// checks the orderly shutdown. Tests read the log after this call, when the process has ended and
// its standard error is complete. A failed check marks the test as failed but returns only from
// this helper, not from the test.
void stop(Running &r)
{
    r.process->terminate();
    QVERIFY(r.process->waitForFinished(10000));
    QCOMPARE(r.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(r.process->exitCode(), 0);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests make their own databases or directories, so none depends on
// what another left behind. Two of them skip themselves depending on whether the run uses
// PostgreSQL.
class TestServerCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unsafeOrIncompleteOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("plain HTTP on all interfaces")
            << QStringList{"--plain-http", "--listen", "0.0.0.0:0"};
        QTest::newRow("no transport chosen") << QStringList{"--listen", "127.0.0.1:0"};
        QTest::newRow("certificate without key") << QStringList{"--tls-cert", "a.pem"};
        QTest::newRow("bad listen address") << QStringList{"--plain-http", "--listen", "127.0.0.1"};
        QTest::newRow("unknown option") << QStringList{"--plain-http", "--verbose"};
    }
    void unsafeOrIncompleteOptionsAreRefused()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        QProcess p;
        // No --db is given, so the server runs in an empty directory where a database made under
        // the default name would show. The last check of this test depends on it: refusal has to
        // come before any file is created.
        p.setWorkingDirectory(dir.path());
        p.start(TILLWISE_SERVER_BINARY, args);
        QVERIFY(p.waitForFinished(10000));
        // Code 2 marks a start or command rejected for how it was given. Code 1, in the tests
        // below, marks one that was understood but could not be carried out.
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardOutput().isEmpty()); // never claims to be listening
        QVERIFY(!QFile::exists(dir.filePath("tillwise.sqlite")));
    }

    void firstLineNamesTheBaseUrl()
    {
        const Shop shop;
        // Port 0 lets the system choose a free port, so tests do not collide with each other or
        // with other programs. The server must then print the port it really got, since scripts
        // have no other way here to learn it.
        Running r = launch({"--db", shop.db, "--plain-http", "--listen", "127.0.0.1:0", "--demo"});
        const QRegularExpression pattern(
            R"(^listening on http://127\.0\.0\.1:(\d+)/pos/api/web/v1/$)");
        const auto match = pattern.match(r.firstLine);
        QVERIFY2(match.hasMatch(), qPrintable(r.firstLine));

        httplib::Client client("127.0.0.1", match.captured(1).toInt());
        const auto login =
            client.Post("/pos/api/web/v1/auths/login",
                        Json{{"username", "9000000009"}, {"password", "demo-pw-12"}}.dump(),
                        fixture::kJsonType);
        // The result is false when no response arrived, so this check has to come before login->
        // is used.
        QVERIFY(login);
        QCOMPARE(login->status, 200);
        const std::string key = Json::parse(login->body)["auth_key"];
        const auto pos = client.Get("/pos/api/web/v1/pos", {{"Authorization", "Bearer " + key}});
        QVERIFY(pos);
        QVERIFY(!Json::parse(pos->body)["defaultItems"].empty());
        // Besides checking the 401, this failed attempt produces the "wrong password" line that is
        // looked for in the log below.
        QCOMPARE(signIn(match.captured(1).toInt(), "9000000009", "not-it-12").status, 401);
        stop(r);

        // The log names each request and each sign-in, without bodies, passwords or keys.
        const QString log = QString::fromUtf8(r.process->readAllStandardError());
        QVERIFY(log.contains("POST /pos/api/web/v1/auths/login 200"));
        QVERIFY2(log.contains("sign-in: contact 9000000009 from 127.0.0.1"), qPrintable(log));
        QVERIFY(log.contains("sign-in failed, wrong password: contact 9000000009 from 127.0.0.1"));
        QVERIFY(!log.contains("demo-pw-12"));
        QVERIFY(!log.contains("not-it-12"));
        QVERIFY(!log.contains(QString::fromStdString(key)));
    }

    void secondServerOnABusyPortFails()
    {
        // Two separate databases, so that the port is the only thing the servers can clash over.
        const Shop a, b;
        Running first = launch({"--db", a.db, "--plain-http", "--listen", "127.0.0.1:0"});
        QVERIFY(first.firstLine.startsWith("listening on "));
        const Finished second = command({"--db", b.db, "--plain-http", "--listen",
                                         "127.0.0.1:" + QString::number(portOf(first))},
                                        {});
        // If the second server did manage to start, command() would give up after 20 seconds and
        // report -1, so this comparison also catches a port that was silently shared.
        QCOMPARE(second.code, 1);
        QVERIFY(second.out.isEmpty());
        QVERIFY2(second.err.contains("address already in use"), qPrintable(second.err));
        stop(first);
    }

    void demoPasswordMustFitTheTill()
    {
        const Shop shop;
        // "fourteen-chars" has 14 characters and the limit is 10; the usual "demo-pw-12" has
        // exactly 10. --demo is not given, so the value is checked even when no demo shop is asked
        // for.
        Running r = launch({"--db", shop.db, "--plain-http"}, "fourteen-chars");
        // The result is ignored on purpose: launch() may return after the process has already
        // ended, and waitForFinished() then returns false. The state on the next line is what
        // decides.
        r.process->waitForFinished(10000);
        QCOMPARE(r.process->state(), QProcess::NotRunning);
        QCOMPARE(r.process->exitCode(), 2);
        QVERIFY(r.firstLine.isEmpty());
        QVERIFY(QString::fromUtf8(r.process->readAllStandardError()).contains("8 to 10"));
    }

    void cashierCommandsRefuseBadInput_data()
    {
        // `args` follows "--db <database>", `input` goes to standard input, and `message` is a
        // fragment expected on standard error. In the first row the password is a surplus
        // argument, so the command line itself is rejected with 2; a password of the wrong length
        // arrives on standard input and gives 1.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("password on the command line")
            << QStringList{"cashier", "add", "9111111111", "secret-pw"} << QByteArray() << 2
            << "unknown or incomplete";
        QTest::newRow("password too long") << QStringList{"cashier", "add", "9111111111"}
                                           << QByteArray("much-too-long\n") << 1 << "8 to 10";
        QTest::newRow("no password at all")
            << QStringList{"cashier", "add", "9111111111"} << QByteArray() << 1 << "no password";
        QTest::newRow("not a contact") << QStringList{"cashier", "add", "ravi"}
                                       << QByteArray("ravi-pw-1\n") << 2 << "unknown or incomplete";
        QTest::newRow("unknown cashier") << QStringList{"cashier", "disable", "9222222222"}
                                         << QByteArray() << 1 << "no cashier has the contact";
        QTest::newRow("backup onto an existing file")
            << QStringList{"backup", "shop.sqlite"} << QByteArray() << 1
            << (fixture::onPostgres() ? "pg_dump" : "exists already");
    }
    void cashierCommandsRefuseBadInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Child processes inherit this directory, so the relative name "shop.sqlite" means the
        // same file for --db and for the backup row's target.
        QVERIFY(QDir::setCurrent(dir.path()));
        const fixture::ScratchDatabase scratch;
        const QString db =
            fixture::onPostgres() ? QString::fromStdString(scratch.location()) : "shop.sqlite";
        // Opens the fresh database once before the command under test. On SQLite this puts
        // shop.sqlite in place, so the backup row meets an existing file, which is the live
        // database itself.
        QCOMPARE(command({"--db", db, "cashier", "list"}).code, 0);
        const Finished f = command(QStringList{"--db", db} + args, input);
        QCOMPARE(f.code, code);
        QVERIFY2(f.err.contains(message), qPrintable(f.err));
        // A refused command must leave no half-made account, so the contact used in the failing
        // "add" rows may not appear in the list.
        QVERIFY(!command({"--db", db, "cashier", "list"}).out.contains("9111111111"));
    }

    void cashierAccountsFromAddToDisable()
    {
        const Shop shop;
        const QString &db = shop.db;
        Finished f = command({"--db", db, "cashier", "add", "9111111111", "--name", "Ravi K"},
                             "ravi-pw-1\n");
        QCOMPARE(f.code, 0);
        QVERIFY(!f.out.contains("ravi-pw-1"));
        // The contact identifies the account, so adding it again is refused even with another
        // password. The sign-in with "ravi-pw-1" further down shows that the first password was
        // left alone.
        QCOMPARE(command({"--db", db, "cashier", "add", "9111111111"}, "ravi-pw-2\n").code, 1);
        // A new account is a cashier unless made a manager on purpose.
        QCOMPARE(command({"--db", db, "cashier", "add", "9111111112", "--role", "manager", "--name",
                          "Meera"},
                         "meera-pw-1\n")
                     .code,
                 0);
        QCOMPARE(
            command({"--db", db, "cashier", "add", "9111111113", "--role", "owner"}, "other-pw-1\n")
                .code,
            2);

        // A database that has a cashier gets no generated one.
        Running r = launch({"--db", db, "--plain-http", "--listen", "127.0.0.1:0"}, QString());
        // The server keeps running from here on while separate processes change accounts in its
        // database. The checks that follow therefore show that it notices a new password, role or
        // disabled account without a restart.
        const int port = portOf(r);
        fixture::Answer a = signIn(port, "9111111111", "ravi-pw-1");
        QCOMPARE(a.status, 200);
        QVERIFY(a.body["username"] == "Ravi K");
        const std::string firstKey = a.body["auth_key"];

        // A new password ends the keys made with the old one.
        QCOMPARE(command({"--db", db, "cashier", "passwd", "9111111111"}, "ravi-pw-2\n").code, 0);
        QCOMPARE(statusWithKey(port, firstKey), 401);
        QCOMPARE(signIn(port, "9111111111", "ravi-pw-1").status, 401);
        a = signIn(port, "9111111111", "ravi-pw-2");
        QCOMPARE(a.status, 200);
        const std::string secondKey = a.body["auth_key"];
        QCOMPARE(statusWithKey(port, secondKey), 200);

        // The list has one account per line with tab-separated fields. Using [^\n]* for the parts
        // that are not checked keeps a match within one line, so the role of one cashier cannot
        // satisfy the pattern for another.
        f = command({"--db", db, "cashier", "list"});
        QVERIFY2(
            f.out.contains(QRegularExpression("9111111111\tRavi K\tactive\t1 [^\n]*\tcashier\n")),
            qPrintable(f.out));
        QVERIFY2(f.out.contains(QRegularExpression("9111111112\tMeera\t[^\n]*\tmanager\n")),
                 qPrintable(f.out));
        // A manager made a cashier is one at the next request of a till already signed in.
        const auto categories = [&](const std::string &key) {
            // Tries to create a category, which here takes a manager. Both calls can send the same
            // name because the first is refused with 403 and stores nothing, so the second can
            // still succeed with 201.
            httplib::Client client("127.0.0.1", port);
            return client
                .Post(std::string(tillwise::kApiBase) + "categories",
                      {{"Authorization", "Bearer " + key}},
                      Json{{"categoryname", "Meera"}, {"status", "Active"}}.dump(),
                      fixture::kJsonType)
                ->status;
        };
        // Meera signs in once and this key serves for both roles. The role is thus looked up at
        // each request and not fixed at sign-in, and changing it does not end the key as a new
        // password does.
        const std::string meera = signIn(port, "9111111112", "meera-pw-1").body["auth_key"];
        QCOMPARE(command({"--db", db, "cashier", "role", "9111111112", "cashier"}).code, 0);
        QCOMPARE(categories(meera), 403);
        QCOMPARE(command({"--db", db, "cashier", "role", "9111111112", "manager"}).code, 0);
        QCOMPARE(categories(meera), 201);
        QCOMPARE(command({"--db", db, "cashier", "role", "9111111112", "owner"}).code, 2);

        // Disabled: the key stops at once and the password no longer signs in.
        QCOMPARE(command({"--db", db, "cashier", "disable", "9111111111"}).code, 0);
        QCOMPARE(statusWithKey(port, secondKey), 401);
        // The password is the right one, so the refusal must give the disabled account as its
        // reason.
        a = signIn(port, "9111111111", "ravi-pw-2");
        QCOMPARE(a.status, 401);
        QVERIFY(a.body["msg"] == "This cashier account is disabled.");
        QVERIFY(command({"--db", db, "cashier", "list"}).out.contains("disabled"));
        stop(r);
    }

    void shopFactsSetWhileServing()
    {
        const Shop shop;
        const QString &db = shop.db;
        // Has the database open during the whole test, while each "shop set" changes it from a
        // process of its own.
        fixture::Backend backend(fixture::Backend::Shop::Demo, db.toStdString());
        // Creates an order, adds one item 105, bills it in cash and returns the invoice as the API
        // gives it. The posted figures are the same in all four calls, so a different kind, seller
        // or number on an invoice comes from the shop facts alone.
        const auto billCola = [&] {
            const auto order = backend.post(
                "pos/create-order", Json{{"customer_no", "9000044444"}, {"customer_name", ""}});
            const std::string saleNo = order.body.value("saleno", "");
            backend.post("pos/add-items-list", Json{{"saleNo", saleNo}, {"itemId", "105"}});
            backend.post("pos/generate-bill", Json{{"saleno", saleNo},
                                                   {"subtotal", 45.0},
                                                   {"tdsamount", 9.84},
                                                   {"total", 45.0},
                                                   {"discounttotal", 0.0},
                                                   {"discountpercent", 0.0},
                                                   {"pay", "cash"}});
            return backend.get("pos/invoice?saleno=" + saleNo);
        };
        const fixture::Answer before = billCola();
        QVERIFY(before.body["kind"] == "tax_invoice");

        // Refused values change nothing.
        const std::vector<std::pair<QStringList, QString>> refused{
            {{"--gstin", "29AAFCT1234K1Z8"}, "not a valid GSTIN"},
            {{"--gstin", "29AAFCT1234K1Z"}, "not a valid GSTIN"},
            {{"--invoice-prefix", "ABCDEF"}, "at most 5"},
            {{"--invoice-prefix", "A B"}, "only letters"},
            {{"--state-code", "27"}, "differs from the GSTIN"},
            {{"--timezone", "Mars/Olympus_Mons"}, "no zone"},
            {{"--name", " "}, "must not be empty"},
            {{"--upi-id", "shop&am=1@bank"}, "not a UPI ID"},
            {{"--cashier-max-discount", "101"}, "from 0 to 100"},
        };
        // Each pair holds the arguments and a fragment of the expected error. The shop's GSTIN is
        // 29AAFCT1234K1Z7: the first row changes its last character, which is a check character,
        // and the second drops it. State code 27 clashes with the GSTIN's leading 29, and "ABCDEF"
        // is one letter over the prefix limit of 5.
        for (const auto &[args, message] : refused) {
            const Finished f = command(QStringList{"--db", db, "shop", "set"} + args);
            QCOMPARE(f.code, 1);
            QVERIFY2(f.err.contains(message), qPrintable(f.err));
        }
        // An option without its value is a malformed command line and gives 2, unlike the
        // well-formed but unacceptable values above, which give 1.
        QCOMPARE(command({"--db", db, "shop", "set", "--name"}).code, 2);
        Finished f = command({"--db", db, "shop", "show"});
        QCOMPARE(f.code, 0);
        QVERIFY2(f.out.contains("gstin           29AAFCT1234K1Z7"), qPrintable(f.out));
        QVERIFY(f.out.contains("invoice prefix  TW\n"));

        // New facts reach the next invoice at once; the one issued before keeps its own.
        f = command({"--db", db, "shop", "set", "--name", "Demo Mart Annexe", "--gstin", "",
                     "--invoice-prefix", "AX"});
        QCOMPARE(f.code, 0);
        QVERIFY2(f.out.contains("bills of supply"), qPrintable(f.out));
        const fixture::Answer after = billCola();
        QVERIFY(after.body["kind"] == "bill_of_supply");
        QVERIFY(after.body["seller"]["name"] == "Demo Mart Annexe");
        // The state code stays 29 although the GSTIN that began with it has just been cleared, so
        // it is a fact of its own.
        QVERIFY(after.body["seller"]["state_code"] == "29");
        QVERIFY(after.body["invoice_no"].get<std::string>().starts_with("AX"));
        // Compares the raw response text, so any change to the earlier invoice would show, be it
        // in the seller's name, the prefix or the kind.
        QCOMPARE(backend.get("pos/invoice?saleno=" + before.body["sale_no"].get<std::string>()).raw,
                 before.raw);

        // A GSTIN again, under the composition scheme: still bills of supply, then tax invoices.
        f = command({"--db", db, "shop", "set", "--gstin", "29aafct1234k1z7", "--composition"});
        QCOMPARE(f.code, 0);
        // The composition scheme outweighs the GSTIN. The tax invoice after --no-composition shows
        // in turn that the GSTIN typed in lower case was accepted as a usable one.
        QVERIFY(billCola().body["kind"] == "bill_of_supply");
        QCOMPARE(command({"--db", db, "shop", "set", "--no-composition"}).code, 0);
        QVERIFY(billCola().body["kind"] == "tax_invoice");

        // The tills' UPI ID and the cashier's discount limit, as the tills read them.
        f = command({"--db", db, "shop", "set", "--upi-id", "demo.mart@okbank",
                     "--cashier-max-discount", "12.5"});
        QCOMPARE(f.code, 0);
        const Json facts = backend.get("pos/shop").body;
        QVERIFY(facts["upi_id"] == "demo.mart@okbank");
        QVERIFY(facts["cashier_max_discount"] == "12.5");
    }

    void backupUnderLoadHoldsEveryAcknowledgedBill()
    {
        if (fixture::onPostgres())
            QSKIP("a PostgreSQL shop is backed up with pg_dump");
        QTemporaryDir dir;
        fixture::Backend backend(fixture::Backend::Shop::Demo,
                                 dir.filePath("live.sqlite").toStdString());
        std::mutex mutex;
        std::vector<std::string> billed;
        // Tells both till threads to stop after their current order. It is atomic because they
        // read it without taking the mutex, which guards `billed` alone.
        std::atomic<bool> running{true};
        const auto till = [&] {
            while (running) {
                const auto order = backend.post(
                    "pos/create-order", Json{{"customer_no", "9000033333"}, {"customer_name", ""}});
                const std::string saleNo = order.body.value("saleno", "");
                backend.post("pos/add-items-list", Json{{"saleNo", saleNo}, {"itemId", "105"}});
                const auto bill = backend.post("pos/generate-bill", Json{{"saleno", saleNo},
                                                                         {"subtotal", 45.0},
                                                                         {"tdsamount", 9.84},
                                                                         {"total", 45.0},
                                                                         {"discounttotal", 0.0},
                                                                         {"discountpercent", 0.0},
                                                                         {"pay", "cash"}});
                // A sale is noted only once the server has answered 200, so each entry in `billed`
                // is a bill the till was told is done.
                if (bill.status == 200) {
                    std::lock_guard lock(mutex);
                    billed.push_back(saleNo);
                }
            }
        };
        std::thread a(till), b(till);
        // Waits until the tills have 20 bills behind them, so the backup starts on a database in
        // steady use. The lock ends with each pass, which leaves the tills free to add entries
        // during the sleep.
        for (bool enough = false; !enough;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard lock(mutex);
            enough = billed.size() >= 20;
        }
        // Taken before the backup starts, so the copy must hold each of these bills. Bills
        // finished while it runs may fall on either side and are not checked.
        std::vector<std::string> before;
        {
            std::lock_guard lock(mutex);
            before = billed;
        }
        const QString copy = dir.filePath("copy.sqlite");
        const Finished f = command({"--db", dir.filePath("live.sqlite"), "backup", copy});
        // The threads have to be joined before the first check below. A failing check returns from
        // the test, and destroying a std::thread that is still joinable ends the whole program.
        running = false;
        a.join();
        b.join();
        QCOMPARE(f.code, 0);

        const auto db = tillwise::openDatabase(copy.toStdString());
        // SQLite answers this with the single row "ok" when it finds no damage. A copy taken in
        // the middle of writes could open without complaint and still be broken inside.
        auto check = db->prepare("PRAGMA integrity_check");
        QVERIFY(check.step());
        QCOMPARE(check.text(0), std::string("ok"));
        for (const std::string &saleNo : before) {
            auto invoiced = db->prepare("SELECT status FROM sales WHERE sale_no = ?");
            invoiced.with(saleNo);
            QVERIFY2(invoiced.step() && invoiced.text(0) == "invoiced", saleNo.c_str());
        }
        // The copy holds the shop's data, so neither the group nor others may read it.
        QCOMPARE(QFile(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());
    }

    void serversShareOneDatabase()
    {
        // Two servers start on one database at once: one sets up the demo shop, the other finds
        // it done.
        const Shop shop;
        const QStringList args{"--db",     shop.db,       "--plain-http",
                               "--listen", "127.0.0.1:0", "--demo"};
        // Both are started before either is waited for, so that they meet while setting up the
        // database. With launch() the second would start only after the first was already
        // listening.
        Running servers[] = {start(args), start(args)};
        for (Running &r : servers) {
            awaitFirstLine(r);
            QVERIFY2(r.firstLine.startsWith("listening on "),
                     qPrintable(QString::fromUtf8(r.process->readAllStandardError())));
        }
        const int ports[] = {portOf(servers[0]), portOf(servers[1])};
        // The sign-in goes to the first server only, yet its key is used on both, so the second
        // has to accept a key it did not issue.
        const fixture::Answer login = signIn(ports[0], "9000000009", "demo-pw-12");
        QCOMPARE(login.status, 200);
        const httplib::Headers auth{
            {"Authorization", "Bearer " + login.body["auth_key"].get<std::string>()}};

        // Tills work through orders on both servers at once, each step on either; every bill
        // is sent twice with one Idempotency-Key, the repeat to the other server.
        constexpr int kTills = 6;
        constexpr int kOrdersEach = 6;
        // Guards the three lists below, which all till threads append to. Faults are gathered as
        // text and checked in the test's own thread after the joins.
        std::mutex mutex;
        std::vector<std::string> created, billed, faults;
        const auto till = [&](int number) {
            httplib::Client first("127.0.0.1", ports[0]), second("127.0.0.1", ports[1]);
            httplib::Client *clients[] = {&first, &second};
            const auto post = [&](int server, const std::string &path, const Json &body,
                                  const httplib::Headers &headers) {
                return fixture::toAnswer(clients[server % 2]->Post(
                    fixture::Backend::path(path), headers, body.dump(), fixture::kJsonType));
            };
            for (int i = 0; i < kOrdersEach; ++i) {
                // Spreads the steps of one order over both servers. Till 1 with its first order
                // has server 1: it creates and bills on ports[1], while the items and the repeated
                // bill use 2 % 2 = 0, ports[0]. The next order swaps the two.
                const int server = number + i;
                const auto order = post(server, "pos/create-order",
                                        Json{{"customer_no", "98000" + std::to_string(number)},
                                             {"customer_name", "Till"}},
                                        auth);
                const std::string saleNo = order.body.value("saleno", "");
                // Keeps the first thing that went wrong in this order, since later steps often
                // fail merely as a consequence.
                std::string fault = order.status == 200 ? "" : "create " + order.raw;
                for (const char *item : {"105", "101", "105"}) {
                    const auto added = post(server + 1, "pos/add-items-list",
                                            Json{{"saleNo", saleNo}, {"itemId", item}}, auth);
                    if (added.status != 200 && fault.empty())
                        fault = "add " + added.raw;
                }
                const Json bill{{"saleno", saleNo}, {"subtotal", 235.0},    {"tdsamount", 0},
                                {"total", 235.0},   {"discounttotal", 0.0}, {"discountpercent", 0},
                                {"pay", "cash"}};
                // The key contains the sale number, so it is the same for both sendings of one
                // bill and different between bills.
                httplib::Headers keyed = auth;
                keyed.emplace("Idempotency-Key", "bill-" + saleNo);
                const auto once = post(server, "pos/generate-bill", bill, keyed);
                const auto again = post(server + 1, "pos/generate-bill", bill, keyed);
                // The repeat must return the very text of the first answer, although the other
                // server handles it. An answer such as "already billed" would count as a fault.
                if ((once.status != 200 || again.raw != once.raw) && fault.empty())
                    fault = "bill " + once.raw + " / " + again.raw;
                // Taken only after the requests of this order are done. Held any earlier, it would
                // make the tills take turns and remove the contention this test is for.
                std::lock_guard lock(mutex);
                created.push_back(saleNo);
                if (once.status == 200)
                    billed.push_back(once.body["sale"].value("invoice_no", ""));
                if (!fault.empty())
                    faults.push_back(fault);
            }
        };
        std::vector<std::thread> tills;
        for (int i = 0; i < kTills; ++i)
            tills.emplace_back(till, i);
        for (auto &t : tills)
            t.join();
        for (Running &r : servers)
            stop(r);
        // The conditional keeps front() from being called on an empty vector, as the message may
        // be evaluated even when the check passes.
        QVERIFY2(faults.empty(), faults.empty() ? "" : faults.front().c_str());

        // Every sale number and every invoice number once, and none left out.
        const auto db = tillwise::openDatabase(shop.scratch.location());
        std::vector<std::string> saleNumbers, invoiceNumbers;
        for (auto st = db->prepare("SELECT sale_no FROM sales"); st.step();)
            saleNumbers.push_back(st.text(0));
        for (auto st = db->prepare("SELECT invoice_no FROM invoices"); st.step();)
            invoiceNumbers.push_back(st.text(0));
        // The query sets no order. The numbers are padded to six digits, so sorting them as text
        // also sorts them by value.
        std::sort(saleNumbers.begin(), saleNumbers.end());
        for (size_t i = 0; i < saleNumbers.size(); ++i) {
            char expected[24];
            // Index 0 expects SO000001 and the last of 8 + 36 = 44 sales SO000044. A number used
            // twice or left out shifts what follows: a second SO000007 would stand where SO000008
            // is expected.
            std::snprintf(expected, sizeof expected, "SO%06zu", i + 1);
            QCOMPARE(saleNumbers[i], std::string(expected));
        }
        QCOMPARE(saleNumbers.size(), size_t(8 + kTills * kOrdersEach)); // the demo's 8 and ours
        for (const auto &[name, serials] : serialsBySeries(invoiceNumbers)) {
            for (size_t i = 0; i < serials.size(); ++i)
                QCOMPARE(serials[i], int(i + 1));
        }
        // Each answered bill issued one invoice, stored once; the demo's five came before.
        QCOMPARE(billed.size(), size_t(kTills * kOrdersEach));
        // A set drops duplicates, so equal sizes mean that no two of the 36 bills were answered
        // with the same invoice number.
        QCOMPARE(std::set<std::string>(billed.begin(), billed.end()).size(), billed.size());
        // 5 + 36 = 41 rows, although 72 bill requests were sent: the repeats issued no invoices of
        // their own.
        QCOMPARE(invoiceNumbers.size(), size_t(5) + billed.size());
        for (const std::string &number : billed)
            QVERIFY2(std::count(invoiceNumbers.begin(), invoiceNumbers.end(), number) == 1,
                     number.c_str());
    }

    void sqliteShopMovesToPostgres()
    {
        if (!fixture::onPostgres())
            QSKIP("runs in the PostgreSQL run, which has a database to move to");
        QTemporaryDir dir;
        const std::string file = dir.filePath("shop.sqlite").toStdString();
        std::string orders, invoice, returns, billedNo;
        // The body of a return of one unit, used once on the file and twice on the copy. The sale
        // number is added to a copy of it each time, as it is known only after the order is made.
        const Json giveOneBack{{"lines", Json::array({Json{{"service_id", 111}, {"qty", 1}}})},
                               {"refund", "cash"}};
        {
            // Lives in its own block so that the SQLite backend is gone before migrate-to reads
            // the file.
            fixture::Backend sqlite(fixture::Backend::Shop::Demo, file);
            const auto order = sqlite.post(
                "pos/create-order", Json{{"customer_no", "9000055555"}, {"customer_name", "M"}});
            billedNo = order.body["saleno"];
            for (int i = 0; i < 2; ++i)
                sqlite.post("pos/add-items-list", Json{{"saleNo", billedNo}, {"itemId", "111"}});
            // Two units make 251.00; 10 percent off is 25.10, which leaves 225.90. The discount
            // and the buyer's details give the copied invoice more fields to get right.
            QCOMPARE(sqlite
                         .post("pos/generate-bill", Json{{"saleno", billedNo},
                                                         {"subtotal", 251.0},
                                                         {"tdsamount", 0},
                                                         {"total", 225.9},
                                                         {"discounttotal", 25.1},
                                                         {"discountpercent", 10},
                                                         {"pay", "upi"},
                                                         {"buyer_gstin", "27AAPFU0939F1ZV"},
                                                         {"buyer_name", "Buyer & Co"}})
                         .status,
                     200);
            Json back = giveOneBack;
            back["saleno"] = billedNo;
            QCOMPARE(sqlite.post("pos/return", back).status, 200);
            // Recorded after the return, so the three texts cover the sale, its invoice and its
            // credit note as they stand just before the move.
            orders = sqlite.get("orders?page=1").raw;
            invoice = sqlite.get("pos/invoice?saleno=" + billedNo).raw;
            returns = sqlite.get("pos/returns?saleno=" + billedNo).raw;
        }

        // A password in the URL is never shown (this cluster trusts its socket and ignores it).
        const Shop target;
        QString url = target.db;
        url.replace("postgresql://tillwise@", "postgresql://tillwise:sekrit-pw@");
        Finished f = command({"--db", QString::fromStdString(file), "migrate-to", url});
        QVERIFY2(f.code == 0, qPrintable(f.err));
        QVERIFY2(f.out.contains("every row count and total matches"), qPrintable(f.out));
        QVERIFY(f.out.contains("sum of sales.total_paise: "));
        QVERIFY(!f.out.contains("sekrit") && !f.err.contains("sekrit"));
        // The same move again must be refused, because the target now holds the shop and its rows
        // must not be mixed with a second copy.
        f = command({"--db", QString::fromStdString(file), "migrate-to", url});
        QCOMPARE(f.code, 1);
        QVERIFY2(f.err.contains("not empty"), qPrintable(f.err));

        // The copy answers as the file did, and its numbers carry on where the file's stopped.
        fixture::Backend moved(fixture::Backend::Shop::Demo, target.db.toStdString());
        QCOMPARE(moved.get("orders?page=1").raw, orders);
        QCOMPARE(moved.get("pos/invoice?saleno=" + billedNo).raw, invoice);
        QCOMPARE(moved.get("pos/returns?saleno=" + billedNo).raw, returns);
        Json back = giveOneBack;
        back["saleno"] = billedNo;
        // One of the two units sold was returned in the file, so this takes the last one and its
        // credit note is the second in the series. The third attempt is refused as exceeding what
        // was sold, which shows that the copy counts the return made before the move.
        const auto second = moved.post("pos/return", back);
        QCOMPARE(second.status, 200);
        QVERIFY(second.body["credit_note_no"].get<std::string>().ends_with("/0002"));
        QCOMPARE(moved.post("pos/return", back).body.value("error", ""),
                 std::string("exceeds_sold"));
        // The demo shop has 8 sales and the one billed above is the ninth, so the next order must
        // be SO000010.
        QVERIFY(moved
                    .post("pos/create-order",
                          Json{{"customer_no", "9000055555"}, {"customer_name", ""}})
                    .body["saleno"] == "SO000010");
        const auto product = moved.post("products", Json{{"name", "Moved"},
                                                         {"price", "10.00"},
                                                         {"sku", "MV1"},
                                                         {"category", "1"},
                                                         {"product_unit", "1"}});
        QCOMPARE(product.status, 201);
        // Product ids have to go on after the copied ones as well; starting afresh would run into
        // rows that came with the move.
        QVERIFY(product.body[0]["config_product_id"] == "137");
    }

    void generatedPasswordIsPrintedOnce()
    {
        const Shop shop;
        const QStringList args{"--db", shop.db, "--plain-http", "--listen", "127.0.0.1:0"};
        // With no password in the environment and no cashier in the fresh database, the server
        // makes an account itself and writes its password to the log. Standard output still begins
        // with the usual line, so scripts are not affected.
        Running first = launch(args, QString());
        QVERIFY(first.firstLine.startsWith("listening on "));
        stop(first);
        const QString firstLog = QString::fromUtf8(first.process->readAllStandardError());
        QVERIFY2(firstLog.contains("password "), qPrintable(firstLog));

        Running second = launch(args, QString());
        QVERIFY(second.firstLine.startsWith("listening on "));
        stop(second);
        // Stricter than the check on the first log: the word may not occur at all, since the
        // second start finds the account already there.
        QVERIFY(!QString::fromUtf8(second.process->readAllStandardError()).contains("password"));
    }

    void selfSignedTlsVerifiesAgainstItsCa()
    {
        QTemporaryDir dir;
        // Does not exist yet, so the server has to create the directory along with the CA and its
        // own certificate and key.
        const QString tlsDir = dir.filePath("tls");
        const QStringList args{"--db",
                               dir.filePath("shop.sqlite"),
                               "--tls-self-signed",
                               tlsDir,
                               "--listen",
                               "127.0.0.1:0",
                               "--demo"};
        Running r = launch(args);
        const QRegularExpression pattern(
            R"(^listening on https://127\.0\.0\.1:(\d+)/pos/api/web/v1/$)");
        const auto match = pattern.match(r.firstLine);
        QVERIFY2(match.hasMatch(), qPrintable(r.firstLine));
        const QString ca = tlsDir + "/ca.pem";
        QVERIFY(QFile::exists(ca));
        QCOMPARE(QFile(tlsDir + "/server-key.pem").permissions() &
                     (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());

        // Verification also compares the host name with the certificate, so it must be valid for
        // the address and for "localhost" alike. The host serves as the failure message to tell
        // which of the two was rejected.
        for (const char *host : {"127.0.0.1", "localhost"}) {
            httplib::SSLClient client(host, match.captured(1).toInt());
            client.set_ca_cert_path(ca.toStdString());
            client.enable_server_certificate_verification(true);
            const auto login =
                client.Post("/pos/api/web/v1/auths/login",
                            Json{{"username", "9000000009"}, {"password", "demo-pw-12"}}.dump(),
                            fixture::kJsonType);
            QVERIFY2(login, host);
            QCOMPARE(login->status, 200);
        }
        // Without the CA the certificate is not trusted.
        httplib::SSLClient stranger("127.0.0.1", match.captured(1).toInt());
        // none.pem does not exist, so this client knows no CA that could vouch for the server, and
        // the request must fail before any HTTP answer arrives.
        stranger.set_ca_cert_path(dir.filePath("none.pem").toStdString());
        stranger.enable_server_certificate_verification(true);
        QVERIFY(!stranger.Get("/pos/api/web/v1/pos"));
        stop(r);

        // A second start reuses the CA the tills already trust.
        QFile caFile(ca);
        QVERIFY(caFile.open(QIODevice::ReadOnly));
        const QByteArray before = caFile.readAll();
        // Closed here and opened again after the second run, so that the later read starts from
        // the beginning of what is then on disk.
        caFile.close();
        Running again = launch(args);
        QVERIFY(again.firstLine.startsWith("listening on https://"));
        stop(again);
        QVERIFY(caFile.open(QIODevice::ReadOnly));
        QCOMPARE(caFile.readAll(), before);
        // The log must also give the path of the CA file, which is what has to be installed on the
        // tills.
        QVERIFY(QString::fromUtf8(again.process->readAllStandardError()).contains(ca));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below has to
// stay, because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestServerCli)
#include "tst_server_cli.moc"
