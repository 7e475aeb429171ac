#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

/// The only place where a route name becomes a page. Names are exact: no case folding, no
/// trailing-slash forgiveness.
class RouteTable
{
public:
    struct Route
    {
        QString name;
        QUrl page;
    };

    [[nodiscard]] static const QList<Route> &routes();
    [[nodiscard]] static std::optional<QUrl> pageFor(const QString &name);
};
