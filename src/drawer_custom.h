#pragma once

#include "navigator.h"
#include "utils/network_utils.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// One drawer entry.
struct ButtonsInfo
{
    QString label;
    QString icon; ///< a name from the bundled icon set
    QString route;
    /// The back-end extra the entry needs (a `Capabilities` property); empty for none.
    QString extra;
};

/// The navigation drawer's logic. The entries and the highlighted index are shared by every
/// drawer for the whole run: each drawer sets the index when it is built, so it always describes
/// the drawer built last.
class DrawerPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariantList buttonNames READ buttonNamesForView CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    /// The name of the route of the page that holds the drawer.
    Q_PROPERTY(QString routeName READ routeName WRITE setRouteName NOTIFY routeNameChanged)
    /// True when the drawer stands as a column in the page's body, false for a slide-out panel.
    Q_PROPERTY(bool column READ column WRITE setColumn NOTIFY columnChanged)
    Q_PROPERTY(Navigator *navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    /// The back-end client whose auth record sign-out empties.
    Q_PROPERTY(NetworkUtils *network MEMBER m_network NOTIFY networkChanged)

public:
    explicit DrawerPageState(QObject *parent = nullptr);

    [[nodiscard]] static const QList<ButtonsInfo> &_buttonNames();
    [[nodiscard]] static int currentIndex();
    /// The first entry whose route contains `routeName`; -1 when none does.
    [[nodiscard]] static int indexFor(const QString &routeName);

    [[nodiscard]] QString routeName() const { return m_routeName; }
    void setRouteName(const QString &name);
    [[nodiscard]] bool column() const { return m_column; }
    void setColumn(bool column);
    [[nodiscard]] Navigator *navigator() const { return m_navigator; }
    void setNavigator(Navigator *navigator);

    void classBegin() override {}
    void componentComplete() override;

    /// Applies the highlight rule for this drawer's page.
    Q_INVOKABLE void build();
    /// A tap on entry `index`. A panel asks its view to close through `closePanel`.
    Q_INVOKABLE void choose(int index);
    /// Empties the auth record and opens a new auth gate above the first "/" page.
    Q_INVOKABLE void _signOut();

Q_SIGNALS:
    void currentIndexChanged();
    void routeNameChanged();
    void columnChanged();
    void navigatorChanged();
    void networkChanged();
    void closePanel();

private:
    [[nodiscard]] QVariantList buttonNamesForView() const;
    static void setCurrentIndex(int index);

    QString m_routeName = Navigator::unnamed;
    bool m_column = true;
    bool m_complete = false;
    QPointer<Navigator> m_navigator;
    QPointer<NetworkUtils> m_network;
};
