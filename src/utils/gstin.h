#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

/// GSTINs as issued: two-digit state code, PAN (five letters, four digits, a letter), entity
/// code, "Z" and a base-36 check character over the first fourteen. The till checks what a
/// cashier types with the same rule the back end applies, so a typo is caught at the counter.
namespace Gstin {

constexpr int length = 15;

/// The check character the first fourteen characters call for; a null QChar when `first14` is
/// not fourteen characters of 0-9 and A-Z.
[[nodiscard]] QChar checkCharacter(QStringView first14);

/// The shape of a GSTIN and its check character; upper case only.
[[nodiscard]] bool isValid(QStringView gstin);

/// What a cashier typed, as a GSTIN is written: upper case, without spaces.
[[nodiscard]] QString normalized(const QString &typed);

/// Why `gstin` (already normalized) is not a GSTIN yet, in words for the cashier; empty when it
/// is empty or valid.
[[nodiscard]] QString problem(const QString &gstin);

/// The state or territory a GST state code stands for ("29" → "Karnataka"); empty for a code
/// not in the list.
[[nodiscard]] QString stateName(QStringView code);

} // namespace Gstin
