/*
 * Sends real input through the X server with the XTest extension, so keys and clicks reach the
 * program by way of the server and the window manager, as a person's would. One Display is opened
 * on first use, and only on the xcb platform. available() also requires XTest and a running window
 * manager. Keys go from Qt key or character to keysym to keycode. Characters the keymap lacks are
 * put on unused keycodes by rewriting the keymap. BoxAnswers polls for the active modal
 * QMessageBox and answers it with the next scripted key or button click, recording each box's text
 * and parent.
 */
#include "common/realinput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace RealInput {
namespace {

Display *display()
{
    // Opened once on first use; on any platform but xcb it stays null, and available() returns
    // false.
    static Display *d = [] {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return static_cast<Display *>(nullptr);
        return XOpenDisplay(nullptr);
    }();
    return d;
}

void flush()
{
    // XSync waits until the server has handled every request, so the faked events are queued
    // before the caller goes on.
    if (Display *d = display())
        XSync(d, False);
}

KeySym keysymOf(Qt::Key k)
{
    static const QHash<int, KeySym> named{
        {Qt::Key_Return, XK_Return}, {Qt::Key_Enter, XK_KP_Enter}, {Qt::Key_Escape, XK_Escape},
        {Qt::Key_Tab, XK_Tab}, {Qt::Key_Backtab, XK_Tab}, {Qt::Key_Backspace, XK_BackSpace},
        {Qt::Key_Delete, XK_Delete}, {Qt::Key_Insert, XK_Insert}, {Qt::Key_Home, XK_Home},
        {Qt::Key_End, XK_End}, {Qt::Key_PageUp, XK_Prior}, {Qt::Key_PageDown, XK_Next},
        {Qt::Key_Up, XK_Up}, {Qt::Key_Down, XK_Down}, {Qt::Key_Left, XK_Left},
        {Qt::Key_Right, XK_Right}, {Qt::Key_Space, XK_space}, {Qt::Key_Shift, XK_Shift_L},
        {Qt::Key_Control, XK_Control_L}, {Qt::Key_Alt, XK_Alt_L}, {Qt::Key_Menu, XK_Menu},
    };
    // Named keys come first; Backtab maps to Tab, and key() adds the Shift.
    if (named.contains(k))
        return named.value(k);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return XK_F1 + (k - Qt::Key_F1);
    // Qt::Key_A..Z map to the lower-case keysyms, so the unshifted key is found, and capitals come
    // from the Shift modifier.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return XK_a + (k - Qt::Key_A);
    // Other printable ASCII Qt keys share their value with the Latin-1 keysym.
    if (k >= 0x20 && k < 0x7f)
        return KeySym(k);
    return NoSymbol;
}

KeySym keysymOf(QChar c)
{
    const char16_t u = c.unicode();
    // Latin-1 characters are their own keysym; any other character uses the Unicode keysym
    // 0x01000000 | code, for example U+0416 becomes 0x01000416.
    if ((u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u <= 0xff))
        return KeySym(u);
    return KeySym(0x01000000 | u);
}

struct Place
{
    KeyCode code = 0;
    bool shift = false;
};

// Where the server's keymap has a keysym, on the first level or the shifted one.
Place findKey(KeySym sym)
{
    Display *d = display();
    int lo = 0, hi = 0;
    XDisplayKeycodes(d, &lo, &hi);
    // Level 0 is searched first, so a symbol on both levels is typed without Shift.
    for (int level = 0; level < 2; ++level)
        for (int kc = lo; kc <= hi; ++kc)
            if (XkbKeycodeToKeysym(d, KeyCode(kc), 0, level) == sym)
                return {KeyCode(kc), level == 1};
    return {};
}

// A letter the layout lacks goes on a key nobody uses, small letter below, capital above,
// as a second layout would have it; the keys are reused in turn.
Place spareKey(QChar c)
{
    // placed maps each lower-case letter to the keycode it was put on; spare is filled once; next
    // rotates through spare.
    static QHash<char16_t, KeyCode> placed;
    static QList<KeyCode> spare;
    static int next = 0;
    Display *d = display();
    const QChar lower = c.toLower(), upper = c.toUpper();
    // Shift is needed for a capital letter and for "№".
    const bool shift = c != lower || QStringLiteral("№").contains(c);
    if (placed.contains(lower.unicode()))
        return {placed.value(lower.unicode()), shift};
    if (spare.isEmpty()) {
        int lo = 0, hi = 0;
        XDisplayKeycodes(d, &lo, &hi);
        // Takes up to 40 keycodes, from the top down, that carry no symbol on any of the first
        // four levels.
        for (int kc = hi; kc >= lo && spare.size() < 40; --kc) {
            bool empty = true;
            for (int level = 0; level < 4 && empty; ++level)
                empty = XkbKeycodeToKeysym(d, KeyCode(kc), 0, level) == NoSymbol;
            if (empty)
                spare << KeyCode(kc);
        }
    }
    if (spare.isEmpty())
        return {};
    // Round robin: once every spare key is used, the oldest is reused, and its earlier letter is
    // removed from placed, so that letter is placed again if typed later.
    const KeyCode kc = spare.at(next++ % spare.size());
    for (auto it = placed.begin(); it != placed.end(); ++it)
        if (it.value() == kc) {
            placed.erase(it);
            break;
        }
    KeySym syms[2] = {keysymOf(lower), keysymOf(upper)};
    // One keycode, two levels: the small letter unshifted and the capital shifted.
    XChangeKeyboardMapping(d, kc, 2, syms, 1);
    flush();
    placed.insert(lower.unicode(), kc);
    // The program reads the new map before the key that uses it.
    settle(150);
    return {kc, shift};
}

void press(KeyCode kc, bool down)
{
    XTestFakeKeyEvent(display(), kc, down ? True : False, CurrentTime);
    flush();
}

KeyCode codeOf(KeySym sym)
{
    return XKeysymToKeycode(display(), sym);
}

// Modifiers are pressed in the order Control, Alt, Shift and released in reverse.
void withModifiers(Qt::KeyboardModifiers mods, const std::function<void()> &act)
{
    QList<KeyCode> held;
    if (mods & Qt::ControlModifier)
        held << codeOf(XK_Control_L);
    if (mods & Qt::AltModifier)
        held << codeOf(XK_Alt_L);
    if (mods & Qt::ShiftModifier)
        held << codeOf(XK_Shift_L);
    for (KeyCode kc : held)
        press(kc, true);
    act();
    for (auto it = held.crbegin(); it != held.crend(); ++it)
        press(*it, false);
}

QPoint globalPoint(QWidget *w, QPoint pos)
{
    // (-1, -1) stands for the widget's centre.
    if (pos == QPoint(-1, -1))
        pos = w->rect().center();
    return w->mapToGlobal(pos);
}

} // namespace

