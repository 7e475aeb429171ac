#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

#include <compare>
#include <optional>

/// An amount of money in whole paise.
///
/// Every amount the till keeps, shows or prints is one of these, so that a sum, a discount and the
/// figure the back end stores agree to the paisa; binary doubles appear only where the wire's JSON
/// numbers are read or written. Rounding is always half away from zero to the paisa.
class Money
{
    Q_GADGET
    QML_VALUE_TYPE(money)
    Q_PROPERTY(qint64 paise READ paise CONSTANT)
    Q_PROPERTY(QString text READ toString CONSTANT)

public:
    constexpr Money() = default;

    [[nodiscard]] static constexpr Money fromPaise(qint64 paise)
    {
        Money money;
        money.m_paise = paise;
        return money;
    }
    /// A decimal text as the back end writes it or a cashier types it ("45.25", "-3", "0.5",
    /// "1e2", " 7 " is refused): read digit by digit, so "45.25" is 4525 paise exactly. More than
    /// two decimals round to the paisa. Nothing when the text is no number or beyond ±10^13 rupees.
    [[nodiscard]] static std::optional<Money> fromText(QStringView text);
    /// A JSON number: read through its shortest decimal form, so 45.25 is 4525 paise and 40.725
    /// (which a double holds as 40.72499…) is 4073, as the decimal the sender wrote. Nothing when
    /// the value is not finite or out of range.
    [[nodiscard]] static std::optional<Money> fromDouble(double value);

    [[nodiscard]] constexpr qint64 paise() const { return m_paise; }
    /// The amount as the wire's JSON number (rupees).
    [[nodiscard]] double toDouble() const;
    /// "1234.50", "-0.05", "0.00": exactly two decimals, no sign for zero, no grouping.
    [[nodiscard]] Q_INVOKABLE QString toString() const;
    /// How a product's price reads: toString() less a final zero decimal ("120.0", "99.5",
    /// "45.25"), which is the shortest decimal form that keeps a fraction.
    [[nodiscard]] QString toShortString() const;

    [[nodiscard]] constexpr bool isZero() const { return m_paise == 0; }
    [[nodiscard]] constexpr bool isNegative() const { return m_paise < 0; }

    /// This amount × percent ÷ 100, rounded; `hundredths` is the percentage in hundredths
    /// (10 % → 1000, 2.5 % → 250).
    [[nodiscard]] Money percent(qint64 hundredths) const;
    /// This amount × numerator ÷ denominator, rounded; denominator > 0.
    [[nodiscard]] Money scaled(qint64 numerator, qint64 denominator) const;

    constexpr Money operator-() const { return fromPaise(-m_paise); }
    constexpr Money operator+(Money other) const { return fromPaise(m_paise + other.m_paise); }
    constexpr Money operator-(Money other) const { return fromPaise(m_paise - other.m_paise); }
    constexpr Money operator*(qint64 factor) const { return fromPaise(m_paise * factor); }
    constexpr Money &operator+=(Money other)
    {
        m_paise += other.m_paise;
        return *this;
    }
    constexpr Money &operator-=(Money other)
    {
        m_paise -= other.m_paise;
        return *this;
    }
    constexpr auto operator<=>(const Money &) const = default;

    /// A percentage as the wire writes it (10, 2.5) → hundredths, rounded; nothing when not finite
    /// or outside 0…100.
    [[nodiscard]] static std::optional<qint64> percentHundredths(double percent);

private:
    qint64 m_paise = 0;
};

Q_DECLARE_METATYPE(Money)
