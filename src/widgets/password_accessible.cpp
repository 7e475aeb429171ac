/*
 * Gives masked text inputs an accessibility interface that reports bullets in place of what was
 * typed. Once install() has registered the factory, Qt calls it when an input's interface is first
 * requested; the factory starts watching the echo mode and then either supplies the masked
 * interface or declines. A change of echo mode drops the cached interface, so the choice is made
 * anew at the next request. Item data is read through properties by name, and each method copes
 * with an item that is null.
 */
#include "password_accessible.h"

#include <QQuickWindow>

namespace {

// TextInput.Normal; every other echo mode hides or masks what is typed.
constexpr int normalEchoMode = 0;

// The attached object is a direct child of its item and its class is private to Qt, so it is found
// by class name. Null means the item carries no accessibility settings.
QObject *accessibleAttached(QObject *item)
{
    for (QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

/// Qt caches an input's interface from the moment it is first asked for, which can be before a
/// binding or alias sets its echo mode. Dropping the cached one on every change of the echo mode
/// makes the next request come back through the factory.
class PasswordEchoRelay : public QObject
{
    Q_OBJECT

public:
    // The input is the parent: relay() finds it through parent(), and the relay is destroyed with
    // it.
    explicit PasswordEchoRelay(QObject *input) : QObject(input) {}

public Q_SLOTS:
    void relay();
};

void dropCachedInterface(QObject *input)
{
    // The query creates an interface when none is cached, so one may be made here only to be
    // deleted.
    if (QAccessibleInterface *cached = QAccessible::queryAccessibleInterface(input))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cached));
}

void PasswordEchoRelay::relay()
{
    dropCachedInterface(parent());
}

void watchEchoMode(QObject *input)
{
    // The factory runs again after every drop, and the existing relay marks an input as already
    // watched. Without this test each echo mode change would add another connection.
    if (input->findChild<PasswordEchoRelay *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    const QMetaObject *meta = input->metaObject();
    // The signal is looked up by its exact signature. If it is not found the index is -1, the
    // method is invalid and the input goes unwatched.
    const QMetaMethod changed =
        meta->method(meta->indexOfSignal("echoModeChanged(QQuickTextInput::EchoMode)"));
    if (!changed.isValid())
        return;
    auto *relay = new PasswordEchoRelay(input);
    QObject::connect(input, changed, relay,
                     relay->metaObject()->method(relay->metaObject()->indexOfSlot("relay()")));
}

QAccessibleInterface *passwordFactory(const QString &, QObject *object)
{
    if (!object || !object->inherits("QQuickTextInput"))
        return nullptr;
    // Watching starts before the echo mode is tested, so an input that shows its text now is still
    // noticed when it becomes masked later.
    watchEchoMode(object);
    if (PasswordAccessible::isPasswordInput(object))
        return new PasswordAccessible(static_cast<QQuickItem *>(object));
    // Null hands the object back to Qt, which goes on to its other factories.
    return nullptr;
}

} // namespace

PasswordAccessible::PasswordAccessible(QQuickItem *item) : QAccessibleObject(item) {}

void PasswordAccessible::install()
{
    QAccessible::installFactory(passwordFactory);
}

bool PasswordAccessible::isPasswordInput(QObject *object)
{
    if (!object || !object->inherits("QQuickTextInput"))
        return false;
    const QVariant echo = object->property("echoMode");
    return echo.isValid() && echo.toInt() != normalEchoMode;
}

QAccessibleInterface *PasswordAccessible::parent() const
{
    // Qt Quick leaves items without accessibility out of the tree; the nearest one that has it is
    // the parent assistive technology knows.
    for (QQuickItem *up = item() ? item()->parentItem() : nullptr; up; up = up->parentItem()) {
        if (accessibleAttached(up))
            return QAccessible::queryAccessibleInterface(up);
    }
    // No accessible ancestor was found, so the window itself serves as the parent.
    return item() && item()->window() ? QAccessible::queryAccessibleInterface(item()->window())
                                      : nullptr;
}

// Built from the length alone; the typed text is not read. Value, text ranges and character count
// all come from here, so their offsets agree.
QString PasswordAccessible::masked() const
{
    const int length = item() ? item()->property("length").toInt() : 0;
    return QString(length, QChar(0x2022));
}

QString PasswordAccessible::text(QAccessible::Text t) const
{
    QObject *attached = item() ? accessibleAttached(item()) : nullptr;
    switch (t) {
    case QAccessible::Name: {
        // Qt blanks the attached name of a password edit; the field's hint names it then.
        const QString name = attached ? attached->property("name").toString() : QString();
        return name.isEmpty() && item() ? item()->property("placeholderText").toString() : name;
    }
    case QAccessible::Description:
        return attached ? attached->property("description").toString() : QString();
    case QAccessible::Value:
        return masked();
    default:
        return {};
    }
}

QAccessible::State PasswordAccessible::state() const
{
    QAccessible::State s;
    s.editable = true;
    s.focusable = true;
    s.passwordEdit = true;
    s.focused = item() && item()->hasActiveFocus();
    s.invisible = !item() || !item()->isVisible();
    s.disabled = item() && !item()->isEnabled();
    return s;
}

QRect PasswordAccessible::rect() const
{
    QQuickItem *i = item();
    if (!i || !i->window())
        return {};
    // Mapping the whole rectangle to the scene takes in the scale of the item and its ancestors;
    // the window then turns the corner into screen coordinates.
    const QRectF scene = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
    return QRect(i->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

QWindow *PasswordAccessible::window() const
{
    return item() ? item()->window() : nullptr;
}

void *PasswordAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Assistive technology reaches the text methods below only through this cast. Other interface
    // types, editable text among them, are declined.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return nullptr;
}

// Equal offsets mean that nothing is selected, whatever the input's real selection is.
void PasswordAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
}

int PasswordAccessible::cursorPosition() const
{
    return item() ? item()->property("cursorPosition").toInt() : 0;
}

QString PasswordAccessible::text(int startOffset, int endOffset) const
{
    // Offsets 1 to 3 of a five-character password give two bullets.
    return masked().mid(startOffset, endOffset - startOffset);
}

int PasswordAccessible::characterCount() const
{
    return int(masked().size());
}

QString PasswordAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // No formatting is reported, and the run it would apply to is empty.
    return {};
}

#include "password_accessible.moc"
