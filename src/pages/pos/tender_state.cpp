/*
 * Keeps the parts in which a bill is paid, one row for each pay type, as a list model the page
 * edits. Amounts stay as typed text and are read into Money when needed, so half-typed input
 * survives and problem() can explain it. A row marked as following takes what the others leave of
 * m_total, which rebalance() works out whenever the total, a typed amount or the set of rows
 * changes. A new sale number throws the rows away and starts again with cash.
 */
#include "tender_state.h"

#include "printing/receipt.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString cash = u"cash"_s;

/// An amount as a cashier types one: digits with at most two decimals, nothing else.
std::optional<Money> typedAmount(const QString &text)
{
    // At most ten digits before the point. "12." and ".5" pass, as a cashier may be halfway
    // through typing, but a lone "." does not.
    static const QRegularExpression amount(u"^([0-9]{1,10}(\\.[0-9]{0,2})?|\\.[0-9]{1,2})$"_s);
    const QString trimmed = text.trimmed();
    if (!amount.match(trimmed).hasMatch())
        return std::nullopt;
    // The loose forms are completed before parsing: "12." becomes "12" and ".5" becomes "0.5".
    return Money::fromText(trimmed.endsWith(u'.')     ? trimmed.chopped(1)
                           : trimmed.startsWith(u'.') ? u'0' + trimmed
                                                      : trimmed);
}

QString rupees(Money amount)
{
    return u"\u20B9"_s + amount.toString();
}

} // namespace

std::optional<Money> TenderState::Row::amount() const
{
    return typedAmount(amountText);
}

std::optional<Money> TenderState::Row::tendered() const
{
    // Cash left blank counts as handed over exactly, so no change is due.
    if (tenderedText.trimmed().isEmpty())
        return amount();
    return typedAmount(tenderedText);
}

QString TenderState::Row::problem() const
{
    const QString label = Receipt::payTypeName(type);
    const auto paid = amount();
    if (!paid)
        return u"Enter the %1 amount as rupees with at most two decimals"_s.arg(label);
    if (paid->isZero())
        return u"Enter the %1 amount, or remove it"_s.arg(label);
    // Other pay types have nothing handed over to compare, so a readable amount above zero is
    // enough.
    if (type != cash)
        return {};
    const auto given = tendered();
    if (!given)
        return u"Enter the cash handed over as rupees with at most two decimals"_s;
    if (*given < *paid)
        return u"The cash handed over is %1 short"_s.arg(rupees(*paid - *given));
    return {};
}

TenderState::TenderState(QObject *parent) : QAbstractListModel(parent)
{
    m_rows.append(Row(cash));
    rebalance();
}

void TenderState::setPos(PosProvider *pos)
{
    if (m_pos == pos)
        return;
    disconnect(m_posConnection);
    m_pos = pos;
    if (pos)
        m_posConnection = connect(pos, &PosProvider::changed, this, &TenderState::orderChanged);
    Q_EMIT posChanged();
    orderChanged();
}

void TenderState::setCapabilities(Capabilities *capabilities)
{
    if (m_capabilities == capabilities)
        return;
    disconnect(m_capabilitiesConnection);
    m_capabilities = capabilities;
    if (capabilities)
        m_capabilitiesConnection = connect(capabilities, &Capabilities::changed, this, [this] {
            Q_EMIT capabilitiesChanged();
            Q_EMIT changed();
        });
    Q_EMIT capabilitiesChanged();
    Q_EMIT changed();
}

void TenderState::orderChanged()
{
    const OrderModel *order = m_pos ? m_pos->order() : nullptr;
    const QString saleNo = order ? order->saleNo() : QString();
    const Money total = order ? order->totalAmount() : Money();
    if (saleNo != m_saleNo) {
        // Tenders taken for one order never go out with another.
        m_saleNo = saleNo;
        // The total must be set before reset(), whose rebalance() fills the cash row from it.
        m_total = total;
        reset();
        return;
    }
    if (total == m_total)
        return;
    m_total = total;
    rebalance();
    rowsChanged();
}

void TenderState::reset()
{
    beginResetModel();
    m_rows = {Row(cash)};
    // Done inside the model reset, so views that read the new row find its amount already filled
    // in.
    rebalance();
    endResetModel();
    Q_EMIT changed();
}

