#pragma once

#include <chrono>
#include <cstdint>

namespace tillwise {

/// Wall-clock seconds since the epoch, as stored in the database.
inline std::int64_t unixSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace tillwise
