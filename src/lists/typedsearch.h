#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>

class QAbstractItemView;

// Letters typed in a list go to the row they begin, as the view's own search goes (letters
// typed within a moment make one text; the same letter again goes on to the next row it
// begins), but looking in the columns `columns` gives, the first that has a row beginning so.
// The moment between two letters is the clerk's own, as his keyboard timed them: however
// long a search takes, the letters he typed on meanwhile go on with the text.
class TypedSearch
{
public:
    std::function<QList<int>(int column)> columns;

    // A key pressed in the list, before the view takes it: the time the keyboard gave it (0:
    // none given); a key that types nothing ends the text typed.
    void keyPressed(quint64 timestamp, bool typesText);
    void run(QAbstractItemView *view, const QString &search);

private:
    bool continues(const QString &search);

    QString m_typed;
    quint64 m_pressedAt = 0;     // of the key now searched for
    quint64 m_lastPressedAt = 0; // of the letter before it
    QElapsedTimer m_searchedAt;  // since the search before ended
};
