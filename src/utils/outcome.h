#pragma once

#include <QString>

#include <optional>
#include <utility>

/// What a back-end call yields. Decoded and raw calls end in a value, `NetworkError` (the back end
/// could not be reached) or nothing (any other failure); strict calls end in a value or a failure.
/// One type carries all of them, so that every caller spells out each case it can meet.
template <typename T> class Outcome
{
public:
    enum class Kind
    {
        Value,
        NetworkError,
        Nothing,
        Failure
    };

    static Outcome value(T v) { return Outcome(Kind::Value, std::move(v), {}); }
    static Outcome networkError(QString why = {})
    {
        return Outcome(Kind::NetworkError, {}, std::move(why));
    }
    static Outcome nothing(QString why = {}) { return Outcome(Kind::Nothing, {}, std::move(why)); }
    static Outcome failure(QString why) { return Outcome(Kind::Failure, {}, std::move(why)); }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool hasValue() const { return m_kind == Kind::Value; }
    [[nodiscard]] bool isNetworkError() const { return m_kind == Kind::NetworkError; }
    [[nodiscard]] bool isNothing() const { return m_kind == Kind::Nothing; }
    [[nodiscard]] bool isFailure() const { return m_kind == Kind::Failure; }

    /// Only meaningful when hasValue().
    [[nodiscard]] const T &value() const { return *m_value; }
    /// Why there is no value, for diagnostics; never shown to the cashier.
    [[nodiscard]] const QString &reason() const { return m_reason; }

private:
    Outcome(Kind kind, std::optional<T> v, QString why)
        : m_kind(kind), m_value(std::move(v)), m_reason(std::move(why))
    {}

    Kind m_kind;
    std::optional<T> m_value;
    QString m_reason;
};
