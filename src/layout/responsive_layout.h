#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The five width classes every page lays itself out by. The breakpoints are the same for every
/// page; lower bounds are inclusive, upper bounds exclusive.
///
/// `classify` is the rule of the ResponsiveLayout control (the space it is given, where a low
/// height also means tiny); the predicates answer for the whole window and look at one dimension
/// each, so a page can choose its top bar and drawer by them.
class WidthClasses : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class WidthClass
    {
        Tiny,
        Phone,
        Tablet,
        LargeTablet,
        Computer
    };
    Q_ENUM(WidthClass)

    static constexpr qreal tinyWidthLimit = 270;
    static constexpr qreal phoneUpperLimit = 550;
    static constexpr qreal tabletUpperLimit = 800;
    static constexpr qreal largeTabletUpperLimit = 1024;
    static constexpr qreal tinyHeightLimit = 100;

    explicit WidthClasses(QObject *parent = nullptr) : QObject(parent) {}

    /// The child a ResponsiveLayout shows for a space of this size. An infinite dimension is
    /// below no limit.
    Q_INVOKABLE [[nodiscard]] static WidthClass classify(qreal width, qreal height);

    Q_INVOKABLE [[nodiscard]] static bool isTinyLimit(qreal windowWidth);
    Q_INVOKABLE [[nodiscard]] static bool isPhone(qreal windowWidth);
    Q_INVOKABLE [[nodiscard]] static bool isTablet(qreal windowWidth);
    Q_INVOKABLE [[nodiscard]] static bool isLargeTablet(qreal windowWidth);
    Q_INVOKABLE [[nodiscard]] static bool isComputer(qreal windowWidth);
    Q_INVOKABLE [[nodiscard]] static bool isTinyHeightLimit(qreal windowHeight);
};
