/*
 * Gets pages through two functions handed in at construction: one sends the request, the other
 * turns the answer's JSON array into records. Converted records are then filtered against the keys
 * already in the list.
 */
#include "request_paged_list.h"

#include <QMetaProperty>

#include <utility>

RequestPagedList::RequestPagedList(QMetaType recordType, const QByteArray &keyProperty,
                                   Request request, Convert convert, QObject *parent)
    : PagedListModel(recordType, keyProperty, parent), m_request(std::move(request)),
      m_convert(std::move(convert)), m_keyProperty(keyProperty)
{}

RequestHandle RequestPagedList::requestPage(int page, QObject *context,
                                            NetworkUtils::Handler<NetworkUtils::Raw> done)
{
    return m_request(page, context, std::move(done));
}

std::optional<QVariantList> RequestPagedList::recordsFromPage(const Json &array, QString *error)
{
    auto records = m_convert(array, error);
    // A failed conversion is passed on as nullopt, and without a key property there is nothing to
    // compare, so the page goes through whole.
    if (!records || m_keyProperty.isEmpty())
        return records;
    // Adds here shift the back end's pages under the list: a record added at the top may come
    // again on a later page.
    QVariantList fresh;
    for (const QVariant &record : std::as_const(*records)) {
        const QVariant key = keyOf(record, m_keyProperty);
        // A record without a readable key cannot be looked up, so it is kept.
        if (!key.isValid() || indexOfKey(key) < 0)
            fresh.append(record);
    }
    return fresh;
}

QVariant RequestPagedList::keyOf(const QVariant &record, const QByteArray &property)
{
    const QMetaObject *meta = record.metaType().metaObject();
    // A value whose type has no meta-object yields an invalid key instead of a null dereference.
    const int index = meta ? meta->indexOfProperty(property.constData()) : -1;
    return index < 0 ? QVariant() : meta->property(index).readOnGadget(record.constData());
}
