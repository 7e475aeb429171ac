#pragma once

#include "listmodels/sales_list_model.h"
#include "navigator.h"
#include "pages/sales/sales_filter_model.h"
#include "providers/pos_provider.h"
#include "utils/network_utils.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

/// The sales page's state: the paged list of past orders, the search over what is loaded, and
/// taking a draft back to the till. The list starts loading once the page is complete and lives as
/// long as the page; an answer that comes after the page closed is dropped with it.
class SalesScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(NetworkUtils *network READ network WRITE setNetwork NOTIFY servicesChanged)
    Q_PROPERTY(Navigator *navigator MEMBER m_navigator NOTIFY servicesChanged)
    Q_PROPERTY(PosProvider *pos MEMBER m_pos NOTIFY servicesChanged)
    /// Every order loaded so far, in the order received.
    Q_PROPERTY(SalesListModel *sales READ sales CONSTANT)
    /// The loaded orders the search lets through: what the list shows.
    Q_PROPERTY(SalesFilterModel *shown READ shown CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(int searchMaxLength READ searchMaxLength CONSTANT)
    /// The line to show when the last page asked for did not arrive; empty otherwise.
    Q_PROPERTY(QString failureText READ failureText NOTIFY failureChanged)

public:
    static constexpr int maxSearchLength = 25;
    static inline const QString couldNotLoad = QStringLiteral("Could not load the sales.");
    static inline const QString cannotOpenPos = QStringLiteral("The POS page could not be opened.");
    static inline const QString posRoute = QStringLiteral("/pos");

    explicit SalesScreenState(QObject *parent = nullptr);

    [[nodiscard]] NetworkUtils *network() const { return m_network; }
    void setNetwork(NetworkUtils *network);
    [[nodiscard]] SalesListModel *sales() const { return m_sales; }
    [[nodiscard]] SalesFilterModel *shown() const { return m_shown; }
    [[nodiscard]] QString searchText() const { return m_shown->text(); }
    void setSearchText(const QString &text);
    [[nodiscard]] static int searchMaxLength() { return maxSearchLength; }
    [[nodiscard]] QString failureText() const;

    void classBegin() override {}
    void componentComplete() override;

    /// Loads the first page afresh.
    Q_INVOKABLE void fetchCategories();
    /// The list moved: at its very end (`offset` reaches `maxExtent`) the next page is asked for.
    Q_INVOKABLE void loadMoreSales(qreal offset, qreal maxExtent);
    /// "Retry": the first page again when it never came, otherwise the page that failed.
    Q_INVOKABLE void retry();
    /// "Yes" in the load dialog: the draft becomes the till's open order and the POS page opens
    /// on top of this one. False (and nothing loaded) for anything but a draft of the list.
    Q_INVOKABLE bool load(QObject *order);

Q_SIGNALS:
    void servicesChanged();
    void searchTextChanged();
    void failureChanged();
    /// A text for the page's message bar.
    void message(const QString &text);

private:
    /// While a search is on and shows less than a page, the next pages come in on their own.
    void keepSearching();

    QPointer<NetworkUtils> m_network;
    QPointer<Navigator> m_navigator;
    QPointer<PosProvider> m_pos;
    SalesListModel *m_sales;
    SalesFilterModel *m_shown;
};
