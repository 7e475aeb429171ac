#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tillwise {

/// Characters, not bytes, of UTF-8 text: limits are stated in what a person types.
inline size_t codePoints(std::string_view s)
{
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

/// Text from a request made safe for a log line: anything unprintable is escaped, so crafted
/// input cannot forge lines, and it is cut to `limit` bytes.
inline std::string printable(std::string_view raw, size_t limit = 200)
{
    std::string out;
    for (unsigned char c : raw.substr(0, limit)) {
        if (c < 0x20 || c >= 0x7f) {
            char buf[5];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace tillwise
