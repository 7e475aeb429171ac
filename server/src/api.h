#pragma once

#include "clock.h"
#include "database_pool.h"

#include <functional>
#include <string>

namespace httplib {
class Server;
}

namespace tillwise {

/// Every route lives under this path; the tills append their paths to it.
inline constexpr const char *kApiBase = "/pos/api/web/v1/";

class SignInGuard;

struct ApiSettings
{
    /// Larger bodies are refused (413) without being read whole, whether sent with a length or
    /// in chunks.
    size_t maxBodyBytes = 64 * 1024;
    /// Receives sign-ins and the reasons for internal errors; may be empty.
    std::function<void(const std::string &)> log;
    /// Dates invoices; empty: the system clock.
    Clock clock;
};

/// Registers every route of the back end on `server`. Changes are read only after the caller's
/// auth key has been checked and run through pool.change(); reads borrow a connection of
/// `pool`. `guard` keeps count of failed sign-ins.
void installApi(httplib::Server &server, DatabasePool &pool, SignInGuard &guard,
                const ApiSettings &settings);

/// Percent-decodes one path segment as sent ("%2F" → "/"); a plus stays a plus. Returns false
/// for a malformed escape.
bool decodeSegment(const std::string &raw, std::string &out);

} // namespace tillwise
