#pragma once

#include "listmodels/paged_list_model.h"
#include "listmodels/record_list_model.h"
#include "utils/network_utils.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

/// What the catalogue list pages share: the paged list, the search results shown in its place
/// while a search is on, the records the editor hands back, and delete with its messages.
///
/// A delete takes the row away at once and puts it back where it was when the back end does not
/// confirm it, so the cashier sees the outcome in the list itself.
class CatalogueListState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(NetworkUtils *network READ network WRITE setNetwork NOTIFY networkChanged)
    Q_PROPERTY(PagedListModel *list READ list CONSTANT)
    /// Shown in place of `list` while `searching`.
    Q_PROPERTY(RecordListModel *searchResults READ searchResults CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchChanged)
    /// A search is waiting for records.
    Q_PROPERTY(bool searchLoading READ searchLoading NOTIFY searchChanged)
    /// The last search could not be completed.
    Q_PROPERTY(bool searchFailed READ searchFailed NOTIFY searchChanged)

public:
    static constexpr int searchMaxLength = 25;

    [[nodiscard]] NetworkUtils *network() const { return m_network; }
    void setNetwork(NetworkUtils *network);
    [[nodiscard]] PagedListModel *list() const { return m_list; }
    [[nodiscard]] RecordListModel *searchResults() const { return m_searchResults; }
    [[nodiscard]] QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    [[nodiscard]] bool searching() const { return m_searching; }
    [[nodiscard]] virtual bool searchLoading() const = 0;
    [[nodiscard]] virtual bool searchFailed() const = 0;

    /// Tries the failed search again.
    Q_INVOKABLE virtual void retrySearch() = 0;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void networkChanged();
    void searchChanged();
    /// A text for the page's message bar.
    void message(const QString &text);
    /// A record joined the list at the top: the view shows it.
    void recordAdded();

protected:
    CatalogueListState(QObject *parent);
    void setList(PagedListModel *list, RecordListModel *searchResults);

    /// Replaces the record with the same key, or puts it at the top and counts it.
    void putRecord(const QVariant &record);
    /// Removes the row, asks the back end, and puts the row back unless it confirms.
    void deleteRecord(const QVariant &record);
    /// Loads page 1 once the page is complete and a back end is known.
    void start();

    /// The record's key; an invalid value for anything but a record of the list's type.
    [[nodiscard]] QVariant keyOf(const QVariant &record) const;
    [[nodiscard]] virtual QByteArray keyProperty() const = 0;
    [[nodiscard]] virtual QMetaType recordType() const = 0;
    virtual void requestDelete(const QVariant &record, QObject *context,
                               NetworkUtils::Handler<NetworkUtils::Raw> done) = 0;
    [[nodiscard]] virtual QString deletedMessage(const QVariant &record) const = 0;
    [[nodiscard]] virtual QString recordName(const QVariant &record) const = 0;
    /// After a record came back from the editor or was deleted.
    virtual void changed() {}
    /// The search text changed (already trimmed, possibly empty).
    virtual void search(const QString &text) = 0;
    void setSearching(bool searching);

private:
    QPointer<NetworkUtils> m_network;
    PagedListModel *m_list = nullptr;
    RecordListModel *m_searchResults = nullptr;
    QString m_searchText;
    bool m_searching = false;
    bool m_complete = false;
};
