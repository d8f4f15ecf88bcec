#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdint>
#include <vector>

#include "ui/qt/QtPictureWindow.h"

namespace wirbelix {
namespace {

// A colour word that differs for every pixel of a small picture.
std::uint32_t Pattern(int x, int y) {
    return (std::uint32_t(x * 3) << 16) | (std::uint32_t(y * 5) << 8) | std::uint32_t((x + y) & 0xFF);
}

void DrawPattern(RasterImage& image) {
    for (std::uint32_t y = 0; y < image.height(); ++y)
        for (std::uint32_t x = 0; x < image.width(); ++x) image.SetPixel(x, y, Pattern(int(x), int(y)));
}

std::uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// A shown picture window widget of 64 x 48.
struct QtPictureWindowFixture : testing::Test {
    void Show(std::uint32_t style = 0, int width = 64, int height = 48) {
        widget = std::make_unique<QtPictureWindow>(style);
        widget->resize(width, height);
        widget->show();
        if (width == 0 || height == 0) return;  // nothing to expose
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        // The offscreen screen has one device pixel per pixel; the tests count in both.
        ASSERT_EQ(widget->devicePixelRatioF(), 1.0);
    }
    PictureWindow& window() { return widget->pictureWindow(); }

    std::unique_ptr<QtPictureWindow> widget;

    // Draws the pattern into the 64 x 48 back buffer and counts the pixels the widget then
    // shows wrongly (-1 when it shows another size).
    int PaintedPatternErrors() {
        DrawPattern(window().backBuffer());
        const QImage shown = widget->grab().toImage();
        if (shown.size() != QSize(64, 48)) return -1;
        int wrong = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) wrong += Rgb(shown, x, y) != Pattern(x, y);
        return wrong;
    }
};

TEST_F(QtPictureWindowFixture, PaintsExactlyTheBackBuffer) {
    Show();
    ASSERT_EQ(window().backBuffer().width(), 64u);
    ASSERT_EQ(window().backBuffer().height(), 48u);
    EXPECT_EQ(PaintedPatternErrors(), 0);
    EXPECT_EQ(widget->pixelsCopiedByLastPaint(), 64u * 48u);
}

TEST_F(QtPictureWindowFixture, PaintsAWindowTallerThanItsScratchBandExactly) {
    // The dirty pixels go to the screen in bands of rows; every band lands in its place.
    Show(0, 40, 300);
    DrawPattern(window().backBuffer());
    const QImage shown = widget->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(40, 300));
    int wrong = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 40; ++x) wrong += Rgb(shown, x, y) != (Pattern(x, y) & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(widget->pixelsCopiedByLastPaint(), 40u * 300u);
}

TEST_F(QtPictureWindowFixture, CentredPictureHasMarginsInTheBackgroundColour) {
    Show(PW_CENTRE | PW_FIXED_SIZE);
    ASSERT_TRUE(window().SetBufferSize(20, 10));
    window().SetBackgroundColour(0x0000FF);  // red, red in the low byte
    window().SetScrollOffset(0, 0);          // centre the new size
    ASSERT_EQ(window().scrollX(), -22);
    ASSERT_EQ(window().scrollY(), -19);
    DrawPattern(window().backBuffer());
    const QImage shown = widget->grab().toImage();
    EXPECT_EQ(Rgb(shown, 0, 0), 0xFF0000u);
    EXPECT_EQ(Rgb(shown, 21, 25), 0xFF0000u);
    EXPECT_EQ(Rgb(shown, 42, 25), 0xFF0000u);
    EXPECT_EQ(Rgb(shown, 63, 47), 0xFF0000u);
    EXPECT_EQ(Rgb(shown, 22, 19), Pattern(0, 0));
    EXPECT_EQ(Rgb(shown, 41, 28), Pattern(19, 9));
    EXPECT_EQ(widget->pixelsCopiedByLastPaint(), 200u);
}

