/*
 * Walks the recorded bytes once from left to right, keeping the printer's current modes beside the
 * line being collected, and turns each command or text byte into a change of the returned
 * printout. Text gathers in the current line until a line feed, a cut or the end of the input
 * closes it. The first byte that cannot be read sets the error and stops the walk, so the lines
 * before it are still returned. The lookups scan those finished lines in print order.
 */
#include "escpos_reader.h"

using namespace Qt::StringLiterals;

EscPosPrintout EscPosPrintout::read(const QByteArray &bytes)
{
    EscPosPrintout out;
    Line current;
    bool bold = false;
    bool doubleHeight = false;
    bool centered = false;
    bool lineStarted = false;
    qsizetype i = 0;
    auto arg = [&](qsizetype k) -> int {
        return i + k < bytes.size() ? int(quint8(bytes[i + k])) : -1;
    };
    // Checks that a command of `count` bytes fits in the input. If not, the error names the offset
    // where the command began and the caller leaves the loop.
    auto need = [&](qsizetype count) {
        if (i + count > bytes.size()) {
            out.error = u"command cut short at byte %1"_s.arg(i);
            return false;
        }
        return true;
    };
    auto endLine = [&] {
        out.lines.append(current);
        current = Line{};
        lineStarted = false;
    };

    while (i < bytes.size() && out.error.isEmpty()) {
        const quint8 b = quint8(bytes[i]);
        if (b == 0x0A) {
            // An empty line takes the modes too, so a bare line feed in double height counts as a
            // tall line.
            if (!lineStarted) {
                current.bold = bold;
                current.doubleHeight = doubleHeight;
                current.centered = centered;
            }
            endLine();
            ++i;
        } else if (b == 0x1B) {
            if (!need(2))
                break;
            const char c = bytes[i + 1];
            if (c == '@') {
                out.initialised = true;
                bold = doubleHeight = centered = false;
                i += 2;
            } else if (c == 't' || c == 'a' || c == 'E' || c == '!' || c == 'd') {
                if (!need(3))
                    break;
                const int n = arg(2);
                if (c == 'a')
                    centered = n == 1 || n == '1';
                else if (c == 'E')
                    bold = n & 1;
                else if (c == '!') {
                    // One byte sets both modes at once: 0x18 turns bold and double height on, 0x00
                    // turns both off.
                    bold = n & 0x08;
                    doubleHeight = n & 0x10;
                } else if (c == 'd') {
                    for (int k = 0; k < n; ++k)
                        out.lines.append(Line{});
                }
                i += 3;
            } else if (c == 'p') {
                if (!need(5))
                    break;
                out.kicks.append(i);
                i += 5;
            } else {
                // `i` stays where it is; the error alone ends the loop.
                out.error =
                    u"unknown command ESC 0x%1 at byte %2"_s.arg(quint8(c), 2, 16, QChar(u'0'))
                        .arg(i);
            }
            out.cutAtEnd = false;
        } else if (b == 0x1D) {
            if (!need(3))
                break;
            const char c = bytes[i + 1];
            if (c == '!') {
                doubleHeight = arg(2) & 0x01;
                i += 3;
            } else if (c == 'V') {
                const int m = arg(2);
                out.partialCut = m == 1 || m == '1' || m == 66;
                // Modes 65 and 66 carry one more byte, the feed before the cut, so they take four
                // bytes and the others three.
                i += (m == 65 || m == 66) ? 4 : 3;
                if (lineStarted)
                    endLine();
                out.cutAtEnd = true;
                // Skips the reset below, which would take back the cut just noted.
                continue;
            } else {
                out.error =
                    u"unknown command GS 0x%1 at byte %2"_s.arg(quint8(c), 2, 16, QChar(u'0'))
                        .arg(i);
            }
            out.cutAtEnd = false;
        } else if (b < 0x20 || b == 0x7F) {
            out.error = u"stray control byte 0x%1 at byte %2"_s.arg(b, 2, 16, QChar(u'0')).arg(i);
        } else {
            if (!lineStarted) {
                // A line prints in the mode set when its first character came.
                current.bold = bold;
                current.doubleHeight = doubleHeight;
                current.centered = centered;
                lineStarted = true;
            }
            current.text.append(QChar(char16_t(b)));
            out.cutAtEnd = false;
            ++i;
        }
    }
    if (lineStarted)
        endLine();
    return out;
}

QStringList EscPosPrintout::texts() const
{
    QStringList list;
    for (const Line &line : lines)
        list.append(line.text);
    return list;
}

const EscPosPrintout::Line *EscPosPrintout::find(const QString &part) const
{
    for (const Line &line : lines) {
        if (line.text.contains(part))
            return &line;
    }
    return nullptr;
}
