/*
 * Draws a Receipt's lines onto a paged device, or into a PDF file through writePdf(). paint()
 * works out the page in millimetres, sizes the font from the column width, sets up the page and
 * then draws downwards, starting a new page when a line would not fit. The text is not wrapped
 * again: the column count chosen when the receipt was built decides the font size.
 */
#include "receipt_painter.h"

#include "receipt.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal a4ColumnMm = 100;
constexpr qreal a4TopMm = 15;
constexpr qreal a4SideMm = 15;
constexpr qreal rollMarginMm = 3;

// Millimetres throughout; paint() converts to device dots.
struct Geometry
{
    qreal pageWidthMm;
    qreal columnWidthMm;
    qreal leftMm;
    qreal topMm;
};

Geometry geometryFor(const Receipt &receipt, bool a4)
{
    // On a sheet 210 mm wide, a 48-column receipt gets a 100 mm column starting at 55 mm, while a
    // 96-column invoice gets 180 mm starting at 15 mm.
    if (a4) {
        const qreal width = QPageSize(QPageSize::A4).size(QPageSize::Millimeter).width();
        // A layout wider than a roll (an invoice made for the sheet) spans the sheet.
        const qreal column =
            receipt.columns() > Receipt::columns80mm ? width - 2 * a4SideMm : a4ColumnMm;
        return {width, column, (width - column) / 2, a4TopMm};
    }
    // The roll is inferred from the columns: up to 32 gives 58 mm with 52 mm for text, more gives
    // 80 mm with 74 mm.
    const qreal roll = receipt.columns() <= Receipt::columns58mm ? 58 : 80;
    return {roll, roll - 2 * rollMarginMm, rollMarginMm, rollMarginMm};
}

QFont receiptFont()
{
    QFont font(u"DejaVu Sans Mono"_s);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

// Height counted in plain lines. It must agree with the heights paint() steps by, or a roll page
// comes out too short or too long.
int lineUnits(const Receipt &receipt)
{
    int units = 0;
    for (const ReceiptLine &line : receipt.lines())
        units += line.large() ? 2 : 1;
    return units;
}

/// Each word at its own column, so a glyph another font supplies (the rupee sign) cannot shift
/// what follows it out of line.
void drawLine(QPainter &painter, const ReceiptLine &line, int columns, qreal advance, qreal x,
              qreal baseline)
{
    // Whole columns only: 7 characters in 48 start at column 20, dropping the half.
    const qsizetype start = line.centered() ? (columns - line.text.size()) / 2 : 0;
    qsizetype i = 0;
    while (i < line.text.size()) {
        if (line.text[i] == u' ') {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < line.text.size() && line.text[end] != u' ')
            ++end;
        painter.drawText(QPointF(x + qreal(start + i) * advance, baseline),
                         line.text.mid(i, end - i));
        i = end;
    }
}

} // namespace

bool ReceiptPainter::paint(const Receipt &receipt, QPagedPaintDevice &device, bool a4)
{
    const Geometry g = geometryFor(receipt, a4);
    const qreal dotsPerMm = device.logicalDpiX() / 25.4;

    // The font is sized so the receipt's columns fill the column width exactly.
    QFont font = receiptFont();
    // Measured at 100 pixels, then scaled: if "0" is 60 dots wide there and a column needs 18, the
    // size is 30. Rounding to a whole pixel makes the glyphs slightly off, so drawLine() positions
    // words by `advance`.
    font.setPixelSize(100);
    const qreal advanceAt100 = QFontMetricsF(font, &device).horizontalAdvance(u'0');
    const qreal advance = g.columnWidthMm * dotsPerMm / receipt.columns();
    font.setPixelSize(qMax(1, qRound(100 * advance / advanceAt100)));
    const QFontMetricsF metrics(font, &device);
    const qreal lineHeight = metrics.height();

    // Page size and margins have to be set before the painter begins for the first page to have
    // them.
    if (a4) {
        device.setPageSize(QPageSize(QPageSize::A4));
    } else {
        // A millimetre to spare: the device rounds the page down to whole dots.
        const qreal heightMm = 2 * g.topMm + lineUnits(receipt) * lineHeight / dotsPerMm + 1;
        device.setPageSize(
            QPageSize(QSizeF(g.pageWidthMm, heightMm), QPageSize::Millimeter, u"Receipt"_s));
    }
    // With no device margins, the origin is the paper's corner and the geometry's margins are the
    // only ones.
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);

    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const qreal pageHeight = device.height();
    const qreal x = g.leftMm * dotsPerMm;
    const qreal top = g.topMm * dotsPerMm;
    qreal y = top;
    for (const ReceiptLine &line : receipt.lines()) {
        const qreal height = line.large() ? 2 * lineHeight : lineHeight;
        // `top` also serves as the bottom margin. The second test keeps a line taller than the
        // page from leaving an empty page before it.
        if (y + height > pageHeight - top && y > top) {
            device.newPage();
            y = top;
        }
        QFont lineFont = font;
        lineFont.setBold(line.bold());
        painter.setFont(lineFont);
        painter.save();
        // Moving to the line's top before scaling makes a large line stretch down from there, into
        // the double height counted for it.
        painter.translate(0, y);
        if (line.large())
            painter.scale(1, 2);
        drawLine(painter, line, receipt.columns(), advance, x, metrics.ascent());
        painter.restore();
        y += height;
    }
    return painter.end();
}

QString ReceiptPainter::writePdf(const Receipt &receipt, const QString &path, bool a4)
{
    QPdfWriter writer(path);
    // Set before paint(), which reads the resolution to convert millimetres to dots.
    writer.setResolution(300);
    writer.setCreator(u"Tillwise"_s);
    writer.setTitle(QFileInfo(path).completeBaseName());
    if (!paint(receipt, writer, a4))
        return u"%1 cannot be written"_s.arg(path);
    return {};
}
