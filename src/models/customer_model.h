#pragma once

#include "utils/json.h"
#include "utils/outcome.h"
#include "utils/request_handle.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class NetworkUtils;

class QObject;

/// A customer suggested while a new order is started. Immutable once made.
class CustomerModel
{
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString contact READ contact CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    using Suggestions = Outcome<QList<CustomerModel>>;

    CustomerModel() = default;

    [[nodiscard]] static std::optional<CustomerModel> fromJson(const Json &json,
                                                               QString *error = nullptr);

    /// Suggestions for what was typed so far: an empty list at once, with nothing sent, for 3
    /// characters or fewer; otherwise the back end's suggestions in its order, or a failure when
    /// the answer is not an array of suggestion objects. The request ends with `context` (see
    /// NetworkUtils); aborting the handle ends it sooner.
    static RequestHandle getCustomerSuggestions(NetworkUtils &network, const QString &text,
                                                QObject *context,
                                                std::function<void(const Suggestions &)> done);

    [[nodiscard]] QString contact() const { return m_contact; }
    [[nodiscard]] QString name() const { return m_name; }
    [[nodiscard]] QString label() const { return m_label; }

private:
    QString m_contact;
    QString m_name;
    QString m_label;
};
