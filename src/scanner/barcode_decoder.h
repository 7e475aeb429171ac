#pragma once

#include <QImage>
#include <QString>

/// Finds the first retail or QR code in a picture: EAN-13, EAN-8, UPC-A, UPC-E, Code 128 or QR
/// code. Holds no state, so any thread may call it.
class BarcodeDecoder
{
public:
    /// The code's text, or an empty text when the picture shows none of those codes.
    [[nodiscard]] static QString decode(const QImage &image);
};
