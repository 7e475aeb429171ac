#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

/// Reads ESC/POS bytes back into what the paper shows: the printed lines with their weight, height
/// and alignment, the cut and the drawer kicks. Knows the commands a receipt printer is sent and
/// calls anything else unknown, so an encoder cannot slip a stray byte past a test.
struct EscPosPrintout
{
    struct Line
    {
        QString text;
        bool bold = false;
        bool doubleHeight = false;
        bool centered = false;
    };

    QList<Line> lines;
    /// Byte offsets of each drawer kick (ESC p).
    QList<qsizetype> kicks;
    bool initialised = false;
    /// A cut came, and nothing was printed after it.
    bool cutAtEnd = false;
    bool partialCut = false;
    /// What could not be read; empty for a clean printout.
    QString error;

    [[nodiscard]] static EscPosPrintout read(const QByteArray &bytes);
    [[nodiscard]] QStringList texts() const;
    /// The first line that contains `part`, or null.
    [[nodiscard]] const Line *find(const QString &part) const;
};
