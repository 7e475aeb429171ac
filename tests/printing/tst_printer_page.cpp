/*
 * Checks that the printer page's form state refuses unusable input and keeps usable input. The
 * tests drive PrinterPageState through its setters and save(), then look at problem(), at
 * QSettings or at a second page to see what was stored. They share one temporary directory, handed
 * to ReceiptFixture before the first test runs.
 */
#include "pages/printer/printer.h"
#include "receipt_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestPrinterPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here ends the run before init() can clear any settings.
        QVERIFY(m_dir.isValid());
        ReceiptFixture::useSettingsIn(m_dir);
    }

    // Qt Test calls this before each test function and each data row, so a row that saves leaves
    // nothing for the next.
    void init() { QSettings().clear(); }

    // A form the chosen printer cannot use is not stored, and says why; one it can use is stored
    // whole and read back by the next page.
    void savesOnlyWhatCanPrint()
    {
        PrinterPageState page;
        QCOMPARE(page.kind(), u"escpos-network"_s);
        QCOMPARE(page.port(), 9100);
        page.setShopName(u"Green Leaf Stores"_s);
        page.setAddress(u"printer 1; reboot"_s);
        QVERIFY(!page.save());
        QVERIFY(page.problem().contains(u"is not a printer address"_s));
        // The shop name was acceptable, yet the bad address holds it back too: saving is all or
        // nothing.
        QVERIFY(!QSettings().contains(u"shop/name"_s));

        // Attached after the refused save, so the count of 1 covers only the edit that clears the
        // message.
        QSignalSpy problem(&page, &PrinterPageState::problemChanged);
        // The surrounding spaces are deliberate; the stored address is expected without them.
        page.setAddress(u" 192.168.1.50 "_s);
        QVERIFY(page.problem().isEmpty()); // an edit clears it
        QCOMPARE(problem.size(), 1);
        page.setWidth(58);
        page.setDrawerKick(true);
        page.setAutoPrint(true);
        QVERIFY(page.dirty());
        QVERIFY(page.save());
        QVERIFY(!page.dirty());

        const PrinterSettings stored = PrinterSettings::load();
        QCOMPARE(stored.address, u"192.168.1.50"_s);
        QCOMPARE(stored.width, 58);
        QVERIFY(stored.drawerKick && stored.autoPrint);
        QCOMPARE(stored.shopName, u"Green Leaf Stores"_s);
        PrinterPageState next;
        QCOMPARE(next.address(), u"192.168.1.50"_s);
        QCOMPARE(next.width(), 58);
    }

    // Each kind checks only what it uses; a port out of range or a device that is no device
    // is refused.
    void eachKindChecksItsOwnFields_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("saves");
        // 0 and 65536 sit just outside the valid range 1 to 65535. The later rows with port 0
        // still save because their kinds ignore it.
        QTest::newRow("network, port 0") << u"escpos-network"_s << 0 << QString() << false;
        QTest::newRow("network, port 65536") << u"escpos-network"_s << 65536 << QString() << false;
        QTest::newRow("network, port 9100") << u"escpos-network"_s << 9100 << QString() << true;
        QTest::newRow("device, a folder") << u"escpos-device"_s << 0 << u"/tmp"_s << false;
        QTest::newRow("device, /dev/null") << u"escpos-device"_s << 0 << u"/dev/null"_s << true;
        QTest::newRow("system") << u"system"_s << 0 << QString() << true;
        QTest::newRow("pdf") << u"pdf"_s << 0 << QString() << true;
        QTest::newRow("unknown kind reads as network") << u"lpr"_s << 9100 << QString() << true;
    }

    void eachKindChecksItsOwnFields()
    {
        QFETCH(QString, kind);
        QFETCH(int, port);
        QFETCH(QString, device);
        QFETCH(bool, saves);
        PrinterPageState page;
        // A good address in every row leaves port or device as the only cause of refusal.
        page.setAddress(u"10.0.0.7"_s);
        page.setKind(kind);
        page.setPort(port);
        page.setDevice(device);
        QCOMPARE(page.save(), saves);
        // A refused save must also leave a message, and a successful one none.
        QCOMPARE(page.problem().isEmpty(), saves);
    }

private:
    // Being a member keeps the directory until the test object is destroyed, which removes it.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestPrinterPage)
#include "tst_printer_page.moc"
