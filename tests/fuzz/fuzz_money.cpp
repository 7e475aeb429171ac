// The server's reading of prices and tax rates. What it accepts must print back to an amount that
// reads as the same value.
#include "money.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (const auto paise = tillwise::parseMoney(text)) {
        if (*paise < 0 || tillwise::parseMoney(tillwise::formatMoney(*paise)) != paise)
            std::abort();
    }
    if (const auto rate = tillwise::parseRate(text)) {
        if (*rate < 0 || *rate > 10000 || tillwise::parseRate(tillwise::formatRate(*rate)) != rate)
            std::abort();
    }
    return 0;
}
