#include "escpos_encoder.h"

#include "receipt.h"

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char LF = 0x0A;
/// The code page whose upper half is Latin-1, so a QString maps byte for byte.
constexpr char codePageWpc1252 = 16;
constexpr char feedLines = 4;

QByteArray command(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

QByteArray textBytes(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Below 0x20 and 0x7F-0x9F are commands or undefined on the printer.
        const bool printable = (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF);
        bytes.append(printable ? char(u) : '?');
    }
    return bytes;
}

} // namespace

QByteArray EscPosEncoder::drawerKick()
{
    return command({ESC, 'p', 0, 25, char(250)});
}

QByteArray EscPosEncoder::encode(const Receipt &receipt, bool openDrawer)
{
    QByteArray out;
    if (openDrawer)
        out += drawerKick();
    out += command({ESC, '@'});
    out += command({ESC, 't', codePageWpc1252});
    for (const ReceiptLine &line : receipt.lines()) {
        out += command({ESC, 'a', char(line.centered() ? 1 : 0)});
        out += command({ESC, 'E', char(line.bold() ? 1 : 0)});
        out += command({GS, '!', char(line.large() ? 0x01 : 0x00)});
        out += textBytes(line.text);
        out += LF;
    }
    out += command({ESC, 'a', 0});
    out += command({ESC, 'E', 0});
    out += command({GS, '!', 0});
    out += command({ESC, 'd', feedLines});
    // Partial cut, leaving a tab that holds the receipt until it is torn off.
    out += command({GS, 'V', 1});
    return out;
}
