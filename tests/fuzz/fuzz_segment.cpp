// The server's decoding of one path segment. Whatever it accepts, encoding the result again and
// decoding that gives the same bytes.
#include "api.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string raw(reinterpret_cast<const char *>(data), size);
    std::string decoded;
    if (!tillwise::decodeSegment(raw, decoded))
        return 0;
    std::string encoded;
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : decoded) {
        encoded += '%';
        encoded += hex[c >> 4];
        encoded += hex[c & 15];
    }
    std::string again;
    if (!tillwise::decodeSegment(encoded, again) || again != decoded)
        std::abort();
    return 0;
}
