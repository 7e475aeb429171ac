// A tile tap at the counter against the reference server on loopback: how long from the tap to
// the frame that shows the changed line, next to the same call's own round trip. The difference
// is what the client adds; a frame (16.7 ms) is its budget.
// Run under a display: xvfb-run -a -s "-screen 0 1400x900x24" build/bench/bench_tap_line
#include "app_services.h"
#include "bench_stats.h"
#include "models/order_model.h"
#include "providers/pos_provider.h"
#include "test_services.h"
#include "utils/auth_utils.h"
#include "utils/network_utils.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QSurfaceFormat>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// The QML module is linked in statically. Nothing in C++ refers to its plugin, so without this
// line the linker could drop it and `import Tillwise` below would not resolve.
Q_IMPORT_QML_PLUGIN(TillwisePlugin)

namespace {

constexpr int taps = 40;

// Elapsed time in ms with the fraction kept; QElapsedTimer::elapsed() would round down to whole
// milliseconds, too coarse next to a 16.7 ms frame.
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // No waiting for the display's refresh on a buffer swap, so the timings show the work done and
    // not the wait for the next refresh. The default format is read when a window is created, so
    // it has to be set before that.
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    // Moves Qt's standard paths to test locations, so the bench does not read or overwrite the
    // settings and data of a real till on this machine.
    QStandardPaths::setTestModeEnabled(true);
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QTemporaryDir dir;
    QProcess server;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The server creates its first cashier from these two variables. The sign-in below must use
    // the same values.
    env.insert(QStringLiteral("TILLWISE_DEMO_CONTACT"), QStringLiteral("9876543210"));
    env.insert(QStringLiteral("TILLWISE_DEMO_PASSWORD"), QStringLiteral("bench-pw1"));
    server.setProcessEnvironment(env);
    server.start(QStringLiteral(TILLWISE_SERVER_BINARY),
                 {QStringLiteral("--db"), dir.filePath(QStringLiteral("shop.sqlite")),
                  QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                  QStringLiteral("--plain-http"), QStringLiteral("--demo")});
    QDeadlineTimer deadline(20000);
    // Polls in steps of 200 ms until the server's first full line arrives or 20 seconds pass. On a
    // timeout the line read next does not have the expected start, and the bench ends with a
    // message.
    while (!server.canReadLine() && !deadline.hasExpired())
        server.waitForReadyRead(200);
    const QString line = QString::fromUtf8(server.readLine()).trimmed();
    if (!line.startsWith(QStringLiteral("listening on "))) {
        std::printf("the reference server did not start: %s\n", qPrintable(line));
        return 1;
    }
    // "listening on " is 13 characters long, so mid(13) leaves the base URL with the port the
    // server really got.
    auto services = makeServices(QUrl(line.mid(13)));
    NetworkUtils &network = services->network();
    PosProvider &pos = services->pos();

    const auto signedIn = waitFor<NetworkUtils::Decoded>([&](QObject *ctx, auto done) {
        network.authenticateUser(QStringLiteral("9876543210"), QStringLiteral("bench-pw1"), ctx,
                                 done);
    });
    // Two layers can fail: an empty optional means no answer came in time, and an answer without a
    // value means the call itself failed. The later calls follow the same pattern. The details
    // must be stored before the order is created, since the following calls are made as this
    // cashier.
    if (!signedIn || !signedIn->hasValue() || !services->auth().insertDetails(signedIn->value()))
        return 1;
    const auto created = waitFor<NetworkUtils::Strict>([&](QObject *ctx, auto done) {
        network.createOrderPost(QStringLiteral("9876512345"), QStringLiteral("Bench"), ctx, done);
    });
    if (!created || !created->hasValue() || !pos.createOrder(created->value()))
        return 1;
    const auto items = waitFor<NetworkUtils::Raw>(
        [&](QObject *ctx, auto done) { network.fetch(QStringLiteral("pos"), ctx, done); });
    // A failed fetch and a body that does not parse both end as nullopt, so the product list stays
    // empty and the bench stops below.
    const auto catalogue =
        items && items->hasValue() ? JsonText::parse(items->value().body) : std::nullopt;
    std::vector<int> products;
    if (catalogue && catalogue->contains("defaultItems")) {
        // The ids arrive as strings in the JSON, while addItemsToCart and addItemToOrder take
        // integers.
        for (const Json &item : (*catalogue)["defaultItems"])
            products.push_back(std::stoi(item["config_product_id"].get<std::string>()));
    }
    if (products.empty())
        return 1;

