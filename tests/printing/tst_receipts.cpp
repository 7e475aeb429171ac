/*
 * Prints receipts for fixed orders through ReceiptPrintState and reads back what came out: ESC/POS
 * bytes caught by a printer inside the test, a plain file in place of a device, or a PDF turned
 * into text. A printing case saves its PrinterSettings first and creates the state afterwards,
 * because the state is handed no settings and has to find the saved ones. One printer serves the
 * whole class, so cases count its jobs beforehand and wait for one more. Wrapping, address checks
 * and the sending timeout are tested directly, without a print state.
 */
#include "escpos_reader.h"
#include "fixture_printer.h"
#include "printing/escpos_encoder.h"
#include "printing/receipt.h"
#include "printing/receipt_print_state.h"
#include "printing/receipt_sinks.h"
#include "receipt_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The clock given to the print state, so that the date on paper can be compared exactly: it must
// come out as 15/12/2026 11:30. It is a namespace constant, which lets the clock lambdas use it
// without a capture.
const QDateTime printedAt(QDate(2026, 12, 15), QTime(11, 30));

/// The text a reader sees of a wrapped name: the pieces joined again.
QString joinedFrom(const QStringList &texts, const QString &first, int count)
{
    // The first piece must match a whole line, not part of one. The pieces are joined with one
    // space, so the result equals the name only when it was broken at spaces; a word cut in two
    // would come back with a space inside it. mid() stops at the end of the list, so missing lines
    // give a shorter text and a failed comparison.
    const qsizetype at = texts.indexOf(first);
    return at < 0 ? QString() : texts.mid(at, count).join(u' ');
}

} // namespace

