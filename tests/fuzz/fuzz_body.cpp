// The client's reading of an answer: the body in the charset its Content-Type names made UTF-8,
// then JSON with its depth limit, as each kind of call reads it. Input: the Content-Type value, a
// newline, then the body bytes.
#include "utils/http_transport.h"
#include "utils/network_utils.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

class Reader : public NetworkUtils
{
public:
    using NetworkUtils::toDecoded;
    using NetworkUtils::toRaw;
    using NetworkUtils::toStrict;
    using NetworkUtils::toTransport;
    using NetworkUtils::Transport;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray contentType = newline < 0 ? QByteArray() : input.left(newline);
    const QByteArray body = newline < 0 ? input : input.mid(newline + 1);

    HttpResult result;
    result.status = HttpResult::Status::Answered;
    result.statusCode = 200;
    result.headers = {{"Content-Type", contentType}};
    result.body = body;
    Reader::Transport transport = Reader::toTransport(result);
    // One way of reading per input, picked by its length: every way parses the same text, so
    // reading each input all seven ways would only make the run seven times slower.
    switch (size % 7) {
    case 0:
        (void)Reader::toRaw(transport);
        break;
    case 1:
        (void)Reader::toDecoded(transport, false);
        break;
    case 2:
        (void)Reader::toDecoded(transport, true);
        break;
    case 3:
        (void)Reader::toStrict(transport, nullptr);
        break;
    default: {
        static const char *const members[] = {"items", "categories", "defaultItems"};
        (void)Reader::toStrict(transport, members[size % 7 - 4]);
        break;
    }
    }
    return 0;
}