bool available()
{
    Display *d = display();
    if (!d)
        return false;
    int ev = 0, err = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(d, &ev, &err, &major, &minor))
        return false;
    // A window manager announces itself on the root window.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    // The window manager is taken as present when the root window holds exactly one window id in
    // this property.
    const bool ok = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                       &type, &format, &n, &after, &data) == Success
                    && n == 1;
    if (data)
        XFree(data);
    return ok;
}

void key(Qt::Key k, Qt::KeyboardModifiers mods)
{
    const KeyCode kc = codeOf(keysymOf(k));
    // A key with no keycode in the current map is silently not sent.
    if (!kc)
        return;
    if (k == Qt::Key_Backtab)
        mods |= Qt::ShiftModifier;
    withModifiers(mods, [kc] {
        press(kc, true);
        press(kc, false);
    });
}

void keyDown(Qt::Key k)
{
    if (const KeyCode kc = codeOf(keysymOf(k)))
        press(kc, true);
}

void keyUp(Qt::Key k)
{
    if (const KeyCode kc = codeOf(keysymOf(k)))
        press(kc, false);
}

void type(const QString &text)
{
    for (QChar c : text) {
        if (c == QLatin1Char('\r')) {
            key(Qt::Key_Return);
            continue;
        }
        if (c == QLatin1Char('\t')) {
            key(Qt::Key_Tab);
            continue;
        }
        // The existing keymap is tried first, then a spare key; a character that fits neither is
        // skipped.
        Place p = findKey(keysymOf(c));
        if (!p.code)
            p = spareKey(c);
        if (!p.code)
            continue;
        withModifiers(p.shift ? Qt::ShiftModifier : Qt::NoModifier, [&p] {
            press(p.code, true);
            press(p.code, false);
        });
    }
}

