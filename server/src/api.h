#pragma once

#include "database.h"

#include <functional>
#include <string>

namespace httplib {
class Server;
}

namespace tillwise {

/// Every route lives under this path; the tills append their paths to it.
inline constexpr const char *kApiBase = "/pos/api/web/v1/";

/// Registers every route of the back end on `server`. `log` receives one line per request
/// (method, path, status, time) and the reasons for internal errors; it may be empty.
void installApi(httplib::Server &server, DatabasePool &pool,
                std::function<void(const std::string &)> log);

/// Percent-decodes one path segment as sent ("%2F" → "/"); a plus stays a plus. Returns false
/// for a malformed escape.
bool decodeSegment(const std::string &raw, std::string &out);

} // namespace tillwise
