#pragma once

#include <QJSValue>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// The route stack. Pages ask it for routes by name; it keeps each route's name, argument and
/// result handler, and tells the view (a StackView in main.qml) what to show. The view mirrors it,
/// so the stack's rules are plain C++ that tests can drive.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int depth READ depth NOTIFY changed)
    Q_PROPERTY(QString currentName READ currentName NOTIFY changed)

public:
    /// The name a route without one goes by.
    static inline const QString unnamed = QStringLiteral("null");

    explicit Navigator(QObject *parent = nullptr) : QObject(parent) {}

    /// Opens the table's page for `name` on top; false (and nothing opens) for a name not in it.
    /// `onResult` is called with the page's result when it is popped.
    Q_INVOKABLE bool pushNamed(const QString &name, const QVariant &argument = {},
                               const QJSValue &onResult = {});
    /// Replaces the top page by the table's page for `name`.
    Q_INVOKABLE bool replaceNamed(const QString &name, const QVariant &argument = {});
    /// Replaces the top page by `page` on a route without a name.
    Q_INVOKABLE void replaceWithPlain(const QUrl &page);
    /// Takes every page above the first "/" page off (all of them when there is none) and
    /// pushes `page` on a route without a name.
    Q_INVOKABLE void unwindToRootAndPush(const QUrl &page);
    /// Takes the top page off and hands `result` to whoever pushed it.
    Q_INVOKABLE void pop(const QVariant &result = {});

    [[nodiscard]] int depth() const { return int(m_entries.size()); }
    [[nodiscard]] QString currentName() const;
    [[nodiscard]] Q_INVOKABLE QStringList names() const;

Q_SIGNALS:
    /// For the view: `properties` are the page's routeName and routeArgument; `named` tells the
    /// route's transition (named routes slide, plain ones use the default).
    void pushRequested(const QUrl &page, const QVariantMap &properties, bool named);
    void replaceRequested(const QUrl &page, const QVariantMap &properties, bool named);
    void popRequested();
    /// Keep the bottom `keep` pages, then push `page`.
    void unwindRequested(int keep, const QUrl &page, const QVariantMap &properties);
    void changed();

private:
    struct Entry
    {
        QString name;
        QJSValue onResult;
    };

    static QVariantMap propertiesFor(const QString &name, const QVariant &argument);

    QList<Entry> m_entries;
};
