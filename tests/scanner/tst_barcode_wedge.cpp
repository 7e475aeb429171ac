/*
 * Feeds made-up key events to a real window watched by a BarcodeWedge and checks whether a run of
 * keys comes out as one scan or lands in the focused field as typing. Counter builds the window,
 * focuses its first input and only then sets the wedge on it; its key helpers stamp events from a
 * clock of their own, so the gaps between keys are exact. The tests compare the scanned signal,
 * the text of both fields and the number of times Enter got through. Since keys may be held back
 * for a while, many checks wait for the result.
 */
#include "scanner/barcode_wedge.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Suffix = ScannerSettings::Suffix;

/// A window with two text inputs, the first one focused, watched by a wedge.
struct Counter
{
    // Members are destroyed in reverse order: the wedge goes before the window it watches, and the
    // window before the engine that created it.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    // Both inputs belong to the window; these pointers are valid as long as it lives.
    QQuickItem *search = nullptr;
    QQuickItem *other = nullptr;
    BarcodeWedge wedge;
    // Time stamp of the latest key press in milliseconds. It moves by the gaps passed to key(),
    // not with real time.
    quint64 clock = 1000;

    // A failed QVERIFY in here merely returns from the constructor and leaves a half-built object.
    // Each test therefore asks currentTestFailed() right after creating a Counter and stops before
    // it touches the window or the fields.
    Counter()
    {
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            Window {
                id: w
                width: 300; height: 120
                property alias search: search
                property alias other: other
                property int accepted: 0
                Column {
                    TextInput { id: search; width: 300; height: 40; focus: true
                                onAccepted: w.accepted++ }
                    TextInput { id: other; width: 300; height: 40 }
                }
            })",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(window, qPrintable(component.errorString()));
        search = window->property("search").value<QQuickItem *>();
        other = window->property("other").value<QQuickItem *>();
        window->show();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Key events sent to the window go on to the item with the focus, so this must be settled
        // before the first key.
        search->forceActiveFocus();
        wedge.setTarget(window.get());
        wedge.setActive(true);
    }

    /// One key press and release, `gapMs` after the previous key. Pauses longer than a scanner's
    /// are also waited for in real time, so the wedge's own timer has its say as it would.
    void key(int key, const QString &text, int gapMs)
    {
        // A gap of 5 ms is not waited for: such keys arrive back to back, and just their time
        // stamps put them 5 ms apart.
        if (gapMs > wedge.maxGapMs())
            QTest::qWait(gapMs);
        clock += gapMs;
        // The release is stamped 1 ms after its press, and the next press counts from this press:
        // with a gap of 5, presses fall at 1005 and 1010 and the first release at 1006.
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier, text);
            event.setTimestamp(clock + (type == QEvent::KeyRelease ? 1 : 0));
            QCoreApplication::sendEvent(window.get(), &event);
        }
    }

    void type(const QString &chars, int gapMs)
    {
        // Works for ASCII letters and digits only, as the key code is counted up from Key_0 or
        // Key_A: both c and C give Key_A + 2, which is Key_C. The case survives in the event's
        // text alone, since no Shift is sent.
        for (const QChar c : chars)
            key(c.isDigit() ? Qt::Key_0 + c.digitValue()
                            : Qt::Key_A + (c.toUpper().unicode() - 'A'),
                QString(c), gapMs);
    }

    void end(const QString &how, int gapMs)
    {
        if (how == u"enter")
            key(Qt::Key_Return, u"\r"_s, gapMs);
        else if (how == u"linefeed")
            key(0x0a, u"\n"_s, gapMs);
        else if (how == u"tab")
            key(Qt::Key_Tab, u"\t"_s, gapMs);
    }

    [[nodiscard]] QString text(QQuickItem *item) const { return item->property("text").toString(); }
    [[nodiscard]] int accepted() const { return window->property("accepted").toInt(); }
};

} // namespace

