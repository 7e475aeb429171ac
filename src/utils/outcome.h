#pragma once

#include <QString>

#include <optional>
#include <utility>

/// Why an exchange brought no usable answer, for callers that tell the cashier more than "it
/// failed" (the sign-in page does).
enum class NetworkFault
{
    None,
    Unreachable, ///< refused, host unknown, or the connection dropped before the answer
    TimedOut,    ///< no complete answer within the time limit
    Untrusted,   ///< the server's certificate did not verify
    NotAllowed,  ///< the configured address is refused; nothing was sent
    Unreadable   ///< an answer came but cannot be used
};

/// What a back-end call yields. Decoded and raw calls end in a value, `NetworkError` (the back end
/// could not be reached) or nothing (any other failure); strict calls end in a value or a failure.
/// The order calls may also end refused: the back end answered, and said no. One type carries all
/// of them, so that every caller spells out each case it can meet.
template <typename T> class Outcome
{
public:
    enum class Kind
    {
        Value,
        NetworkError,
        Nothing,
        Failure,
        Refused
    };

    using Fault = NetworkFault;

    static Outcome value(T v) { return Outcome(Kind::Value, std::move(v), {}, Fault::None); }
    static Outcome networkError(QString why = {}, Fault fault = Fault::Unreachable)
    {
        return Outcome(Kind::NetworkError, {}, std::move(why), fault);
    }
    static Outcome nothing(QString why = {}, Fault fault = Fault::Unreadable)
    {
        return Outcome(Kind::Nothing, {}, std::move(why), fault);
    }
    static Outcome failure(QString why, Fault fault = Fault::Unreadable)
    {
        return Outcome(Kind::Failure, {}, std::move(why), fault);
    }
    /// `answer` as the back end sent it (a default T when it was unreadable); `message` its own
    /// words for the cashier, empty when it gave none.
    static Outcome refused(T answer, QString message)
    {
        return Outcome(Kind::Refused, std::move(answer), std::move(message), Fault::None);
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool hasValue() const { return m_kind == Kind::Value; }
    [[nodiscard]] bool isNetworkError() const { return m_kind == Kind::NetworkError; }
    [[nodiscard]] bool isNothing() const { return m_kind == Kind::Nothing; }
    [[nodiscard]] bool isFailure() const { return m_kind == Kind::Failure; }
    [[nodiscard]] bool isRefused() const { return m_kind == Kind::Refused; }

    /// Only meaningful when hasValue().
    [[nodiscard]] const T &value() const { return *m_value; }
    /// What the back end answered with its refusal; only meaningful when isRefused().
    [[nodiscard]] const T &refusedAnswer() const { return *m_value; }
    /// Why there is no value. For a refusal the back end's own message, which the cashier may
    /// see; otherwise for diagnostics only.
    [[nodiscard]] const QString &reason() const { return m_reason; }
    [[nodiscard]] Fault fault() const { return m_fault; }

private:
    Outcome(Kind kind, std::optional<T> v, QString why, Fault fault)
        : m_kind(kind), m_value(std::move(v)), m_reason(std::move(why)), m_fault(fault)
    {}

    Kind m_kind;
    std::optional<T> m_value;
    QString m_reason;
    Fault m_fault;
};
