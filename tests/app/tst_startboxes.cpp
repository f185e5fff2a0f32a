// A message of the start-up before the main window (a read-only file, a newer version, a
// file not found, a journal kept aside) has no window to stand in front of: its box stands
// in the middle of the screen where the window manager shows it, never in a corner.
#include "app/frmsplash.h"
#include "common/realinput.h"
#include "common/tempsettings.h"
#include "platform/messagebox.h"
#include "platform/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <X11/Xlib.h>

#include <optional>

static TempSettings settingsFolder;

namespace {

// Where the X server shows the window: the window manager places it.
QRect onServer(WId window)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XWindowAttributes attributes;
    QRect rect;
    if (XTranslateCoordinates(display, Window(window), DefaultRootWindow(display), 0, 0, &x, &y, &child)
        && XGetWindowAttributes(display, Window(window), &attributes))
        rect = QRect(x, y, attributes.width, attributes.height);
    XCloseDisplay(display);
    return rect;
}

} // namespace

class TestStartBoxes : public QObject
{
    Q_OBJECT

private slots:
    void boxStandsInTheMiddle_data()
    {
        QTest::addColumn<int>("splash"); // 0 none, 1 shown and gone, 2 still up
        QTest::addColumn<QString>("text");
        QTest::newRow("before any window") << 0 << "Файл базы данных /home/priem/vuz.db не найден!";
        QTest::newRow("after the splash has gone")
            << 1 << "Версия базы данных новее, чем версия программы. Для работы с этой базой рекомендуется обновить программу.";
        QTest::newRow("while the splash is up")
            << 2 << "Базу данных /home/priem/vuz.db не удалось открыть: файл «/home/priem/vuz.db» доступен только для чтения.";
    }
    void boxStandsInTheMiddle()
    {
        QFETCH(int, splash);
        QFETCH(QString, text);
        QVERIFY(RealInput::available());
        std::optional<frmSplash> up;
        if (splash > 0) {
            up.emplace();
            up->show();
            QVERIFY(QTest::qWaitForWindowExposed(&*up));
            if (splash == 1)
                up.reset();
        }
        QMessageBoxSink sink;
        SetMessageSink(&sink);
        QRect placed;
        QElapsedTimer waited, shown;
        waited.start();
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
                    continue;
                if (!shown.isValid())
                    shown.start();
                // A while for the window manager, which may still move what it has mapped.
                if (shown.elapsed() >= 400 || waited.elapsed() > 8000) {
                    placed = onServer(box->winId());
                    box->done(QMessageBox::Ok);
                }
            }
        });
        poll.start(50);
        MsgWarning(text);
        poll.stop();
        SetMessageSink(nullptr);
        QVERIFY(placed.isValid());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The frame the window manager puts round it moves the box's inside a little.
        QVERIFY2(qAbs(placed.center().x() - screen.center().x()) <= 40 && qAbs(placed.center().y() - screen.center().y()) <= 40,
                 qPrintable(QStringLiteral("the box at %1,%2 %3x%4 on a screen of %5x%6")
                                .arg(placed.x())
                                .arg(placed.y())
                                .arg(placed.width())
                                .arg(placed.height())
                                .arg(screen.width())
                                .arg(screen.height())));
    }
};

QTEST_MAIN(TestStartBoxes)
#include "tst_startboxes.moc"
