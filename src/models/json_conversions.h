#pragma once

#include "utils/json.h"
#include "utils/money.h"

#include <QList>
#include <QString>

#include <optional>
#include <string_view>

/// Reads the members of one back-end object into typed values. Every record is made through it, so
/// each conversion has one definition. After the first member that breaks its conversion the reader
/// is failed: it remembers why and returns defaults from then on, and the record is not made.
class JsonReader
{
public:
    /// `what` names the object in diagnostics ("category", "sale"...).
    JsonReader(const Json &object, QString what);

    [[nodiscard]] bool ok() const { return m_error.isEmpty(); }
    [[nodiscard]] const QString &error() const { return m_error; }
    /// Reports the error to `error` (when given) and returns ok().
    bool finish(QString *error) const;

    /// A JSON integer that fits an int.
    [[nodiscard]] int integer(const char *key);
    /// A JSON integer from 0 that fits an int: a count.
    [[nodiscard]] int count(const char *key);
    /// A JSON string holding a decimal integer; absent or null is 0.
    [[nodiscard]] int integerFromText(const char *key);
    /// A JSON string holding a decimal number; absent or null fails.
    [[nodiscard]] double requiredRealFromText(const char *key);
    /// A JSON string holding a decimal amount, read exactly to the paisa; absent or null is 0.
    [[nodiscard]] Money moneyFromText(const char *key);
    /// A JSON string holding a decimal amount, read exactly to the paisa; absent or null fails.
    [[nodiscard]] Money requiredMoneyFromText(const char *key);
    /// A JSON string holding an amount with exactly two decimals ("45.25", "-3.00"), as the
    /// back end's documents write money; absent, null or any other form fails.
    [[nodiscard]] Money amount(const char *key);
    /// A JSON number as an amount: its shortest decimal form, rounded to the paisa.
    [[nodiscard]] Money moneyFromNumber(const char *key);
    /// A JSON string; absent or null fails.
    [[nodiscard]] QString text(const char *key);
    /// A JSON string; absent or null gives `fallback`.
    [[nodiscard]] QString text(const char *key, const QString &fallback);
    /// Any value in its text form; absent or null is "null".
    [[nodiscard]] QString anyAsText(const char *key);
    /// A nested object, read by its own reader whose failure becomes this one's.
    [[nodiscard]] const Json &object(const char *key);
    /// A JSON array; absent or anything else fails.
    [[nodiscard]] const Json &array(const char *key);
    /// Any member, as it stands; absent fails.
    [[nodiscard]] const Json &member(const char *key);

    void fail(const QString &why);
    /// Takes the failure of a reader of a nested object as this one's.
    void adopt(const JsonReader &nested);

private:
    [[nodiscard]] const Json *find(const char *key) const;

    const Json &m_object;
    QString m_what;
    QString m_error;
};

namespace JsonConversions {

// Both read the wire's UTF-8 text as it stands: no QString is made for a number.
/// Whole text is an optional sign and decimal digits.
[[nodiscard]] std::optional<int> parseDecimalInteger(std::string_view text);
/// Whole text is a decimal number: optional sign, digits with an optional fraction, optional
/// exponent. No spaces, no hex, no inf or nan.
[[nodiscard]] std::optional<double> parseDecimalNumber(std::string_view text);
/// A JSON string holding an amount with exactly two decimals and at most thirteen digits before
/// the point; nothing for any other value.
[[nodiscard]] std::optional<Money> twoDecimalAmount(const Json &value);

} // namespace JsonConversions

/// Makes one record of each element of a JSON array, in order. One element that cannot be made, or
/// a value that is not an array, fails the whole list: nullopt, with why in `error`.
template <typename Record, typename Make = decltype(&Record::fromJson)>
[[nodiscard]] std::optional<QList<Record>> listFromJson(const Json &array, QString *error = nullptr,
                                                        Make make = &Record::fromJson)
{
    if (!array.is_array()) {
        if (error)
            *error = QStringLiteral("the list is not a JSON array");
        return std::nullopt;
    }
    QList<Record> records;
    records.reserve(qsizetype(array.size()));
    for (std::size_t i = 0; i < array.size(); ++i) {
        QString why;
        auto record = make(array[i], &why);
        if (!record) {
            if (error)
                *error = QStringLiteral("element %1: %2").arg(i).arg(why);
            return std::nullopt;
        }
        records.append(*std::move(record));
    }
    return records;
}