Money TenderState::remaining() const
{
    Money left = m_total;
    // Text that cannot be read counts as zero. The result goes below zero when the rows pay more
    // than the total.
    for (const Row &row : m_rows)
        left -= row.amount().value_or(Money());
    return left;
}

Money TenderState::change() const
{
    Money change;
    for (const Row &row : m_rows) {
        const auto paid = row.amount();
        const auto given = row.tendered();
        if (row.type == cash && paid && given && *given > *paid)
            change += *given - *paid;
    }
    return change;
}

QString TenderState::problem() const
{
    // Row problems come first, since an unreadable amount would also upset the balance and the
    // cashier would be told of the wrong cause.
    for (const Row &row : m_rows) {
        if (const QString why = row.problem(); !why.isEmpty())
            return why;
    }
    return balanceProblem();
}

QString TenderState::balanceProblem() const
{
    const Money left = remaining();
    if (left.isNegative())
        return u"%1 more than the total"_s.arg(rupees(-left));
    if (!left.isZero())
        return u"%1 still to pay"_s.arg(rupees(left));
    return {};
}

Money TenderState::nextAbove(Money amount, Money step)
{
    const qint64 s = step.paise();
    // A step of zero would divide by zero below.
    if (s <= 0 || amount.isNegative())
        return amount;
    // The result is strictly above the amount: 245 with a step of 50 gives (24500 / 5000 + 1) *
    // 5000 = 25000 paise, or 250, while 250 itself moves on to 300.
    return Money::fromPaise((amount.paise() / s + 1) * s);
}

QList<Money> TenderState::quickAmounts() const
{
    const int row = rowOf(cash);
    const auto part = row < 0 ? std::nullopt : m_rows[row].amount();
    if (!part || part->isZero())
        return {};
    QList<Money> amounts{*part};
    // For a cash part of 245 the steps give 250, 250, 300 and 500; the repeat is dropped, leaving
    // 245, 250, 300 and 500.
    for (const qint64 rupees : {10, 50, 100, 500}) {
        const Money next = nextAbove(*part, Money::fromPaise(rupees * 100));
        if (!amounts.contains(next))
            amounts.append(next);
    }
    return amounts;
}

QVariantList TenderState::quickAmountValues() const
{
    QVariantList values;
    for (const Money amount : quickAmounts())
        values.append(QVariant::fromValue(amount));
    return values;
}

QStringList TenderState::unusedTypes() const
{
    QStringList unused;
    for (const QString &type : types) {
        if (rowOf(type) < 0)
            unused.append(type);
    }
    return unused;
}

QString TenderState::payType() const
{
    return m_rows.size() == 1 ? m_rows.first().type : u"split"_s;
}

QList<BillTender> TenderState::billTenders() const
{
    if (!offered())
        return {};
    QList<BillTender> out;
    for (const Row &row : m_rows) {
        // Unreadable text would go out as zero here. The reference is trimmed before it is cut, so
        // leading spaces do not use up its length.
        BillTender tender{row.type, row.amount().value_or(Money()), std::nullopt,
                          row.ref.trimmed().left(maxRefLength)};
        // Only cash carries a sum handed over; when its field is blank, tendered() gives the
        // amount itself.
        if (row.type == cash)
            tender.tendered = row.tendered();
        out.append(tender);
    }
    return out;
}

bool TenderState::editable(int row) const
{
    // Without a provider the rows may be edited as if for a draft.
    const bool draft = !m_pos || m_pos->order()->isDraft();
    return draft && row >= 0 && row < m_rows.size();
}

int TenderState::rowOf(const QString &type) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].type == type)
            return int(i);
    }
    return -1;
}

void TenderState::rebalance()
{
    qsizetype follower = -1;
    // Searched from the end, so the last following row takes the rest if several are marked.
    for (qsizetype i = m_rows.size() - 1; i >= 0 && follower < 0; --i) {
        if (m_rows[i].follows)
            follower = i;
    }
    // With every amount typed there is no row to adjust, and balanceProblem() reports any
    // difference instead.
    if (follower < 0)
        return;
    Money left = m_total;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (i != follower)
            left -= m_rows[i].amount().value_or(Money());
    }
    // With a total of 500 and 200 typed elsewhere, the follower gets 300. If 600 is typed
    // elsewhere it gets zero, and remaining() then shows the 100 too much.
    m_rows[follower].amountText = (left.isNegative() ? Money() : left).toString();
}

