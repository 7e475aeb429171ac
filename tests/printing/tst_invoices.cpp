// GST invoices: the document read strictly, and a billed sale's invoice printed on both rolls and
// as an A4 PDF from the real reference back end; a back end without invoices prints receipts, and
// one that sends a bad invoice is told to the cashier with nothing printed.
#include "escpos_reader.h"
#include "fixture_printer.h"
#include "fixture_server.h"
#include "models/invoice_document.h"
#include "models/json_conversions.h"
#include "models/product_model.h"
#include "pages/pos/business_customer.h"
#include "pages/pos/generate_bill.h"
#include "pages/pos/tender_state.h"
#include "printing/escpos_encoder.h"
#include "printing/invoice_receipt.h"
#include "printing/receipt_print_state.h"
#include "providers/pos_provider.h"
#include "receipt_fixture.h"
#include "reference_server.h"
#include "test_services.h"
#include "utils/auth_utils.h"
#include "utils/capabilities.h"
#include "wait.h"

#include <QProcess>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The leading 27 is the state code. Against the seller's 29 it moves the place of supply, so the
// tax becomes IGST.
const QString otherStateGstin = u"27AAPFU0939F1ZV"_s; // Maharashtra; the demo shop is in Karnataka

/// A consistent invoice of two lines at 5 % and 28 % with 10 % off, for sale S-0042.
Json sampleInvoice()
{
    // Prices include tax. The first line is 2 x 145.00 = 290.00, less 29.00 is 261.00; at 5 % that
    // is 248.57 taxable and 12.43 tax, whose odd paisa goes to CGST (6.22 and 6.21). The second is
    // 45.00 - 4.50 = 40.50, or 31.64 + 4.43 + 4.43. The totals add up the same way: 280.21 + 10.65
    // + 10.64 = 301.50. Change a figure here and the others that depend on it must follow, or the
    // "as sent" row is refused.
    return Json::parse(R"({
      "kind": "tax_invoice", "invoice_no": "TW2627/000042", "invoice_date": "2026-12-15",
      "sale_no": "S-0042", "pay": "cash",
      "seller": {"name": "Green Leaf Stores", "address": "12 MG Road\nBengaluru",
                 "gstin": "29AAFCT1234K1Z7", "state_code": "29"},
      "buyer": null, "place_of_supply": "29",
      "lines": [
        {"name": "Masala Chai 250g", "hsn": "0902", "qty": 2, "unit_price": "145.00",
         "amount": "290.00", "discount": "29.00", "taxable": "248.57", "gst_rate": "5",
         "cgst": "6.22", "sgst": "6.21", "igst": "0.00"},
        {"name": "Cola 750ml", "hsn": "2202", "qty": 1, "unit_price": "45.00",
         "amount": "45.00", "discount": "4.50", "taxable": "31.64", "gst_rate": "28",
         "cgst": "4.43", "sgst": "4.43", "igst": "0.00"}],
      "hsn_summary": [
        {"hsn": "0902", "gst_rate": "5", "taxable": "248.57", "cgst": "6.22", "sgst": "6.21",
         "igst": "0.00"},
        {"hsn": "2202", "gst_rate": "28", "taxable": "31.64", "cgst": "4.43", "sgst": "4.43",
         "igst": "0.00"}],
      "totals": {"sub_total": "335.00", "discount": "33.50", "taxable": "280.21",
                 "cgst": "10.65", "sgst": "10.64", "igst": "0.00", "total": "301.50"},
      "total_in_words": "Rupees Three Hundred One and Fifty Paise Only"})");
}

// A string member of the document as a QString. The member has to be a JSON string, since
// get<std::string> throws on any other type.
QString text(const Json &value)
{
    return JsonText::toQString(value.get<std::string>());
}

/// The printed lines of a PDF, as pdftotext lays them out, spaces collapsed.
QStringList pdfLines(const QString &path)
{
    // "-layout" keeps a table row on one text line and "-" sends the text to standard output. A
    // tool that fails or takes longer than 20 seconds gives an empty list, so callers check for
    // that before they look for anything.
    QProcess read;
    read.start(QStandardPaths::findExecutable(u"pdftotext"_s), {u"-layout"_s, path, u"-"_s});
    if (!read.waitForFinished(20000) || read.exitCode() != 0)
        return {};
    QStringList lines;
    // With runs of spaces reduced to one, a row can be compared exactly whatever the widths of its
    // columns.
    for (const QString &line : QString::fromUtf8(read.readAllStandardOutput()).split(u'\n'))
        lines.append(line.simplified());
    return lines;
}

/// The printed line that starts with `label` (a figure of the totals, not of a table above).
const EscPosPrintout::Line *startingWith(const EscPosPrintout &paper, const QString &label)
{
    // The pointer goes into `paper.lines`, so the printout has to outlive it. The first match in
    // print order wins.
    for (const EscPosPrintout::Line &line : paper.lines) {
        if (line.text.startsWith(label))
            return &line;
    }
    return nullptr;
}

// The first line that contains `part`, matched case-sensitively, or an empty string when there is
// none. Callers test for the empty string, or compare the text in a way that an empty one fails.
QString lineWith(const QStringList &lines, const QString &part)
{
    for (const QString &line : lines) {
        if (line.contains(part))
            return line;
    }
    return {};
}

} // namespace

