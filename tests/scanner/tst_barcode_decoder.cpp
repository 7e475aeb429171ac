#include "scanner/barcode_decoder.h"
#include "scanner/camera_scan_reader.h"

#include "code_photo.h"

#include <QImage>
#include <QSignalSpy>
#include <QThreadPool>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QtTest>

using namespace Qt::StringLiterals;

using Format = ZXing::BarcodeFormat;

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
        QCOMPARE(BarcodeDecoder::decode(codePhoto(format, text, module, degrees, noise)), text);
    }

    void nothingToFind_data()
    {
        QTest::addColumn<QImage>("image");
        QImage blank(640, 480, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QTest::newRow("blank") << blank;
        QTest::newRow("noise only")
            << codePhoto(Format::EAN13, u"8901234000014"_s, 2, 0, 0).copy(0, 0, 60, 60);
        QTest::newRow("null") << QImage();
        QTest::newRow("a code it does not read") << codePhoto(Format::Code39, u"CODE39"_s, 3, 0, 0);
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
        const QImage code = codePhoto(Format::EAN13, u"8901234000014"_s, 4, 0, 0.01);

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
        QVERIFY(reader.offer(codePhoto(Format::QRCode, u"8901234000029"_s, 4, 0, 0)));
        QTRY_COMPARE(found.size(), 2);
        QCOMPARE(found.at(1).at(0).toString(), u"8901234000029"_s);
    }

    void readerTakesVideoFrames()
    {
        CameraScanReader reader;
        QSignalSpy found(&reader, &CameraScanReader::found);
        const QImage image =
            codePhoto(Format::EAN8, u"96385074"_s, 3, 0, 0).convertToFormat(QImage::Format_ARGB32);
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
        QVERIFY(reader->offer(codePhoto(Format::EAN13, u"8901234000014"_s, 6, 0, 0)));
        delete reader;
        QThreadPool::globalInstance()->waitForDone(5000);
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestBarcodeDecoder)
#include "tst_barcode_decoder.moc"
