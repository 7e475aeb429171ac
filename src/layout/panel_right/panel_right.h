#pragma once

#include "providers/pos_provider.h"
#include "scanner/barcode_entry.h"
#include "widgets/toasts.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// The order panel's logic: which line changes may start, and the toast each one ends with. The
/// panel holds no order data; everything it shows is the open order of `pos`.
///
/// A success toast is shown only once the back end's answer has been applied, so a failed call is
/// never reported as done. A change to an order that is not a draft is refused here, before
/// anything is sent.
class PanelRightPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PosProvider *pos READ pos WRITE setPos NOTIFY posChanged)
    Q_PROPERTY(Toasts *toasts READ toasts WRITE setToasts NOTIFY toastsChanged)
    /// When the panel was made; its date heads the panel.
    Q_PROPERTY(QDateTime openedAt READ openedAt CONSTANT)
    /// `openedAt` as day-month-year without leading zeros.
    Q_PROPERTY(QString openedDate READ openedDate CONSTANT)
    /// The open order may be changed (its status is "draft").
    Q_PROPERTY(bool draft READ draft NOTIFY draftChanged)

public:
    static inline const QString itemAdded = QStringLiteral("Item Added");
    static inline const QString itemDecreased = QStringLiteral("Item decreased");
    static inline const QString itemRemoved = QStringLiteral("Item Removed");
    static inline const QString itemNotAdded = QStringLiteral("Item not added");
    static inline const QString itemNotDecreased = QStringLiteral("Item not decreased");
    static inline const QString itemNotRemoved = QStringLiteral("Item not removed");
    static inline const QString cannotAdd = QStringLiteral("Item cannot be added");
    static inline const QString cannotDecrease = QStringLiteral("Item cannot be decreased");
    static inline const QString cannotRemove = QStringLiteral("Item cannot be Removed");
    static inline const QString orderNotCancelled = QStringLiteral("Order not cancelled");

    explicit PanelRightPageState(QObject *parent = nullptr);

    [[nodiscard]] PosProvider *pos() const { return m_pos; }
    void setPos(PosProvider *pos);
    [[nodiscard]] Toasts *toasts() const { return m_toasts; }
    void setToasts(Toasts *toasts);
    [[nodiscard]] QDateTime openedAt() const { return m_openedAt; }
    [[nodiscard]] QString openedDate() const;
    [[nodiscard]] bool draft() const;

    /// The plus of a line.
    Q_INVOKABLE void _addItems(int serviceId);
    /// The minus of a line.
    Q_INVOKABLE void _decreaseItem(int serviceId);
    /// "Yes" in the remove dialog.
    Q_INVOKABLE void _removeItem(int serviceId);
    /// A code from the camera scan or the barcode field.
    Q_INVOKABLE void _addItemsByBarcode(const QString &barcode);
    /// "Yes" in the cancel dialog; the dialog does not wait for it. A refusal says "Order not
    /// cancelled", with the back end's reason when it gives one.
    Q_INVOKABLE void _cancelOrder();
    /// The sale toast.
    Q_INVOKABLE void toastwidget(const QString &message);

Q_SIGNALS:
    void posChanged();
    void toastsChanged();
    void draftChanged();

private:
    using Operation = void (PosProvider::*)(int, Completion);
    void lineChange(Operation operation, int serviceId, const QString &refused,
                    const QString &applied, const QString &failed);
    /// A completion that shows `applied` or `failed`. The toasts outlive any page, so the cashier
    /// learns the outcome even when the panel has been swiped away meanwhile.
    [[nodiscard]] Completion toastOnOutcome(const QString &applied, const QString &failed) const;

    QPointer<PosProvider> m_pos;
    QPointer<Toasts> m_toasts;
    BarcodeEntry m_barcodes;
    QMetaObject::Connection m_posConnection;
    const QDateTime m_openedAt;
    bool m_draft = false;
};
