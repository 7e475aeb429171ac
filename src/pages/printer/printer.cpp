/*
 * Fills the form from the stored settings once, at construction, and writes it back only through
 * save(). Setters go through the edit() template in the header, which clears an old problem, while
 * save() first runs the settings' own check and reports a refusal through setProblem().
 */
#include "printer.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

PrinterPageState::PrinterPageState(QObject *parent)
    : QObject(parent), m_form(PrinterSettings::load())
{}

QVariantList PrinterPageState::kinds()
{
    using Kind = PrinterSettings::Kind;
    const QList<std::pair<Kind, QString>> entries = {
        {Kind::EscPosNetwork, u"Thermal printer on the network"_s},
        {Kind::EscPosDevice, u"Thermal printer on this computer"_s},
        {Kind::System, u"System printer"_s},
        {Kind::Pdf, u"Save as PDF"_s},
    };
    QVariantList list;
    for (const auto &[kind, label] : entries)
        list.append(
            QVariantMap{{u"value"_s, PrinterSettings::kindName(kind)}, {u"label"_s, label}});
    return list;
}

void PrinterPageState::setKind(const QString &kind)
{
    edit(m_form.kind, PrinterSettings::kindFromName(kind));
}

bool PrinterPageState::thermal() const
{
    return m_form.kind == PrinterSettings::Kind::EscPosNetwork ||
           m_form.kind == PrinterSettings::Kind::EscPosDevice;
}

void PrinterPageState::setProblem(const QString &problem)
{
    if (m_problem == problem)
        return;
    m_problem = problem;
    Q_EMIT problemChanged();
}

bool PrinterPageState::save()
{
    if (const QString problem = m_form.problem(); !problem.isEmpty()) {
        // Returning here leaves both the stored settings and m_dirty as they were, so the user's
        // edits still count as unsaved.
        setProblem(problem);
        return false;
    }
    m_form.save();
    setProblem({});
    m_dirty = false;
    Q_EMIT edited();
    return true;
}
