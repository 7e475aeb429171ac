#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace tillwise {

/// Wall-clock seconds since the epoch, as stored in the database.
inline std::int64_t unixSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// The present moment in UTC as the database keeps time stamps: "2026-12-18 04:05:06".
inline std::string utcTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[24];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

/// The time that dates documents such as invoices. The server takes it as an option so that a
/// test can bill on 31 March at 23:00 without waiting for it; empty means unixSeconds().
using Clock = std::function<std::int64_t()>;

} // namespace tillwise
