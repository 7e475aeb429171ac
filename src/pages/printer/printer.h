/*
 * Backs a settings form with a working copy whose values are read and written as Qt properties.
 * Setters pass their value, some after tidying it, to edit(), which changes the copy and emits one
 * shared signal, edited(), for the form values, the flags derived from the kind, and dirty. A
 * binding on one of them is therefore re-read after each real change. The problem text has its own
 * signal, since save() can set it without changing a value. Nothing reaches the stored settings
 * until save() finds no problem.
 */
#pragma once

#include "printing/printer_settings.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// The printer page's form: how receipts print and what the shop's header says. It edits a copy of
/// the stored settings; save() checks what the chosen kind needs and stores all or nothing.
class PrinterPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// [{value, label}] for the kind chooser, in the order shown.
    Q_PROPERTY(QVariantList kinds READ kinds CONSTANT)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY edited)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY edited)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY edited)
    Q_PROPERTY(QString device READ device WRITE setDevice NOTIFY edited)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY edited)
    Q_PROPERTY(bool drawerKick READ drawerKick WRITE setDrawerKick NOTIFY edited)
    Q_PROPERTY(bool autoPrint READ autoPrint WRITE setAutoPrint NOTIFY edited)
    Q_PROPERTY(bool a4 READ a4 WRITE setA4 NOTIFY edited)
    Q_PROPERTY(QString pdfFolder READ pdfFolder WRITE setPdfFolder NOTIFY edited)
    Q_PROPERTY(QString shopName READ shopName WRITE setShopName NOTIFY edited)
    Q_PROPERTY(QString shopAddress READ shopAddress WRITE setShopAddress NOTIFY edited)
    Q_PROPERTY(QString shopPhone READ shopPhone WRITE setShopPhone NOTIFY edited)
    Q_PROPERTY(QString shopGstin READ shopGstin WRITE setShopGstin NOTIFY edited)
    Q_PROPERTY(QString footer READ footer WRITE setFooter NOTIFY edited)
    /// Which fields the chosen kind uses.
    Q_PROPERTY(bool thermal READ thermal NOTIFY edited)
    Q_PROPERTY(bool network READ network NOTIFY edited)
    Q_PROPERTY(bool paper READ paper NOTIFY edited)
    /// Why the last save() stored nothing; empty after a save that went through or an edit.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    /// The form differs from what is stored.
    Q_PROPERTY(bool dirty READ dirty NOTIFY edited)

public:
    explicit PrinterPageState(QObject *parent = nullptr);

    [[nodiscard]] static QVariantList kinds();
    [[nodiscard]] QString kind() const { return PrinterSettings::kindName(m_form.kind); }
    void setKind(const QString &kind);
    [[nodiscard]] QString address() const { return m_form.address; }
    // Trimmed before edit() compares, so adding only spaces around the text already held counts as
    // no change: nothing is emitted and the form does not turn dirty.
    void setAddress(const QString &value) { edit(m_form.address, value.trimmed()); }
    [[nodiscard]] int port() const { return m_form.port; }
    void setPort(int value) { edit(m_form.port, value); }
    [[nodiscard]] QString device() const { return m_form.device; }
    void setDevice(const QString &value) { edit(m_form.device, value.trimmed()); }
    [[nodiscard]] int width() const { return m_form.width; }
    // Only two widths can be set here: 58 stays 58 and any other number becomes 80. With 80 in the
    // form, setWidth(72) yields 80 again, so edit() sees no change and emits nothing.
    void setWidth(int value) { edit(m_form.width, value == 58 ? 58 : 80); }
    [[nodiscard]] bool drawerKick() const { return m_form.drawerKick; }
    void setDrawerKick(bool value) { edit(m_form.drawerKick, value); }
    [[nodiscard]] bool autoPrint() const { return m_form.autoPrint; }
    void setAutoPrint(bool value) { edit(m_form.autoPrint, value); }
    [[nodiscard]] bool a4() const { return m_form.a4; }
    void setA4(bool value) { edit(m_form.a4, value); }
    [[nodiscard]] QString pdfFolder() const { return m_form.pdfFolder; }
    void setPdfFolder(const QString &value) { edit(m_form.pdfFolder, value.trimmed()); }
    [[nodiscard]] QString shopName() const { return m_form.shopName; }
    void setShopName(const QString &value) { edit(m_form.shopName, value); }
    [[nodiscard]] QString shopAddress() const { return m_form.shopAddress; }
    void setShopAddress(const QString &value) { edit(m_form.shopAddress, value); }
    [[nodiscard]] QString shopPhone() const { return m_form.shopPhone; }
    void setShopPhone(const QString &value) { edit(m_form.shopPhone, value); }
    [[nodiscard]] QString shopGstin() const { return m_form.shopGstin; }
    void setShopGstin(const QString &value) { edit(m_form.shopGstin, value); }
    [[nodiscard]] QString footer() const { return m_form.footer; }
    void setFooter(const QString &value) { edit(m_form.footer, value); }

    [[nodiscard]] bool thermal() const;
    [[nodiscard]] bool network() const
    {
        return m_form.kind == PrinterSettings::Kind::EscPosNetwork;
    }
    // Defined as the opposite of thermal(), so a newly added kind counts as paper until thermal()
    // lists it.
    [[nodiscard]] bool paper() const { return !thermal(); }
    [[nodiscard]] QString problem() const { return m_problem; }
    [[nodiscard]] bool dirty() const { return m_dirty; }

    /// Stores the form when the chosen kind can print with it; otherwise says why in `problem`.
    Q_INVOKABLE bool save();

Q_SIGNALS:
    void edited();
    void problemChanged();

private:
    // Both arguments must deduce the same T, so a setter has to pass exactly the field's type. An
    // equal value returns early, which stops a two-way binding from signalling in circles and
    // leaves the last problem on show. Otherwise m_dirty is set before edited() goes out, because
    // dirty is re-read on that signal, and the problem is cleared because it described the form
    // before this change.
    template <typename T> void edit(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        m_dirty = true;
        setProblem({});
        Q_EMIT edited();
    }
    void setProblem(const QString &problem);

    PrinterSettings m_form;
    QString m_problem;
    // Set by edit() and cleared only by a save() that goes through.
    bool m_dirty = false;
};
