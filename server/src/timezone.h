#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tillwise {

/// A day on the shop's calendar.
struct CivilDate
{
    int year = 0;
    unsigned month = 0; // 1..12
    unsigned day = 0;   // 1..31
};

/// One zone of the system's time zone database (TZif files under /usr/share/zoneinfo, or
/// $TZDIR). The standard library of our compiler has no std::chrono::locate_zone, and TZ with
/// localtime_r would change the environment of a process full of threads, so the file is read
/// here. Immutable once made: shared freely between threads.
class TimeZone
{
public:
    /// The zone named like "Asia/Kolkata". Throws std::runtime_error for a name that is not a
    /// zone of the database or a file that is not TZif. Zones are read once and kept.
    static std::shared_ptr<const TimeZone> locate(const std::string &name);

    /// A zone from a POSIX TZ rule such as "IST-5:30" or "CET-1CEST,M3.5.0,M10.5.0/3". Throws
    /// std::runtime_error for a rule it cannot read.
    static std::shared_ptr<const TimeZone> fromRule(const std::string &name, std::string_view rule);

    /// Seconds east of UTC in force at `utc` (seconds since the epoch).
    [[nodiscard]] std::int64_t offsetAt(std::int64_t utc) const;
    /// The local calendar day at `utc`.
    [[nodiscard]] CivilDate dateAt(std::int64_t utc) const;
    [[nodiscard]] const std::string &name() const { return m_name; }

    struct Rule; // the POSIX TZ footer: how offsets go on after the last listed change

private:
    TimeZone() = default;

    std::string m_name;
    std::vector<std::int64_t> m_transitions; // ascending UTC seconds
    std::vector<std::int32_t> m_offsetAfter; // offset in force from each transition on
    std::int32_t m_initialOffset = 0;        // before the first transition
    std::shared_ptr<const Rule> m_rule;      // may be null
};

/// A name that can be looked up without leaving the database directory: "Area/City" parts of
/// letters, digits, '_', '-' and '+', never "." or "..".
bool isZoneName(std::string_view name);

/// The day of `utc` seconds in UTC.
CivilDate utcDate(std::int64_t utc);

} // namespace tillwise