void moveTo(QWidget *w, QPoint pos)
{
    const QPoint g = globalPoint(w, pos);
    XTestFakeMotionEvent(display(), -1, g.x(), g.y(), CurrentTime);
    flush();
}

void click(QWidget *w, QPoint pos, Qt::MouseButton button)
{
    moveTo(w, pos);
    // X numbers the buttons 1 left, 2 middle, 3 right.
    const unsigned b = button == Qt::RightButton ? 3 : button == Qt::MiddleButton ? 2 : 1;
    XTestFakeButtonEvent(display(), b, True, CurrentTime);
    flush();
    XTestFakeButtonEvent(display(), b, False, CurrentTime);
    flush();
}

void doubleClick(QWidget *w, QPoint pos)
{
    click(w, pos);
    click(w, pos);
}

void wheel(QWidget *w, int notches, QPoint pos)
{
    moveTo(w, pos);
    // X reports the wheel as buttons 4 (up) and 5 (down); positive notches scroll up.
    const unsigned b = notches > 0 ? 4 : 5;
    for (int i = 0; i < qAbs(notches); ++i) {
        XTestFakeButtonEvent(display(), b, True, CurrentTime);
        XTestFakeButtonEvent(display(), b, False, CurrentTime);
        flush();
    }
}

void settle(int ms)
{
    flush();
    QTest::qWait(ms);
}

bool waitFor(const std::function<bool()> &cond, int timeoutMs)
{
    flush();
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        // One last check after the timeout, so a condition met at the final moment still counts.
        if (t.elapsed() > timeoutMs)
            return cond();
        // Events are processed for up to 20 ms, with a 5 ms sleep between checks, so the program
        // gets to handle the faked input.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qSleep(5);
        flush();
    }
    return true;
}

bool waitActive(QWidget *w, int timeoutMs)
{
    return waitFor(
        [w] {
            QWidget *top = w->window();
            // Needs both Qt's active-window flag and the focus window on this top-level, because a
            // window can be active before it has the keys.
            return top->isActiveWindow() && QGuiApplication::focusWindow() == top->windowHandle();
        },
        timeoutMs);
}

// The timer has no parent and is deleted in the destructor. It fires only while an event loop
// runs, for example in waitFor or settle.
BoxAnswers::BoxAnswers()
    : m_timer(new QTimer)
{
    m_timer->setInterval(20);
    QObject::connect(m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer->start();
}

BoxAnswers::~BoxAnswers()
{
    delete m_timer;
}

void BoxAnswers::key(Qt::Key k, Qt::KeyboardModifiers mods)
{
    Step s;
    s.key = k;
    s.mods = mods;
    m_script << s;
}

void BoxAnswers::click(const QString &buttonText)
{
    Step s;
    s.button = buttonText;
    m_script << s;
}

void BoxAnswers::poll()
{
    // Shared by every BoxAnswers; it keeps one visible box from being answered twice, and QPointer
    // clears it once the box is destroyed.
    static QPointer<QWidget> answered;
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || m_script.isEmpty() || !box->isVisible() || box == answered.data())
        return;
    // Only once the window manager has given the box the keys, as a clerk sees it.
    if (!box->isActiveWindow() || QGuiApplication::focusWindow() != box->windowHandle())
        return;
    // The step is consumed and the box's text and parent recorded before acting, so the records
    // list the boxes in the order they were answered.
    const Step s = m_script.takeFirst();
    m_texts << box->text();
    m_parents << box->parentWidget();
    answered = box;
    if (!s.button.isEmpty()) {
        for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
            if (b->text().remove(QLatin1Char('&')) == s.button) {
                RealInput::click(b);
                return;
            }
        // With no such button, a note is added to the recorded text, the step stays consumed and
        // the box stays open.
        m_texts.last() += QStringLiteral(" [нет кнопки «%1»]").arg(s.button);
        return;
    }
    RealInput::key(s.key, s.mods);
}

} // namespace RealInput
