/*
 * Tells a scanner that types like a keyboard from a person by the pace of the keys. As an event
 * filter on the target it holds code characters back in m_held and gathers their text in m_code. A
 * run that ends as a scan is emitted and its keys are dropped; any other run is replayed to the
 * target in its old order. The m_quiet timer settles a run that simply stops.
 */
#include "barcode_wedge.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScopedValueRollback>

Q_LOGGING_CATEGORY(lcWedge, "tillwise.scanner.wedge")

namespace {

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

/// A character a barcode may hold: one printable, non-blank character typed without Ctrl, Alt or
/// Meta (Shift makes capitals; the keypad sends digits).
bool isCodeCharacter(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers other =
        event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (other != Qt::NoModifier || event.text().size() != 1)
        return false;
    const QChar c = event.text().at(0);
    return c.isPrint() && !c.isSpace();
}

} // namespace

BarcodeWedge::BarcodeWedge(QObject *parent) : QObject(parent)
{
    const ScannerSettings settings;
    m_suffix = settings.suffix();
    m_maxGapMs = settings.maxGapMs();
    m_quiet.setSingleShot(true);
    connect(&m_quiet, &QTimer::timeout, this, &BarcodeWedge::quiet);
    m_clock.start();
}

BarcodeWedge::~BarcodeWedge()
{
    detach();
}

void BarcodeWedge::setTarget(QObject *target)
{
    if (m_target == target)
        return;
    // Detach while m_target is still the old one, so its held keys are replayed there and not to
    // the new target.
    detach();
    m_target = target;
    attach();
    Q_EMIT targetChanged();
}

void BarcodeWedge::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active)
        attach();
    else
        detach();
    Q_EMIT activeChanged();
}

void BarcodeWedge::setSuffix(ScannerSettings::Suffix suffix)
{
    if (m_suffix == suffix)
        return;
    m_suffix = suffix;
    Q_EMIT settingsChanged();
}

void BarcodeWedge::setMaxGapMs(int ms)
{
    // Clamped before the comparison, so an out-of-range value that ends at the current gap signals
    // nothing.
    ms = std::clamp(ms, ScannerSettings::minGapMs, ScannerSettings::maxGapLimitMs);
    if (m_maxGapMs == ms)
        return;
    m_maxGapMs = ms;
    Q_EMIT settingsChanged();
}

void BarcodeWedge::attach()
{
    // setTarget() and setActive() may come in either order; the filter goes in once both a target
    // and the active state are there.
    if (m_target && m_active && !m_filtering) {
        m_target->installEventFilter(this);
        m_filtering = true;
        qCDebug(lcWedge) << "watching" << m_target << "suffix" << m_suffix << "gap" << m_maxGapMs;
    }
}

void BarcodeWedge::detach()
{
    // Keys held when the page goes away still belong to whoever had the focus.
    release();
    if (m_target && m_filtering)
        m_target->removeEventFilter(this);
    m_filtering = false;
    m_swallowRelease = 0;
}

bool BarcodeWedge::eventFilter(QObject *watched, QEvent *event)
{
    // Keys replayed by release() pass this filter again and must go through, or they would be held
    // a second time.
    if (m_releasing || watched != m_target)
        return false;
    if (event->type() == QEvent::KeyPress)
        return keyPressed(*static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::KeyRelease)
        return keyReleased(*static_cast<QKeyEvent *>(event));
    return false;
}

quint64 BarcodeWedge::timeOf(const QKeyEvent &event) const
{
    // Events made without a time (some synthetic ones) are timed on arrival.
    return event.timestamp() ? event.timestamp() : quint64(m_clock.elapsed());
}

bool BarcodeWedge::isSuffix(const QKeyEvent &event) const
{
    switch (m_suffix) {
    case ScannerSettings::Suffix::Enter:
        // Some keyboard layers send a line feed for the scanner's Enter.
        return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter ||
               event.text() == u"\r" || event.text() == u"\n";
    case ScannerSettings::Suffix::Tab:
        return event.key() == Qt::Key_Tab;
    case ScannerSettings::Suffix::None:
        return false;
    }
    return false;
}

