#pragma once

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>

// Keys as a Russian keyboard (ЙЦУКЕН) sends them, each to whatever has the focus when it
// arrives: a capital letter, ':' or ',' comes after a press of Shift of its own, and Shift is
// let go after it. "\r" is Enter, "\t" is Tab.
inline void TypeLikeAKeyboard(const QString &text)
{
    static const QString shifted = QStringLiteral("!\"№;%:?*()_+,/");
    for (QChar c : text) {
        QWidget *w = QApplication::focusWidget();
        if (!w)
            return;
        if (c == QLatin1Char('\r')) {
            QTest::keyClick(w, Qt::Key_Return);
            continue;
        }
        if (c == QLatin1Char('\t')) {
            QTest::keyClick(w, Qt::Key_Tab);
            continue;
        }
        const bool shift = c.isUpper() || shifted.contains(c);
        const Qt::KeyboardModifiers mods = shift ? Qt::ShiftModifier : Qt::NoModifier;
        if (shift)
            QTest::keyPress(w, Qt::Key_Shift, Qt::ShiftModifier);
        int key = c.toUpper().unicode();
        if (c == QLatin1Char(':'))
            key = Qt::Key_Colon;
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key(key), QString(c), mods);
        if (QApplication::focusWidget() == w)
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key(key), QString(c), mods);
        if (shift)
            QTest::keyRelease(w, Qt::Key_Shift);
    }
}