TEST_F(QtPictureWindowFixture, AnUpdateRepaintsOnlyTheInvalidatedRectangle) {
    Show();
    PaintCounter counter(widget.get());
    window().backBuffer().FillRect(0, 0, 64, 48, 0x000000FF);  // everything blue ...
    window().InvalidateImageRect(10, 5, 4, 3, false);          // ... but only this is announced
    QTRY_COMPARE(counter.paints, 1);
    EXPECT_EQ(widget->pixelsCopiedByLastPaint(), 12u);

    // What reached the window: the grab of the screen reads the backing store without
    // painting again.
    const QImage screen = widget->screen()->grabWindow(widget->winId()).toImage();
    ASSERT_GE(screen.width(), 64);
    ASSERT_GE(screen.height(), 48);
    int blue = 0, blueOutside = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            if (Rgb(screen, x, y) != 0x0000FFu) continue;
            ++blue;
            blueOutside += !(x >= 10 && x < 14 && y >= 5 && y < 8);
        }
    EXPECT_EQ(blue, 12);
    EXPECT_EQ(blueOutside, 0);
}

TEST_F(QtPictureWindowFixture, NeverFailsOnAnEmptyWindowOrBuffer) {
    Show(0, 0, 0);
    EXPECT_TRUE(window().backBuffer().empty());
    widget->grab();
    widget->resize(30, 0);
    widget->grab();
    window().InvalidateImageRect(0, 0, 10, 10, true);
    widget->repaint();
    EXPECT_TRUE(window().backBuffer().empty());

    // A widget larger than the picture it shows is black where there is no picture at all.
    PictureWindow bare(32);
    QtPictureWindow other(bare, PW_FIXED_SIZE);  // a fixed size never given: no buffer
    other.resize(16, 16);
    const QImage shown = other.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(16, 16));
    EXPECT_EQ(Rgb(shown, 8, 8), 0u);
    EXPECT_EQ(other.pixelsCopiedByLastPaint(), 0u);
}

TEST_F(QtPictureWindowFixture, GivenWindowIsCreatedAndDestroyedWithTheWidget) {
    PictureWindow given(32);
    {
        QtPictureWindow shown(given, PW_CENTRE);
        EXPECT_EQ(&shown.pictureWindow(), &given);
        EXPECT_EQ(given.options(), PW_CENTRE);
        shown.resize(40, 30);
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        EXPECT_EQ(given.clientWidth(), 40);
        EXPECT_EQ(given.backBuffer().width(), 40u);
    }
    EXPECT_EQ(given.clientWidth(), 0);
    given.ResumeResize();  // no host any more: nothing to reach
}

TEST_F(QtPictureWindowFixture, ResumingAfterAResizeReallocatesThroughThePostedCommand) {
    Show();
    window().SuspendResize();
    widget->resize(80, 60);
    QApplication::processEvents();
    EXPECT_EQ(window().backBuffer().width(), 64u);
    EXPECT_EQ(window().clientWidth(), 80);
    window().ResumeResize();
    EXPECT_EQ(window().backBuffer().width(), 64u);  // the command is queued, not run at once
    QTRY_COMPARE(window().backBuffer().width(), 80u);
    EXPECT_EQ(window().backBuffer().height(), 60u);
}

TEST_F(QtPictureWindowFixture, ScrollBarsNarrowTheClientAreaAndScrollThePicture) {
    Show(PW_HSCROLL | PW_VSCROLL | PW_FIXED_SIZE, 200, 100);
    ASSERT_TRUE(window().SetBufferSize(1000, 50));
    auto bars = widget->findChildren<QScrollBar*>();
    QScrollBar* horizontal = nullptr;
    QScrollBar* vertical = nullptr;
    for (QScrollBar* bar : bars) (bar->orientation() == Qt::Horizontal ? horizontal : vertical) = bar;
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(vertical, nullptr);
    EXPECT_TRUE(horizontal->isVisible());
    EXPECT_FALSE(vertical->isVisible());  // 50 rows fit
    const int extent = widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(window().clientWidth(), 200);
    EXPECT_EQ(window().clientHeight(), 100 - extent);
    EXPECT_EQ(horizontal->maximum(), 800);
    EXPECT_EQ(horizontal->pageStep(), 200);

    horizontal->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(window().scrollX(), 200);
    horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(window().scrollX(), 232);
    EXPECT_EQ(horizontal->value(), 232);
    horizontal->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(window().scrollX(), 800);

    DrawPattern(window().backBuffer());
    const QImage shown = widget->grab().toImage();
    EXPECT_EQ(Rgb(shown, 0, 0), Pattern(800, 0) & 0xFFFFFF);
    EXPECT_EQ(Rgb(shown, 199, 49), Pattern(999, 49) & 0xFFFFFF);
}

