/*
 * Drives the add and edit forms for categories and products without a user interface: values go in
 * through setValue(), submit() checks them, and errors(), saveError() or the saved signal tells
 * the result. The check tests need no network, since a rejected form sends nothing. The save tests
 * run against a local HTTP server and wait on the event loop, because submit() only starts the
 * request. Forms are table-driven for single fields and scripted for whole saves.
 */
#include "catalogue_fixture.h"
#include "models/category_model.h"
#include "models/product_model.h"
#include "pages/categories/categories_add_edit.h"
#include "pages/products/products_add_edit.h"
#include "utils/network_utils.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace CatalogueFixture;

namespace {

QVariant categoryRecord()
{
    // category() fills in each member the reader requires, so there is a record to dereference. Id
    // 7 is the one the server answers for in the edit test.
    return QVariant::fromValue(*CategoriesModel::fromJson(category(7, "Drinks", 2)));
}

QVariant productRecord(int categoryId = 3)
{
    // This gives product id 30 and config id 130. A category id of 0 makes a product that has no
    // category.
    Json json = product(130, "Tea");
    json["price"] = "120";
    json["category_id"] = std::to_string(categoryId);
    return QVariant::fromValue(*ProductsModel::fromJson(json));
}

/// A product form that passes every check.
void fillProduct(ProductsAddEditPageState &form)
{
    // productChecks() starts from this form and spoils one field at a time, so each value here
    // must pass its check. Unit 0 is a real choice, not a missing one.
    form.setValue(u"productname"_s, u"Green Tea"_s);
    form.setValue(u"productcategory"_s, 3);
    form.setValue(u"productunit"_s, 0);
    form.setValue(u"productprice"_s, u"12.5"_s);
    form.setValue(u"productsku"_s, u"GT-1"_s);
}

Json body(const FixtureServer::Request &request)
{
    return Json::parse(request.body);
}

QString text(const Json &json)
{
    // Dumping keeps the quotes of a JSON string, so a comparison can tell the text "3" from the
    // number 3.
    return QString::fromStdString(json.dump());
}

} // namespace

