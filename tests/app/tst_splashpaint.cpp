// The splash shown while the file is prepared is on the screen, drawn, before the work
// starts: the work lets nothing paint, and a start that shows only the desktop looks dead.
#include "app/appstart.h"
#include "app/frmsplash.h"
#include "common/realinput.h"
#include "common/tempsettings.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <thread>

static TempSettings settingsFolder;

namespace {

// The share of the pixels of the window on the X server's screen that show what image shows,
// read over a connection of its own, so that it works while the program's thread is busy.
// Where the window stands is asked of the server too: the window manager places it.
double shareOnScreen(WId window, const QImage &image)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, Window(window), DefaultRootWindow(display), 0, 0, &x, &y, &child);
    const QRect rect = QRect(QPoint(x, y), image.size()).intersected(QRect(0, 0, DisplayWidth(display, 0), DisplayHeight(display, 0)));
    double share = 0;
    XImage *shot = XGetImage(display, DefaultRootWindow(display), rect.x(), rect.y(), unsigned(rect.width()),
                             unsigned(rect.height()), AllPlanes, ZPixmap);
    if (shot) {
        qint64 same = 0;
        const QImage expected = image.convertToFormat(QImage::Format_RGB32);
        for (int row = 0; row < rect.height(); ++row) {
            for (int col = 0; col < rect.width(); ++col) {
                const unsigned long p = XGetPixel(shot, col, row);
                const QRgb e = expected.pixel(rect.x() - x + col, rect.y() - y + row);
                const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
                same += qAbs(r - qRed(e)) <= 16 && qAbs(g - qGreen(e)) <= 16 && qAbs(b - qBlue(e)) <= 16 ? 1 : 0;
            }
        }
        share = double(same) / double(qint64(image.width()) * image.height());
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return share;
}

} // namespace

class TestSplashPaint : public QObject
{
    Q_OBJECT

private slots:
    void splashIsDrawnBeforeTheWork()
    {
        QVERIFY(RealInput::available());
        WindowStartup steps;
        steps.showSplash(false);
        frmSplash *splash = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<frmSplash *>(w); s && s->isVisible())
                splash = s;
        QVERIFY(splash);
        const QImage drawn = splash->grab().toImage();
        const WId window = splash->winId();

        // From here this thread takes no events, as while the file is prepared; the screen is
        // looked at from another one for a while.
        std::atomic<double> share{0};
        std::thread watcher([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (share < 0.9 && std::chrono::steady_clock::now() < until) {
                share = shareOnScreen(window, drawn);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        watcher.join();
        QVERIFY2(share >= 0.9, qPrintable(QStringLiteral("%1% of the splash on the screen").arg(int(share * 100))));
    }
};

QTEST_MAIN(TestSplashPaint)
#include "tst_splashpaint.moc"