// Two kinds of test share this class. Those that bill a sale go through `m_services` to the
// reference back end started once in initTestCase(), then fetch the stored invoice and compare it
// with what was printed. Those that need an odd or failing back end start a FixtureServer of their
// own and build separate services for it. Both kinds print on `m_printer`, whose recorded bytes
// EscPosPrintout reads back.
class TestInvoices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: settings are pointed at the temporary folder before any services are
    // built, the server has to run before the sign-in, and the product lists are fetched once
    // signed in. A step that fails ends the set-up, and Qt Test then runs none of the test
    // functions.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_settingsDir.isValid());
        ReceiptFixture::useSettingsIn(m_settingsDir);
        QVERIFY(m_printer.port() != 0);

        QString why;
        // An invalid URL means that the server did not start; `why` then carries the reason into
        // the test's output.
        const QUrl url = m_server.start(QStringLiteral(TILLWISE_SERVER_BINARY), &why);
        QVERIFY2(url.isValid(), qPrintable(why));
        m_services = makeServices(url);
        const auto answer = waitFor<NetworkUtils::Decoded>([this](QObject *ctx, auto done) {
            network().authenticateUser(ReferenceServer::contact, ReferenceServer::password, ctx,
                                       done);
        });
        QVERIFY(answer && answer->hasValue());
        QVERIFY(m_services->auth().insertDetails(answer->value()));
        // A sign-in asks the back end what it offers.
        QTRY_VERIFY(m_services->capabilities().invoice());

        // Tests name products by their text while the back end takes ids, so the first two pages
        // of the product list are turned into a map. A product beyond them cannot be rung up,
        // because ringUp() refuses a name it does not find here.
        for (int page = 1; page <= 2; ++page) {
            const auto products = waitFor<NetworkUtils::Raw>(
                [&](QObject *ctx, auto done) { network().getAllProducts(page, ctx, done); });
            QVERIFY(products && products->hasValue());
            const auto list = listFromJson<ProductsModel>(*JsonText::parse(products->value().body));
            QVERIFY(list);
            for (const ProductsModel &p : *list)
                m_productIds.insert(p.productName(), p.configProductId());
        }
    }

    // Runs before each test function and each of its data rows. Clearing the settings drops the
    // printer an earlier test saved, such as the PDF one, and the drawer kick goes back to off
    // after splitTendersWithChange() has turned it on.
    void init()
    {
        QSettings().clear();
        QSettings().setValue(u"contact"_s, ReferenceServer::contact);
        m_drawerKick = false;
        QVERIFY(m_printer.start());
    }

    // The services are released here while the server, the printer and the settings folder they
    // work with still exist.
    void cleanupTestCase() { m_services.reset(); }

    // A document that breaks any rule is refused as a whole, with the reason.
    void documentReadStrictly_data()
    {
        // Each row makes one change to the sample invoice, written as documentReadStrictly()
        // describes below. `reason` is a part of the expected error text; an empty one means that
        // the document has to be accepted.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("as sent") << QString() << QString();
        QTest::newRow("other kind") << u"/kind=\"receipt\""_s << u"\"kind\""_s;
        QTest::newRow("no invoice number") << u"/invoice_no=\"\""_s << u"invoice_no"_s;
        QTest::newRow("date not a date") << u"/invoice_date=\"2026-13-40\""_s << u"invoice_date"_s;
        // The value is right, 301.50, but money has to come as text with two decimals; the next
        // row has the right value as text with three.
        QTest::newRow("money as a number") << u"/totals/total=301.5"_s << u"\"total\""_s;
        QTest::newRow("three decimals") << u"/totals/total=\"301.500\""_s << u"\"total\""_s;
        QTest::newRow("rate not a rate") << u"/lines/0/gst_rate=\"5%\""_s << u"gst_rate"_s;
        QTest::newRow("no lines") << u"/lines=[]"_s << u"at least one line"_s;
        QTest::newRow("quantity 0") << u"/lines/1/qty=0"_s << u"qty"_s;
        QTest::newRow("quantity text") << u"/lines/1/qty=\"1\""_s << u"qty"_s;
        // Removing the member is refused, although the unchanged sample has a null buyer and is
        // accepted: a sale without a business customer has to say so.
        QTest::newRow("buyer missing") << u"/buyer"_s << u"buyer"_s;
        QTest::newRow("buyer a text") << u"/buyer=\"Acme\""_s << u"buyer"_s;
        QTest::newRow("state code of three")
            << u"/place_of_supply=\"290\""_s << u"place_of_supply"_s;
        // 248.57 + 6.23 + 6.21 = 261.01, while the line's amount less its discount is 290.00 -
        // 29.00 = 261.00.
        QTest::newRow("a line off by a paisa") << u"/lines/0/cgst=\"6.23\""_s << u"add up"_s;
        // The summary says 31.65 for HSN 2202 where the only line with that code has 31.64.
        QTest::newRow("summary off") << u"/hsn_summary/1/taxable=\"31.65\""_s << u"HSN summary"_s;
        // The parts are 280.21 + 10.65 + 10.64 = 301.50, one paisa below the stated total.
        QTest::newRow("total off") << u"/totals/total=\"301.51\""_s << u"sum of its parts"_s;
        // Nothing stands before the "=", so the whole document is replaced by an empty array.
        QTest::newRow("not an object") << u"=[]"_s << u"not a JSON object"_s;
        // Tenders are optional; when given they are read as strictly as the rest.
        const QString cash =
            uR"({"type":"cash","amount":"100.25","tendered":"500.00","change":"399.75"})"_s;
        // Builds a change that sets two tenders. The two texts have to be JSON objects already, as
        // they are pasted into the array unchanged.
        const auto tenders = [&](const QString &first, const QString &second) {
            return u"/tenders=["_s + first + u","_s + second + u"]"_s;
        };
        // Together with the cash above this pays the invoice exactly: 100.25 + 201.25 = 301.50.
        // The cash tender is consistent by itself too, as 500.00 - 100.25 = 399.75.
        const QString upi = uR"({"type":"upi","amount":"201.25","ref":"4123"})"_s;
        QTest::newRow("tenders") << tenders(cash, upi) << QString();
        QTest::newRow("tenders null") << u"/tenders=null"_s << QString();
        // 100.25 + 201.24 = 301.49, one paisa short of the total.
        QTest::newRow("tenders not adding up")
            << tenders(cash, uR"({"type":"upi","amount":"201.24"})"_s)
            << u"tenders do not add up"_s;
        QTest::newRow("change not the excess")
            << tenders(QString(cash).replace(u"399.75"_s, u"400.00"_s), upi) << u"change"_s;
        QTest::newRow("cash without change")
            << tenders(uR"({"type":"cash","amount":"100.25","tendered":"500.00"})"_s, upi)
            << u"\"change\""_s;
        // The card hands over exactly its amount, so no change would be due, and it is still
        // refused: the "tendered" member itself belongs to cash.
        QTest::newRow("card with change")
            << tenders(cash, uR"({"type":"card","amount":"201.25","tendered":"201.25"})"_s)
            << u"only a cash tender"_s;
        QTest::newRow("cheque") << tenders(cash, uR"({"type":"cheque","amount":"201.25"})"_s)
                                << u"cash, card or upi"_s;
        // An empty list is not the same as none: null is accepted above, but a list that is there
        // has to hold a tender.
        QTest::newRow("tenders empty") << u"/tenders=[]"_s << u"\"tenders\" is empty"_s;
        QTest::newRow("tenders an object") << u"/tenders={}"_s << u"tenders"_s;
    }
    void documentReadStrictly()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        Json doc = sampleInvoice();
        if (!change.isEmpty()) {
            // "/path=value" sets a member, "/path" alone removes it.
            const qsizetype eq = change.indexOf(u'=');
            // The first "=" ends the path, so a value may hold further ones. Without any "=" the
            // whole change is the path.
            const std::string path = change.left(eq < 0 ? change.size() : eq).toStdString();
            if (eq < 0)
                doc[Json::json_pointer(path).parent_pointer()].erase(
                    Json::json_pointer(path).back());
            else if (path.empty())
                doc = Json::parse(change.mid(eq + 1).toStdString());
            else
                doc[Json::json_pointer(path)] = Json::parse(change.mid(eq + 1).toStdString());
        }
        // For an accepted document a few figures are checked as well, to show that they were read
        // and not just let through: 30150 paise is 301.50 and 622 is 6.22. A refused one has to
        // give the reason of its row, as a refusal for some other cause would prove nothing.
        QString error;
        const auto read = InvoiceDocument::fromJson(doc, &error);
        if (reason.isEmpty()) {
            QVERIFY2(read, qPrintable(error));
            QCOMPARE(read->lines.size(), 2);
            QCOMPARE(read->totals.total, Money::fromPaise(30150));
            QCOMPARE(read->lines[0].cgst, Money::fromPaise(622));
            QVERIFY(!read->buyer);
            QVERIFY(!read->interState());
        } else {
            QVERIFY(!read);
            QVERIFY2(error.contains(reason), qPrintable(error));
        }
    }

    // Lines whose amounts, each a readable one, add up past 64 bits: summed naively they wrap round
    // to the zero totals the document states and it would pass as an invoice of nothing.
    void sumsPastAnyAmountRefused()
    {
        // 18,446 x 999,999,999,999,999 = 18,445,999,999,999,981,554, and adding
        // 744,073,709,570,062 gives 18,446,744,073,709,551,616, which is 2^64. A plain 64-bit sum
        // of the amounts therefore lands on 0. The three numbers belong together; changing one
        // means working out `rest` again.
        constexpr qint64 largest = 999'999'999'999'999; // 9999999999999.99
        constexpr int many = 18'446;
        // many × largest + rest is exactly 2^64.
        const Money rest = Money::fromPaise(744'073'709'570'062);
        // Each line balances alone: the discount equals the amount, which leaves nothing taxable
        // and no tax. That way a line's own check cannot refuse the document before the sums are
        // made.
        auto line = [](Money amount) {
            const std::string text = amount.toString().toStdString();
            return Json{{"name", "X"},        {"hsn", "1"},      {"qty", 1},
                        {"unit_price", text}, {"amount", text},  {"discount", text},
                        {"taxable", "0.00"},  {"gst_rate", "0"}, {"cgst", "0.00"},
                        {"sgst", "0.00"},     {"igst", "0.00"}};
        };
        Json doc = sampleInvoice();
        doc["lines"] = Json::array();
        const Json big = line(Money::fromPaise(largest));
        for (int i = 0; i < many; ++i)
            doc["lines"].push_back(big);
        doc["lines"].push_back(line(rest));
        doc["hsn_summary"] = Json::array();
        doc["totals"] =
            Json{{"sub_total", "0.00"}, {"discount", "0.00"}, {"taxable", "0.00"}, {"cgst", "0.00"},
                 {"sgst", "0.00"},      {"igst", "0.00"},     {"total", "0.00"}};
        QString error;
        QVERIFY(!InvoiceDocument::fromJson(doc, &error));
        // The reason is checked too, because the empty HSN summary or another rule could otherwise
        // refuse the document and hide a sum that wrapped.
        QVERIFY2(error.contains(u"more than any amount"_s), qPrintable(error));
    }

    // A sale of mixed rates (0, 5, 12, 18, 28 %) billed at each discount prints as the back end's
    // invoice on both rolls: its number, every HSN and rate, the taxes and a total equal to the
    // stored sale's, and no line wider than the roll.
    void billedSaleOnTheRolls_data()
    {
        // `width` is the roll in millimetres, as the printer settings take it; the test turns it
        // into columns. `discount` is in percent.
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("discount");
        QTest::newRow("58 mm, no discount") << 58 << 0.0;
        QTest::newRow("80 mm, 10 %") << 80 << 10.0;
        QTest::newRow("58 mm, 20 %") << 58 << 20.0;
    }
    void billedSaleOnTheRolls()
    {
        QFETCH(int, width);
        QFETCH(double, discount);
        const QStringList names{u"Toned Milk 500ml"_s, u"Masala Chai 250g"_s, u"Mango Drink 1L"_s,
                                u"Bath Soap 100g"_s, u"Cola 750ml"_s};
        QVERIFY(bill(names, discount));
        // The expected figures come from the back end's stored invoice, fetched separately from
        // the one the print state fetches, and not from amounts worked out here.
        const Json doc = storedInvoice(m_services->pos().order()->saleNo());
        QVERIFY(doc.is_object());
        QCOMPARE(text(doc["kind"]), u"tax_invoice"_s);

        const EscPosPrintout paper = printOnRoll(
            width, [this](ReceiptPrintState &state) { state.print(m_services->pos().order()); });
        QVERIFY2(paper.error.isEmpty(), qPrintable(paper.error));
        const int columns = width == 58 ? Receipt::columns58mm : Receipt::columns80mm;
        // Double height stretches a character only downwards, so the length of the text is the
        // width of the line in columns for every line.
        for (const EscPosPrintout::Line &line : paper.lines)
            QVERIFY2(line.text.size() <= columns, qPrintable(line.text));
        ReceiptFixture::keepSample(u"invoice-%1mm.bin"_s.arg(width), m_printer.jobs().last());

        // find() gives null when nothing matches, so the pointer is tested before its alignment is
        // read.
        QVERIFY(paper.find(u"TAX INVOICE"_s) && paper.find(u"TAX INVOICE"_s)->centered);
        QVERIFY(!paper.find(u"DUPLICATE"_s));
        QVERIFY(paper.find(u"Invoice No"_s)->text.endsWith(text(doc["invoice_no"])));
        QVERIFY(paper.find(u"GSTIN: 29AAFCT1234K1Z7"_s));
        QVERIFY(paper.find(u"29 Karnataka"_s));
        for (const Json &line : doc["lines"]) {
            QVERIFY2(paper.find(u"HSN "_s + text(line["hsn"])), line.dump().c_str());
            QVERIFY(paper.find(u"GST "_s + text(line["gst_rate"]) + u'%'));
        }
        const Json &totals = doc["totals"];
        // Looks at the start of the line, since a label may also stand within a table. With "Rs."
        // before the amount the whole figure has to match: a line that ends with "Rs.1301.50" does
        // not pass for 301.50.
        const auto endsWith = [&](const QString &label, const Json &value) {
            const EscPosPrintout::Line *line = startingWith(paper, label);
            return line && line->text.endsWith(u"Rs."_s + text(value));
        };
        QVERIFY(endsWith(u"TOTAL"_s, totals["total"]));
        QVERIFY(endsWith(u"Taxable value"_s, totals["taxable"]));
        QVERIFY(endsWith(u"CGST"_s, totals["cgst"]));
        QVERIFY(endsWith(u"SGST"_s, totals["sgst"]));
        // The sale names no business customer, so it stays within the shop's state and is taxed as
        // CGST and SGST.
        QVERIFY(!paper.find(u"IGST"_s));
        // The words can be wider than the roll, so they are wrapped as the printout wraps them and
        // the first piece is looked for.
        QVERIFY(paper.find(Receipt::wrap(text(doc["total_in_words"]), columns).first()));
        QVERIFY(paper.find(u"HSN summary"_s));

        // The total is the stored sale's, to the paisa.
        QCOMPARE(Money::fromText(text(totals["total"])), storedSaleTotal(text(doc["sale_no"])));
    }

    // The same invoice as an A4 PDF: the lines as one table, the HSN summary and the totals.
    void billedSaleAsA4Pdf()
    {
        // findExecutable() gives an empty path when the tool is missing. Without the skip,
        // pdfLines() would return nothing and the test would fail for a reason unrelated to the
        // invoice.
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; scripts/setup installs it");
        // The tea is named twice and becomes one line of quantity 2, so the row check below also
        // covers a quantity above 1 and finds the name on a single row.
        QVERIFY(bill(
            {u"Masala Chai 250g"_s, u"Masala Chai 250g"_s, u"Cola 750ml"_s, u"Toned Milk 500ml"_s},
            10));
        const QString saleNo = m_services->pos().order()->saleNo();
        const Json doc = storedInvoice(saleNo);
        QTemporaryDir folder;
        PrinterSettings settings = ReceiptFixture::shop();
        settings.kind = PrinterSettings::Kind::Pdf;
        settings.pdfFolder = folder.path();
        settings.a4 = true;
        // The print state is given no settings directly, so they have to be in the store before
        // print() is called.
        settings.save();

        ReceiptPrintState state;
        wire(state);
        QSignalSpy printed(&state, &ReceiptPrintState::printed);
        state.print(m_services->pos().order());
        QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 1, 20000);
        // The file is named after the sale, so a different sale's PDF could not be read by
        // mistake.
        const QString path = folder.filePath(u"receipt-%1.pdf"_s.arg(saleNo));
        const QStringList lines = pdfLines(path);
        QVERIFY(!lines.isEmpty());
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        ReceiptFixture::keepSample(u"invoice-a4.pdf"_s, pdf.readAll());

        QVERIFY(!lineWith(lines, u"TAX INVOICE"_s).isEmpty());
        QVERIFY(lineWith(lines, u"Invoice No"_s).endsWith(text(doc["invoice_no"])));
        // One row a line: name, HSN, quantity, price, amount, discount, taxable, rate, taxes.
        for (const Json &l : doc["lines"]) {
            const QString row = lineWith(lines, text(l["name"]));
            // The row has to equal these cells joined by single spaces, so a missing, additional
            // or swapped column fails, not just a wrong figure. The rate gets its "%" here because
            // the document holds the bare number.
            const QStringList expected{text(l["name"]),
                                       text(l["hsn"]),
                                       QString::number(l["qty"].get<int>()),
                                       text(l["unit_price"]),
                                       text(l["amount"]),
                                       text(l["discount"]),
                                       text(l["taxable"]),
                                       text(l["gst_rate"]) + u'%',
                                       text(l["cgst"]),
                                       text(l["sgst"])};
            QCOMPARE(row, expected.join(u' '));
        }
        for (const Json &r : doc["hsn_summary"]) {
            const QStringList expected{text(r["hsn"]), text(r["gst_rate"]) + u'%',
                                       text(r["taxable"]), text(r["cgst"]), text(r["sgst"])};
            QVERIFY2(lines.contains(expected.join(u' ')), qPrintable(expected.join(u' ')));
        }
        // The sheet shows the rupee sign, U+20B9, straight before the amount, where the rolls
        // print "Rs.".
        QCOMPARE(lineWith(lines, u"TOTAL"_s), u"TOTAL \u20B9"_s + text(doc["totals"]["total"]));
        QVERIFY(!lineWith(lines, text(doc["total_in_words"])).isEmpty());
        QCOMPARE(Money::fromText(text(doc["totals"]["total"])), storedSaleTotal(saleNo));
    }

    // A business customer from another state: the bill names it, the invoice has its block and
    // IGST instead of CGST and SGST.
    void businessBuyerFromAnotherState()
    {
        const BillBuyer buyer{otherStateGstin, u"Acme Traders"_s, u"Plot 4, MIDC, Pune"_s};
        QVERIFY(bill({u"Bath Soap 100g"_s, u"Cola 750ml"_s}, 10, buyer));
        const Json doc = storedInvoice(m_services->pos().order()->saleNo());
        QCOMPARE(text(doc["buyer"]["gstin"]), otherStateGstin);

        const EscPosPrintout paper = printOnRoll(
            80, [this](ReceiptPrintState &state) { state.print(m_services->pos().order()); });
        QVERIFY(paper.find(u"Bill to"_s));
        QVERIFY(paper.find(u"Acme Traders"_s));
        QVERIFY(paper.find(u"Plot 4, MIDC, Pune"_s));
        QVERIFY(paper.find(u"GSTIN: "_s + otherStateGstin));
        // The place of supply follows the buyer's state, 27, and not the shop's 29.
        QVERIFY(paper.find(u"Place of supply"_s)->text.endsWith(u"27 Maharashtra"_s));
        const EscPosPrintout::Line *igst = startingWith(paper, u"IGST"_s);
        QVERIFY(igst);
        QVERIFY(igst->text.endsWith(u"Rs."_s + text(doc["totals"]["igst"])));
        // A line reading 0.00 would satisfy the check above if the document said so too, so the
        // tax has to be more than nothing.
        QVERIFY(Money::fromText(text(doc["totals"]["igst"]))->paise() > 0);
        // find() searches the whole printout, so neither the totals nor the HSN summary may
        // mention the two taxes of a sale within the state.
        QVERIFY(!paper.find(u"CGST"_s));
        QVERIFY(!paper.find(u"SGST"_s));
    }

    // The sales list's "Print " and a second print on the bill page are reprints.
    void reprintSaysDuplicate()
    {
        QVERIFY(bill({u"Sugar"_s}, 0));
        OrderModel *order = m_services->pos().order();
        // One state serves both prints, as on the bill page: it has to remember that the order was
        // printed once for the second to become a duplicate. printOnRoll() is handed the same
        // object so that it wires it and watches its signals.
        ReceiptPrintState page;
        const EscPosPrintout first = printOnRoll(
            80, [&](ReceiptPrintState &) { page.print(order); }, &page);
        QVERIFY(first.find(u"TAX INVOICE"_s));
        QVERIFY(!first.find(u"DUPLICATE"_s));
        const EscPosPrintout again = printOnRoll(
            80, [&](ReceiptPrintState &) { page.print(order); }, &page);
        QVERIFY(again.find(u"DUPLICATE"_s));
        // This state is new and has printed nothing, so the mark can come only from printCopy().
        const EscPosPrintout fromList =
            printOnRoll(80, [order](ReceiptPrintState &state) { state.printCopy(order); });
        QVERIFY(fromList.find(u"DUPLICATE"_s)->centered);
        // A reprint also carries a "Printed" line.
        QVERIFY(fromList.find(u"Printed"_s));
        // The same figures every time.
        QCOMPARE(fromList.find(u"TOTAL"_s)->text, first.find(u"TOTAL"_s)->text);
        QCOMPARE(fromList.find(u"Invoice No"_s)->text, first.find(u"Invoice No"_s)->text);
    }

    // A back end that does not know "pos/capabilities" offers nothing: the till prints the
    // receipt, titled "Receipt", never asks for an invoice and has no business customer.
    void withoutTheCapabilityAReceipt()
    {
        FixtureServer backEnd;
        // Every request without an answer of its own gets this 404, the capabilities one included.
        backEnd.answerOthers({404, R"({"name":"Not Found","status":404})"});
        auto services = makeServices(backEnd.baseUrl());
        services->capabilities().refresh();
        // invoice() is false both before and after the answer, so there is no change to wait for.
        // The test waits until the request has arrived and then gives the answer 100 ms to be
        // handled.
        QTRY_VERIFY(!backEnd.requests().empty());
        QTest::qWait(100);
        QVERIFY(!services->capabilities().invoice());
        BusinessCustomer customer;
        customer.setCapabilities(&services->capabilities());
        QVERIFY(!customer.offered());
        // Even with a valid GSTIN entered, the bill must name no buyer when the back end offers no
        // invoices.
        customer.setGstin(otherStateGstin);
        QVERIFY(customer.billBuyer().isEmpty());

        const auto order = ReceiptFixture::order();
        // No state is given, so printOnRoll() makes a new one and wires it to these services
        // instead of the shared ones.
        const EscPosPrintout paper = printOnRoll(
            80, [&](ReceiptPrintState &state) { state.print(order.get()); }, nullptr,
            services.get());
        QVERIFY(paper.find(u"Receipt"_s) && paper.find(u"Receipt"_s)->centered);
        QVERIFY(!paper.find(u"Tax invoice"_s));
        QVERIFY(!paper.find(u"TAX INVOICE"_s));
        // The requests are checked as well as the paper: an invoice asked for and then ignored
        // would print the same receipt.
        for (const FixtureServer::Request &request : backEnd.requests())
            QVERIFY(request.target.find("invoice") == std::string::npos);
    }

    /// An answer as the transport hands it on: its body parsed once.
    static RawResponse answer(int status, const QString &body)
    {
        const QByteArray bytes = body.toUtf8();
        return {status, {}, bytes, JsonText::parse(bytes)};
    }

    // What the capabilities answer must be for invoices to be offered.
    void capabilitiesAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("invoice");
        QTest::newRow("offered") << 200 << u"{\"invoice\":true}"_s << true;
        QTest::newRow("and more") << 200 << u"{\"tenders\":true,\"invoice\":true}"_s << true;
        QTest::newRow("false") << 200 << u"{\"invoice\":false}"_s << false;
        QTest::newRow("not a boolean") << 200 << u"{\"invoice\":\"yes\"}"_s << false;
        QTest::newRow("not an object") << 200 << u"[\"invoice\"]"_s << false;
        QTest::newRow("not JSON") << 200 << u"<html>"_s << false;
        // The body would do, but the status is not 200, and that decides.
        QTest::newRow("not found") << 404 << u"{\"invoice\":true}"_s << false;
        QTest::newRow("server error") << 500 << u"{}"_s << false;
    }
    void capabilitiesAnswer()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, invoice);
        QCOMPARE(Capabilities::offersInvoice(answer(status, body)), invoice);
    }
    // Each extra is read by its own key; one not named, or not true, is not offered.
    void capabilitiesEachExtra()
    {
        using Extra = Capabilities::Extra;
        // "returns" is false, "roles" is the number 1 and not true, and "other" is no known extra.
        // That leaves invoice, tenders, shifts and summary.
        const QString body = u"{\"invoice\":true,\"tenders\":true,\"returns\":false,"
                             "\"roles\":1,\"shifts\":true,\"summary\":true,\"other\":true}"_s;
        // Compares the whole set, so an extra offered by mistake fails the test as well as one
        // left out.
        QCOMPARE(
            Capabilities::offered(answer(200, body)),
            Capabilities::Extras(Extra::Invoice | Extra::Tenders | Extra::Shifts | Extra::Summary));
    }

    // A sign-out forgets what the back end offered; a dead back end offers nothing.
    void signOutForgetsAndDeadServerOffersNothing()
    {
        FixtureServer backEnd;
        backEnd.answer("GET", "pos/capabilities", {200, R"({"invoice":true})"});
        auto services = makeServices(backEnd.baseUrl());
        // Storing the sign-in makes the services ask for the capabilities, so refresh() is not
        // called here.
        QVERIFY(services->auth().insertDetails(Json{{"auth_key", "k1"},
                                                    {"userId", 1},
                                                    {"contact", "1"},
                                                    {"email", ""},
                                                    {"username", ""},
                                                    {"profilePic", ""}}));
        QTRY_VERIFY(services->capabilities().invoice());
        // Checked straight after, without waiting: the offer has to be gone as soon as the details
        // are.
        services->auth().clearDetails();
        QVERIFY(!services->capabilities().invoice());

        // The last value makes the server hang up instead of answering, and this replaces the
        // answer given above.
        backEnd.answer("GET", "pos/capabilities", {200, {}, {}, {}, true});
        services->capabilities().refresh();
        // The sign-in made the first request and refresh() the second. The offer was already gone
        // before, so the short wait gives a wrong "true" time to show up.
        QTRY_VERIFY(backEnd.requests().size() >= 2);
        QTest::qWait(200);
        QVERIFY(!services->capabilities().invoice());
    }

    // An invoice that cannot be had is a failure the cashier sees, with nothing printed; "Try
    // again" fetches it again. A sale billed before the back end issued invoices has none and
    // prints its receipt.
    void invoiceNotHad_data()
    {
        // `problem` is the text expected after the common "not printed" prefix; an empty one means
        // that the receipt is printed instead. `hangUp` drops the connection and `delayMs` holds
        // the answer back.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("malformed document")
            << 200 << u"{\"kind\":\"tax_invoice\",\"lines\":[]}"_s << false
            << u"the back end's invoice cannot be read"_s << 0;
        QTest::newRow("not JSON") << 200 << u"<html>"_s << false
                                  << u"the back end's invoice cannot be read"_s << 0;
        // The document is consistent in itself but names sale S-9 while S-0042 was asked for, so a
        // sale can never print another one's invoice.
        QTest::newRow("another sale's")
            << 200 << QString::fromStdString(sampleInvoice().dump()).replace(u"S-0042"_s, u"S-9"_s)
            << false << u"the back end's invoice cannot be read"_s << 0;
        QTest::newRow("server error") << 500 << u"{}"_s << false
                                      << u"the back end did not give the invoice (HTTP 500)"_s << 0;
        QTest::newRow("hung up") << 200 << QString() << true
                                 << u"the invoice could not be fetched from the back end"_s << 0;
        // Of these rows this is the one that falls back to the receipt. The 404 in the next row is
        // a failure, as it does not say that the sale has no invoice.
        QTest::newRow("billed before invoices")
            << 409 << u"{\"error\":\"not_invoiced\"}"_s << false << QString() << 0;
        QTest::newRow("sale unknown") << 404 << u"{\"error\":\"not_found\"}"_s << false
                                      << u"the back end did not give the invoice (HTTP 404)"_s << 0;
        // The answer is a good one but comes three seconds after the shortest timeout has run out,
        // so the till has given up by then.
        QTest::newRow("never answered")
            << 200 << QString::fromStdString(sampleInvoice().dump()) << false
            << u"the back end did not send the invoice in time"_s
            << (NetworkConfiguration::minTimeoutSeconds + 3) * 1000;
    }
    void invoiceNotHad()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, hangUp);
        QFETCH(QString, problem);
        QFETCH(int, delayMs);
        FixtureServer backEnd;
        backEnd.answer("GET", "pos/capabilities", {200, R"({"invoice":true})"});
        // The target carries the number of the fixture order, S-0042; with another number this
        // answer would not be the one served.
        backEnd.answer("GET", "pos/invoice?saleno=S-0042",
                       {status, body.toStdString(), "application/json", {}, hangUp, delayMs});
        // The shortest wait the settings allow, so that an answer that never comes ends soon.
        NetworkConfiguration network = NetworkConfiguration::forBaseUrl(backEnd.baseUrl());
        network.timeoutSeconds = NetworkConfiguration::minTimeoutSeconds;
        auto services = makeServices(network);
        services->capabilities().refresh();
        QTRY_VERIFY(services->capabilities().invoice());
        // printOnRoll() is not used here, because it waits for a job and in most rows none may
        // come.
        saveRoll(80);
        const auto order = ReceiptFixture::order();
        // Jobs are counted from here, so those of earlier tests do not matter.
        const qsizetype before = m_printer.jobs().size();

        ReceiptPrintState state;
        wire(state, services.get());
        QSignalSpy printed(&state, &ReceiptPrintState::printed);
        state.print(order.get());
        if (problem.isEmpty()) {
            QVERIFY(m_printer.waitForJobs(int(before) + 1));
            const EscPosPrintout paper = EscPosPrintout::read(m_printer.jobs().last());
            QVERIFY(paper.find(u"Receipt"_s));
            QVERIFY(!paper.find(u"TAX INVOICE"_s));
            return;
        }
        // The 15 seconds have to be longer than the shortest timeout, or the row that never
        // answers would fail here before the till gives up.
        QTRY_COMPARE_WITH_TIMEOUT(state.failureText(),
                                  ReceiptPrintState::notPrintedPrefix + problem, 15000);
        QVERIFY(!state.busy());
        // Leaves time for a job that should not come, since its absence cannot be waited for.
        QTest::qWait(100);
        QCOMPARE(m_printer.jobs().size(), before);
        QCOMPARE(printed.size(), 0);

        // The back end now has a good invoice. retry() takes no order, so the state has to have
        // kept the one that failed, and a success has to clear the failure text.
        backEnd.answer("GET", "pos/invoice?saleno=S-0042", {200, sampleInvoice().dump()});
        state.retry();
        QVERIFY(m_printer.waitForJobs(int(before) + 1));
        QTRY_COMPARE(printed.size(), 1);
        QVERIFY(state.failureText().isEmpty());
        const EscPosPrintout paper = EscPosPrintout::read(m_printer.jobs().last());
        QVERIFY(paper.find(u"TAX INVOICE"_s));
        QVERIFY(paper.find(u"TW2627/000042"_s));
    }

    // The widest names and amounts stay within every width, the sheet's too.
    void nothingWiderThanThePaper_data()
    {
        QTest::addColumn<int>("columns");
        QTest::newRow("58 mm") << int(Receipt::columns58mm);
        QTest::newRow("80 mm") << int(Receipt::columns80mm);
        QTest::newRow("A4") << InvoiceReceipt::columnsA4;
    }
    void nothingWiderThanThePaper()
    {
        QFETCH(int, columns);
        Json doc = sampleInvoice();
        doc["lines"][0]["name"] = ReceiptFixture::longName;
        doc["lines"][0]["hsn"] = "09021090";
        // The buyer is in the seller's state, 29, so the place of supply and the CGST and SGST of
        // the sample still fit. The address is 200 letters without a space, which can be kept
        // within the paper only by breaking inside a word.
        doc["buyer"] = Json{{"gstin", "29ABCDE1234F1ZW"},
                            {"name", ReceiptFixture::longName},
                            {"address", std::string(200, 'x')}};
        const auto invoice = InvoiceDocument::fromJson(doc);
        QVERIFY(invoice);
        ReceiptFacts facts;
        // Marks the print as a copy, which brings in the "DUPLICATE" line checked at the end.
        facts.copy = true;
        const Receipt receipt = InvoiceReceipt::forInvoice(*invoice, facts, columns, false);
        for (const ReceiptLine &line : receipt.lines())
            QVERIFY2(line.text.size() <= columns, qPrintable(line.text));
        // Wrapping splits the long name over several lines. simplified() turns the line breaks and
        // padding into single spaces, so the name can be found whole and nothing of it was cut
        // off.
        const QString all = receipt.plainText().simplified();
        QVERIFY(all.contains(QString::fromLatin1(ReceiptFixture::longName)));
        QVERIFY(all.contains(u"09021090"_s));
        QVERIFY(all.contains(u"DUPLICATE"_s));
    }

    // A split cash and UPI sale with change, billed from the bill page's state against the real
    // back end: the stored sale, its invoice, the tenders and the roll agree to the paisa.
    void splitTendersWithChange()
    {
        QVERIFY(m_services->capabilities().tenders());
        // The two states are connected by hand here: both work on the same order, and the bill
        // page asks the tenders for what was paid.
        GenerateBillState page;
        TenderState tenders;
        page.setPos(&m_services->pos());
        tenders.setPos(&m_services->pos());
        tenders.setCapabilities(&m_services->capabilities());
        page.setTenders(&tenders);
        QVERIFY(ringUp({u"Masala Chai 250g"_s, u"Masala Chai 250g"_s, u"Cola 750ml"_s}));
        m_services->pos().addDiscountToOrder(10);
        // 2 x 145.00 + 45.00 = 335.00, and 10 % off leaves 301.50.
        const Money total = m_services->pos().order()->totalAmount();
        QCOMPARE(total.toString(), u"301.50"_s);

        tenders.addTender(u"upi"_s);
        // Tender 0 is the cash one that is there from the start. Its amount is never set: giving
        // UPI 201.25 leaves it 301.50 - 201.25 = 100.25, and with 500 handed over the change is
        // 399.75.
        tenders.setAmount(1, u"201.25"_s);
        tenders.setRef(1, u"412345678901"_s);
        tenders.setTendered(0, u"500"_s);
        QCOMPARE(tenders.change().toString(), u"399.75"_s);
        QVERIFY(page.canConfirm());
        // Billing goes on after this call returns, so the refusal and the status are read once
        // billing() has gone back to false.
        page._generateBill();
        QTRY_VERIFY(!page.billing());
        QVERIFY2(page.refusal().isEmpty(), qPrintable(page.refusal()));
        QCOMPARE(m_services->pos().order()->saleStatus(), u"invoiced"_s);

        const QString saleNo = m_services->pos().order()->saleNo();
        const Json stored = storedInvoice(saleNo);
        QString why;
        // Reading the stored document with the strict reader also checks that its tenders add up
        // to the total and that the change is right.
        const auto doc = InvoiceDocument::fromJson(stored, &why);
        QVERIFY2(doc, qPrintable(why));
        QCOMPARE(doc->pay, u"split"_s);
        QCOMPARE(doc->tenders.size(), 2);
        QCOMPARE(doc->tenders[0].amount.toString(), u"100.25"_s);
        QCOMPARE(doc->tenders[0].tendered->toString(), u"500.00"_s);
        QCOMPARE(doc->tenders[0].change->toString(), u"399.75"_s);
        QCOMPARE(doc->tenders[1].type, u"upi"_s);
        QCOMPARE(doc->tenders[1].ref, u"412345678901"_s);
        QCOMPARE(doc->totals.total, total);
        QCOMPARE(storedSaleTotal(saleNo), std::optional<Money>(total));

        // Cash went into the drawer, though the sale is "split": the drawer opens.
        m_drawerKick = true;
        const EscPosPrintout paper = printOnRoll(
            58, [this](ReceiptPrintState &state) { state.print(m_services->pos().order()); });
        QVERIFY2(paper.error.isEmpty(), qPrintable(paper.error));
        // The kick comes before anything is printed, so the job has to begin with its bytes.
        QVERIFY(m_printer.jobs().last().startsWith(EscPosEncoder::drawerKick()));
        for (const EscPosPrintout::Line &line : paper.lines)
            QVERIFY2(line.text.size() <= Receipt::columns58mm, qPrintable(line.text));
        // Some line starts with the label and ends with the amount ("Cashier" starts with "Cash").
        const auto endsWith = [&](const QString &label, const QString &value) {
            // Goes through all lines and does not stop at the first with the label, as
            // startingWith() would.
            return std::any_of(paper.lines.begin(), paper.lines.end(), [&](const auto &line) {
                return line.text.startsWith(label) && line.text.endsWith(u"Rs."_s + value);
            });
        };
        QVERIFY(paper.find(u"Split"_s));
        QVERIFY(endsWith(u"Cash"_s, u"100.25"_s));
        QVERIFY(endsWith(u"  Tendered"_s, u"500.00"_s));
        QVERIFY(endsWith(u"UPI"_s, u"201.25"_s));
        QVERIFY(paper.find(u"Ref 412345678901"_s));
        QVERIFY(endsWith(u"Change"_s, u"399.75"_s));
    }

    // Tenders the back end will not take bill nothing: the refusal is told and the order stays
    // a draft, which then bills once the tenders are right.
    void refusedTendersKeepTheDraft_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("error");
        // 44.99 is a paisa below the 45.00 due, though the 50.00 handed over would cover it. In
        // the next row the amount is right but the cash handed over is a paisa short. Each row
        // thus meets one rule alone.
        QTest::newRow("short of the total") << u"44.99"_s << u"50.00"_s << u"tenders_mismatch"_s;
        QTest::newRow("cash handed over short") << u"45.00"_s << u"44.99"_s << u"tendered_short"_s;
    }
    void refusedTendersKeepTheDraft()
    {
        QFETCH(QString, amount);
        QFETCH(QString, tendered);
        QFETCH(QString, error);
        PosProvider &pos = m_services->pos();
        QVERIFY(ringUp({u"Cola 750ml"_s}));
        QCOMPARE(pos.order()->totalAmount().toString(), u"45.00"_s);
        // Bills the current order with a single cash tender and waits up to 10 seconds. The result
        // holds whether it was billed and what the back end said if not; it is empty when no
        // answer came.
        const auto billWith = [&](const QString &part, const QString &given) {
            std::optional<std::pair<bool, Json>> result;
            pos.generateBill(
                {}, {BillTender{u"cash"_s, *Money::fromText(part), Money::fromText(given), {}}},
                [&](bool billed, const Json &refusal) { result.emplace(billed, refusal); });
            return spinUntilSet(result, 10000);
        };
        const auto refused = billWith(amount, tendered);
        QVERIFY(refused);
        QVERIFY(!refused->first);
        QCOMPARE(refused->second.value("error", ""), error.toStdString());
        QVERIFY(GenerateBillState::refusalText(refused->second).startsWith(u"Bill refused: "_s));
        QCOMPARE(pos.order()->saleStatus(), u"draft"_s);
        // storedInvoice() gives null for a sale without an invoice, so the refused attempt left
        // none behind.
        QVERIFY(storedInvoice(pos.order()->saleNo()).is_null());

        // Bills the same order, without ringing it up again: 45.00 paid out of 50.00.
        const auto billed = billWith(u"45.00"_s, u"50.00"_s);
        QVERIFY(billed && billed->first);
        QCOMPARE(pos.order()->saleStatus(), u"invoiced"_s);
        QCOMPARE(pos.order()->payType(), u"cash"_s);
    }

