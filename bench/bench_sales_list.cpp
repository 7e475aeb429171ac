// Scrolling the sales history with 10 000 orders loaded (500 pages from a loopback fixture), top
// to bottom at a fast flick's pace: the time of every frame, and the memory the loaded list holds.
// Run under a display: xvfb-run -a -s "-screen 0 1400x900x24" build/bench/bench_sales_list
#include "bench_stats.h"
#include "fixture_server.h"
#include "test_services.h"
#include "wait.h"

#include "listmodels/sales_list_model.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

// Loads the real sales screen against a local server, pulls in the pages one after another, then
// moves the list down by hand until it reports its end. Resident memory is read before the bulk
// load, after it and after the scroll. Frames are drawn synchronously, so one timer covers both
// the list's layout and the rendering. The samples are kept in the order taken while scrolling and
// sorted afterwards for the percentiles. The exit code tells whether the scroll kept within the
// frame budget.
Q_IMPORT_QML_PLUGIN(TillwisePlugin)

namespace {

constexpr int pages = 500;
// The 20 is the page size pageBody writes and the number the memory figure leaves out at the end,
// so all three places go together.
constexpr int total = pages * 20;

// Page 1 holds orders 1 to 20 and page 500 holds 9981 to 10000, so no order appears on two pages.
std::string pageBody(int page)
{
    Json list = Json::array();
    for (int n = (page - 1) * 20 + 1; n <= page * 20; ++n) {
        Json lines = Json::array();
        for (int l = 0; l < 3; ++l)
            lines.push_back({{"service_id", 100 + l},
                             {"services_quantity", 2},
                             {"amount", "91.00"},
                             {"services_price", "45.50"},
                             {"product", {{"name", "Product " + std::to_string(l)}}}});
        // Statuses rotate with n: 1 is invoiced, 2 cancelled, 3 draft, 4 invoiced again.
        const char *status = n % 3 == 0 ? "draft" : n % 3 == 1 ? "invoiced" : "cancelled";
        // The contact ends in 10000 + n % 90000, which has five digits for any n, so it is ten
        // digits long; order 1 gets 9876510001. The sums agree too: three lines of 91.00 make
        // 273.00, less 27.30 leaves 245.70.
        list.push_back({{"sale_no", "SO-" + std::to_string(100000 + n)},
                        {"cust",
                         {{"contact", "98765" + std::to_string(10000 + n % 90000)},
                          {"name", "Customer " + std::to_string(n)}}},
                        {"status", status},
                        {"total_amount", "245.70"},
                        {"sub_total", "273.00"},
                        {"tds_amount", "13.00"},
                        {"discount_percent", "10"},
                        {"discount_total", "27.30"},
                        {"pay_by", "cash"},
                        {"saleToOrderServices", lines}});
    }
    return list.dump();
}

// Resident memory as the kernel reports it. A line such as "VmRSS:   123456 kB" loses its label
// and padding, and the first word left is the number. The result is -1 when the file cannot be
// opened or has no such line.
long rssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QQuickStyle::setStyle(QStringLiteral("Material"));

    FixtureServer server;
    // All pages are registered before the services exist, and each carries the full total in its
    // header.
    for (int p = 1; p <= pages; ++p)
        server.answer("GET",
                      "orders?expand=saleToOrderServices,cust,saleToOrderServices.product&page=" +
                          std::to_string(p),
                      {200,
                       pageBody(p),
                       "application/json",
                       {{"x-pagination-total-count", std::to_string(total)}}});
    auto services = makeServices(server.baseUrl());

    QQmlEngine engine;
    services->registerWith(engine);
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(1000, 600);
    QQmlComponent component(&engine);
    component.setData("import Tillwise\nSalesScreen { routeName: \"/orders\" }", QUrl());
    auto *page = qobject_cast<QQuickItem *>(component.create());
    // Null when the QML has errors or its root is not an item.
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    // This sets the visual parent, not an owner, which is why the page is deleted by hand at the
    // end.
    page->setParentItem(window.contentItem());
    page->setSize(window.size());
    window.show();

    auto *state = page->property("pageState").value<QObject *>();
    auto *sales = state->property("sales").value<SalesListModel *>();
    if (!spinUntil([&] { return sales->ready() && !sales->loading(); }, 20000)) {
        std::fprintf(stderr, "the first page did not load\n");
        return 1;
    }
    // The condition is never met, so the wait runs its full length and leftover work from the
    // first page can settle before memory is read.
    spinUntil([] { return false; }, 500);
    const long before = rssKiB();
    QElapsedTimer loading;
    loading.start();
    // One page at a time: the next fetch waits until the last has finished. With 20 orders already
    // there, 9980 remain, which takes 499 fetches.
    while (sales->count() < total) {
        sales->fetchMore();
        if (!spinUntil([&] { return !sales->loading(); }, 10000) || !sales->error().isEmpty()) {
            std::fprintf(stderr, "page not loaded: %s\n", qPrintable(sales->error()));
            return 1;
        }
    }
    const qint64 loadMs = loading.elapsed();
    spinUntil([] { return false; }, 500);
    const long after = rssKiB();