class TestCatalogueEditors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode points Qt's standard paths at separate test folders, which keeps the user's own
    // settings and data out of these tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void categoryChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QVariantMap>("errors");
        const QString tooLong = u"Value must have a length less than or equal to 50"_s;
        QTest::newRow("empty form")
            << u""_s << u""_s << u""_s
            << QVariantMap{{u"categoryname"_s, u"Category name cannot be empty"_s},
                           {u"categorystatus"_s, u"Status cannot be empty"_s}};
        // A name made of spaces counts as empty, so the check has to ignore blanks at the ends.
        QTest::newRow("blanks only")
            << u"   "_s << u"Active"_s << u""_s
            << QVariantMap{{u"categoryname"_s, u"Category name cannot be empty"_s}};
        // The limit is inclusive: 51 characters fail and 50 pass in the next row.
        QTest::newRow("51 characters") << QString(51, u'a') << u"Inactive"_s << u""_s
                                       << QVariantMap{{u"categoryname"_s, tooLong}};
        QTest::newRow("50 characters pass")
            << QString(50, u'a') << u"Active"_s << u""_s << QVariantMap{};
        // A status outside the known ones gets the same message as no status at all.
        QTest::newRow("unknown status")
            << u"Tea"_s << u"Maybe"_s << u""_s
            << QVariantMap{{u"categorystatus"_s, u"Status cannot be empty"_s}};
        QTest::newRow("description of 256")
            << u"Tea"_s << u"Active"_s << QString(256, u'x')
            << QVariantMap{{u"categorydescription"_s,
                            u"Value must have a length less than or equal to 255"_s}};
        QTest::newRow("a number is a description")
            << u"Tea"_s << u"Active"_s << u"9000"_s << QVariantMap{};
    }
    void categoryChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, status);
        QFETCH(QString, description);
        QFETCH(QVariantMap, errors);
        CategoriesAddEditPageState form; // no back end: a passing form says it could not save
        form.setValue(u"categoryname"_s, name);
        form.setValue(u"categorystatus"_s, status);
        form.setValue(u"categorydescription"_s, description);
        // submit() returns false in each row, either because a check failed or because there is no
        // network to save through. The two comparisons below tell these cases apart.
        QVERIFY(!form.submit());
        QCOMPARE(form.errors(), errors);
        // Exactly one kind of message may be present: a form with field errors has no save error,
        // and a form that passes has one.
        QCOMPARE(form.saveError().isEmpty(), !errors.isEmpty());
    }

    void productChecks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("error");
        const auto tooLong = [](int n) {
            return u"Value must have a length less than or equal to %1"_s.arg(n);
        };
        QTest::newRow("name empty")
            << u"productname"_s << QVariant(u" "_s) << u"Product name cannot be empty"_s;
        QTest::newRow("name 51") << u"productname"_s << QVariant(QString(51, u'n')) << tooLong(50);
        // -1 means that nothing is chosen, for categories and units alike. 0 is a valid unit, as
        // the row after next shows.
        QTest::newRow("no category")
            << u"productcategory"_s << QVariant(-1) << u"Category cannot be empty"_s;
        QTest::newRow("no unit") << u"productunit"_s << QVariant(-1) << u"Unit cannot be empty"_s;
        QTest::newRow("unit 0 stands") << u"productunit"_s << QVariant(0) << QString();
        QTest::newRow("price empty")
            << u"productprice"_s << QVariant(u""_s) << u"Product Price cannot be empty"_s;
        // Zero has to be recognised by value, since it can be typed with any number of digits and
        // with or without a leading one.
        for (const char *zero : {"0", "00", "0.0", ".00", "0.00"})
            QTest::addRow("price %s", zero)
                << u"productprice"_s << QVariant(QString::fromLatin1(zero))
                << u"Price cannot be zero or negative"_s;
        QTest::newRow("price 0.5") << u"productprice"_s << QVariant(u"0.5"_s) << QString();
        // The limit of 8 counts characters, not digits: "123456.78" has nine with its point.
        QTest::newRow("price of 9") << u"productprice"_s << QVariant(u"123456.78"_s) << tooLong(8);
        QTest::newRow("sku empty")
            << u"productsku"_s << QVariant(u""_s) << u"Product sku is required"_s;
        QTest::newRow("sku 11") << u"productsku"_s << QVariant(QString(11, u's')) << tooLong(10);
        QTest::newRow("sku 10") << u"productsku"_s << QVariant(QString(10, u's')) << QString();
        QTest::newRow("hsn letters")
            << u"producthsncode"_s << QVariant(u"12AB"_s) << u"Value must be numeric."_s;
        QTest::newRow("hsn digits") << u"producthsncode"_s << QVariant(u"1234"_s) << QString();
        // This value is numeric but too long, so the length check applies after the digits have
        // passed.
        QTest::newRow("hsn 9") << u"producthsncode"_s << QVariant(u"123456789"_s) << tooLong(8);
        QTest::newRow("barcode 13")
            << u"productbarcode"_s << QVariant(QString(13, u'1')) << QString();
        QTest::newRow("barcode 14")
            << u"productbarcode"_s << QVariant(QString(14, u'1')) << tooLong(13);
        QTest::newRow("description 256")
            << u"productdescription"_s << QVariant(QString(256, u'd')) << tooLong(255);
    }
    void productChecks()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, error);
        ProductsAddEditPageState form;
        fillProduct(form);
        // The tested value must be set after fillProduct(), which would otherwise overwrite it.
        // The other fields are valid, so an error can belong to this key alone.
        form.setValue(key, value);
        form.submit();
        // An empty text in the table means that the whole form must pass. Comparing the full map
        // also catches errors on other fields.
        const QVariantMap expected = error.isEmpty() ? QVariantMap{} : QVariantMap{{key, error}};
        QCOMPARE(form.errors(), expected);
    }

    void emptyProductFormNamesEveryRequiredField()
    {
        ProductsAddEditPageState form;
        QVERIFY(!form.submit());
        // QVariantMap keeps its keys sorted, so the expected list is alphabetical and not in the
        // order of the form.
        QCOMPARE(form.errors().keys(),
                 (QStringList{u"productcategory"_s, u"productname"_s, u"productprice"_s,
                              u"productsku"_s, u"productunit"_s}));
    }

    void priceFilterKeepsTheLongestValidBeginning_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Extra decimals are cut, not rounded: 12.345 keeps 12.34.
        QTest::newRow("two decimals") << u"12.345"_s << u"12.34"_s;
        QTest::newRow("second point") << u"1.2.3"_s << u"1.2"_s;
        // The filter keeps a beginning of the text and does not skip over bad characters. A letter
        // or sign in first place therefore leaves nothing, and "12a3" keeps 12, not 123.
        QTest::newRow("letter first") << u"a12"_s << u""_s;
        QTest::newRow("letter inside") << u"12a3"_s << u"12"_s;
        QTest::newRow("leading point") << u".5"_s << u".5"_s;
        QTest::newRow("sign") << u"-5"_s << u""_s;
        QTest::newRow("plain") << u"120"_s << u"120"_s;
    }
    void priceFilterKeepsTheLongestValidBeginning()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(ProductsAddEditPageState::filterPrice(typed), kept);
        ProductsAddEditPageState form;
        form.setValue(u"productprice"_s, typed);
        // The form applies the same filter inside setValue(), so a page cannot store a price that
        // the filter would cut.
        QCOMPARE(form.values().value(u"productprice"_s).toString(), kept);
    }

    void modesFollowTheArgument()
    {
        CategoriesAddEditPageState category;
        QVERIFY(!category.editing());
        QCOMPARE(category.title(true), u"Add Category"_s);
        category.setRecord(categoryRecord());
        QVERIFY(category.editing());
        // With true the title of an edit form carries the record's name, and with false it stays
        // general.
        QCOMPARE(category.title(true), u"Edit Category-Drinks"_s);
        QCOMPARE(category.title(false), u"Edit Category"_s);
        QCOMPARE(category.values(), (QVariantMap{{u"categoryname"_s, u"Drinks"_s},
                                                 {u"categorystatus"_s, u"Active"_s},
                                                 {u"categorydescription"_s, u"about Drinks"_s}}));
        category.setValue(u"categoryname"_s, u"Changed"_s);
        // While editing, reset() goes back to the values of the record and not to an empty form.
        category.reset();
        QCOMPARE(category.values().value(u"categoryname"_s).toString(), u"Drinks"_s);
        // A value that is not a category record puts the form back into add mode.
        category.setRecord(QVariant(u"junk"_s));
        QVERIFY(!category.editing());

        ProductsAddEditPageState product;
        QCOMPARE(product.title(false), u"Add Product"_s);
        QCOMPARE(product.values().value(u"productcategory"_s).toInt(), -1);
        product.setRecord(productRecord(0));
        QCOMPARE(product.title(true), u"Edit Product-Tea"_s);
        // The record's price "120" appears in the form as "120.0", in the short text form and not
        // with the two decimals of the amount.
        QCOMPARE(product.values().value(u"productprice"_s).toString(), u"120.0"_s);
        QCOMPARE(product.values().value(u"productunit"_s).toInt(), 0);
        // A product without a category must get one before it is saved.
        QCOMPARE(product.values().value(u"productcategory"_s).toInt(), -1);
        QVERIFY(!product.submit());
        QCOMPARE(product.errors().keys(), QStringList{u"productcategory"_s});
    }

    void categoryAddAndEditSendAndHandBack()
    {
        FixtureServer server;
        // The answers must be in place before submit(). The record returned has id 12, which the
        // form never had, so the check below proves that the signal carries the server's record
        // and not the typed values.
        server.answer("POST", "categories", {201, category(12, "Snacks").dump()});
        server.answer("PUT", "categories/7", {200, category(7, "Cold Drinks").dump()});
        auto services = makeServices(server.baseUrl());

        CategoriesAddEditPageState add;
        add.setNetwork(&services->network());
        // The spy has to be connected before submit(), or it could miss the signal.
        QSignalSpy added(&add, &CatalogueEditorState::saved);
        add.setValue(u"categoryname"_s, u"Snacks"_s);
        add.setValue(u"categorystatus"_s, u"Active"_s);
        QVERIFY(add.submit());
        // submit() returned true because the request has started, not because the record is saved.
        // saving() stays true until the answer has been handled.
        QVERIFY(add.saving());
        QVERIFY(!add.submit()); // one at a time
        // QTRY_COMPARE runs the event loop while it waits, which lets the answer arrive. A plain
        // QCOMPARE would look too early.
        QTRY_COMPARE(added.size(), 1);
        QVERIFY(!add.saving());
        QCOMPARE(added[0][0].value<CategoriesModel>().categoryId(), 12);
        const auto post = server.requests().back();
        // The whole body is compared, so an added or missing member fails. The description was
        // never set and is still sent, as an empty text.
        QCOMPARE(body(post),
                 (Json{{"categoryname", "Snacks"}, {"status", "Active"}, {"description", ""}}));

        CategoriesAddEditPageState edit;
        edit.setNetwork(&services->network());
        edit.setRecord(categoryRecord());
        QSignalSpy edited(&edit, &CatalogueEditorState::saved);
        edit.setValue(u"categoryname"_s, u"Cold Drinks"_s);
        QVERIFY(edit.submit());
        QTRY_COMPARE(edited.size(), 1);
        QCOMPARE(edited[0][0].value<CategoriesModel>().categoryName(), u"Cold Drinks"_s);
        QVERIFY(server.requests().back().method == "PUT");
    }

    void productAddAndEditSendAndHandBack()
    {
        FixtureServer server;
        // Products come back as an array with one record, unlike categories, which come back as a
        // bare object.
        server.answer("POST", "products", {201, Json::array({product(140, "Green Tea")}).dump()});
        server.answer("PUT", "products/30", {200, Json::array({product(130, "Tea")}).dump()});
        auto services = makeServices(server.baseUrl());

        ProductsAddEditPageState add;
        add.setNetwork(&services->network());
        QSignalSpy added(&add, &CatalogueEditorState::saved);
        fillProduct(add);
        QVERIFY(add.submit());
        QTRY_COMPARE(added.size(), 1);
        QCOMPARE(added[0][0].value<ProductsModel>().configProductId(), 140);
        const Json sent = body(server.requests().back());
        QCOMPARE(text(sent["price"]), u"\"12.5\""_s);
        // The category and the unit were set as integers and are sent as text, in the way the back
        // end writes ids itself. Unit 0 is sent too and not left out.
        QCOMPARE(text(sent["category"]), u"\"3\""_s);
        QCOMPARE(text(sent["product_unit"]), u"\"0\""_s);

        ProductsAddEditPageState edit;
        edit.setNetwork(&services->network());
        edit.setRecord(productRecord());
        QSignalSpy edited(&edit, &CatalogueEditorState::saved);
        // An edit can be sent with nothing changed, as the loaded values already pass the checks.
        QVERIFY(edit.submit());
        QTRY_COMPARE(edited.size(), 1);
        const auto put = server.requests().back();
        QVERIFY(put.method == "PUT");
        // Two ids are in play: the answer is registered under product id 30 in the address, while
        // the body carries config id 130.
        QCOMPARE(text(body(put)["configproductid"]), u"\"130\""_s);
        QCOMPARE(text(body(put)["price"]), u"\"120.0\""_s);
    }

    // The form stays as typed and the page says why it did not save.
    void failedSavesKeepTheForm_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<QString>("message");
        const QString standard = CatalogueEditorState::saveFailed;
        // Status and body are fillers here, because the connection is dropped instead of answered.
        QTest::newRow("no answer") << 0 << QByteArray() << true << standard;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << false << standard;
        QTest::newRow("refusal with a message")
            << 422 << QByteArray(R"({"status":422,"error":"invalid","message":"the SKU is taken"})")
            << false << u"the SKU is taken"_s;
        // A refusal may also be an array, and the message is then taken from its element.
        QTest::newRow("array of refusals")
            << 422 << QByteArray(R"([{"field":"sku","message":"SKU must be unique"}])") << false
            << u"SKU must be unique"_s;
        // A status of 200 is not enough: the first element has to convert to a product, and an
        // object with just "ok" lacks what a saved one needs.
        QTest::newRow("element 0 is not a product")
            << 200 << QByteArray(R"([{"ok":true}])") << false << standard;
        // Without a first element there is no record to hand back, so this is a failure even with
        // status 201.
        QTest::newRow("empty array") << 201 << QByteArray("[]") << false << standard;
    }
    void failedSavesKeepTheForm()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, hangUp);
        QFETCH(QString, message);
        FixtureServer server;
        FixtureServer::Answer reply{status, answer.toStdString()};
        reply.hangUp = hangUp;
        server.answer("POST", "products", reply);
        auto services = makeServices(server.baseUrl());
        ProductsAddEditPageState form;
        form.setNetwork(&services->network());
        QSignalSpy saved(&form, &CatalogueEditorState::saved);
        fillProduct(form);
        // Taken before submit(), so the comparison below shows whether the failed save changed
        // anything.
        const QVariantMap typed = form.values();
        QVERIFY(form.submit());
        // Waits for the end of saving and not for the signal, which does not come after a failure.
        QTRY_VERIFY(!form.saving());
        QCOMPARE(form.saveError(), message);
        QCOMPARE(saved.size(), 0);
        QCOMPARE(form.values(), typed);
        // Resetting the form also clears the message of the failed save.
        form.reset();
        QVERIFY(form.saveError().isEmpty());
    }

    void categoryRefusalIsNotARecord()
    {
        FixtureServer server;
        // A category and a refusal are both plain JSON objects, so being an object is not enough
        // to count as saved. The message of the refusal must reach the user and no saved signal
        // may follow.
        server.answer("POST", "categories",
                      {409, R"({"status":409,"error":"duplicate","message":"the name is taken"})"});
        auto services = makeServices(server.baseUrl());
        CategoriesAddEditPageState form;
        form.setNetwork(&services->network());
        QSignalSpy saved(&form, &CatalogueEditorState::saved);
        form.setValue(u"categoryname"_s, u"Tea"_s);
        form.setValue(u"categorystatus"_s, u"Active"_s);
        QVERIFY(form.submit());
        QTRY_VERIFY(!form.saving());
        QCOMPARE(form.saveError(), u"the name is taken"_s);
        QCOMPARE(saved.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCatalogueEditors)
#include "tst_catalogue_editors.moc"