void TenderState::rowsChanged()
{
    // One edit can alter the follower's amount and the types other rows may choose, so all rows
    // are announced, not just the edited one.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
    Q_EMIT changed();
}

void TenderState::addTender(const QString &type)
{
    // A type has at most one row, which lets rowOf() find it by type alone.
    if (!types.contains(type) || rowOf(type) >= 0 || !editable(0))
        return;
    const int at = int(m_rows.size());
    beginInsertRows({}, at, at);
    // It pays what is still to pay, and it is typed rather than following: a row that follows
    // the total (a new order's cash) then gives up whatever the new part is typed as.
    Row added(type);
    // Taken before the row is appended. If cash follows a total of 500, nothing is left and the
    // new row starts at zero; typing 200 into it brings cash down to 300.
    const Money left = remaining();
    added.amountText = (left.isNegative() ? Money() : left).toString();
    added.follows = false;
    m_rows.append(added);
    endInsertRows();
    rowsChanged();
}

void TenderState::removeTender(int row)
{
    // The last row stays, as payType() and the choice of a new follower below count on there being
    // one.
    if (!editable(row) || m_rows.size() <= 1)
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    // What the removed row paid goes to the row that follows the total, or else to the last:
    // removing cash after adding card leaves card paying it all.
    if (std::none_of(m_rows.begin(), m_rows.end(), [](const Row &r) { return r.follows; }))
        m_rows.last().follows = true;
    rebalance();
    rowsChanged();
}

void TenderState::setType(int row, const QString &type)
{
    if (!editable(row) || !types.contains(type) || m_rows[row].type == type || rowOf(type) >= 0)
        return;
    m_rows[row].type = type;
    // The sum handed over belongs to cash and the reference to the other types, so the field that
    // no longer applies is emptied.
    if (type != cash)
        m_rows[row].tenderedText.clear();
    else
        m_rows[row].ref.clear();
    rowsChanged();
}

void TenderState::setAmount(int row, const QString &text)
{
    if (!editable(row) || m_rows[row].amountText == text)
        return;
    m_rows[row].amountText = text;
    // A typed amount is fixed from here on, so rebalance() cannot overwrite it and adjusts another
    // row if one follows.
    m_rows[row].follows = false;
    rebalance();
    rowsChanged();
}

void TenderState::setTendered(int row, const QString &text)
{
    if (!editable(row) || m_rows[row].type != cash || m_rows[row].tenderedText == text)
        return;
    m_rows[row].tenderedText = text;
    rowsChanged();
}

void TenderState::setRef(int row, const QString &text)
{
    if (!editable(row) || m_rows[row].type == cash || m_rows[row].ref == text)
        return;
    m_rows[row].ref = text.left(maxRefLength);
    rowsChanged();
}

int TenderState::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a row has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TenderState::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case TypeRole:
        return row.type;
    case LabelRole:
        return Receipt::payTypeName(row.type);
    case AmountTextRole:
        return row.amountText;
    case TenderedTextRole:
        return row.tenderedText;
    case ChangeRole: {
        const auto paid = row.amount();
        const auto given = row.tendered();
        const bool some = row.type == cash && paid && given && *given > *paid;
        return QVariant::fromValue(some ? *given - *paid : Money());
    }
    case RefRole:
        return row.ref;
    case ProblemRole:
        return row.problem();
    case ChoicesRole:
        // unusedTypes() leaves out this row's own type, so it is put in front to keep the current
        // choice in the list.
        return QStringList{row.type} + unusedTypes();
    default:
        return {};
    }
}

QHash<int, QByteArray> TenderState::roleNames() const
{
    return {{TypeRole, "type"},
            {LabelRole, "label"},
            {AmountTextRole, "amountText"},
            {TenderedTextRole, "tenderedText"},
            {ChangeRole, "change"},
            {RefRole, "ref"},
            {ProblemRole, "problem"},
            {ChoicesRole, "choices"}};
}
