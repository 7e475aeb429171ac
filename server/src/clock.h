#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace tillwise {

/// Wall-clock seconds since the epoch, as stored in the database.
inline std::int64_t unixSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// The time that dates documents such as invoices. The server takes it as an option so that a
/// test can bill on 31 March at 23:00 without waiting for it; empty means unixSeconds().
using Clock = std::function<std::int64_t()>;

} // namespace tillwise
