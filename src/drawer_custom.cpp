/*
 * Holds the state behind the navigation drawer: its entries, the highlighted one and what choosing
 * one does to the page stack. The highlight lives in one process-wide IndexNotifier, so a change
 * made through one drawer reaches the others by signal. A drawer sets it from its route name once
 * its QML component is complete, and choose() moves it before navigating.
 */
#include "drawer_custom.h"

#include "route_table.h"
#include "utils/network_utils.h"

using namespace Qt::StringLiterals;

namespace {

/// Tells every drawer alive when the shared index moves, so none shows a stale highlight.
class IndexNotifier : public QObject
{
    Q_OBJECT

public:
    static IndexNotifier &instance()
    {
        static IndexNotifier notifier;
        return notifier;
    }
    int index = -1;

Q_SIGNALS:
    // Carries no value: each drawer forwards it as currentIndexChanged, and bindings read the
    // shared index again.
    void changed();
};

} // namespace

DrawerPageState::DrawerPageState(QObject *parent) : QObject(parent)
{
    connect(&IndexNotifier::instance(), &IndexNotifier::changed, this,
            &DrawerPageState::currentIndexChanged);
}

// The place in this list is the index used for the highlight and by choose(): "/home" is 0,
// "/reports" is 6.
const QList<ButtonsInfo> &DrawerPageState::_buttonNames()
{
    static const QList<ButtonsInfo> entries = {
        {u"Home"_s, u"home"_s, u"/home"_s, {}},
        {u"Pos"_s, u"add_shopping_cart"_s, u"/pos"_s, {}},
        {u"Orders"_s, u"access_alarm"_s, u"/orders"_s, {}},
        {u"Products"_s, u"ad_units"_s, u"/products"_s, {}},
        {u"Categories"_s, u"crop_square"_s, u"/categories"_s, {}},
        {u"Printer"_s, u"printer"_s, u"/printer"_s, {}},
        {u"Reports"_s, u"summarize"_s, u"/reports"_s, u"reports"_s},
    };
    return entries;
}

int DrawerPageState::currentIndex()
{
    return IndexNotifier::instance().index;
}

void DrawerPageState::setCurrentIndex(int index)
{
    IndexNotifier &shared = IndexNotifier::instance();
    if (shared.index == index)
        return;
    shared.index = index;
    Q_EMIT shared.changed();
}

// Looks for the given name inside each entry's route, and the first match wins: "/pos" gives 1,
// while a longer name such as "/orders/5" gives -1, no entry. An empty name is contained in any
// route and so gives 0.
int DrawerPageState::indexFor(const QString &routeName)
{
    const QList<ButtonsInfo> &entries = _buttonNames();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].route.contains(routeName))
            return int(i);
    }
    return -1;
}

QVariantList DrawerPageState::buttonNamesForView() const
{
    QVariantList list;
    for (const ButtonsInfo &entry : _buttonNames())
        list.append(QVariantMap{{u"label"_s, entry.label},
                                {u"icon"_s, entry.icon},
                                {u"route"_s, entry.route},
                                {u"extra"_s, entry.extra}});
    return list;
}

void DrawerPageState::setRouteName(const QString &name)
{
    if (m_routeName == name)
        return;
    m_routeName = name;
    Q_EMIT routeNameChanged();
    // While QML is still setting properties the name is only stored; componentComplete() then
    // builds once with the final value.
    if (m_complete)
        build();
}

void DrawerPageState::setColumn(bool column)
{
    if (m_column == column)
        return;
    m_column = column;
    Q_EMIT columnChanged();
}

void DrawerPageState::setNavigator(Navigator *navigator)
{
    if (m_navigator == navigator)
        return;
    m_navigator = navigator;
    Q_EMIT navigatorChanged();
}

void DrawerPageState::componentComplete()
{
    m_complete = true;
    build();
}

// Writes the shared index, so the drawer built last decides the highlight in all of them.
void DrawerPageState::build()
{
    setCurrentIndex(indexFor(m_routeName));
}

void DrawerPageState::choose(int index)
{
    if (index < 0 || index >= _buttonNames().size())
        return;
    const QString &route = _buttonNames()[index].route;
    // An area whose page this build does not have yet opens nothing and highlights nothing.
    if (!RouteTable::pageFor(route))
        return;
    setCurrentIndex(index);
    // Compared before navigating, as the stack calls below may change which page is shown.
    const bool same = m_routeName == route;

    // As a slide-out panel the drawer closes first and pushes the page on top, keeping the current
    // one below; choosing the current page only closes the panel. As a fixed column it replaces
    // the page instead, so moving between areas does not deepen the stack.
    if (!m_column) {
        Q_EMIT closePanel();
        if (!same && m_navigator)
            m_navigator->pushNamed(route);
        return;
    }
    if (!m_navigator)
        return;
    if (!same) {
        // The chosen page takes this page's place.
        m_navigator->replaceNamed(route);
    } else if (m_navigator->depth() > 1) {
        // The page below shows again; a page alone on the stack stays, so the window never
        // stands empty.
        m_navigator->pop();
    }
}

void DrawerPageState::_signOut()
{
    // Without the client nothing can be emptied, and leaving would only look like signing out.
    if (!m_network)
        return;
    // The logout call returns before the stack is unwound, so root.qml is not requested while the
    // client is still signed in.
    m_network->logoutUser();
    if (m_navigator)
        m_navigator->unwindToRootAndPush(QUrl(u"qrc:/Tillwise/root.qml"_s));
}

#include "drawer_custom.moc"