    auto *list = page->findChild<QQuickItem *>(QStringLiteral("salesList"));
    if (!list) {
        std::fprintf(stderr, "no list\n");
        return 1;
    }
    // A fast flick: 120 px a frame, 7 200 px a second at 60 frames a second. Each frame is drawn
    // at once by grabbing the window (polish, sync, render and read-back in one call), so what is
    // timed is the frame's own work, without waiting for the display's refresh; the read-back
    // makes the figure an upper bound.
    constexpr qreal step = 120;
    QList<double> frames;
    QElapsedTimer frame;
    // Returns milliseconds. The grabbed image is thrown away, as the time is all that is wanted.
    const auto drawFrame = [&] {
        frame.start();
        window.grabWindow();
        return frame.nsecsElapsed() / 1e6;
    };
    // Not recorded, so one-off work of the first grab stays out of the figures.
    drawFrame();
    QList<double> still;
    // Fifty frames with the list at rest give the base cost to hold the scrolling frames against.
    for (int i = 0; i < 50; ++i)
        still << drawFrame();
    // The list's own part of a frame: moving the view makes it take delegates for the rows
    // coming into view (made or reused) and place them.
    QList<double> listWork;
    QList<double> cpu;
    while (!list->property("atYEnd").toBool()) {
        // Runs before the clock starts, so queued events are not charged to the frame.
        processEventsOnce(0);
        frame.start();
        const double cpuStart = threadCpuMs();
        list->setProperty("contentY", list->property("contentY").toReal() + step);
        // Without this the list could put off its layout until the grab, and the list's share
        // would be counted as rendering.
        QMetaObject::invokeMethod(list, "forceLayout");
        // The timer runs on after this reading, so the frame time taken below includes the list
        // work.
        listWork << frame.nsecsElapsed() / 1e6;
        window.grabWindow();
        frames << frame.nsecsElapsed() / 1e6;
        cpu << threadCpuMs() - cpuStart;
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(still.begin(), still.end());
    std::sort(listWork.begin(), listWork.end());
    const long afterScroll = rssKiB();

    std::sort(frames.begin(), frames.end());
    // Needs the sorted list. With 600 frames, 0.99 picks index 594; the clamp keeps a q of 1 from
    // reaching past the last entry.
    auto at = [&](double q) {
        return frames.at(std::min<qsizetype>(frames.size() - 1, q * frames.size()));
    };
    const int over =
        int(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 16.7; }));
    std::printf("orders loaded: %d (%d pages) in %lld ms\n", int(sales->count()), pages,
                static_cast<long long>(loadMs));
    std::printf("list work a frame: median %.2f ms, p99 %.2f ms, worst %.2f ms\n",
                listWork.at(listWork.size() / 2), listWork.at(listWork.size() * 99 / 100),
                listWork.last());
    std::printf("a frame with nothing moving (render and read-back alone): median %.2f ms\n",
                still.at(still.size() / 2));
    std::printf("frames: %lld, median %.2f ms, p99 %.2f ms, worst %.2f ms, over 16.7 ms: %d\n",
                static_cast<long long>(frames.size()), at(0.5), at(0.99), frames.last(), over);
    std::printf(
        "frames in processor time: median %.2f ms, p99 %.2f ms, worst %.2f ms, over 16.7 ms: %d\n",
        cpu.at(cpu.size() / 2), cpu.at(cpu.size() * 99 / 100), cpu.last(),
        int(std::count_if(cpu.begin(), cpu.end(), [](double f) { return f > 16.7; })));
    // The first reading already held one page, so the growth is shared among total - 20 = 9980
    // orders.
    std::printf("memory: RSS %ld KiB with one page, %ld KiB with all (+%ld KiB, %.2f KiB an order),"
                " %ld KiB after scrolling\n",
                before, after, after - before, double(after - before) / (total - 20), afterScroll);
    // The page goes while the window, component and engine it was made with still exist.
    delete page;
    // Exit code 2 means that at least one scrolled frame took over 16.7 ms of wall time; 1 is kept
    // for a run that could not be set up or loaded.
    return over == 0 ? 0 : 2;
}
