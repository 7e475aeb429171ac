#pragma once

#include <QAccessibleObject>
#include <QPointer>
#include <QQuickItem>

/// What assistive technology sees of a password field: its name, its length as bullets, never its
/// text. Qt Quick's own interface hands the clear text to any accessibility client of the session.
class PasswordAccessible : public QAccessibleObject, public QAccessibleTextInterface
{
public:
    explicit PasswordAccessible(QQuickItem *item);

    /// Puts the masking in front of Qt Quick's own interfaces; call before the first window.
    static void install();

    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override;
    QRect rect() const override;
    QWindow *window() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // The text interface, over the masked text only.
    void selection(int, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override;

    /// Whether `object` is a text input that hides what is typed.
    [[nodiscard]] static bool isPasswordInput(QObject *object);

private:
    [[nodiscard]] QQuickItem *item() const { return qobject_cast<QQuickItem *>(object()); }
    [[nodiscard]] QString masked() const;
};
