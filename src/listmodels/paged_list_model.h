#pragma once

#include "listmodels/record_list_model.h"
#include "utils/network_utils.h"

#include <optional>

/// A list the back end hands out a page at a time: pages numbered from 1, 20 records to a page,
/// the total over all pages in the first answer's header "x-pagination-total-count". The first
/// page loads on reload(); each further page only when the view asks, at the very end of the
/// list, and never while another page is on its way.
///
/// Qt Quick views call QAbstractItemModel::fetchMore() on their own as soon as the last delegate
/// is built, which is well before the end is in view; so paging here goes through the no-argument
/// fetchMore() that the page calls, and the model-level one is left at "nothing more".
class PagedListModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each paged page makes its own list")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    /// Empty while all is well; otherwise why the last load failed (diagnostics, not for display).
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    /// Whether the first page has been read.
    Q_PROPERTY(bool ready READ ready NOTIFY stateChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY stateChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY stateChanged)

public:
    static constexpr int pageSize = 20;
    static constexpr char totalHeader[] = "x-pagination-total-count";

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] int totalCount() const { return m_totalCount; }
    [[nodiscard]] int currentPage() const { return m_currentPage; }

    /// Whether a further page exists and none is on its way.
    Q_INVOKABLE [[nodiscard]] bool canFetchMore() const;
    /// Asks for the next page when canFetchMore(); the page calls it at the very end of the list.
    Q_INVOKABLE void fetchMore();
    /// Drops what is loaded (and any answer still on its way) and loads page 1.
    Q_INVOKABLE void reload();

    [[nodiscard]] bool canFetchMore(const QModelIndex &) const override { return false; }
    void fetchMore(const QModelIndex &) override {}

    /// A record added or deleted here, not by paging: the total shown follows. A delete also
    /// moves the back end's later records up a place, so the next page asked for is the one
    /// that now holds the first record not loaded yet (the current one again, after a few
    /// deletes); the records already shown that it brings again are dropped.
    void adjustTotal(int delta);

Q_SIGNALS:
    void stateChanged();

protected:
    PagedListModel(QMetaType recordType, const QByteArray &keyProperty, QObject *parent);

    /// Sends the request for one page; the answer goes to `done`.
    virtual RequestHandle requestPage(int page, QObject *context,
                                      NetworkUtils::Handler<NetworkUtils::Raw> done) = 0;
    /// The records of one page's JSON array; nullopt (and why) when one is unusable.
    virtual std::optional<QVariantList> recordsFromPage(const Json &array, QString *error) = 0;

private:
    void load(int page);
    void finish(const QString &error);
    /// The page that holds the first record not loaded yet.
    [[nodiscard]] int nextPage() const;

    bool m_loading = false;
    bool m_ready = false;
    QString m_error;
    int m_totalCount = 0;
    int m_currentPage = 1;
    /// Records deleted on the back end since the current page was asked for.
    int m_deleted = 0;
    /// Bumped by reload(), so an answer for the list before it is dropped.
    int m_generation = 0;
    /// The page on its way; a reload aborts it.
    RequestHandle m_request;
};