// The settings folder and the printer live as long as the test object, while init() brings both
// back to a known state before each test function and each data row. A case may therefore stop or
// stall the printer without harming the next one.
class TestReceipts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before anything asks for a standard path, so that the run stays out of the
        // user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        ReceiptFixture::useSettingsIn(m_dir);
        // Tests copy this port into the settings they save, and nothing can connect to port 0.
        QVERIFY(m_printer.port() != 0);
    }

    void init()
    {
        // Drops the printer settings the previous row saved. The contact is written after clear(),
        // which would otherwise wipe it.
        QSettings().clear();
        QSettings().setValue(u"contact"_s, u"9876543210"_s);
        // Called for each row although the printer is often running already, so start() must
        // succeed then too. It covers a case that failed between stop() and its own restart, and
        // setStalled(false) undoes what stalledPrinterTimesOut() leaves behind.
        QVERIFY(m_printer.start());
        m_printer.setStalled(false);
    }

    // The words come back in order, nothing cut, no piece longer than the line.
    void wrapping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("fits") << u"Masala Chai"_s << 32 << QStringList{u"Masala Chai"_s};
        QTest::newRow("exactly the width") << u"abcd efgh"_s << 9 << QStringList{u"abcd efgh"_s};
        // The same nine characters as the row above with one column fewer. The space at the break
        // belongs to neither piece.
        QTest::newRow("at a space") << u"abcd efgh"_s << 8 << QStringList{u"abcd"_s, u"efgh"_s};
        // The ten letters are cut every four columns, leaving "ij". "xy" starts a new line because
        // "ij xy" would need five columns.
        QTest::newRow("a word longer than a line")
            << u"abcdefghij xy"_s << 4 << QStringList{u"abcd"_s, u"efgh"_s, u"ij"_s, u"xy"_s};
        // Spaces at both ends go and the run inside shrinks to one, so twelve columns of input
        // become three.
        QTest::newRow("runs of spaces") << u"  a   b  "_s << 8 << QStringList{u"a b"_s};
        // The literal is split because a hex escape takes all hex digits that follow: "\x00" and
        // "1" written together would be one character. The _s suffix keeps the length, so the text
        // does not end at the NUL. Both control characters become single spaces.
        QTest::newRow("control characters print as spaces") << u"Tea\x1B"
                                                               u"p\x00"
                                                               u"1"_s
                                                            << 16 << QStringList{u"Tea p 1"_s};
        // An empty text still gives one empty piece, not an empty list, so a caller can take the
        // first piece without asking.
        QTest::newRow("empty") << QString() << 8 << QStringList{QString()};
    }

    void wrapping()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QStringList, pieces);
        QCOMPARE(Receipt::wrap(text, width), pieces);
    }

    // The receipt as the thermal printer prints it, for both rolls and with and without the
    // drawer: every line fits, the figures are the order's, the long name wraps, the roll is cut,
    // and the drawer opens for a cash sale only.
    void thermalReceipt_data()
    {
        // drawerKick is the setting and kicks is what the paper must show. They differ for card
        // and UPI, where the setting is on and the drawer still stays shut.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("payBy");
        QTest::addColumn<bool>("drawerKick");
        QTest::addColumn<bool>("kicks");
        QTest::newRow("58 mm cash, drawer on") << 58 << u"cash"_s << true << true;
        QTest::newRow("80 mm cash, drawer on") << 80 << u"cash"_s << true << true;
        QTest::newRow("80 mm card, drawer on") << 80 << u"card"_s << true << false;
        QTest::newRow("58 mm upi, drawer on") << 58 << u"upi"_s << true << false;
        QTest::newRow("80 mm cash, drawer off") << 80 << u"cash"_s << false << false;
    }

    void thermalReceipt()
    {
        QFETCH(int, width);
        QFETCH(QString, payBy);
        QFETCH(bool, drawerKick);
        QFETCH(bool, kicks);
        PrinterSettings settings = ReceiptFixture::shop();
        settings.kind = PrinterSettings::Kind::EscPosNetwork;
        settings.address = u"127.0.0.1"_s;
        settings.port = m_printer.port();
        settings.width = width;
        settings.drawerKick = drawerKick;
        // Must happen before printOne() creates its state, which reads the printer's kind, address
        // and width from what is saved here.
        settings.save();
        const auto order = ReceiptFixture::order(payBy.toStdString());

        const EscPosPrintout paper =
            printOne([&](ReceiptPrintState &state) { state.print(order.get()); });

        QVERIFY2(paper.error.isEmpty(), qPrintable(paper.error));
        QVERIFY(paper.initialised);
        ReceiptFixture::keepSample(u"receipt-%1mm-%2.bin"_s.arg(width).arg(payBy),
                                   m_printer.jobs().last());
        // The 58 mm roll holds 32 characters and the 80 mm roll 48. The same number is used below
        // to work out where the long name has to break.
        const int columns = width == 58 ? 32 : 48;
        for (const EscPosPrintout::Line &line : paper.lines)
            QVERIFY2(line.text.size() <= columns, qPrintable(line.text));
        const QStringList texts = paper.texts();

        const EscPosPrintout::Line *total = paper.find(u"TOTAL"_s);
        // QVERIFY leaves the function when it fails, so the pointer is not followed if there is no
        // total line.
        QVERIFY(total);
        QVERIFY(total->text.endsWith(u"Rs.1359.00"_s));
        QVERIFY(total->bold && total->doubleHeight);
        // The figures hang together: 2 x 610.00 and 2 x 145.00 make 1220.00 + 290.00 = 1510.00,
        // and 10 % off is 151.00, which leaves 1359.00. The GST of 71.90 is contained in the
        // prices and not added.
        QVERIFY(paper.find(u"Subtotal"_s)->text.endsWith(u"Rs.1510.00"_s));
        QVERIFY(paper.find(u"GST incl."_s)->text.endsWith(u"Rs.71.90"_s));
        QVERIFY(paper.find(u"Discount (10.0%)"_s)->text.endsWith(u"-Rs.151.00"_s));
        QVERIFY(paper.find(u"2 x Rs.610.00"_s)->text.endsWith(u"Rs.1220.00"_s));
        QVERIFY(paper.find(u"2 x Rs.145.00"_s)->text.endsWith(u"Rs.290.00"_s));
        QVERIFY(paper.find(u"S-0042"_s));
        QVERIFY(paper.find(u"15/12/2026 11:30"_s));
        QVERIFY(paper.find(u"9876543210"_s));
        QVERIFY(paper.find(u"Ravi Kumar"_s));
        // Without the back end's invoice it is no tax invoice, and says so.
        QVERIFY(paper.find(u"Receipt"_s)->centered);
        // Without its first letter the search text covers both "Invoice" and "invoice".
        QVERIFY(!paper.find(u"nvoice"_s));
        QVERIFY(!paper.find(u"COPY"_s));
        QVERIFY(paper.find(u"GSTIN: 29ABCDE1234F1Z5"_s));

        // The long name takes several lines and loses no word.
        const QString name = QString::fromLatin1(ReceiptFixture::longName);
        // The expected pieces come from wrap() itself, so this checks that the receipt uses its
        // result unchanged; whether wrap() breaks correctly is the business of wrapping(). The
        // size check below makes sure the name is too long for the wider roll as well, or the
        // joined text would prove nothing.
        const QStringList namePieces = Receipt::wrap(name, columns);
        QVERIFY(namePieces.size() > 1);
        QCOMPARE(joinedFrom(texts, namePieces.first(), int(namePieces.size())), name);
        QVERIFY(paper.find(namePieces.first())->bold);

        QVERIFY(paper.cutAtEnd);
        QVERIFY(paper.partialCut);
        // Compared before first() is called, since a failed comparison returns and so keeps
        // first() away from an empty list.
        QCOMPARE(paper.kicks.size(), kicks ? 1 : 0);
        if (kicks)
            QCOMPARE(paper.kicks.first(), 0); // before anything else, so the drawer opens first
    }

    // A reprint from the sales list says so and never opens the drawer.
    void copyIsMarkedAndKeepsTheDrawerShut()
    {
        PrinterSettings settings = ReceiptFixture::shop();
        settings.address = u"127.0.0.1"_s;
        settings.port = m_printer.port();
        settings.drawerKick = true;
        settings.save();
        // A cash order with drawerKick on is the combination that opens the drawer in
        // thermalReceipt(), so an empty list of kicks here is due to printCopy() alone.
        const auto order = ReceiptFixture::order("cash");

        const EscPosPrintout paper =
            printOne([&](ReceiptPrintState &state) { state.printCopy(order.get()); });
        QVERIFY(paper.find(u"COPY"_s));
        QVERIFY(paper.kicks.isEmpty());
    }

    // Only a billed order has a receipt; nothing reaches the printer for the others.
    void onlyInvoicedOrdersPrint()
    {
        PrinterSettings settings;
        settings.address = u"127.0.0.1"_s;
        settings.port = m_printer.port();
        settings.save();
        const qsizetype before = m_printer.jobs().size();
        ReceiptPrintState state;
        // Both ways of printing are tried for each status. busy() is read at once, so a refused
        // order must not even start a job.
        for (const char *status : {"draft", "cancelled"}) {
            const auto order = ReceiptFixture::order("cash", status);
            state.print(order.get());
            state.printCopy(order.get());
            QVERIFY(!state.busy());
        }
        state.print(nullptr);
        // Gives a job that was sent after all the time to arrive. Without the wait the count would
        // be compared before the printer could have noticed it.
        QTest::qWait(200);
        QCOMPARE(m_printer.jobs().size(), before);
    }

    // A printer that is off says so with the reason; the sale stays billed, and "Try again"
    // prints the same receipt once the printer is back.
    void stoppedPrinterFailsThenTryAgainPrints()
    {
        PrinterSettings settings;
        settings.address = u"127.0.0.1"_s;
        settings.port = m_printer.port();
        settings.save();
        const auto order = ReceiptFixture::order("card");
        // Stopped only after its port went into the settings, so the state tries a real address
        // where nothing listens.
        m_printer.stop();

        ReceiptPrintState state;
        state.setClock([] { return printedAt; });
        QSignalSpy printed(&state, &ReceiptPrintState::printed);
        state.print(order.get());
        QTRY_VERIFY(!state.failureText().isEmpty());
        QVERIFY2(
            state.failureText().startsWith(u"Receipt not printed: the printer at 127.0.0.1:"_s),
            qPrintable(state.failureText()));
        QVERIFY(state.failureText().contains(u"cannot be reached"_s));
        QVERIFY(!state.busy());
        QCOMPARE(printed.size(), 0);
        QCOMPARE(order->saleStatus(), u"invoiced"_s);

        // The settings are not saved again, so the printer has to come back on the same port for
        // the retry to find it.
        QVERIFY(m_printer.start());
        const qsizetype before = m_printer.jobs().size();
        // retry() is given no order: the state has to remember the one that failed. Success must
        // also clear the failure text, which is checked below.
        state.retry();
        QVERIFY(m_printer.waitForJobs(int(before) + 1));
        // The job arriving at the printer and the printed signal are two separate events, so each
        // is waited for.
        QTRY_COMPARE(printed.size(), 1);
        QVERIFY(state.failureText().isEmpty());
        const EscPosPrintout paper = EscPosPrintout::read(m_printer.jobs().last());
        QVERIFY(paper.find(u"S-0042"_s));
    }

    // A page closed right after "Print " does not take the receipt with it.
    void receiptOnItsWayOutlivesItsPage()
    {
        PrinterSettings settings;
        settings.address = u"127.0.0.1"_s;
        settings.port = m_printer.port();
        settings.save();
        const auto order = ReceiptFixture::order("card");
        const qsizetype before = m_printer.jobs().size();
        auto state = std::make_unique<ReceiptPrintState>();
        state->print(order.get());
        // Shows that the receipt is still on its way when the state is destroyed on the next line.
        // If it had already finished, the test would prove nothing. The order itself lives on to
        // the end of the function.
        QVERIFY(state->busy());
        state.reset();
        QVERIFY(m_printer.waitForJobs(int(before) + 1));
        QVERIFY(EscPosPrintout::read(m_printer.jobs().last()).find(u"S-0042"_s));
    }

    // A printer that takes the connection but not the data cannot hold a receipt for ever.
    void stalledPrinterTimesOut()
    {
        m_printer.setStalled(true);
        QObject context;
        std::optional<QString> problem;
        // More than the socket buffers on both sides hold.
        ReceiptSinks::sendOverTcp(u"127.0.0.1"_s, m_printer.port(), QByteArray(32 << 20, 'x'), 500,
                                  &context, [&](const QString &p) { problem = p; });
        // The optional tells "not called back yet" from a call with an empty text. Five seconds is
        // ten times the limit passed above, which leaves room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(problem.has_value(), 5000);
        // The limit was 500 ms, yet the message speaks of 1 s: it counts in whole seconds and must
        // not tell the cashier 0 s.
        QCOMPARE(*problem, u"the printer did not take the whole receipt within 1 s"_s);
    }

    // A device file gets the bytes; a path that is not one is refused before anything is opened.
    void deviceFile_data()
    {
        // {file} and {dir} are placeholders, because the temporary folder exists only once the
        // test body runs. An empty problem means that the print must succeed.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("problem");
        QTest::newRow("a plain file the owner chose") << u"{file}"_s << QString();
        QTest::newRow("relative")
            << u"usb/lp0"_s << u"The printer device must be a full path such as /dev/usb/lp0."_s;
        QTest::newRow("missing") << u"/dev/usb/no-such-lp9"_s
                                 << u"The printer device /dev/usb/no-such-lp9 does not exist."_s;
        QTest::newRow("a folder") << u"{dir}"_s << u"{dir} is not a printer device."_s;
        // The whole text is taken as one path, so it names a file that does not exist, and the
        // message repeats it unchanged.
        QTest::newRow("a shell command")
            << u"/dev/null; rm -rf ~"_s
            << u"The printer device /dev/null; rm -rf ~ does not exist."_s;
        QTest::newRow("nothing") << QString() << u"No printer device is set."_s;
    }

    void deviceFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"lp0"_s);
        {
            // Created empty for every row and closed at the end of this block, before anything
            // prints. The refused rows can then check that not one byte was written to it.
            QFile made(file);
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        path.replace(u"{file}"_s, file).replace(u"{dir}"_s, dir.path());
        problem.replace(u"{dir}"_s, dir.path());

        PrinterSettings settings;
        settings.kind = PrinterSettings::Kind::EscPosDevice;
        settings.device = path;
        settings.save();
        const auto order = ReceiptFixture::order("card");
        ReceiptPrintState state;
        QSignalSpy printed(&state, &ReceiptPrintState::printed);
        state.print(order.get());
        // busy() ends for success and failure alike, so one wait serves both kinds of row.
        QTRY_VERIFY(!state.busy());

        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        if (problem.isEmpty()) {
            QCOMPARE(printed.size(), 1);
            QVERIFY(EscPosPrintout::read(bytes).find(u"Rs.1359.00"_s));
        } else {
            QCOMPARE(state.failureText(), ReceiptPrintState::notPrintedPrefix + problem);
            QVERIFY(bytes.isEmpty());
        }
    }

    // Host names and addresses only: no port, scheme or anything a shell would read.
    void printerAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("ok");
        QTest::newRow("IPv4") << u"192.168.1.50"_s << true;
        // Read together with the row "with a port": an IPv6 address is full of colons and is
        // accepted, so a port cannot be refused simply by forbidding the colon.
        QTest::newRow("IPv6") << u"fe80::1"_s << true;
        QTest::newRow("host name") << u"printer-1.shop.lan"_s << true;
        QTest::newRow("with a port") << u"192.168.1.50:9100"_s << false;
        QTest::newRow("a URL") << u"tcp://printer"_s << false;
        QTest::newRow("spaces") << u"printer 1"_s << false;
        QTest::newRow("shell") << u"x;reboot"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void printerAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, ok);
        QCOMPARE(PrinterSettings::addressProblem(address).isEmpty(), ok);
    }

    // Paper and PDF come from the same layout: the PDF read back holds the order's figures, with
    // the rupee sign, on an A4 sheet and on a page the roll's width.
    void pdfHoldsTheSameFigures_data()
    {
        QTest::addColumn<bool>("a4");
        QTest::addColumn<int>("width");
        QTest::newRow("A4") << true << 80;
        QTest::newRow("80 mm page") << false << 80;
        QTest::newRow("58 mm page") << false << 58;
    }

    void pdfHoldsTheSameFigures()
    {
        QFETCH(bool, a4);
        QFETCH(int, width);
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; scripts/setup installs it");
        QTemporaryDir folder;
        PrinterSettings settings = ReceiptFixture::shop();
        settings.kind = PrinterSettings::Kind::Pdf;
        // The test only names this subfolder and does not create it, so printing has to.
        settings.pdfFolder = folder.filePath(u"receipts"_s);
        settings.a4 = a4;
        settings.width = width;
        settings.save();
        const auto order = ReceiptFixture::order("upi");

        ReceiptPrintState state;
        QSignalSpy printed(&state, &ReceiptPrintState::printed);
        state.print(order.get());
        QTRY_COMPARE(printed.size(), 1);
        const QString path = settings.pdfFolder + u"/receipt-S-0042.pdf"_s;
        QCOMPARE(printed.first().first().toString(), u"Receipt saved: "_s + path);

        QProcess read;
        // -layout keeps a label and its amount on one text line, which lineWith() depends on, and
        // the final "-" sends the text to standard output.
        read.start(pdftotext, {u"-layout"_s, path, u"-"_s});
        QVERIFY(read.waitForFinished(20000));
        QCOMPARE(read.exitCode(), 0);
        const QString text = QString::fromUtf8(read.readAllStandardOutput());
        const QStringList lines = text.split(u'\n');
        // Returns the first line holding the text, with the gap between label and amount reduced
        // to one space. The search minds upper and lower case, so "TOTAL" does not hit "Subtotal".
        // No match gives an empty string, on which the endsWith() checks fail.
        auto lineWith = [&](const QString &part) {
            for (const QString &line : lines) {
                if (line.contains(part))
                    return line.simplified();
            }
            return QString();
        };
        QVERIFY2(lineWith(u"TOTAL"_s).endsWith(u"\u20B91359.00"_s), qPrintable(text));
        QVERIFY(lineWith(u"Subtotal"_s).endsWith(u"\u20B91510.00"_s));
        QVERIFY(lineWith(u"GST incl."_s).endsWith(u"\u20B971.90"_s));
        QVERIFY(lineWith(u"Discount (10.0%)"_s).endsWith(u"-\u20B9151.00"_s));
        QVERIFY(lineWith(u"2 x \u20B9610.00"_s).endsWith(u"\u20B91220.00"_s));
        QVERIFY(!lineWith(u"S-0042"_s).isEmpty());
        QVERIFY(!lineWith(u"Paid by"_s).isEmpty());
        // All on one page, the footer too.
        QCOMPARE(text.count(u'\f'), 1);
        QVERIFY(!lineWith(u"Thank you, visit again"_s).isEmpty());
        // The name may be spread over several lines. simplified() turns the line breaks into
        // single spaces, which puts it together again.
        QVERIFY(text.simplified().contains(QString::fromLatin1(ReceiptFixture::longName)));
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        ReceiptFixture::keepSample(u"receipt-%1.pdf"_s.arg(a4 ? u"a4"_s : u"%1mm"_s.arg(width)),
                                   pdf.readAll());
    }

    // What the PDF's file name is made of comes from the back end: it cannot leave the folder.
    void pdfNameStaysInItsFolder()
    {
        QTemporaryDir folder;
        PrinterSettings settings;
        settings.kind = PrinterSettings::Kind::Pdf;
        settings.pdfFolder = folder.path();
        settings.save();
        // The sale number tries to climb out of the folder. The rest is the least that makes a
        // readable order, and the status must be "invoiced" or nothing would be printed.
        const Json json = {{"sale_no", "../../etc/x"},
                           {"cust", {{"contact", ""}, {"name", ""}}},
                           {"status", "invoiced"},
                           {"total_amount", "1"},
                           {"sub_total", "1"},
                           {"tds_amount", "0"},
                           {"discount_percent", "0"},
                           {"discount_total", "0"},
                           {"saleToOrderServices", Json::array()}};
        const auto order = OrderModel::fromJson(json);
        QVERIFY(order);
        ReceiptPrintState state;
        QSignalSpy printed(&state, &ReceiptPrintState::printed);
        state.print(order.get());
        QTRY_COMPARE(printed.size(), 1);
        // Each dot and slash becomes an underscore: "../../" gives six, "etc" stays, and the last
        // slash gives one more before "x".
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
                 QStringList{u"receipt-______etc_x.pdf"_s});
    }

private:
    /// Prints through a fresh page state at a fixed time and reads what the printer got.
    EscPosPrintout printOne(const std::function<void(ReceiptPrintState &)> &press)
    {
        // Counted before press() runs, so that the wait below is for this job and not an earlier
        // one.
        const qsizetype before = m_printer.jobs().size();
        ReceiptPrintState state;
        state.setClock([] { return printedAt; });
        QSignalSpy printed(&state, &ReceiptPrintState::printed);
        press(state);
        // Waits for either outcome, so a failure ends the wait early, and then for the printer to
        // hold the job. When either wait fails, the caller gets an empty printout and its own
        // checks report the failure.
        if (!QTest::qWaitFor([&] { return printed.size() == 1 || !state.failureText().isEmpty(); },
                             10000) ||
            !m_printer.waitForJobs(int(before) + 1)) {
            qWarning() << "not printed:" << state.failureText();
            return {};
        }
        if (!state.failureText().isEmpty())
            qWarning() << state.failureText();
        return EscPosPrintout::read(m_printer.jobs().last());
    }

    QTemporaryDir m_dir;
    FixturePrinter m_printer;
};

QTEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