bool BarcodeWedge::keyPressed(const QKeyEvent &event)
{
    // A capital arrives as Shift, then the letter. Without this exit the Shift would fail the
    // character test below and break the run.
    if (isModifierKey(event.key()))
        return false;
    const quint64 now = timeOf(event);
    // The limit is inclusive: with a gap of 50, a key 50 ms after the last one is in time and one
    // after 51 ms is not.
    const bool inTime = !m_code.isEmpty() && now - m_lastPress <= quint64(m_maxGapMs);
    if (isSuffix(event) && !event.isAutoRepeat() && !m_code.isEmpty()) {
        if (inTime && m_code.size() >= minLength) {
            // Swallows the matching release too, since the target never saw the press. Set before
            // scan(), because a slot may detach the wedge, which clears it.
            m_swallowRelease = event.key();
            scan();
            return true;
        }
        // Too short or too late for a scan: the held keys go out first, then the suffix itself
        // passes, so the typed order is kept.
        release();
        return false;
    }
    if (!isCodeCharacter(event) || event.isAutoRepeat()) {
        release();
        return false;
    }
    // The pause ended the earlier run. It is settled before this character starts a new one, so
    // two codes never run together.
    if (!m_code.isEmpty() && !inTime)
        quiet();
    hold(event);
    m_code += event.text();
    m_lastPress = now;
    // Restarted by each character and longer than the permitted gap: with a gap of 50 it fires 100
    // ms after the last one, leaving a timely suffix room to arrive first.
    m_quiet.start(2 * m_maxGapMs);
    return true;
}

bool BarcodeWedge::keyReleased(const QKeyEvent &event)
{
    if (m_swallowRelease && event.key() == m_swallowRelease && !event.isAutoRepeat()) {
        m_swallowRelease = 0;
        return true;
    }
    // A release follows its held press, so the focused item never sees one without the other.
    const bool pressHeld = std::any_of(m_held.cbegin(), m_held.cend(), [&](const HeldKey &k) {
        return k.type == QEvent::KeyPress && k.key == event.key();
    });
    if (!pressHeld)
        return false;
    hold(event);
    return true;
}

void BarcodeWedge::hold(const QKeyEvent &event)
{
    // Copied field by field, as the event itself lives only as long as its delivery.
    m_held.append({event.type(), event.key(), event.modifiers(), event.text(),
                   event.nativeScanCode(), event.nativeVirtualKey(), event.nativeModifiers(),
                   event.timestamp()});
}

void BarcodeWedge::quiet()
{
    // Without a suffix, silence is what completes a code. With one configured, a run that goes
    // quiet counts as typing.
    if (m_suffix == ScannerSettings::Suffix::None && m_code.size() >= minLength)
        scan();
    else
        release();
}

void BarcodeWedge::scan()
{
    m_quiet.stop();
    // The state is emptied before the signal, so a slot that detaches the wedge finds nothing left
    // to replay.
    const QString code = std::exchange(m_code, {});
    m_held.clear();
    qCDebug(lcWedge) << "scan of" << code.size() << "characters";
    Q_EMIT scanned(code);
}

void BarcodeWedge::release()
{
    m_quiet.stop();
    m_code.clear();
    // Taken out of the member first: a handler of a replayed key may lead back into this object.
    const QList<HeldKey> held = std::exchange(m_held, {});
    if (!m_target || held.isEmpty())
        return;
    qCDebug(lcWedge) << "typing:" << held.size() << "key events sent on";
    const QScopedValueRollback releasing(m_releasing, true);
    // A replayed key may delete the target, for instance by closing its page; the loop then stops.
    const QPointer<QObject> target = m_target;
    for (const HeldKey &k : held) {
        if (!target)
            break;
        QKeyEvent replay(k.type, k.key, k.modifiers, k.scanCode, k.virtualKey, k.nativeModifiers,
                         k.text);
        replay.setTimestamp(k.timestamp);
        QCoreApplication::sendEvent(target, &replay);
    }
}