class TestBarcodeWedge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void burstsAndTyping_data()
    {
        QTest::addColumn<Suffix>("suffix");
        QTest::addColumn<QString>("before"); // already in the focused field
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<QString>("ending"); // enter, tab or nothing
        QTest::addColumn<QString>("scan");   // empty: none
        // What the keys add to `before`, not the whole text: the row with "tea" has an empty
        // string here and expects the field to still read "tea".
        QTest::addColumn<QString>("field");  // afterwards
        QTest::addColumn<int>("accepted");   // Enter reached the field

        QTest::newRow("burst 5 ms apart with Enter") << Suffix::Enter << ""
                                                     << "890123" << 5 << "enter"
                                                     << "890123"
                                                     << "" << 0;
        QTest::newRow("the same typed 120 ms apart") << Suffix::Enter << ""
                                                     << "890123" << 120 << "enter"
                                                     << ""
                                                     << "890123" << 1;
        QTest::newRow("burst into the search box keeps its text") << Suffix::Enter << "tea"
                                                                  << "8901234000012" << 5 << "enter"
                                                                  << "8901234000012"
                                                                  << "" << 0;
        QTest::newRow("letters and digits") << Suffix::Enter << ""
                                            << "AB12cd34" << 3 << "enter"
                                            << "AB12cd34"
                                            << "" << 0;
        QTest::newRow("line feed for Enter") << Suffix::Enter << ""
                                             << "890123" << 5 << "linefeed"
                                             << "890123"
                                             << "" << 0;
        // Five characters are typing even at scanner speed, while the six of the rows above make a
        // scan.
        QTest::newRow("too short for a scan") << Suffix::Enter << ""
                                              << "89012" << 5 << "enter"
                                              << ""
                                              << "89012" << 1;
        QTest::newRow("just over the gap") << Suffix::Enter << ""
                                           << "890123" << 45 << "enter"
                                           << ""
                                           << "890123" << 1;
        QTest::newRow("burst without its suffix is typing") << Suffix::Enter << ""
                                                            << "890123" << 5 << ""
                                                            << ""
                                                            << "890123" << 0;
        QTest::newRow("tab suffix") << Suffix::Tab << ""
                                    << "890123" << 5 << "tab"
                                    << "890123"
                                    << "" << 0;
        QTest::newRow("tab suffix, Enter is no suffix") << Suffix::Tab << ""
                                                        << "890123" << 5 << "enter"
                                                        << ""
                                                        << "890123" << 1;
        QTest::newRow("no suffix: the pause ends the scan") << Suffix::None << ""
                                                            << "890123" << 5 << ""
                                                            << "890123"
                                                            << "" << 0;
        QTest::newRow("no suffix, Enter after the scan reaches the field")
            << Suffix::None << "x"
            << "890123" << 5 << "enter"
            << "890123"
            << "" << 1;
        QTest::newRow("no suffix, too short") << Suffix::None << ""
                                              << "89012" << 5 << ""
                                              << ""
                                              << "89012" << 0;
    }

    void burstsAndTyping()
    {
        QFETCH(Suffix, suffix);
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(int, gapMs);
        QFETCH(QString, ending);
        QFETCH(QString, scan);
        QFETCH(QString, field);
        QFETCH(int, accepted);

        Counter counter;
        if (QTest::currentTestFailed())
            return;
        counter.wedge.setSuffix(suffix);
        counter.search->setProperty("text", before);
        // The expected text is `before` followed by `field`, so typed keys must go in at the end.
        counter.search->setProperty("cursorPosition", before.size());
        QSignalSpy scans(&counter.wedge, &BarcodeWedge::scanned);

        counter.type(keys, gapMs);
        if (suffix == Suffix::None && !ending.isEmpty())
            QTest::qWait(3 * counter.wedge.maxGapMs()); // the pause that ends the scan
        // Without a suffix, Enter comes 200 ms after the run, past the gap limit, and so counts as
        // a key of its own. Otherwise it keeps the gap of the row.
        counter.end(ending, suffix == Suffix::None ? 200 : gapMs);

        // Keys that turn out to be typing may reach the field late, after the wedge has given up
        // waiting for more, so these two checks retry.
        QTRY_COMPARE(counter.text(counter.search), before + field);
        QTRY_COMPARE(scans.size(), scan.isEmpty() ? 0 : 1);
        QTest::qWait(3 * counter.wedge.maxGapMs()); // nothing more comes out later
        QCOMPARE(scans.size(), scan.isEmpty() ? 0 : 1);
        if (!scan.isEmpty())
            QCOMPARE(scans.at(0).at(0).toString(), scan);
        QCOMPARE(counter.text(counter.search), before + field);
        QCOMPARE(counter.accepted(), accepted);
        QCOMPARE(counter.text(counter.other), QString());
        // Tab as a scan's suffix must not move the focus either.
        QVERIFY(counter.search->hasActiveFocus());
    }

    // Typing just after a scan, and a scan just after typing, each keep to their own.
    void scanBetweenTyping()
    {
        Counter counter;
        if (QTest::currentTestFailed())
            return;
        QSignalSpy scans(&counter.wedge, &BarcodeWedge::scanned);
        counter.type(u"ab"_s, 150);
        const QString code = u"4006381333931"_s;
        // The first digit comes 200 ms after the "b" and so starts a new run; the other twelve and
        // Enter follow 5 ms apart and complete it.
        counter.type(code.left(1), 200);
        counter.type(code.mid(1), 5);
        counter.end(u"enter"_s, 5);
        counter.type(u"cd"_s, 150);
        QTRY_COMPARE(counter.text(counter.search), u"abcd"_s);
        QCOMPARE(scans.size(), 1);
        QCOMPARE(scans.at(0).at(0).toString(), code);
    }

    void otherKeysEndAHeldRunInOrder()
    {
        Counter counter;
        if (QTest::currentTestFailed())
            return;
        QSignalSpy scans(&counter.wedge, &BarcodeWedge::scanned);
        counter.type(u"1234"_s, 5);
        // The four held digits must reach the field before Backspace does: 1234 becomes 123, and
        // the 5 makes it 1235. Had Backspace overtaken them, it would have found nothing to delete
        // and the field would read 12345.
        counter.key(Qt::Key_Backspace, QString(), 5);
        counter.type(u"5"_s, 5);
        QTRY_COMPARE(counter.text(counter.search), u"1235"_s);
        QCOMPARE(scans.size(), 0);
    }

    // Held keys are handed back when the page stops watching: nothing typed is lost.
    void inactiveWedgeLetsEverythingThrough()
    {
        Counter counter;
        if (QTest::currentTestFailed())
            return;
        QSignalSpy scans(&counter.wedge, &BarcodeWedge::scanned);
        counter.type(u"123"_s, 5);
        counter.wedge.setActive(false);
        // Compared without a retry: setActive(false) has to hand the keys back before it returns.
        QCOMPARE(counter.text(counter.search), u"123"_s);
        // Six digits and Enter at this speed would be a scan for an active wedge.
        counter.type(u"456789"_s, 5);
        counter.end(u"enter"_s, 5);
        QCOMPARE(counter.text(counter.search), u"123456789"_s);
        QCOMPARE(scans.size(), 0);
    }

    void settingsChooseSuffixAndGap()
    {
        QSettings settings;
        settings.setValue(u"scanner/suffix"_s, u"Tab"_s);
        settings.setValue(u"scanner/maxGapMs"_s, 25);
        // Created after the values are written, since the wedge gets its suffix and gap from the
        // settings without any setter being called.
        BarcodeWedge tab;
        QCOMPARE(tab.suffix(), Suffix::Tab);
        QCOMPARE(tab.maxGapMs(), 25);
        settings.setValue(u"scanner/suffix"_s, u"beep"_s);
        settings.setValue(u"scanner/maxGapMs"_s, u"-3"_s);
        // An unknown suffix name and a negative gap each fall back to the default instead of being
        // taken over.
        BarcodeWedge fallback;
        QCOMPARE(fallback.suffix(), Suffix::Enter);
        QCOMPARE(fallback.maxGapMs(), ScannerSettings::defaultMaxGapMs);
        // Clears the whole group, so that wedges created later do not start from the values
        // written here.
        settings.remove(u"scanner"_s);
    }
};

QTEST_MAIN(TestBarcodeWedge)
#include "tst_barcode_wedge.moc"