struct MouseCall {
    int message;
    std::uint32_t flags;
    int x, y;
};

void RecordMouse(void* user, int message, std::uint32_t flags, int x, int y) {
    static_cast<std::vector<MouseCall>*>(user)->push_back({message, flags, x, y});
}

TEST_F(QtPictureWindowFixture, MouseMessagesCarryBackBufferCoordinates) {
    Show(PW_FIXED_SIZE);
    ASSERT_TRUE(window().SetBufferSize(200, 200));
    ASSERT_TRUE(window().SetScrollOffset(100, 50));
    std::vector<MouseCall> calls;
    window().SetMouseCallback(RecordMouse, &calls);

    QTest::mousePress(widget.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(7, 9));
    QTest::mouseRelease(widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(7, 9));
    QTest::mouseDClick(widget.get(), Qt::RightButton, Qt::NoModifier, QPoint(1, 2));
    QTest::mouseMove(widget.get(), QPoint(3, 4));
    QWheelEvent wheel(QPointF(5, 6), widget->mapToGlobal(QPointF(5, 6)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget.get(), &wheel);

    std::vector<int> messages;
    for (const MouseCall& c : calls) messages.push_back(c.message);
    // QTest's double click on a widget sends the double-click event alone.
    const std::vector<int> expected = {kMouseLeftDown, kMouseLeftUp, kMouseRightDouble,
                                       kMouseMove, kMouseWheel};
    ASSERT_EQ(messages, expected);
    EXPECT_EQ(calls[0].flags, kMouseFlagLeft | kMouseFlagShift);
    EXPECT_EQ(calls[0].x, 107);
    EXPECT_EQ(calls[0].y, 59);
    EXPECT_EQ(calls[1].flags, 0u);  // the left button is up again
    EXPECT_EQ(calls[2].x, 101);
    EXPECT_EQ(calls[2].y, 52);
    EXPECT_EQ(calls[3].x, 103);
    EXPECT_EQ(calls[3].y, 54);
    EXPECT_EQ(calls[4].x, 105);
    EXPECT_EQ(calls[4].y, 56);
    EXPECT_EQ(calls[4].flags, kMouseFlagControl | (std::uint32_t(std::uint16_t(-120)) << 16));
}

// Run only by HighDensityScreenIsPaintedInDevicePixels below, in a process of its own with a
// scale factor of 2 (the scale factor is fixed when the application starts).
TEST_F(QtPictureWindowFixture, DISABLED_AtScaleFactorTwo) {
    widget = std::make_unique<QtPictureWindow>(0);
    widget->resize(32, 24);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    ASSERT_EQ(widget->devicePixelRatioF(), 2.0);
    ASSERT_EQ(window().clientWidth(), 64);
    ASSERT_EQ(window().clientHeight(), 48);
    ASSERT_EQ(window().backBuffer().width(), 64u);
    EXPECT_EQ(PaintedPatternErrors(), 0);

    // Buffer columns 11-13, rows 5-7 lie in the widget's pixels 5-6 and 2-3: device pixels
    // 10-13 and 4-7 are painted.
    PaintCounter counter(widget.get());
    window().InvalidateImageRect(11, 5, 3, 3, false);
    QTRY_COMPARE(counter.paints, 1);
    EXPECT_EQ(widget->pixelsCopiedByLastPaint(), 16u);

    std::vector<MouseCall> calls;
    window().SetMouseCallback(RecordMouse, &calls);
    // Sent directly: QTest's own mouse functions round through native coordinates.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 6), widget->mapToGlobal(QPointF(5, 6)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &move);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].x, 10);
    EXPECT_EQ(calls[0].y, 12);
}

TEST(QtPictureWindow, HighDensityScreenIsPaintedInDevicePixels) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QT_SCALE_FACTOR", "2");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=QtPictureWindowFixture.DISABLED_AtScaleFactorTwo",
                 "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
}  // namespace wirbelix
