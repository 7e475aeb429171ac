// The client's reading of an answer: the body in the charset its Content-Type names, then JSON
// with its depth limit, as each kind of call reads it. Input: the Content-Type value, a newline,
// then the body bytes.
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

    Reader::Transport transport;
    if (auto text = NetworkUtils::decodeBody(body, contentType)) {
        transport.status = Reader::Transport::Status::Answered;
        transport.fault = NetworkFault::None;
        transport.response = {200, {{"Content-Type", contentType}}, *std::move(text)};
    }
    (void)Reader::toRaw(transport);
    (void)Reader::toDecoded(transport, false);
    (void)Reader::toDecoded(transport, true);
    (void)Reader::toStrict(transport, nullptr);
    for (const char *member : {"items", "categories", "defaultItems"})
        (void)Reader::toStrict(transport, member);
    return 0;
}
