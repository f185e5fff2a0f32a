#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// Keys and clicks sent through the X server (XTest) to whatever window the window manager
// has made active, as a clerk's keyboard and mouse send them. Used by the tests that run
// under Xvfb with openbox (the WM option of abitorium_test); nothing here works offscreen.
namespace RealInput {

// True when the program runs on an X server with XTest and a window manager is up.
bool available();

// A key with its modifiers, each modifier pressed before the key and let go after it.
void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier);
// A key pressed, or let go, alone: chords in the order a hurried hand makes them (Ctrl let go
// before End).
void keyDown(Qt::Key k);
void keyUp(Qt::Key k);
// Text typed key by key: a capital or a shifted sign ('Ж', ':', '№') comes with a Shift
// pressed before it. Letters the layout lacks (Cyrillic on the server's us layout) are put
// on a spare key first, as a second layout would give them. "\r" is Enter, "\t" is Tab.
void type(const QString &text);

// Mouse: to a point of a widget (its centre by default), in screen coordinates as the
// server knows them.
void moveTo(QWidget *w, QPoint pos = QPoint(-1, -1));
void click(QWidget *w, QPoint pos = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
void doubleClick(QWidget *w, QPoint pos = QPoint(-1, -1));
// Wheel notches over a widget's point: positive away from the clerk (up), negative down.
void wheel(QWidget *w, int notches, QPoint pos = QPoint(-1, -1));

// Lets the server and the window manager act and the program take every event they send,
// for at least ms milliseconds.
void settle(int ms = 100);
// Processes events until cond holds or timeoutMs passes; returns cond's last value.
bool waitFor(const std::function<bool()> &cond, int timeoutMs = 15000);
// Until the window manager has made w's window the active one.
bool waitActive(QWidget *w, int timeoutMs = 15000);

// The next message box, once the window manager has made it active, is answered by a key
// (Enter for its default button, Escape, or Alt with a letter) or by a click on the button
// whose text is given. The texts of the boxes answered are kept in order.
class BoxAnswers
{
public:
    BoxAnswers();
    ~BoxAnswers();
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void click(const QString &buttonText);
    const QStringList &texts() const { return m_texts; }
    // The window each box answered stood in front of (nullptr: none).
    const QList<QWidget *> &parents() const { return m_parents; }
    int pending() const { return int(m_script.size()); }

private:
    struct Step
    {
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers mods;
        QString button;
    };
    void poll();
    QList<Step> m_script;
    QStringList m_texts;
    QList<QWidget *> m_parents;
    class QTimer *m_timer;
};

} // namespace RealInput