    QQmlApplicationEngine engine;
    services->registerWith(engine);
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        import Tillwise
        ApplicationWindow {
            width: 500; height: 900; visible: true
            PanelRightPage { anchors.fill: parent }
        })");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    // Counts the frames this window has shown. This connection is made before the ones in the
    // loop, and slots run in the order they were connected, so the count already includes the
    // current frame when a tap's own handler reads it.
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    // Nothing sets this value, so the wait runs for its full 1500 ms while events are handled.
    std::optional<bool> never;
    spinUntilSet(never, 1500); // the first frames settle

    // Each tap: first the bare call's round trip (a line the tap below does not touch), then
    // the tap through the order's one-at-a-time queue to the painted line.
    const QString saleNo = pos.order()->saleNo();
    std::vector<double> roundTrip, toApplied, toPainted;
    for (int i = 0; i < taps; ++i) {
        // Goes round the catalogue: with 12 products, tap 12 takes the first one again. Later taps
        // therefore also cover lines that are already in the order.
        const int product = products[std::size_t(i) % products.size()];
        QElapsedTimer t;
        t.start();
        // Calls the network layer directly, past PosProvider and the window, so this time holds no
        // work of the order model or the view.
        const auto bare = waitFor<NetworkUtils::Decoded>(
            [&](QObject *ctx, auto done) { network.addItemsToCart(saleNo, product, ctx, done); });
        roundTrip.push_back(ms(t));
        if (!bare || !bare->hasValue())
            return 1;

        std::optional<double> applied, painted;
        const int framesBefore = frames;
        // Only a swap that comes after the answer was applied counts as painted. A frame shown
        // while the call is still on its way, such as one of a press animation, is passed over
        // because `applied` is still empty.
        QMetaObject::Connection c = QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
            if (applied && !painted && frames > framesBefore)
                painted = ms(t);
        });
        // Starts again from zero, so the bare call before it is not part of the tap's time.
        t.restart();
        // A refused tap leaves `applied` empty, so `painted` is never set either. The wait below
        // then runs out after 10 seconds and the tap is reported by number.
        pos.addItemToOrder(product, [&](bool ok) {
            if (ok)
                applied = ms(t);
        });
        spinUntilSet(painted, 10000);
        // The handler holds references to this round's locals, so it must be gone before they go
        // out of scope.
        QObject::disconnect(c);
        if (!applied || !painted) {
            std::printf("tap %d did not reach the screen\n", i);
            return 1;
        }
        toApplied.push_back(*applied);
        toPainted.push_back(*painted);
    }

    // What one frame of this window costs here, redrawn back to back.
    std::vector<double> frameTimes;
    {
        QElapsedTimer t;
        // The first swap only starts the timer, which is not valid until then. Each later swap
        // records the gap since the one before and asks for another redraw, so 60 gaps need 61
        // frames.
        QMetaObject::Connection c = QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
            if (t.isValid())
                frameTimes.push_back(ms(t));
            t.start();
            if (frameTimes.size() < 60)
                window->update();
        });
        window->update();
        // Never set, like `never` above: it only lets events run in slices of 50 ms between the
        // checks of the count.
        std::optional<bool> done;
        while (frameTimes.size() < 60)
            spinUntilSet(done, 50);
        QObject::disconnect(c);
    }

    // Differences are taken tap by tap before the median: 12 ms to paint after a 5 ms round trip
    // counts as 7 ms. Subtracting the two medians could pair figures from different taps.
    std::vector<double> added(toPainted.size()), applyToPaint(toPainted.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        added[i] = toPainted[i] - roundTrip[i];
        applyToPaint[i] = toPainted[i] - toApplied[i];
    }
    std::printf("%d taps on %zu products, order lines now %lld\n", taps, products.size(),
                qlonglong(pos.order()->orderDetailsList().size()));
    std::printf("the call's own round trip (server + loopback): median %.1f ms, worst %.1f ms\n",
                median(roundTrip), worst(roundTrip));
    std::printf("tap -> answer applied: median %.1f ms, worst %.1f ms\n", median(toApplied),
                worst(toApplied));
    std::printf("tap -> line painted: median %.1f ms, worst %.1f ms\n", median(toPainted),
                worst(toPainted));
    std::printf("answer applied -> line painted: median %.1f ms, worst %.1f ms; one frame of "
                "this window takes %.1f ms here (median of 60 redraws)\n",
                median(applyToPaint), worst(applyToPaint), median(frameTimes));
    std::printf("client's share (painted - round trip): median %.1f ms, worst %.1f ms\n",
                median(added), worst(added));
    // Gives the server up to 5 seconds to stop by itself. `dir` is declared before `server`, so
    // the folder with the database is removed after the process object is gone.
    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
