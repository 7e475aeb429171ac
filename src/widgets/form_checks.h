#pragma once

#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

/// The checks every form of the system runs on submit, with the standard English messages used
/// where a form gives none of its own, and the input filters its fields type through.
///
/// Each check yields the empty text when the value passes and its message otherwise.
class FormChecks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QRegularExpression digitsOnly READ digitsOnly CONSTANT)
    Q_PROPERTY(QRegularExpression decimalOnly READ decimalOnly CONSTANT)
    Q_PROPERTY(QRegularExpression lettersOnly READ lettersOnly CONSTANT)

public:
    explicit FormChecks(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] static QString requiredMessage();
    [[nodiscard]] static QString maxLengthMessage(int maxLength);
    [[nodiscard]] static QString numericMessage();
    [[nodiscard]] static QString patternMessage();

    /// Empty or white space only fails.
    Q_INVOKABLE [[nodiscard]] static QString required(const QString &text,
                                                      const QString &message = {});
    Q_INVOKABLE [[nodiscard]] static QString maxLength(const QString &text, int maxLength,
                                                       const QString &message = {});
    /// A decimal number (optional sign, digits, optional fraction). Empty passes: pair with
    /// `required` when the field must be filled.
    Q_INVOKABLE [[nodiscard]] static QString numeric(const QString &text,
                                                     const QString &message = {});
    /// The whole text must match. Empty passes.
    Q_INVOKABLE [[nodiscard]] static QString pattern(const QString &text, const QString &regex,
                                                     const QString &message = {});

    /// Runs checks in order and yields the first message. Each rule is a map with "check"
    /// ("required", "maxLength", "numeric", "pattern"), an optional "message", and "value" (the
    /// limit or the pattern) where the check needs one. An unknown check fails with its name, so
    /// a misspelt rule never lets a value through unnoticed.
    Q_INVOKABLE [[nodiscard]] static QString validate(const QString &text,
                                                      const QVariantList &rules);

    /// Input filters for text fields (RegularExpressionValidator patterns).
    [[nodiscard]] static QRegularExpression digitsOnly();
    [[nodiscard]] static QRegularExpression decimalOnly();
    [[nodiscard]] static QRegularExpression lettersOnly();
    /// What a field keeps of typed or pasted text: characters that `allowed` (a pattern for one
    /// character, e.g. "[0-9]"; empty keeps all) refuses are dropped, then the text is cut to
    /// `maxLength` (negative: no limit).
    Q_INVOKABLE [[nodiscard]] static QString filter(const QString &text, const QString &allowed,
                                                    int maxLength = -1);
    /// What a digits-only field keeps after one edit from `before` to `after`, as {"text",
    /// "cursor"}. A typed character that is not a digit, or one past `maxLength` (negative: no
    /// limit), is refused. A paste (several characters at once) keeps its digits and, when there
    /// are too many, the last `maxLength` of them: "+91 98765 43210" and "098765 43210" both give
    /// the ten digits of the number itself.
    Q_INVOKABLE [[nodiscard]] static QVariantMap digitsEdit(const QString &before,
                                                            const QString &after, int maxLength);
};
