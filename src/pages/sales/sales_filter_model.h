#pragma once

#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

/// The loaded orders whose sale number, customer name or customer contact contains the search
/// text (ignoring case); all of them while the text is blank.
class SalesFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The sales page makes its own filter")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit SalesFilterModel(QObject *parent = nullptr);

    void setText(const QString &text);
    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] int count() const { return rowCount(); }

Q_SIGNALS:
    void countChanged();

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow,
                                        const QModelIndex &sourceParent) const override;

private:
    QString m_text;
    int m_orderRole = -1;
};
