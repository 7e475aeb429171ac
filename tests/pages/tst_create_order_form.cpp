/*
 * Exercises the state behind the order creation form: input filtering, validation, customer
 * suggestions after a typing pause, and submission. Every test gets a new fixture server, services
 * on its address and a form bound to the network and pos services. Edits go in through the form's
 * methods, and the outcome is read from three places: the form's properties, the requests the
 * server logged, and the shared order in the pos provider, which is filled when a submission
 * succeeds.
 */
#include "app_services.h"
#include "fixture_server.h"
#include "pages/create_order_form.h"
#include "providers/pos_provider.h"
#include "test_services.h"
#include "widgets/form_checks.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A successful creation answer. It has the sale number that the form insists on but no order
// lines, so the resulting order has an empty details list.
const std::string createdAnswer =
    R"({"saleno":"S-9","customerContact":"9876543210","customerName":"Asha K.","saleStatus":"draft"})";

using State = CreateOrderFormState::SuggestionsState;

} // namespace

// The fixtures are members because init() rebuilds them before each test and data row, and
// cleanup() tears them down after it.
class TestCreateOrderForm : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FixtureServer> m_server;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<CreateOrderFormState> m_form;

    // Requests whose target starts with the base path plus the prefix; rfind() with position 0
    // tests just the start. A prefix is used because suggestion requests end in the typed digits.
    [[nodiscard]] std::vector<FixtureServer::Request> requestsFor(const std::string &prefix) const
    {
        std::vector<FixtureServer::Request> found;
        for (const auto &r : m_server->requests()) {
            if (r.target.rfind(FixtureServer::basePath + prefix, 0) == 0)
                found.push_back(r);
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_server = std::make_unique<FixtureServer>();
        m_services = makeServices(m_server->baseUrl());
        m_form = std::make_unique<CreateOrderFormState>();
        m_form->setProperty("network", QVariant::fromValue(&m_services->network()));
        m_form->setProperty("pos", QVariant::fromValue(&m_services->pos()));
    }

    void cleanup()
    {
        // Users go before what they use: the form points into the services, and the services talk
        // to the server. Resetting a form that a test has already destroyed does nothing.
        m_form.reset();
        m_services.reset();
        m_server.reset();
    }

    void checks_data()
    {
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contactError");
        QTest::addColumn<QString>("nameError");
        // The expected messages show which check wins. Text that is blank after trimming counts as
        // empty, eleven digits give the length message, and a short number, a wrong first digit or
        // a letter gives this one.
        const QString valid = u"Please provide a valid number"_s;
        QTest::newRow("starts with 9") << u"9876543210"_s << u"Ravi"_s << u""_s << u""_s;
        QTest::newRow("starts with 6, no name") << u"6000000000"_s << u""_s << u""_s << u""_s;
        QTest::newRow("starts with 5") << u"5876543210"_s << u""_s << valid << u""_s;
        QTest::newRow("five digits") << u"98765"_s << u""_s << valid << u""_s;
        QTest::newRow("eleven digits")
            << u"98765432101"_s << u""_s << FormChecks::maxLengthMessage(10) << u""_s;
        QTest::newRow("empty") << u""_s << u""_s << u"Contact cannot be empty"_s << u""_s;
        QTest::newRow("spaces only") << u"   "_s << u""_s << u"Contact cannot be empty"_s << u""_s;
        QTest::newRow("not digits") << u"98765a3210"_s << u""_s << valid << u""_s;
        // 26 characters, one past the limit of 25. An empty name is accepted, as the rows above
        // show.
        QTest::newRow("long name")
            << u"9876543210"_s << QString(26, u'a') << u""_s << FormChecks::maxLengthMessage(25);
    }

    void checks()
    {
        QFETCH(QString, contact);
        QFETCH(QString, name);
        QFETCH(QString, contactError);
        QFETCH(QString, nameError);
        QCOMPARE(CreateOrderFormState::checkContact(contact), contactError);
        QCOMPARE(CreateOrderFormState::checkName(name), nameError);
    }

    void fieldsKeepOnlyWhatTheyAccept()
    {
        // The edit methods return the text that was kept, and the form stores the same. A contact
        // keeps its digits; a name loses digits and punctuation but keeps spaces.
        QCOMPARE(m_form->contactEdited(u"98a7-6 5+"_s), u"98765"_s);
        QCOMPARE(m_form->contact(), u"98765"_s);
        QCOMPARE(m_form->nameEdited(u"Ra9vi K!"_s), u"Ravi K"_s);
        // Typed names are cut at 25, so the length error that checkName() gives cannot come from
        // typing through this method.
        QCOMPARE(m_form->nameEdited(QString(30, u'x')), QString(25, u'x'));
        QCOMPARE(m_form->name().size(), 25);
    }

    void invalidFormSendsNothing()
    {
        // Ten digits, so the first digit alone makes it invalid.
        m_form->contactEdited(u"5876543210"_s);
        QVERIFY(!m_form->submit());
        QCOMPARE(m_form->contactError(), u"Please provide a valid number"_s);
        QVERIFY(!m_form->isSubmitting());
        QTest::qWait(50);
        QVERIFY(requestsFor("pos/create-order").empty());
    }

    // Suggestions are asked for once typing pauses, from the fourth digit on.
    void suggestionsWaitForAPauseInTyping()
    {
        m_server->answerOthers(
            {200, R"([{"contact":"9876543210","name":"Asha","label":"Asha 9876543210"}])"});
        m_form->contactEdited(u"987"_s);
        QCOMPARE(m_form->suggestionsState(), State::Hidden);
        // Three digits are too few to ask about. The box moves from Hidden to Empty once the pause
        // is over, without a request.
        QTRY_COMPARE(m_form->suggestionsState(), State::Empty);
        QVERIFY(requestsFor("pos/get-customer-suggestions").empty());

        QElapsedTimer typing;
        typing.start();
        // Each edit starts the pause again. The first number is replaced after 150 ms, so one
        // request goes out, for "98765", and none for "9876".
        m_form->contactEdited(u"9876"_s);
        QTest::qWait(150);
        m_form->contactEdited(u"98765"_s);
        QTest::qWait(200);
        if (typing.elapsed() < 440) // a loaded machine may have slept past the pause
            QVERIFY(requestsFor("pos/get-customer-suggestions").empty());
        QTRY_COMPARE(m_form->suggestionsState(), State::Shown);
        const auto asked = requestsFor("pos/get-customer-suggestions");
        QCOMPARE(asked.size(), std::size_t(1));
        QCOMPARE(asked.front().target,
                 std::string(FixtureServer::basePath) + "pos/get-customer-suggestions/98765");
        QCOMPARE(m_form->suggestions()->count(), 1);
    }

    void chosenSuggestionIsSentAsItStands()
    {
        m_server->answerOthers(
            {200, R"([{"contact":"9876543210","name":"Asha K.","label":"Asha K. 9876543210"}])"});
        m_server->answer("POST", "pos/create-order", {200, createdAnswer});
        m_form->contactEdited(u"9876"_s);
        QTRY_COMPARE(m_form->suggestionsState(), State::Shown);
        // Fills both fields from the chosen row and hides the box. The name keeps its full stop
        // all the way into the request body.
        m_form->chooseSuggestion(0);
        QCOMPARE(m_form->contact(), u"9876543210"_s);
        QCOMPARE(m_form->name(), u"Asha K."_s);
        QCOMPARE(m_form->suggestionsState(), State::Hidden);

        // The spy exists before submit(), so the signal cannot be missed. The answer arrives
        // through the event loop, which is why the form is still submitting right after the call.
        QSignalSpy submitted(m_form.get(), &CreateOrderFormState::submitted);
        QVERIFY(m_form->submit());
        QVERIFY(m_form->isSubmitting());
        QVERIFY(submitted.wait());
        QVERIFY(!m_form->isSubmitting());
        const auto sent = requestsFor("pos/create-order");
        QCOMPARE(sent.size(), std::size_t(1));
        // Both sides are parsed before comparing, so key order and spacing in the body do not
        // matter.
        QCOMPARE(Json::parse(sent.front().body),
                 Json::parse(R"({"customer_no":"9876543210","customer_name":"Asha K."})"));
        OrderModel *order = m_services->pos().order();
        QCOMPARE(order->saleNo(), u"S-9"_s);
        QCOMPARE(order->saleStatus(), u"draft"_s);
        QCOMPARE(order->orderDetailsList().size(), 0);
    }

    // The box says "Error: " and what went wrong.
    void failedSuggestionsSayWhy_data()
    {
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<QString>("message");
        QTest::newRow("unusable answer")
            << false << u"Error: the back end's answer could not be read"_s;
        QTest::newRow("connection dropped")
            << true << u"Error: the back end could not be reached"_s;
    }
    void failedSuggestionsSayWhy()
    {
        QFETCH(bool, hangUp);
        // Without the hang-up, the 500 with an empty object is reported as an unreadable answer;
        // with it, the back end counts as unreachable.
        FixtureServer::Answer answer{500, "{}"};
        answer.hangUp = hangUp;
        m_server->answerOthers(answer);
        m_form->contactEdited(u"9876"_s);
        QTRY_COMPARE(m_form->suggestionsState(), State::Failed);
        // QTEST compares with the "message" column of the current data row, so that column needs
        // no QFETCH.
        QTEST(m_form->suggestionsMessage(), "message");
    }

    void failedOrderUnlocksTheForm_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("hangUp");
        QTest::newRow("server error") << 500 << u"{}"_s << false;
        QTest::newRow("connection dropped") << 200 << u""_s << true;
        // A 200 is not enough: this row and the next must fail because the body lacks a sale
        // number or is not an object.
        QTest::newRow("no sale number") << 200 << uR"({"saleStatus":"draft"})"_s << false;
        QTest::newRow("not an object") << 200 << u"[1]"_s << false;
    }

    void failedOrderUnlocksTheForm()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(bool, hangUp);
        FixtureServer::Answer answer{status, body.toStdString()};
        answer.hangUp = hangUp;
        m_server->answer("POST", "pos/create-order", answer);
        m_form->contactEdited(u"9876543210"_s);
        m_form->nameEdited(u"Ravi"_s);
        QSignalSpy submitted(m_form.get(), &CreateOrderFormState::submitted);
        QVERIFY(m_form->submit());
        QTRY_VERIFY(!m_form->isSubmitting());
        QCOMPARE(m_form->submitError(), u"The order could not be created. Try again."_s);
        QCOMPARE(submitted.size(), 0);
        // A failed attempt must leave the shared order untouched as well as keep the form's
        // fields.
        QCOMPARE(m_services->pos().order()->saleNo(), QString());
        QCOMPARE(m_form->contact(), u"9876543210"_s); // nothing typed is lost

        // A second try that works clears the message.
        m_server->answer("POST", "pos/create-order", {200, createdAnswer});
        // The old error is gone as soon as the new attempt starts, before its answer arrives.
        QVERIFY(m_form->submit());
        QCOMPARE(m_form->submitError(), QString());
        QVERIFY(submitted.wait());
    }

    void answerAfterTheFormIsGoneIsDropped()
    {
        FixtureServer::Answer slow{200, createdAnswer};
        slow.delayMs = 200;
        m_server->answer("POST", "pos/create-order", slow);
        m_form->contactEdited(u"9876543210"_s);
        QVERIFY(m_form->submit());
        // Destroyed with the request in flight. The provider outlives the form, so a late answer
        // that was still handled would show as a sale number in its order.
        m_form.reset();
        QTest::qWait(400);
        QCOMPARE(m_services->pos().order()->saleNo(), QString());
    }

    void resetEmptiesEverything()
    {
        m_form->contactEdited(u"98"_s);
        m_form->nameEdited(u"Ravi"_s);
        // Two digits are refused, which leaves an error message for reset() to clear.
        QVERIFY(!m_form->submit());
        QVERIFY(!m_form->contactError().isEmpty());
        m_form->reset();
        QCOMPARE(m_form->contact(), QString());
        QCOMPARE(m_form->name(), QString());
        QCOMPARE(m_form->contactError(), QString());
        QCOMPARE(m_form->suggestionsState(), State::Hidden);
        QTest::qWait(400); // the pending pause was dropped too
        QCOMPARE(m_form->suggestionsState(), State::Hidden);
    }
};

// Unlike the guiless variant, this creates a GUI or widgets application object, depending on the
// Qt modules linked.
QTEST_MAIN(TestCreateOrderForm)
#include "tst_create_order_form.moc"