private:
    NetworkUtils &network() const { return m_services->network(); }

    /// Rings up a sale of `names` (one line per name, repeats add to it) and bills it.
    bool bill(const QStringList &names, double discount, const BillBuyer &buyer = {})
    {
        // False as soon as a step fails. The discount and pay type are set on the open order
        // before it is billed, and afterwards the sale is still the provider's current order,
        // which is where the tests read its number.
        PosProvider &pos = m_services->pos();
        if (!ringUp(names))
            return false;
        pos.addDiscountToOrder(discount);
        pos.addPayType(u"cash"_s);
        return complete([&](auto done) { pos.generateBill(buyer, done); }) == true &&
               pos.order()->saleStatus() == u"invoiced"_s;
    }

    /// Opens an order of `names` (one line per name, repeats add to it).
    bool ringUp(const QStringList &names)
    {
        PosProvider &pos = m_services->pos();
        const auto created = waitFor<NetworkUtils::Strict>([this](QObject *ctx, auto done) {
            network().createOrderPost(u"9876512345"_s, u"Walk-in"_s, ctx, done);
        });
        if (!created || !created->hasValue() || !pos.createOrder(created->value()))
            return false;
        // The items are added one at a time, each waited for before the next. The name is looked
        // up with contains() first, since operator[] would quietly insert an id of 0 for an
        // unknown one.
        for (const QString &name : names) {
            if (!m_productIds.contains(name) ||
                complete([&](auto done) { pos.addItemToOrder(m_productIds[name], done); }) != true)
                return false;
        }
        return true;
    }

    // The invoice as the back end keeps it. No answer, a status other than 200 and a body that is
    // not JSON all give a null value, so callers check the type before they read members.
    Json storedInvoice(const QString &saleNo)
    {
        const auto answer = waitFor<NetworkUtils::Raw>(
            [&](QObject *ctx, auto done) { network().getInvoice(saleNo, ctx, done); });
        if (!answer || !answer->hasValue() || answer->value().statusCode != 200)
            return {};
        return JsonText::parse(answer->value().body).value_or(Json());
    }

    /// The total of the sale as the sales list has it.
    std::optional<Money> storedSaleTotal(const QString &saleNo)
    {
        // Reads the first page of the list only, so the sale has to be on it. A sale that is not
        // there gives no value, which never equals an amount in the callers' comparisons.
        const auto page = waitFor<NetworkUtils::Raw>(
            [this](QObject *ctx, auto done) { network().getSalesList(1, ctx, done); });
        const auto orders =
            page && page->hasValue() ? JsonText::parse(page->value().body) : std::nullopt;
        if (!orders)
            return std::nullopt;
        for (const Json &object : *orders) {
            const auto order = OrderModel::fromJson(object);
            if (order && order->saleNo() == saleNo)
                return order->totalAmount();
        }
        return std::nullopt;
    }

    // Connects a print state to `services`, or to the shared ones when none are given. The
    // properties are set by name, and QObject accepts an unknown name as a new dynamic property
    // without complaint, so these have to match the names the state declares.
    void wire(ReceiptPrintState &state, AppServices *services = nullptr)
    {
        AppServices &s = services ? *services : *m_services;
        state.setProperty("capabilities", QVariant::fromValue(&s.capabilities()));
        state.setProperty("network", QVariant::fromValue(&s.network()));
    }

    // Stores the fixture printer as a network printer on this machine with a roll of `width`
    // millimetres. It has to run before a print starts, and it takes the drawer kick from
    // `m_drawerKick`.
    void saveRoll(int width)
    {
        PrinterSettings settings = ReceiptFixture::shop();
        settings.address = u"127.0.0.1"_s;
        settings.port = m_printer.port();
        settings.width = width;
        settings.drawerKick = m_drawerKick;
        settings.save();
    }

    /// Prints through `state` (a fresh one when none is given) on the fixture printer and reads
    /// what it got.
    EscPosPrintout printOnRoll(int width, const std::function<void(ReceiptPrintState &)> &press,
                               ReceiptPrintState *state = nullptr, AppServices *services = nullptr)
    {
        saveRoll(width);
        ReceiptPrintState fresh;
        ReceiptPrintState &used = state ? *state : fresh;
        // `services` counts only for a fresh state; one passed in is wired to the shared services.
        if (!state)
            wire(used, services);
        else
            wire(used);
        // The job count and the signal spy are set up before `press` runs, so a print that
        // finishes at once is not missed.
        const qsizetype before = m_printer.jobs().size();
        QSignalSpy printed(&used, &ReceiptPrintState::printed);
        press(used);
        // A failure ends the wait early instead of using up the 20 seconds. After a success the
        // job may still be on its way to the fixture printer, so its arrival is waited for
        // separately.
        if (!QTest::qWaitFor([&] { return printed.size() == 1 || !used.failureText().isEmpty(); },
                             20000) ||
            !m_printer.waitForJobs(int(before) + 1)) {
            qWarning() << "not printed:" << used.failureText();
            // An empty printout has no lines and no error, so it is the callers' find() checks
            // that fail.
            return {};
        }
        return EscPosPrintout::read(m_printer.jobs().last());
    }

    // Members are destroyed in reverse order, so the services go before the server, the printer
    // and the settings folder. Keep `m_services` below them.
    QTemporaryDir m_settingsDir;
    FixturePrinter m_printer;
    ReferenceServer m_server;
    std::unique_ptr<AppServices> m_services;
    /// Rolls are saved with the cash drawer kick on.
    bool m_drawerKick = false;
    // Product name to id, filled once in initTestCase() and read by ringUp().
    QHash<QString, int> m_productIds;
};

QTEST_MAIN(TestInvoices)
#include "tst_invoices.moc"
