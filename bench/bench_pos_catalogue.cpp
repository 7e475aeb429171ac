// A category of 20 000 products in the catalogue browser: how long from the answer to a filled
// grid model and to the first frame that shows it, and the worst frame while the whole grid is
// scrolled. The answer comes from a loopback fixture server; the time it takes to arrive is
// measured on its own and taken off, so the figures are the client's.
// Run under a display: xvfb-run -a -s "-screen 0 1400x900x24" build/bench/bench_pos_catalogue
#include "app_services.h"
#include "bench_stats.h"
#include "fixture_server.h"
#include "layout/panel-left/pos_panel_left_lg.h"
#include "models/json_conversions.h"
#include "models/product_model.h"
#include "test_services.h"
#include "utils/network_utils.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QSurfaceFormat>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

// Times the path from a category request to painted products in four stages that share one window
// and one thread. It first times the bare transfer, then the same request through the panel, then
// parsing, record building and model filling on their own, and last a scroll over the grid left by
// the panel stage. The transfer median is subtracted from the panel medians, so the transfer stage
// has to fetch the same two answers. A counter driven by the window's frameSwapped signal tells
// the scroll loop when a frame is out.
Q_IMPORT_QML_PLUGIN(TillwisePlugin)

namespace {

// The panel stage takes the model as filled when its count equals this number exactly. The "pos"
// fixture in main repeats it as text in countproducts, so the two change together.
constexpr int productCount = 20000;
constexpr int rounds = 7;

// Ids start at category * 100000: category 1 gets 100000 to 119999 and category 2 gets 200000 to
// 219999. The ranges stay apart as long as productCount does not exceed 100000, so no product of
// one answer can be mistaken for one of the other.
std::string categoryAnswer(int category)
{
    Json list = Json::array();
    for (int i = 0; i < productCount; ++i) {
        const std::string n = std::to_string(category * 100000 + i);
        list.push_back({{"product_id", n},
                        {"config_product_id", n},
                        {"name", "Product " + n + " with a longer name"},
                        {"description", "A product"},
                        {"price", "45.50"},
                        {"product_hsncode", "1234"},
                        {"sku", "SKU" + n},
                        {"category_id", std::to_string(category)},
                        {"category_name", "Snacks"},
                        {"unit_id", "1"},
                        {"unit_short", "pc"},
                        {"barcode", "8901234567890"}});
    }
    return Json{{"items", list}}.dump();
}

} // namespace

