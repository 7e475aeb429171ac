/*
 * Takes a code from trimming to the message about it. add() drops blanks, refuses early when the
 * order is no draft, and otherwise hands the code to PosProvider, whose outcome picks one text and
 * one sound.
 */
#include "barcode_entry.h"

BarcodeEntry::BarcodeEntry(QObject *parent) : QObject(parent), m_sounds(new ScanSounds(this)) {}

void BarcodeEntry::setPos(PosProvider *pos)
{
    if (m_pos == pos)
        return;
    m_pos = pos;
    Q_EMIT posChanged();
}

void BarcodeEntry::setToasts(Toasts *toasts)
{
    if (m_toasts == toasts)
        return;
    m_toasts = toasts;
    Q_EMIT toastsChanged();
}

QString BarcodeEntry::unknownCode(const QString &code)
{
    return QStringLiteral("No product with barcode ") + code;
}

void BarcodeEntry::add(const QString &scanned)
{
    const QString code = scanned.trimmed();
    if (code.isEmpty() || !m_pos)
        return;
    // Captures guarded pointers by value and not this, since the back end may answer after the
    // entry is destroyed; a toast or sound object gone by then is skipped.
    const auto say = [toasts = m_toasts, sounds = m_sounds](const QString &text, bool ok) {
        if (toasts)
            toasts->show(text);
        if (sounds)
            sounds->play(ok);
    };
    if (!m_pos->order()->isDraft()) {
        say(cannotAdd, false);
        return;
    }
    using Outcome = PosProvider::BarcodeOutcome;
    // Each call carries its own copy of the code, so with several scans waiting an unknown one is
    // reported under its own number.
    m_pos->addItemToOrderByBarcode(code,
                                   PosProvider::BarcodeCompletion([say, code](Outcome outcome) {
                                       switch (outcome) {
                                       case Outcome::Added:
                                           say(itemAdded, true);
                                           break;
                                       case Outcome::UnknownCode:
                                           say(unknownCode(code), false);
                                           break;
                                       case Outcome::NotAdded:
                                           say(itemNotAdded, false);
                                           break;
                                       }
                                   }));
}
