/*
 * Turns an image into grey levels and lets ZXing look for one code in it.
 */
#include "barcode_decoder.h"

// Must stand before the include: it makes Result::text() a UTF-8 std::string, as fromStdString()
// needs.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

QString BarcodeDecoder::decode(const QImage &image)
{
    if (image.isNull())
        return {};
    // ZXing reads grey levels; one conversion covers every pixel format a camera hands over.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows grey's pixels, so grey must outlive the read. Rows are padded to four
    // bytes: 10 pixels take 12.
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::EAN13 | ZXing::BarcodeFormat::EAN8 |
                     ZXing::BarcodeFormat::UPCA | ZXing::BarcodeFormat::UPCE |
                     ZXing::BarcodeFormat::Code128 | ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return {};
    return QString::fromStdString(result.text());
}
