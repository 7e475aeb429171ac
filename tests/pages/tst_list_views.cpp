/*
 * Runs the QML tests of the paged list views against a local fixture server. Setup builds the
 * environment and a ListFixture on its server, then hands the fixture to the QML engine as
 * listFixture. A QML test first serves its records, lets the view fetch them, and reads back which
 * pages were asked for. The served answers and the request log live in the one server, so a test
 * that counts pages has to clear earlier requests itself.
 */
#include "quick_test_environment.h"
#include "utils/json.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

// A statically linked QML plugin is dropped by the linker unless something refers to it, and the
// tests' import of the module would then fail.
Q_IMPORT_QML_PLUGIN(TillwisePlugin)

/// The paged lists' back end for their view tests: which records it holds, how slowly it hands
/// out further pages, and which pages the views asked for.
class ListFixture : public QObject
{
    Q_OBJECT

public:
    explicit ListFixture(FixtureServer &server) : m_server(server) {}

    /// The categories the back end holds now, in its order; pages after the first wait `delayMs`.
    Q_INVOKABLE void serveCategories(const QList<int> &ids, int delayMs = 0)
    {
        // Runs past the last record, so a view that asks too far gets an empty list and not the
        // catch-all answer: 45 ids give pages 1 to 4, the third with 5 records and the fourth
        // empty.
        for (int page = 1; page <= int(ids.size()) / 20 + 2; ++page) {
            Json list = Json::array();
            for (int i = (page - 1) * 20; i < std::min(int(ids.size()), page * 20); ++i) {
                const std::string name = "Category " + std::to_string(ids[i]);
                list.push_back({{"id", ids[i]},
                                {"categoryname", name},
                                {"status", "Active"},
                                {"description", ""},
                                {"countproducts", "0"}});
            }
            serve("categories?page=" + std::to_string(page), list, int(ids.size()),
                  page > 1 ? delayMs : 0);
        }
    }
    /// A sales history of `total` orders S1..S<total>.
    Q_INVOKABLE void serveSales(int total, int delayMs = 0)
    {
        for (int page = 1; page <= total / 20 + 2; ++page) {
            Json list = Json::array();
            for (int n = (page - 1) * 20 + 1; n <= std::min(total, page * 20); ++n)
                list.push_back({{"sale_no", "S" + std::to_string(n)},
                                {"cust", {{"contact", "9876543210"}, {"name", "Ravi"}}},
                                {"status", "invoiced"},
                                {"total_amount", "180.00"},
                                {"sub_total", "200.00"},
                                {"tds_amount", "0"},
                                {"discount_percent", "10"},
                                {"discount_total", "20.00"},
                                {"pay_by", "cash"},
                                {"saleToOrderServices", Json::array()}});
            serve("orders?expand=saleToOrderServices,cust,saleToOrderServices.product&page=" +
                      std::to_string(page),
                  list, total, page > 1 ? delayMs : 0);
        }
    }
    /// The page numbers of the list requests sent so far (categories or orders), in order.
    Q_INVOKABLE QList<int> pagesAsked() const
    {
        QList<int> pages;
        for (const auto &request : m_server.requests()) {
            // The page number is what follows the last "page=", which both list targets end with;
            // requests without one are skipped.
            const auto at = request.target.rfind("page=");
            if (request.method == "GET" && at != std::string::npos)
                pages << std::stoi(request.target.substr(at + 5));
        }
        return pages;
    }
    Q_INVOKABLE void clearRequests() { m_server.clearRequests(); }

private:
    void serve(const std::string &target, const Json &list, int total, int delayMs)
    {
        FixtureServer::Answer answer{200,
                                     list.dump(),
                                     "application/json",
                                     {{"x-pagination-total-count", std::to_string(total)}}};
        answer.delayMs = delayMs;
        m_server.answer("GET", target, answer);
    }

    // Borrowed, so the server has to outlive this object.
    FixtureServer &m_server;
};

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        // The environment comes first because the fixture keeps a reference to its server.
        m_environment = std::make_unique<QuickTestEnvironment>();
        // Deletes succeed; the shared category list refreshes to nothing.
        m_environment->server().answerOthers({200, R"({"categories":[],"defaultItems":[]})"});
        m_fixture = std::make_unique<ListFixture>(m_environment->server());
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_environment->registerWith(*engine, QStringLiteral("listFixture"), m_fixture.get());
    }

private:
    // Declared before the fixture, so it is destroyed after it and the fixture's reference stays
    // valid.
    std::unique_ptr<QuickTestEnvironment> m_environment;
    std::unique_ptr<ListFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(tillwise_list_views, Setup)
#include "tst_list_views.moc"
