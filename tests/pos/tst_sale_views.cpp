#include "platform.h"
#include "providers/pos_provider.h"
#include "quick_test_environment.h"
#include "sale_test_bed.h"
#include "utils/capabilities.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(TillwisePlugin)

/// What the sale views' tests may do to the world around them: open an order in a given state,
/// choose the back end's answers and see what was sent.
class SaleFixture : public QObject
{
    Q_OBJECT

public:
    SaleFixture(FixtureServer &server, PosProvider &pos, Capabilities &capabilities)
        : m_server(server), m_pos(pos), m_capabilities(capabilities)
    {}

    /// Opens order S-1 with `lines` lines in `status`; an empty status leaves no order open.
    Q_INVOKABLE void openOrder(const QString &status, int lines)
    {
        if (status.isEmpty()) {
            m_pos.loadOrder(OrderModel::create());
            return;
        }
        m_pos.createOrder(SaleAnswers::created());
        if (lines > 0 || status != PosProvider::draft)
            m_pos.updateOrder(SaleAnswers::update({{"status", status.toStdString()}}, lines));
    }
    /// Every request is answered so from now on: with an order of `lines` lines in `status`, or,
    /// for an `httpStatus` other than 200, with a gateway's error page.
    Q_INVOKABLE void answerWith(int httpStatus, const QString &status = QStringLiteral("draft"),
                                int lines = 1)
    {
        if (httpStatus != 200) {
            m_server.answerOthers({httpStatus, "<html>Bad gateway</html>", "text/html"});
            return;
        }
        m_server.answerOthers(
            {200, SaleAnswers::update({{"status", status.toStdString()}}, lines).dump()});
    }
    /// Every request is answered with this status and JSON body from now on.
    Q_INVOKABLE void answerJson(int httpStatus, const QString &body)
    {
        m_server.answerOthers({httpStatus, body.toStdString()});
    }
    /// The JSON body of the request sent `index`-th.
    Q_INVOKABLE QVariant sentBody(int index) const
    {
        const auto requests = m_server.requests();
        if (index < 0 || size_t(index) >= requests.size())
            return {};
        return QJsonDocument::fromJson(QByteArray::fromStdString(requests[size_t(index)].body))
            .toVariant();
    }
    /// Targets of the requests sent so far, after the base path.
    Q_INVOKABLE QStringList sent() const
    {
        QStringList targets;
        for (const auto &request : m_server.requests())
            targets
                << QString::fromStdString(request.target).mid(int(strlen(FixtureServer::basePath)));
        return targets;
    }
    Q_INVOKABLE void clearSent() { m_server.clearRequests(); }
    /// The back end offers invoices from now on, or answers the capabilities call with 404.
    Q_INVOKABLE void offerInvoices(bool offered)
    {
        m_server.answer("GET", "pos/capabilities",
                        offered ? FixtureServer::Answer{200, R"({"invoice":true})"}
                                : FixtureServer::Answer{404, R"({"status":404})"});
        m_capabilities.refresh();
    }
    /// The back end takes tenders (and issues invoices) from now on, or answers with 404.
    Q_INVOKABLE void offerTenders(bool offered)
    {
        m_server.answer("GET", "pos/capabilities",
                        offered ? FixtureServer::Answer{200, R"({"invoice":true,"tenders":true})"}
                                : FixtureServer::Answer{404, R"({"status":404})"});
        m_capabilities.refresh();
    }
    /// Pages made after this call see the platform; "" is the real one.
    Q_INVOKABLE void setPlatform(const QString &name)
    {
        if (name == QLatin1String("android"))
            Platform::setOverride(Platform::Os::Android);
        else if (name == QLatin1String("windows"))
            Platform::setOverride(Platform::Os::Windows);
        else
            Platform::setOverride(Platform::Os::Linux);
    }

private:
    FixtureServer &m_server;
    PosProvider &m_pos;
    Capabilities &m_capabilities;
};

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        m_environment = std::make_unique<QuickTestEnvironment>();
        m_fixture =
            std::make_unique<SaleFixture>(m_environment->server(), m_environment->services().pos(),
                                          m_environment->services().capabilities());
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_environment->registerWith(*engine, QStringLiteral("saleFixture"), m_fixture.get());
    }

private:
    std::unique_ptr<QuickTestEnvironment> m_environment;
    std::unique_ptr<SaleFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(tillwise_sale_views, Setup)
#include "tst_sale_views.moc"
