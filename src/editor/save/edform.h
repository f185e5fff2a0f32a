#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// What the save sees of the open editor: the value of each field's control by the field's
// index, and the few things it may do to the form (move the focus, put in an offered
// number, clear a refused mark, choose the sex the name states). The dialog provides it;
// tests give a plain one.
class EdForm
{
public:
    virtual ~EdForm() = default;

    virtual QString text(int i) const = 0;      // a text, multi-line text or counter
    virtual void setText(int i, const QString &text) = 0;
    virtual bool hasChoice(int i) const = 0;    // a list with an item chosen
    virtual qint64 choiceId(int i) const = 0;   // its item data; 0 without a choice
    virtual QString choiceText(int i) const = 0; // the text the list shows
    virtual void chooseId(int i, qint64 id) = 0; // the item whose data is id, when listed
    virtual int listCount(int i) const = 0;
    virtual bool checked(int i) const = 0;
    virtual void setChecked(int i, bool on) = 0;
    virtual QDate date(int i) const = 0;
    // The date as the box shows it, typed by hand perhaps: a day that does not exist is
    // kept here to be refused, never turned into another day.
    virtual QString dateText(int i) const
    {
        const QDate d = date(i);
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    virtual bool enabled(int i) const = 0;      // the field's control takes input
    virtual void focusField(int i) = 0;
};
