#pragma once

#include "listmodels/paged_list_model.h"
#include "models/json_conversions.h"

#include <functional>

/// A paged list whose pages come from one back-end call and whose records are made by the record
/// type's fromJson. A record already in the list (one added here before its page arrived) is not
/// added a second time.
class RequestPagedList : public PagedListModel
{
public:
    using Request = std::function<RequestHandle(int page, QObject *context,
                                                NetworkUtils::Handler<NetworkUtils::Raw> done)>;
    using Convert = std::function<std::optional<QVariantList>(const Json &array, QString *error)>;

    template <typename T>
    static RequestPagedList *of(const QByteArray &keyProperty, Request request, QObject *parent)
    {
        Convert convert = [](const Json &array, QString *error) -> std::optional<QVariantList> {
            auto records = listFromJson<T>(array, error);
            if (!records)
                return std::nullopt;
            QVariantList items;
            items.reserve(records->size());
            for (const T &record : *records)
                items.append(QVariant::fromValue(record));
            return items;
        };
        return new RequestPagedList(QMetaType::fromType<T>(), keyProperty, std::move(request),
                                    std::move(convert), parent);
    }

    /// The value of `property` of a record (a Q_GADGET value); invalid when it has none.
    [[nodiscard]] static QVariant keyOf(const QVariant &record, const QByteArray &property);

protected:
    RequestHandle requestPage(int page, QObject *context,
                              NetworkUtils::Handler<NetworkUtils::Raw> done) override;
    std::optional<QVariantList> recordsFromPage(const Json &array, QString *error) override;

private:
    RequestPagedList(QMetaType recordType, const QByteArray &keyProperty, Request request,
                     Convert convert, QObject *parent);

    Request m_request;
    Convert m_convert;
    QByteArray m_keyProperty;
};
