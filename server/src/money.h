#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tillwise {

// Amounts are kept as integer paise and rates as hundredths of a percent, so that sums and
// repeated changes of an order never drift the way binary fractions do.

/// Reads a price as a cashier types it ("45", "45.5", "45.50", ".5"): digits, at most one point,
/// at most two decimals, below ten million. Nothing else is accepted (no sign, no exponent, no
/// spaces).
std::optional<std::int64_t> parseMoney(std::string_view text);

/// "4550" paise → "45.50".
std::string formatMoney(std::int64_t paise);

/// A percentage such as "18", "2.5" or "12.00" → hundredths of a percent; refused above 100 %.
std::optional<std::int64_t> parseRate(std::string_view text);

/// Hundredths of a percent → "18.00".
std::string formatRate(std::int64_t basisPoints);

/// num / den rounded half away from zero; den > 0.
std::int64_t roundDiv(std::int64_t num, std::int64_t den);

} // namespace tillwise
