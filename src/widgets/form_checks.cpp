/*
 * Checks form text and cleans typed input. The single checks return an empty string for a pass,
 * and validate() relies on that to walk a rule list and stop at the first failure. The filters
 * work apart from the checks: one tests characters singly, the other compares the text before and
 * after an edit to find what was inserted. Nothing is kept between calls except one compiled
 * expression.
 */
#include "form_checks.h"

using namespace Qt::StringLiterals;

QString FormChecks::requiredMessage()
{
    return u"This field cannot be empty."_s;
}

QString FormChecks::maxLengthMessage(int maxLength)
{
    return u"Value must have a length less than or equal to %1"_s.arg(maxLength);
}

QString FormChecks::numericMessage()
{
    return u"Value must be numeric."_s;
}

QString FormChecks::patternMessage()
{
    return u"Value does not match the expected format."_s;
}

QString FormChecks::required(const QString &text, const QString &message)
{
    if (!text.trimmed().isEmpty())
        return {};
    return message.isEmpty() ? requiredMessage() : message;
}

QString FormChecks::maxLength(const QString &text, int maxLength, const QString &message)
{
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (text.size() <= maxLength)
        return {};
    return message.isEmpty() ? maxLengthMessage(maxLength) : message;
}

QString FormChecks::numeric(const QString &text, const QString &message)
{
    // Compiled once and reused. "5.", ".5" and "-3.2" pass; "." and "1e5" fail.
    static const QRegularExpression number(u"^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"_s);
    if (text.isEmpty() || number.match(text).hasMatch())
        return {};
    return message.isEmpty() ? numericMessage() : message;
}

QString FormChecks::pattern(const QString &text, const QString &regex, const QString &message)
{
    // Anchoring makes the expression cover the whole text: "[0-9]" accepts "7" but not "a7". An
    // expression that does not compile fails every text that is not empty.
    const QRegularExpression expression(QRegularExpression::anchoredPattern(regex));
    if (text.isEmpty() || (expression.isValid() && expression.match(text).hasMatch()))
        return {};
    return message.isEmpty() ? patternMessage() : message;
}

QString FormChecks::validate(const QString &text, const QVariantList &rules)
{
    for (const QVariant &entry : rules) {
        const QVariantMap rule = entry.toMap();
        const QString check = rule.value(u"check"_s).toString();
        const QString message = rule.value(u"message"_s).toString();
        QString failed;
        if (check == u"required")
            failed = required(text, message);
        else if (check == u"maxLength")
            failed = maxLength(text, rule.value(u"value"_s).toInt(), message);
        else if (check == u"numeric")
            failed = numeric(text, message);
        else if (check == u"pattern")
            failed = pattern(text, rule.value(u"value"_s).toString(), message);
        else
            failed = u"Unknown check: %1"_s.arg(check);
        if (!failed.isEmpty())
            return failed;
    }
    return {};
}

QRegularExpression FormChecks::digitsOnly()
{
    return QRegularExpression(u"[0-9]*"_s);
}

QRegularExpression FormChecks::decimalOnly()
{
    return QRegularExpression(u"[0-9]*\\.?[0-9]*"_s);
}

QRegularExpression FormChecks::lettersOnly()
{
    return QRegularExpression(u"[\\p{L} ]*"_s);
}

QString FormChecks::filter(const QString &text, const QString &allowed, int maxLength)
{
    QString kept;
    if (allowed.isEmpty()) {
        kept = text;
    } else {
        // Anchored and matched against one character at a time, so a pattern that needs two
        // characters would drop everything.
        const QRegularExpression one(QRegularExpression::anchoredPattern(allowed));
        for (const QChar c : text) {
            if (one.match(QString(c)).hasMatch())
                kept.append(c);
        }
    }
    if (maxLength >= 0 && kept.size() > maxLength)
        kept.truncate(maxLength);
    return kept;
}

namespace {
// The explicit range keeps out digits of other scripts, which QChar::isDigit() would accept.
QString asciiDigits(QStringView text)
{
    QString kept;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            kept.append(c);
    }
    return kept;
}
} // namespace

QVariantMap FormChecks::digitsEdit(const QString &before, const QString &after, int maxLength)
{
    // The edit replaced what lies between the parts both texts share at their start and end.
    const qsizetype shortest = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shortest && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    // Stopping at `shortest - head` keeps the two shared parts from overlapping. From "11" to
    // "111" the head takes 2, the tail 0, and one "1" counts as inserted.
    while (tail < shortest - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const QStringView inserted = QStringView(after).sliced(head, after.size() - head - tail);
    const QString prefix = asciiDigits(QStringView(after).first(head));
    const QString insertedDigits = asciiDigits(inserted);
    const QString suffix = asciiDigits(QStringView(after).last(tail));
    const bool limited = maxLength >= 0;

    QString kept = prefix + insertedDigits + suffix;
    qsizetype cursor = prefix.size() + insertedDigits.size();
    // Typing one character or only deleting. A refused letter leaves no digit behind, so the
    // cursor stays after the prefix; a digit past the limit brings back the digits of `before`.
    if (inserted.size() <= 1) {
        if (limited && kept.size() > maxLength) {
            kept = asciiDigits(before);
            cursor = std::min(prefix.size(), kept.size());
        }
    } else if (limited && kept.size() > maxLength) {
        // A whole number pasted over stray digits stands alone.
        kept = (insertedDigits.size() >= maxLength ? insertedDigits : kept).right(maxLength);
        cursor = kept.size();
    }
    return {{u"text"_s, kept}, {u"cursor"_s, int(cursor)}};
}
