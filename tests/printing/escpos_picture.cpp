// escpos_picture BYTES PNG [COLUMNS]: draws what a thermal printer would print from the recorded
// ESC/POS bytes, through the same reader the tests use: a fixed-pitch font, bold and double height
// where the printer was told so, a dashed line where the roll is cut.

#include "escpos_reader.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: escpos_picture BYTES PNG [COLUMNS]\n");
        return 2;
    }
    QFile in(args[1]);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    const EscPosPrintout paper = EscPosPrintout::read(in.readAll());
    if (!paper.error.isEmpty())
        std::fprintf(stderr, "note: %s\n", qPrintable(paper.error));
    const int columns = args.size() > 3 ? args[3].toInt() : 48;

    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(20);
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(u'0');
    const int lineHeight = metrics.height();
    const int margin = 24;
    int units = 0;
    for (const EscPosPrintout::Line &line : paper.lines)
        units += line.doubleHeight ? 2 : 1;

    QImage image(columns * advance + 2 * margin, units * lineHeight + 2 * margin + 20,
                 QImage::Format_RGB32);
    image.fill(QColor(0xFA, 0xF8, 0xF2));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    int y = margin;
    for (const EscPosPrintout::Line &line : paper.lines) {
        QFont lineFont = font;
        lineFont.setBold(line.bold);
        painter.setFont(lineFont);
        const int x =
            margin + (line.centered ? (columns - int(line.text.size())) / 2 : 0) * advance;
        painter.save();
        painter.translate(0, y);
        if (line.doubleHeight)
            painter.scale(1, 2);
        // Character by character, each in its cell, as the print head places them.
        for (qsizetype i = 0; i < line.text.size(); ++i)
            painter.drawText(x + int(i) * advance, metrics.ascent(), QString(line.text[i]));
        painter.restore();
        y += line.doubleHeight ? 2 * lineHeight : lineHeight;
    }
    if (paper.cutAtEnd) {
        painter.setPen(QPen(QColor(0x90, 0x90, 0x90), 2, Qt::DashLine));
        painter.drawLine(0, image.height() - 10, image.width(), image.height() - 10);
    }
    painter.end();
    if (!image.save(args[2])) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