int main(int argc, char *argv[])
{
    // Frames as fast as they can be made, not paced by the display, and made on this thread so
    // that its CPU time is the whole cost of a frame.
    qputenv("QSG_RENDER_LOOP", "basic");
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // An interval of 0 asks the buffer swap not to wait for the screen's refresh. The default
    // format applies to windows created later, so it is set before the engine builds one.
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    // Standard paths now point at test locations, which keeps the run away from the user's own
    // settings and data.
    QStandardPaths::setTestModeEnabled(true);
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));

    FixtureServer server;
    server.answer("GET", "pos",
                  {200, R"({"categories":[{"id":1,"categoryname":"One","countproducts":"20000"},
                                          {"id":2,"categoryname":"Two","countproducts":"20000"}],
                            "defaultItems":[]})"});
    // The bodies stay in memory for the whole run because the stage that times parsing reads the
    // same text again.
    const std::string answers[] = {categoryAnswer(1), categoryAnswer(2)};
    server.answer("GET", "pos/getitems/1", {200, answers[0]});
    server.answer("GET", "pos/getitems/2", {200, answers[1]});
    auto services = makeServices(server.baseUrl());

    // Declared after the services, so it is destroyed before them and its QML does not outlive the
    // objects it was given.
    QQmlApplicationEngine engine;
    services->registerWith(engine);
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        import Tillwise
        ApplicationWindow {
            width: 1400; height: 900; visible: true
            PosPanelLeftLgPage { objectName: "panel"; anchors.fill: parent }
        })");
    // A QML error leaves the engine without a root object.
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    auto *panel = window->findChild<QQuickItem *>(QStringLiteral("panel"));
    auto *state = panel->property("pageState").value<PosPanelLeftPageLgState *>();
    auto *grid = panel->property("grid").value<QQuickItem *>();
    // The page's own first load and the window's exposure come before any timing, so neither falls
    // into the first round.
    spinUntil([&] { return !state->isLoading() && window->isExposed(); }, 60000, 5);

    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&frames] { ++frames; });

    // The answer's own arrival: the same request read as text, nothing made of it.
    std::vector<double> transfer, transferCpu;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        // Empty means the callback has not run yet; the optional keeps that state apart from a
        // reply that came back without a value.
        std::optional<bool> got;
        services->network().fetch(QStringLiteral("pos/getitems/%1").arg(1 + round % 2), &app,
                                  [&got](const NetworkUtils::Raw &o) { got = o.hasValue(); });
        spinUntil([&] { return got.has_value(); }, 60000, 5);
        transfer.push_back(double(t.nsecsElapsed()) / 1e6);
        transferCpu.push_back(threadCpuMs() - cpu);
    }

    // The same answer through the panel: model filled, then the first frame painted.
    std::vector<double> filled, painted, filledCpu, paintedCpu;
    for (int round = 0; round < rounds; ++round) {
        // The category changes from round to round (2, 1, 2, ...), so from the second round on the
        // model has to swap 20 000 products for 20 000 different ones.
        const int category = 1 + (round + 1) % 2;
        std::optional<double> modelAt, frameAt, modelCpu, frameCpu;
        QElapsedTimer t;
        // Declared ahead of the two handlers because they capture it by reference; the real start
        // value is set just before the request.
        double cpu = 0;
        QMetaObject::Connection c1 =
            QObject::connect(state->shownProductsModel(), &RecordListModel::countChanged, [&] {
                // Other counts on the way, such as 0 after a clear, are passed over, and modelAt
                // keeps the first match.
                if (!modelAt && state->shownProductsModel()->count() == productCount) {
                    modelAt = double(t.nsecsElapsed()) / 1e6;
                    modelCpu = threadCpuMs() - cpu;
                }
            });
        QMetaObject::Connection c2 = QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
            // A frame swapped before the model was filled still shows the old products, so it does
            // not count; neither does one drawn while the page is still loading.
            if (modelAt && !frameAt && !state->isLoading()) {
                frameAt = double(t.nsecsElapsed()) / 1e6;
                frameCpu = threadCpuMs() - cpu;
            }
        });
        t.start();
        cpu = threadCpuMs();
        state->fetchProductsByCategory(category);
        spinUntil([&] { return frameAt.has_value(); }, 60000, 5);
        // The handlers hold references to this round's locals, so they must be gone before the
        // round ends, including on the early return below.
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        if (!modelAt || !frameAt) {
            std::printf("round %d did not complete\n", round);
            return 1;
        }
        filled.push_back(*modelAt);
        painted.push_back(*frameAt);
        filledCpu.push_back(*modelCpu);
        paintedCpu.push_back(*frameCpu);
    }

    // Client-side pieces on their own, on the same answer text.
    std::vector<double> parse, records, fill, freed;
    {
        RecordListModel *model = RecordListModel::of<ProductsModel>("configProductId");
        for (int round = 0; round < rounds; ++round) {
            // The copy into a QByteArray is made before the clock starts and stays out of the
            // parse figure.
            const QByteArray body = QByteArray::fromStdString(answers[round % 2]);
            QElapsedTimer t;
            t.start();
            // Not const, so that reset() below can free the parsed tree inside a timing of its
            // own.
            auto json = JsonText::parse(body);
            parse.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            const auto list = listFromJson<ProductsModel>((*json)["items"]);
            records.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            // From the second round on this drops the previous 20 000 records, so the fill figure
            // is that of a replacement, as in the panel.
            model->clear();
            model->appendRecords(*list);
            fill.push_back(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            // The record list is still alive here, so its release is not part of this figure.
            json.reset();
            freed.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        delete model;
    }

    // Scroll the whole grid, two rows per frame (a quick fling), and time each frame.
    std::vector<double> frameTimes, frameCpu;
    const double step = 2 * grid->property("cellHeight").toDouble();
    // The largest contentY that keeps the last row at the bottom edge: a content height of 10000
    // in a view 900 high gives 9100.
    const double end = grid->property("contentHeight").toDouble() - grid->height();
    for (double y = 0; y <= end; y += step) {
        // Taken before the move, so the wait below ends on a frame swapped after it.
        const int before = frames;
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        grid->setProperty("contentY", y);
        spinUntil([&] { return frames > before; }, 2000, 5);
        frameTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        frameCpu.push_back(threadCpuMs() - cpu);
    }

    const double m = median(transfer);
    std::printf("products in the answer: %d (%.1f MB)\n", productCount,
                double(answers[0].size()) / 1e6);
    std::printf("answer arrival alone (request -> body as text): median %.1f ms, worst %.1f ms\n",
                m, worst(transfer));
    std::printf("request -> grid model filled: median %.1f ms, worst %.1f ms\n", median(filled),
                worst(filled));
    std::printf("request -> first frame painted: median %.1f ms, worst %.1f ms\n", median(painted),
                worst(painted));
    // A difference of two medians from separate rounds, hence the tilde: 100 ms to a filled model
    // less 40 ms of transfer is shown as 60.
    std::printf("client time, answer -> model filled: ~%.1f ms wall\n", median(filled) - m);
    std::printf("client time, answer -> first frame: ~%.1f ms wall\n", median(painted) - m);
    std::printf("UI thread CPU: receiving the answer %.1f ms; request -> model filled %.1f ms, "
                "-> first frame %.1f ms; so answer -> model %.1f ms, answer -> first frame "
                "%.1f ms (medians)\n",
                median(transferCpu), median(filledCpu), median(paintedCpu),
                median(filledCpu) - median(transferCpu), median(paintedCpu) - median(transferCpu));
    // These pieces ran outside the panel, so they need not add up to the client time above.
    std::printf("  of which parse %.1f ms, records %.1f ms, model fill %.1f ms, freeing the parsed "
                "answer %.1f ms (medians)\n",
                median(parse), median(records), median(fill), median(freed));
    // The row count is an integer division: 5 columns give 4000 rows, 6 give 3333.
    std::printf("scrolling %zu frames over %d rows: wall median %.2f ms, worst %.2f ms; "
                "CPU median %.2f ms, worst %.2f ms\n",
                frameTimes.size(), productCount / panel->property("columns").toInt(),
                median(frameTimes), worst(frameTimes), median(frameCpu), worst(frameCpu));
    // Sorting is done on a copy, since front() below needs the order in which the frames were
    // taken.
    std::vector<double> sortedCpu = frameCpu;
    std::sort(sortedCpu.begin(), sortedCpu.end());
    // 16.7 ms is the time one frame has at 60 frames a second.
    const auto over =
        std::count_if(frameCpu.begin(), frameCpu.end(), [](double ms) { return ms > 16.7; });
    // With 500 frames the index is 495, so four values lie above it; with 50 it is 49, which is
    // the worst frame itself.
    std::printf("  CPU per frame: 99th percentile %.2f ms; %td of %zu frames over 16.7 ms; the "
                "first frame %.2f ms\n",
                sortedCpu[sortedCpu.size() * 99 / 100], over, frameCpu.size(), frameCpu.front());
    return 0;
}
