#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>

class QAbstractItemView;

// Letters typed in a list go to the row they begin, as the view's own search goes (letters
// typed within a moment make one text; the same letter again goes on to the next row it
// begins), but looking in the columns `columns` gives, the first that has a row beginning so.
class TypedSearch
{
public:
    std::function<QList<int>(int column)> columns;

    void run(QAbstractItemView *view, const QString &search);

private:
    QString m_typed;
    QElapsedTimer m_typedAt;
};
