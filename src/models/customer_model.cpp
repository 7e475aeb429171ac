/*
 * Looks up customers matching a typed text and converts the answer into records. The caller's
 * `done` receives either a list or a failure, and both kinds of failure are logged first.
 */
#include "customer_model.h"

#include "json_conversions.h"
#include "network_utils.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>

Q_LOGGING_CATEGORY(lcCustomers, "tillwise.customers")

using namespace Qt::StringLiterals;

std::optional<CustomerModel> CustomerModel::fromJson(const Json &json, QString *error)
{
    JsonReader read(json, u"customer suggestion"_s);
    CustomerModel customer;
    customer.m_contact = read.anyAsText("contact");
    customer.m_name = read.text("name");
    customer.m_label = read.anyAsText("label");
    if (!read.finish(error))
        return std::nullopt;
    return customer;
}

RequestHandle CustomerModel::getCustomerSuggestions(NetworkUtils &network, const QString &text,
                                                    QObject *context,
                                                    std::function<void(const Suggestions &)> done)
{
    // Short texts send no request: "ann" gets an empty list, while "anna" is sent to the back end.
    if (text.size() <= 3) {
        // Still asynchronous, so callers meet one behaviour whatever the length.
        QMetaObject::invokeMethod(
            context ? context : QCoreApplication::instance(),
            [done] { done(Suggestions::value({})); }, Qt::QueuedConnection);
        // There is no request to refer to, so the handle is empty although `done` is still queued.
        return {};
    }
    return network.getCustomerSuggestions(
        text, context, [done](const NetworkUtils::Decoded &outcome) {
            if (!outcome.hasValue()) {
                qCWarning(lcCustomers) << "no suggestions:" << outcome.reason();
                // Passes the fault along with the reason, so the caller can tell the kinds of
                // failure apart.
                done(Suggestions::failure(outcome.reason(), outcome.fault()));
                return;
            }
            QString error;
            auto customers = listFromJson<CustomerModel>(outcome.value(), &error);
            // Here an answer did arrive but could not be converted, so only the conversion's error
            // is reported.
            if (!customers) {
                qCWarning(lcCustomers) << "unusable suggestions:" << error;
                done(Suggestions::failure(error));
                return;
            }
            done(Suggestions::value(*std::move(customers)));
        });
}
