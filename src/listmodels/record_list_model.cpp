/*
 * Serves a list of gadget values to views, reading roles and keys through the record type's
 * meta-object, so the code knows no concrete record. `setItems` asks `matchByKey` whether old and
 * new rows can be paired; if so it removes, checks the order, then updates and inserts, otherwise
 * it signals a change of the whole list. Inserts, removals and resets happen between the matching
 * begin and end calls, which views rely on to stay in step with `m_items`. `countChanged` comes
 * last, when the list is settled.
 */
#include "record_list_model.h"

#include <QMetaProperty>
#include <QSet>

namespace {

constexpr int modelDataRole = Qt::UserRole;
// Property i has role `firstPropertyRole + i`; `roleNames` adds this offset and `data` subtracts
// it, so both must use the same base.
constexpr int firstPropertyRole = Qt::UserRole + 1;

} // namespace

RecordListModel::RecordListModel(QMetaType recordType, const QByteArray &keyProperty,
                                 QObject *parent)
    : QAbstractListModel(parent), m_meta(recordType.metaObject())
{
    Q_ASSERT_X(m_meta, "RecordListModel", "the record type must be a Q_GADGET");
    // Without a key property `m_keyIndex` stays -1, which switches off `indexOfKey` and key
    // matching in `setItems`.
    if (!keyProperty.isEmpty())
        m_keyIndex = m_meta->indexOfProperty(keyProperty.constData());
    Q_ASSERT_X(keyProperty.isEmpty() || m_keyIndex >= 0, "RecordListModel", "unknown key");
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row of this flat list, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QVariant &item = m_items.at(index.row());
    if (role == modelDataRole)
        return item;
    const int property = role - firstPropertyRole;
    // Built-in roles such as `Qt::DisplayRole` lie below `Qt::UserRole`, so they come out negative
    // here and get an invalid value.
    if (property < 0 || property >= m_meta->propertyCount())
        return {};
    return m_meta->property(property).readOnGadget(item.constData());
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    QHash<int, QByteArray> names{{modelDataRole, "modelData"}};
    for (int i = 0; i < m_meta->propertyCount(); ++i)
        names.insert(firstPropertyRole + i, m_meta->property(i).name());
    return names;
}

QVariant RecordListModel::get(int row) const
{
    return row >= 0 && row < count() ? m_items.at(row) : QVariant();
}

QVariant RecordListModel::keyOf(const QVariant &item) const
{
    // Needs `m_keyIndex` >= 0, which callers establish first: `indexOfKey` and `matchByKey` test
    // it, and `setItems` gets here only after `matchByKey` returned true.
    return m_meta->property(m_keyIndex).readOnGadget(item.constData());
}

int RecordListModel::indexOfKey(const QVariant &key) const
{
    if (m_keyIndex < 0)
        return -1;
    for (int row = 0; row < count(); ++row) {
        if (keyOf(m_items.at(row)) == key)
            return row;
    }
    return -1;
}

bool RecordListModel::matchByKey(const QVariantList &items) const
{
    if (m_keyIndex < 0)
        return false;
    // Keys must be unique on both sides for rows to be matched.
    QSet<QString> seen;
    for (const QVariantList *list : {&m_items, &items}) {
        // Cleared for each list, so a key found in both lists is fine and only a repeat within one
        // list prevents matching.
        seen.clear();
        for (const QVariant &item : *list) {
            const QString key = keyOf(item).toString();
            if (seen.contains(key))
                return false;
            seen.insert(key);
        }
    }
    return true;
}

void RecordListModel::setItems(const QVariantList &items)
{
    const int before = count();
    if (!matchByKey(items)) {
        // With equal lengths each row keeps its position and takes the new record, so a data
        // change is enough and the count stays as it was.
        if (items.size() == m_items.size()) {
            m_items = items;
            if (!m_items.isEmpty())
                Q_EMIT dataChanged(index(0), index(count() - 1));
            return;
        }
        beginResetModel();
        m_items = items;
        endResetModel();
        Q_EMIT countChanged();
        return;
    }

    QSet<QString> newKeys;
    for (const QVariant &item : items)
        newKeys.insert(keyOf(item).toString());
    // Rows whose record is gone leave, from the end so the rows still to check keep their place.
    for (int row = count() - 1; row >= 0; --row) {
        if (newKeys.contains(keyOf(m_items.at(row)).toString()))
            continue;
        // Widens to the whole run of departing rows, so neighbours leave in one removal. With rows
        // A B C D and new keys A and D, row 2 goes, `first` walks back to 1, and rows 1 to 2 are
        // removed together.
        int first = row;
        while (first > 0 && !newKeys.contains(keyOf(m_items.at(first - 1)).toString()))
            --first;
        beginRemoveRows({}, first, row);
        m_items.remove(first, row - first + 1);
        endRemoveRows();
        row = first;
    }
    // The rows that stay must keep their order; a reordered list is simply reset.
    int kept = 0;
    // Counts how many remaining rows turn up in the new list in the same order. Remaining A C
    // against new A B C gives 2, so the order holds; against new C A it gives 1, which leads to
    // the reset.
    for (const QVariant &item : items) {
        if (kept < count() && keyOf(m_items.at(kept)) == keyOf(item))
            ++kept;
    }
    if (kept != count()) {
        beginResetModel();
        m_items = items;
        endResetModel();
    } else {
        for (int row = 0; row < items.size(); ++row) {
            // Since the order holds, a row either matches already or is new at this place. For A C
            // becoming A B C, row 0 is updated, B is inserted at row 1, and row 2 then meets C.
            if (row < count() && keyOf(m_items.at(row)) == keyOf(items.at(row))) {
                m_items[row] = items.at(row);
                continue;
            }
            beginInsertRows({}, row, row);
            m_items.insert(row, items.at(row));
            endInsertRows();
        }
        // Kept rows were overwritten above without a signal; this one tells the view to read them
        // again.
        if (!m_items.isEmpty())
            Q_EMIT dataChanged(index(0), index(count() - 1));
    }
    // Removals and insertions can cancel out, so the count is compared only at the end.
    if (count() != before)
        Q_EMIT countChanged();
}

void RecordListModel::appendItems(const QVariantList &items)
{
    if (items.isEmpty())
        return;
    // The last row is inclusive: 3 items added to 5 rows are rows 5 to 7. An empty list would put
    // the last row before the first, hence the early return.
    beginInsertRows({}, count(), count() + int(items.size()) - 1);
    m_items.append(items);
    endInsertRows();
    Q_EMIT countChanged();
}

void RecordListModel::insertItem(int row, const QVariant &item)
{
    // Out-of-range rows are pulled in rather than refused: -1 inserts at the top, and anything
    // past the end appends.
    row = std::clamp(row, 0, count());
    beginInsertRows({}, row, row);
    m_items.insert(row, item);
    endInsertRows();
    Q_EMIT countChanged();
}

void RecordListModel::replaceItem(int row, const QVariant &item)
{
    if (row < 0 || row >= count())
        return;
    m_items[row] = item;
    Q_EMIT dataChanged(index(row), index(row));
}

void RecordListModel::removeItem(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_items.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

void RecordListModel::clear()
{
    if (m_items.isEmpty())
        return;
    beginResetModel();
    m_items.clear();
    endResetModel();
    Q_EMIT countChanged();
}
