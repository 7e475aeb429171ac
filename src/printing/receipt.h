#pragma once

#include "utils/money.h"

#include <QDateTime>
#include <QList>
#include <QString>

class OrderModel;

/// What a receipt says besides the order: the shop, who sold, when it was printed.
struct ReceiptFacts
{
    QString shopName;
    QString shopAddress;
    QString shopPhone;
    QString shopGstin;
    QString footer;
    QString cashierContact;
    QDateTime printedAt;
    /// A reprint from the sales history.
    bool copy = false;
};

/// One printed line. Roles combine: a bold, large, centred heading is all three.
struct ReceiptLine
{
    enum Role
    {
        Plain = 0,
        Bold = 1,
        /// Twice the height, the same width: columns stay as counted.
        Large = 2,
        Center = 4,
    };

    QString text;
    int roles = Plain;

    [[nodiscard]] bool bold() const { return roles & Bold; }
    [[nodiscard]] bool large() const { return roles & Large; }
    [[nodiscard]] bool centered() const { return roles & Center; }
    bool operator==(const ReceiptLine &) const = default;
};

/// The one receipt layout every printer gets: plain lines already wrapped to a column count, so
/// a thermal printer, a sheet of paper and a PDF all show the same text. Long texts wrap at
/// spaces (a word longer than a line breaks), never cut.
class Receipt
{
public:
    /// Column counts of the usual thermal rolls.
    static constexpr int columns58mm = 32;
    static constexpr int columns80mm = 48;

    /// `rupeeSign`: whether the printer can show "₹"; "Rs." is written where it cannot.
    Receipt(int columns, bool rupeeSign) : m_columns(qMax(16, columns)), m_rupeeSign(rupeeSign) {}

    [[nodiscard]] static Receipt forOrder(const OrderModel &order, const ReceiptFacts &facts,
                                          int columns, bool rupeeSign);
    /// What "Print test page" prints: the shop's header, a ruler and the sign the printer shows.
    [[nodiscard]] static Receipt testPage(const ReceiptFacts &facts, int columns, bool rupeeSign);

    [[nodiscard]] int columns() const { return m_columns; }
    [[nodiscard]] const QList<ReceiptLine> &lines() const { return m_lines; }
    /// The lines' text alone, one a line; what a person reads off the paper.
    [[nodiscard]] QString plainText() const;

    /// Every amount on a receipt: the currency sign and exactly two decimals.
    [[nodiscard]] QString money(Money value) const;

    /// Wrapped to the width, every piece with the same roles.
    void addText(const QString &text, int roles = ReceiptLine::Plain);
    /// A label at the left and a value at the right of one line; a label too long for that wraps
    /// above the value.
    void addPair(const QString &label, const QString &value, int roles = ReceiptLine::Plain);
    void addRule(QChar dash = u'-');
    void addBlank();
    /// One line laid out by the caller (a table row): kept as it is, spaces included, cut at
    /// the width.
    void addLine(const QString &text, int roles = ReceiptLine::Plain);

    /// "Cash", "Card", "UPI"; another pay type as it is written.
    [[nodiscard]] static QString payTypeName(const QString &payType);
    /// `text` cut into pieces of at most `width` characters, at spaces where it can be.
    [[nodiscard]] static QStringList wrap(const QString &text, int width);

private:
    void addHeader(const ReceiptFacts &facts);

    int m_columns;
    bool m_rupeeSign;
    QList<ReceiptLine> m_lines;
};
