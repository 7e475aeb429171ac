#pragma once

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>

/// A printed code as a camera might see it: `module` pixels a bar, turned by `degrees` on a grey
/// background, with a share of its pixels flipped at random. For the decoder's tests and benchmark.
inline QImage codePhoto(ZXing::BarcodeFormat format, const QString &text, int module,
                        double degrees, double noise)
{
    const bool linear = format != ZXing::BarcodeFormat::QRCode;
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(format)
                                      .setMargin(linear ? 24 : 4)
                                      .encode(text.toStdString(), 0, linear ? 1 : 0);
    const int height = linear ? 40 : bits.height();
    QImage code(bits.width() * module, height * module, QImage::Format_Grayscale8);
    for (int y = 0; y < code.height(); ++y) {
        uchar *row = code.scanLine(y);
        for (int x = 0; x < code.width(); ++x)
            row[x] = bits.get(x / module, linear ? 0 : y / module) ? 20 : 235;
    }
    // Square, so that a quarter turn keeps the whole code in the picture.
    const int side = std::max(code.width(), code.height()) + 200;
    QImage scene(side, side, QImage::Format_RGB32);
    scene.fill(QColor(150, 150, 150));
    {
        QPainter painter(&scene);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(scene.width() / 2.0, scene.height() / 2.0);
        painter.rotate(degrees);
        painter.drawImage(QPointF(-code.width() / 2.0, -code.height() / 2.0), code);
    }
    QRandomGenerator random(42);
    const int flips = int(scene.width() * scene.height() * noise);
    for (int i = 0; i < flips; ++i) {
        const int x = random.bounded(scene.width());
        const int y = random.bounded(scene.height());
        scene.setPixel(x, y, random.bounded(2) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    return scene;
}
