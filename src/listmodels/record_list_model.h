#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// A list of records (Q_GADGET values) for views. Each property of the record type is a role of
/// the same name, and `modelData` is the whole record. A new list replaces the old one with the
/// smallest change the view can follow: rows are matched by the record's key property, so rows that
/// stay keep their delegates and the view keeps its scroll position.
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists come from the state holders and pages")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    /// `keyProperty` names the property that identifies a record (empty: rows match by position).
    RecordListModel(QMetaType recordType, const QByteArray &keyProperty, QObject *parent);

    template <typename T>
    static RecordListModel *of(const QByteArray &keyProperty, QObject *parent = nullptr)
    {
        return new RecordListModel(QMetaType::fromType<T>(), keyProperty, parent);
    }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return int(m_items.size()); }
    /// The record at `row`, or an invalid value.
    Q_INVOKABLE [[nodiscard]] QVariant get(int row) const;
    /// The row of the record whose key equals `key`, or -1.
    Q_INVOKABLE [[nodiscard]] int indexOfKey(const QVariant &key) const;

    [[nodiscard]] const QVariantList &items() const { return m_items; }
    template <typename T> [[nodiscard]] QList<T> records() const
    {
        QList<T> list;
        list.reserve(m_items.size());
        for (const QVariant &item : m_items)
            list.append(item.value<T>());
        return list;
    }
    template <typename T> void setRecords(const QList<T> &records) { setItems(toItems(records)); }
    template <typename T> void appendRecords(const QList<T> &records)
    {
        appendItems(toItems(records));
    }

    /// Replaces the list, changing only what differs.
    void setItems(const QVariantList &items);
    void appendItems(const QVariantList &items);
    void insertItem(int row, const QVariant &item);
    void replaceItem(int row, const QVariant &item);
    void removeItem(int row);
    void clear();

Q_SIGNALS:
    void countChanged();

private:
    template <typename T> static QVariantList toItems(const QList<T> &records)
    {
        QVariantList items;
        items.reserve(records.size());
        for (const T &record : records)
            items.append(QVariant::fromValue(record));
        return items;
    }
    [[nodiscard]] QVariant keyOf(const QVariant &item) const;
    [[nodiscard]] bool matchByKey(const QVariantList &items) const;

    const QMetaObject *m_meta;
    int m_keyIndex = -1;
    QVariantList m_items;
};
