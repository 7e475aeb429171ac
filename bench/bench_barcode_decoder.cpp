// How long the camera scan spends on one frame: a VGA and an HD frame with an EAN-13 in view, and
// the same frames with no code (the usual case while the cashier aims). Frames that arrive while
// one is decoded are dropped, so this is also the scan's reaction time.
// Run: build/bench/bench_barcode_decoder
#include "scanner/barcode_decoder.h"

#include "../tests/scanner/code_photo.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class BenchBarcodeDecoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodeFrame_data()
    {
        QTest::addColumn<QImage>("frame");
        QTest::addColumn<bool>("hasCode");
        for (const QSize size : {QSize(640, 480), QSize(1280, 720)}) {
            QImage frame(size, QImage::Format_RGB32);
            frame.fill(QColor(150, 150, 150));
            const QByteArray name =
                QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            QTest::newRow(name + " nothing") << frame << false;
            const QImage code = codePhoto(ZXing::BarcodeFormat::EAN13, u"8901234000014"_s,
                                          size.width() / 240, 6, 0.01);
            QPainter(&frame).drawImage((size.width() - code.width()) / 2,
                                       (size.height() - code.height()) / 2, code);
            QTest::newRow(name + " EAN-13") << frame << true;
        }
    }

    void decodeFrame()
    {
        QFETCH(QImage, frame);
        QFETCH(bool, hasCode);
        QString code;
        QBENCHMARK
        {
            code = BarcodeDecoder::decode(frame);
        }
        QCOMPARE(code.isEmpty(), !hasCode);
    }
};

QTEST_MAIN(BenchBarcodeDecoder)
#include "bench_barcode_decoder.moc"
