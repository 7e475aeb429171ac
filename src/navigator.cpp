/*
 * Keeps the stack of open routes and tells the view by signals what to show. Each change updates
 * m_entries first, then emits the request for the view, then changed(), so a slot that asks for
 * depth() or currentName() already sees the new stack. Names are looked up in RouteTable before
 * anything is touched.
 */
#include "navigator.h"

#include "route_table.h"

#include <QJSEngine>

using namespace Qt::StringLiterals;

QVariantMap Navigator::propertiesFor(const QString &name, const QVariant &argument)
{
    return {{u"routeName"_s, name}, {u"routeArgument"_s, argument}};
}

bool Navigator::pushNamed(const QString &name, const QVariant &argument, const QJSValue &onResult)
{
    const auto page = RouteTable::pageFor(name);
    if (!page)
        return false;
    m_entries.append({name, onResult});
    Q_EMIT pushRequested(*page, propertiesFor(name, argument), true);
    Q_EMIT changed();
    return true;
}

bool Navigator::replaceNamed(const QString &name, const QVariant &argument)
{
    const auto page = RouteTable::pageFor(name);
    if (!page)
        return false;
    if (m_entries.isEmpty())
        return pushNamed(name, argument);
    // The new entry has no result handler, so the one pushed with the replaced page is dropped
    // without being called.
    m_entries.last() = {name, {}};
    Q_EMIT replaceRequested(*page, propertiesFor(name, argument), true);
    Q_EMIT changed();
    return true;
}

void Navigator::replaceWithPlain(const QUrl &page)
{
    if (m_entries.isEmpty()) {
        m_entries.append({unnamed, {}});
        Q_EMIT pushRequested(page, propertiesFor(unnamed, {}), false);
    } else {
        m_entries.last() = {unnamed, {}};
        Q_EMIT replaceRequested(page, propertiesFor(unnamed, {}), false);
    }
    Q_EMIT changed();
}

void Navigator::unwindToRootAndPush(const QUrl &page)
{
    // A count, not an index: with "/", "a", "b" the match at 0 gives 1, so one entry stays and the
    // new page makes the depth 2.
    qsizetype keep = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].name == u"/") {
            keep = i + 1;
            break;
        }
    }
    m_entries.resize(keep);
    m_entries.append({unnamed, {}});
    Q_EMIT unwindRequested(int(keep), page, propertiesFor(unnamed, {}));
    Q_EMIT changed();
}

void Navigator::pop(const QVariant &result)
{
    if (m_entries.isEmpty())
        return;
    // Taken off before the signals, with its handler called last, so a handler that pushes or pops
    // works on the finished stack.
    Entry popped = m_entries.takeLast();
    Q_EMIT popRequested();
    Q_EMIT changed();
    if (popped.onResult.isCallable()) {
        QJSEngine *engine = qjsEngine(this);
        popped.onResult.call({engine ? engine->toScriptValue(result) : QJSValue()});
    }
}

QString Navigator::currentName() const
{
    return m_entries.isEmpty() ? QString() : m_entries.last().name;
}

QStringList Navigator::names() const
{
    QStringList list;
    for (const Entry &entry : m_entries)
        list.append(entry.name);
    return list;
}
