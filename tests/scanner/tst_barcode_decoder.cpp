#include "scanner/barcode_decoder.h"
#include "scanner/camera_scan_reader.h"

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTransform>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

using Format = ZXing::BarcodeFormat;

/// A printed code as a camera might see it: `module` pixels a bar, turned by `degrees` on a grey
/// background, with a share of its pixels flipped at random.
QImage photo(Format format, const QString &text, int module, double degrees, double noise)
{
    const bool linear = format != Format::QRCode;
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

} // namespace

class TestBarcodeDecoder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsTheCode_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("module");
        QTest::addColumn<double>("degrees");
        QTest::addColumn<double>("noise");

        const QList<std::pair<Format, QString>> codes{
            {Format::EAN13, u"8901234000014"_s}, {Format::EAN8, u"96385074"_s},
            {Format::UPCA, u"036000291452"_s},   {Format::UPCE, u"01234565"_s},
            {Format::Code128, u"TW-0042/a"_s},   {Format::QRCode, u"8901234000029"_s}};
        for (const auto &[format, text] : codes) {
            const QByteArray name = QByteArray(ZXing::ToString(format)) + ' ';
            QTest::newRow(name + "small, upright") << format << text << 2 << 0.0 << 0.0;
            QTest::newRow(name + "large, upside down") << format << text << 5 << 180.0 << 0.0;
            QTest::newRow(name + "quarter turn") << format << text << 3 << 90.0 << 0.0;
            // A QR code's square modules need a little more resolution against the noise.
            QTest::newRow(name + "tilted, noisy")
                << format << text << (format == Format::QRCode ? 4 : 3) << 8.0 << 0.02;
        }
    }

    void findsTheCode()
    {
        QFETCH(Format, format);
        QFETCH(QString, text);
        QFETCH(int, module);
        QFETCH(double, degrees);
        QFETCH(double, noise);
        QCOMPARE(BarcodeDecoder::decode(photo(format, text, module, degrees, noise)), text);
    }

    void nothingToFind_data()
    {
        QTest::addColumn<QImage>("image");
        QImage blank(640, 480, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QTest::newRow("blank") << blank;
        QTest::newRow("noise only")
            << photo(Format::EAN13, u"8901234000014"_s, 2, 0, 0).copy(0, 0, 60, 60);
        QTest::newRow("null") << QImage();
        QTest::newRow("a code it does not read") << photo(Format::Code39, u"CODE39"_s, 3, 0, 0);
    }

    void nothingToFind()
    {
        QFETCH(QImage, image);
        QCOMPARE(BarcodeDecoder::decode(image), QString());
    }

    // Frames are decoded on a worker: the offer returns at once, and frames that come meanwhile
    // are dropped rather than queued. The first code found is the only one reported.
    void readerDecodesOffTheUiThreadAndDropsFrames()
    {
        CameraScanReader reader;
        QSignalSpy found(&reader, &CameraScanReader::found);
        const QImage code = photo(Format::EAN13, u"8901234000014"_s, 4, 0, 0.01);

        QVERIFY(reader.offer(code));
        QVERIFY(reader.busy());
        QCOMPARE(found.size(), 0);
        QVERIFY(!reader.offer(code)); // dropped: one decode at a time
        QTRY_COMPARE(found.size(), 1);
        QCOMPARE(found.at(0).at(0).toString(), u"8901234000014"_s);
        QVERIFY(!reader.busy());

        // Found: no more reading until the view asks again.
        QVERIFY(!reader.offer(code));
        reader.reset();
        QVERIFY(reader.offer(photo(Format::QRCode, u"8901234000029"_s, 4, 0, 0)));
        QTRY_COMPARE(found.size(), 2);
        QCOMPARE(found.at(1).at(0).toString(), u"8901234000029"_s);
    }

    void readerTakesVideoFrames()
    {
        CameraScanReader reader;
        QSignalSpy found(&reader, &CameraScanReader::found);
        const QImage image =
            photo(Format::EAN8, u"96385074"_s, 3, 0, 0).convertToFormat(QImage::Format_ARGB32);
        QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
        QVERIFY(frame.map(QVideoFrame::WriteOnly));
        for (int y = 0; y < image.height(); ++y)
            memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y),
                   size_t(image.width()) * 4);
        frame.unmap();

        QVERIFY(reader.offer(frame));
        QTRY_COMPARE(found.size(), 1);
        QCOMPARE(found.at(0).at(0).toString(), u"96385074"_s);

        // A frame with nothing in it ends the decode without a code, ready for the next one.
        reader.reset();
        QVERIFY(!reader.offer(QVideoFrame()));
        QImage blank(320, 240, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(reader.offer(blank));
        QTRY_VERIFY(!reader.busy());
        QCOMPARE(found.size(), 1);
    }

    // A reader deleted while its frame is still being decoded is left alone by the result.
    void readerGoneBeforeTheResult()
    {
        auto *reader = new CameraScanReader;
        QVERIFY(reader->offer(photo(Format::EAN13, u"8901234000014"_s, 6, 0, 0)));
        delete reader;
        QThreadPool::globalInstance()->waitForDone(5000);
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestBarcodeDecoder)
#include "tst_barcode_decoder.moc"
