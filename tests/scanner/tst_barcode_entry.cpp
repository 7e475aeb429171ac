/*
 * Runs BarcodeEntry against a fixture server and checks both what the user is told and what the
 * back end receives. A test puts an order into the provider from canned answers, sets the server's
 * reply and calls add(). Spies then catch the toast and sound signals, and the server's list of
 * requests shows what was sent. Replies are delayed where the order of events matters.
 */
#include "../pos/sale_test_bed.h"
#include "scanner/barcode_entry.h"

#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

/// What a scanned or typed code shows and sends, against a fixture back end.
class TestBarcodeEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // QTest runs this before each data row as well as each plain test, so no order, reply or
    // recorded request carries over.
    void init() { m_bed = std::make_unique<SaleBed<BarcodeEntry>>(); }
    void cleanup() { m_bed.reset(); }

    void outcomes_data()
    {
        QTest::addColumn<QString>("status"); // of the open order; empty: none open
        QTest::addColumn<int>("httpStatus"); // -1: the connection drops
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("okSound");

        const QString order = QString::fromStdString(SaleAnswers::update({}, 2).dump());
        QTest::newRow("known code") << u"draft"_s << 200 << order << u"Item Added"_s << true;
        QTest::newRow("unknown code")
            << u"draft"_s << 404
            << uR"({"status":404,"error":"not_found","message":"no product has this barcode"})"_s
            << u"No product with barcode 4006381333931"_s << false;
        QTest::newRow("order no longer a draft at the back end")
            << u"draft"_s << 409
            << uR"({"status":409,"error":"conflict","message":"the order is not a draft"})"_s
            << u"Item not added"_s << false;
        QTest::newRow("gateway error page")
            << u"draft"_s << 502 << u"<html>bad gateway</html>"_s << u"Item not added"_s << false;
        QTest::newRow("connection dropped")
            << u"draft"_s << -1 << QString() << u"Item not added"_s << false;
        // This row and the next have a good reply waiting, so the failure toast can come from the
        // order's state alone; no request may go out.
        QTest::newRow("no order open")
            << QString() << 200 << order << u"Item cannot be added"_s << false;
        QTest::newRow("order billed")
            << u"invoiced"_s << 200 << order << u"Item cannot be added"_s << false;
    }

    void outcomes()
    {
        QFETCH(QString, status);
        QFETCH(int, httpStatus);
        QFETCH(QString, body);
        QFETCH(QString, toast);
        QFETCH(bool, okSound);

        PosProvider &pos = m_bed->pos();
        if (!status.isEmpty()) {
            QVERIFY(pos.createOrder(SaleAnswers::created()));
            QVERIFY(pos.updateOrder(SaleAnswers::update({{"status", status.toStdString()}})));
        }
        FixtureServer::Answer reply{httpStatus, body.toStdString()};
        // -1 is no HTTP status, so the whole reply is replaced by one whose last field has the
        // server drop the connection.
        if (httpStatus == -1)
            reply = {200, "", "application/json", {}, true};
        // Set after the replacement above, which would reset it. The 100 ms leave time to see that
        // no toast comes before the answer.
        reply.delayMs = 100;
        m_bed->server.answerOthers(reply);
        m_bed->state->sounds().setMuted(true);
        const qsizetype linesBefore = pos.order()->orderDetailsList().size();
        QSignalSpy toasts(&m_bed->services->toasts(), &Toasts::toastRequested);
        QSignalSpy sounds(&m_bed->state->sounds(), &ScanSounds::requested);

        // The blanks around the code must be gone from the request, which is compared with the
        // bare digits.
        m_bed->state->add(u" 4006381333931 "_s);
        const bool sends = status == PosProvider::draft;
        if (sends)
            QCOMPARE(toasts.size(), 0); // nothing is said before the answer is in
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.at(0).at(0).toString(), toast);
        QCOMPARE(sounds.size(), 1);
        QCOMPARE(sounds.at(0).at(0).toBool(), okSound);
        QCOMPARE(m_bed->server.requests().size(), sends ? 1u : 0u);
        if (sends) {
            const Json sent = Json::parse(m_bed->server.requests().at(0).body);
            QCOMPARE(sent["barcode"], "4006381333931");
            QCOMPARE(sent["saleNo"], "S-1");
        }
        QCOMPARE(pos.order()->orderDetailsList().size(), okSound ? 2 : linesBefore);
    }

    // Scans in quick succession go out one by one, in the order they were read.
    void rapidScansKeepTheirOrder()
    {
        PosProvider &pos = m_bed->pos();
        QVERIFY(pos.createOrder(SaleAnswers::created()));
        FixtureServer::Answer reply{200, SaleAnswers::update({}, 1).dump()};
        // The three add() calls below follow each other without a return to the event loop, so the
        // later codes come in while the first is still unanswered.
        reply.delayMs = 60;
        m_bed->server.answerOthers(reply);
        QSignalSpy toasts(&m_bed->services->toasts(), &Toasts::toastRequested);
        const QStringList codes{u"111111"_s, u"222222"_s, u"333333"_s};
        for (const QString &code : codes)
            m_bed->state->add(code);
        QTRY_COMPARE(toasts.size(), 3);
        QStringList sent;
        for (const auto &request : m_bed->server.requests())
            sent << QString::fromStdString(Json::parse(request.body)["barcode"].get<std::string>());
        QCOMPARE(sent, codes);
    }

    void blankCodesAreIgnored()
    {
        // With an order open, the blank code is the one reason left for nothing to happen.
        QVERIFY(m_bed->pos().createOrder(SaleAnswers::created()));
        QSignalSpy toasts(&m_bed->services->toasts(), &Toasts::toastRequested);
        m_bed->state->add(u"   "_s);
        QTest::qWait(50);
        QCOMPARE(toasts.size(), 0);
        QCOMPARE(m_bed->server.requests().size(), 0u);
    }

    // The two sounds are built in, as WAV files QSoundEffect plays without a decoder.
    void soundsAreBuiltIn()
    {
        for (const QUrl &url : {ScanSounds::okSound, ScanSounds::failSound}) {
            // A URL such as qrc:/a.wav has the path /a.wav; with a colon in front, that is the
            // resource name QFile opens.
            QFile file(u":"_s + url.path());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(url.toString()));
            // A WAV file has RIFF in bytes 0 to 3, a size in bytes 4 to 7 and WAVE in bytes 8 to
            // 11, so twelve bytes are enough.
            const QByteArray head = file.read(12);
            QCOMPARE(head.left(4), QByteArray("RIFF"));
            QCOMPARE(head.mid(8, 4), QByteArray("WAVE"));
        }
    }

private:
    std::unique_ptr<SaleBed<BarcodeEntry>> m_bed;
};

QTEST_MAIN(TestBarcodeEntry)
#include "tst_barcode_entry.moc"
