#pragma once

#include <QString>

class QPagedPaintDevice;
class Receipt;

/// Draws a receipt on paper or into a PDF as the thermal printer would print it: the same lines
/// in a fixed-pitch font, bold, double height and centred where the receipt says.
namespace ReceiptPainter {

/// `a4`: the receipt sits at the top of an A4 sheet (a layout wider than a roll spans it);
/// otherwise the page is the roll's width (58 or 80 mm, from the receipt's columns) and as long
/// as the receipt. False when the device cannot be painted on.
bool paint(const Receipt &receipt, QPagedPaintDevice &device, bool a4);

/// Writes a PDF of the receipt to `path`; the empty text when it was written, else why not.
[[nodiscard]] QString writePdf(const Receipt &receipt, const QString &path, bool a4);

} // namespace ReceiptPainter
