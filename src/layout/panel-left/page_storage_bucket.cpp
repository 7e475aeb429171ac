/*
 * Keeps view state in memory under string keys; a later write replaces the earlier value.
 */
#include "page_storage_bucket.h"

void PageStorageBucket::writeState(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
}

QVariant PageStorageBucket::readState(const QString &key, const QVariant &fallback) const
{
    return m_values.value(key, fallback);
}
