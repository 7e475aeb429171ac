#pragma once

#include "providers/pos_provider.h"
#include "scan_sounds.h"
#include "widgets/toasts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

/// Where every barcode of the POS page goes, scanned or typed: it adds the product to the open
/// order and says what happened in the sale toast, with a short sound.
///
/// Nothing is sent unless the open order is a draft. "Item Added" is shown only once the back end's
/// answer has been applied; rapid scans stay in order because the order's calls go one at a time.
class BarcodeEntry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PosProvider *pos READ pos WRITE setPos NOTIFY posChanged)
    Q_PROPERTY(Toasts *toasts READ toasts WRITE setToasts NOTIFY toastsChanged)

public:
    static inline const QString itemAdded = QStringLiteral("Item Added");
    static inline const QString cannotAdd = QStringLiteral("Item cannot be added");
    static inline const QString itemNotAdded = QStringLiteral("Item not added");

    explicit BarcodeEntry(QObject *parent = nullptr);

    [[nodiscard]] PosProvider *pos() const { return m_pos; }
    void setPos(PosProvider *pos);
    [[nodiscard]] Toasts *toasts() const { return m_toasts; }
    void setToasts(Toasts *toasts);
    [[nodiscard]] ScanSounds &sounds() { return *m_sounds; }

    /// "No product with barcode <code>".
    [[nodiscard]] static QString unknownCode(const QString &code);

    /// The code as scanned or typed; surrounding blanks are dropped and an empty code is ignored.
    Q_INVOKABLE void add(const QString &code);

Q_SIGNALS:
    void posChanged();
    void toastsChanged();

private:
    QPointer<PosProvider> m_pos;
    QPointer<Toasts> m_toasts;
    /// Guarded: an answer may come after this entry's page is gone.
    QPointer<ScanSounds> m_sounds;
};
