#include "widgets/tillwise_appbar.h"

#include <QImage>
#include <QtTest>

namespace {

QColor over(const QColor &top, const QColor &below)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

qreal luminance(const QColor &c)
{
    const auto channel = [](qreal v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

/// The window buttons are the only way to close the frameless window before sign-in: their icons
/// must stand out on every background they are drawn on, in every state.
class TestWindowButtons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iconsKeepTheirContrastInEveryState_data()
    {
        QTest::addColumn<QColor>("background");

        QTest::newRow("top bar") << QColor(0x5D, 0x0F, 0xD3);
        // The sign-in page's strip is the top of its background picture; a window at least 1000
        // wide shows at most its top 80 rows there.
        const QImage picture(QStringLiteral(":/Tillwise/assets/sign_in_background.jpg"));
        QVERIFY(!picture.isNull());
        QColor lightest = Qt::black;
        QColor darkest = Qt::white;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (luminance(c) > luminance(lightest))
                    lightest = c;
                if (luminance(c) < luminance(darkest))
                    darkest = c;
            }
        }
        QTest::newRow("sign-in picture, lightest") << lightest;
        QTest::newRow("sign-in picture, darkest") << darkest;
    }

    void iconsKeepTheirContrastInEveryState()
    {
        QFETCH(QColor, background);
        const QColor white = Qt::white;
        const struct
        {
            const char *state;
            QColor icon;
            QColor under;
        } states[] = {
            {"idle", over(AppbarShared::buttonIconColor(), background), background},
            {"hovered", white, over(AppbarShared::buttonHoverColor(), background)},
            {"pressed", white, over(AppbarShared::buttonPressedColor(), background)},
            {"close hovered", white, AppbarShared::closeHoverColor()},
            {"close pressed", white, AppbarShared::closePressedColor()},
        };
        for (const auto &s : states)
            QVERIFY2(
                contrast(s.icon, s.under) >= 4.5,
                qPrintable(QStringLiteral("%1: %2").arg(s.state).arg(contrast(s.icon, s.under))));
        // Idle, hovered and pressed are told apart at a glance.
        const QColor hovered = over(AppbarShared::buttonHoverColor(), background);
        const QColor pressed = over(AppbarShared::buttonPressedColor(), background);
        QVERIFY(contrast(hovered, background) >= 1.2);
        QVERIFY(contrast(pressed, hovered) >= 1.2);
    }
};

QTEST_GUILESS_MAIN(TestWindowButtons)
#include "tst_window_buttons.moc"
