#pragma once

#include "providers/pos_provider.h"
#include "utils/capabilities.h"
#include "utils/money.h"
#include "utils/network_utils.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// How the open order is paid, for a back end that takes tenders: one or more rows of cash, card
/// or UPI (each type at most once), each paying an amount, cash also with what the customer handed
/// over and the change due. The bill may go only when the amounts add up to the total exactly and
/// no cash row is short.
///
/// A row the cashier has not typed an amount into follows the total: the last such row takes
/// whatever the typed rows leave, so adding UPI and typing its part leaves cash the rest. A new
/// order starts with one such cash row. Without the capability there are no rows and nothing is
/// sent; the page keeps its one pay type.
class TenderState : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PosProvider *pos READ pos WRITE setPos NOTIFY posChanged)
    Q_PROPERTY(Capabilities *capabilities READ capabilities WRITE setCapabilities NOTIFY
                   capabilitiesChanged)
    /// Whether the back end takes tenders; without it the page shows its pay-type choice.
    Q_PROPERTY(bool offered READ offered NOTIFY capabilitiesChanged)
    Q_PROPERTY(Money total READ total NOTIFY changed)
    /// Total less what the rows pay: what is still to pay, negative when they pay too much.
    Q_PROPERTY(Money remaining READ remaining NOTIFY changed)
    /// Cash handed over beyond the cash part.
    Q_PROPERTY(Money change READ change NOTIFY changed)
    /// The rows pay the total exactly and each is complete.
    Q_PROPERTY(bool balanced READ balanced NOTIFY changed)
    /// Why the rows are not balanced, in the cashier's words; empty when they are.
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    /// What the rows pay against the total: "₹45.00 still to pay", "₹5.00 more than the total";
    /// empty when they pay it exactly.
    Q_PROPERTY(QString balanceProblem READ balanceProblem NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    /// Amounts the cash row's quick buttons hand over: exact, then the next ₹10, ₹50, ₹100 and ₹500
    /// above the cash part, without repeats. Empty without a cash row.
    Q_PROPERTY(QVariantList quickAmounts READ quickAmountValues NOTIFY changed)
    /// Types no row pays by yet, in the order cash, card, UPI.
    Q_PROPERTY(QStringList unusedTypes READ unusedTypes NOTIFY changed)
    /// "pay" of the bill: the one row's type, or "split".
    Q_PROPERTY(QString payType READ payType NOTIFY changed)

public:
    enum Role
    {
        TypeRole = Qt::UserRole + 1,
        LabelRole,
        AmountTextRole,
        TenderedTextRole,
        ChangeRole,
        RefRole,
        ProblemRole,
        /// The types the row may take: its own first, then those no other row pays by.
        ChoicesRole,
    };
    Q_ENUM(Role)

    static inline const QStringList types = {QStringLiteral("cash"), QStringLiteral("card"),
                                             QStringLiteral("upi")};
    /// At most this many characters of a card slip or UPI reference, as the back end keeps them.
    static constexpr int maxRefLength = 64;

    explicit TenderState(QObject *parent = nullptr);

    [[nodiscard]] PosProvider *pos() const { return m_pos; }
    void setPos(PosProvider *pos);
    [[nodiscard]] Capabilities *capabilities() const { return m_capabilities; }
    void setCapabilities(Capabilities *capabilities);
    [[nodiscard]] bool offered() const { return m_capabilities && m_capabilities->tenders(); }

    [[nodiscard]] Money total() const { return m_total; }
    [[nodiscard]] Money remaining() const;
    [[nodiscard]] Money change() const;
    [[nodiscard]] bool balanced() const { return problem().isEmpty(); }
    [[nodiscard]] QString problem() const;
    [[nodiscard]] QString balanceProblem() const;
    [[nodiscard]] int count() const { return int(m_rows.size()); }
    [[nodiscard]] QList<Money> quickAmounts() const;
    [[nodiscard]] QVariantList quickAmountValues() const;
    [[nodiscard]] QStringList unusedTypes() const;
    [[nodiscard]] QString payType() const;
    /// Nothing in the bill's way: tenders are not offered, or they balance.
    [[nodiscard]] bool ready() const { return !offered() || balanced(); }
    /// What the bill sends; nothing when tenders are not offered.
    [[nodiscard]] QList<BillTender> billTenders() const;

    /// The next multiple of `step` strictly above `amount`.
    [[nodiscard]] static Money nextAbove(Money amount, Money step);

    /// A row of `type`, paying what is still to pay; ignored when a row already pays by it.
    Q_INVOKABLE void addTender(const QString &type);
    /// Ignored for the last row: something always pays. Should no row left follow the total,
    /// the last one does from then on.
    Q_INVOKABLE void removeTender(int row);
    /// Ignored when another row pays by `type`.
    Q_INVOKABLE void setType(int row, const QString &type);
    /// The amount as typed; the row stops following the total.
    Q_INVOKABLE void setAmount(int row, const QString &text);
    /// Cash handed over, as typed; empty means exactly the cash part.
    Q_INVOKABLE void setTendered(int row, const QString &text);
    Q_INVOKABLE void setRef(int row, const QString &text);
    /// One cash row for the whole total, as a new order starts.
    Q_INVOKABLE void reset();

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void posChanged();
    void capabilitiesChanged();
    void changed();

private:
    struct Row
    {
        explicit Row(const QString &paidBy) : type(paidBy) {}

        QString type;
        QString amountText;
        QString tenderedText;
        QString ref;
        /// Takes what the typed rows leave.
        bool follows = true;

        [[nodiscard]] std::optional<Money> amount() const;
        /// What was handed over: the typed text, or the amount when none was typed.
        [[nodiscard]] std::optional<Money> tendered() const;
        [[nodiscard]] QString problem() const;
    };

    [[nodiscard]] bool editable(int row) const;
    [[nodiscard]] int rowOf(const QString &type) const;
    /// Sets the last following row to what the other rows leave.
    void rebalance();
    void orderChanged();
    /// After a change of the rows: every row's roles and the figures.
    void rowsChanged();

    QPointer<PosProvider> m_pos;
    QPointer<Capabilities> m_capabilities;
    QMetaObject::Connection m_posConnection;
    QMetaObject::Connection m_capabilitiesConnection;
    QList<Row> m_rows;
    Money m_total;
    QString m_saleNo;
};
