/*
 * EdForm double that keeps each field's state in maps keyed by field index, with the indexes taken
 * from the field definitions of the given kind. A test fills fields by caption through the
 * chainable set, choose and tick. It then builds an EdSaveContext with contextOf and runs the
 * editor's save against the form. Getters return fixed defaults for fields never set: empty text,
 * no choice, unchecked, enabled, and the date 1 July 2024.
 */
#pragma once

// The record editor's save driven through a plain form: the values of its fields by index.
#include "editor/layout/edfields.h"
#include "editor/save/edform.h"
#include "editor/save/edsave.h"

#include <QDate>
#include <QMap>
#include <QSet>
#include <QString>

// The values of an editor's fields, by index.
struct FakeForm final : EdForm
{
    explicit FakeForm(int kind)
        : defs(EdFieldDefs(kind))
    {}
    FieldDefs defs;
    QMap<int, QString> texts;
    QMap<int, qint64> ids;
    QMap<int, QString> shown;
    QMap<int, int> counts;
    QMap<int, bool> checks;
    QMap<int, QDate> dates;
    QMap<int, QString> typedDates; // dates as typed, where they differ from dates
    QSet<int> disabled;
    int focused = -1;

    // Caption to index, through FieldIdx over this kind's definitions.
    int at(const char *caption) const { return FieldIdx(defs, QString::fromUtf8(caption)); }
    FakeForm &set(const char *caption, const QString &t) { texts[at(caption)] = t; return *this; }
    FakeForm &choose(const char *caption, qint64 id, const QString &t = QStringLiteral("пункт"))
    {
        ids[at(caption)] = id;
        shown[at(caption)] = t;
        return *this;
    }
    FakeForm &tick(const char *caption, bool on = true) { checks[at(caption)] = on; return *this; }

    QString text(int i) const override { return texts.value(i); }
    void setText(int i, const QString &t) override { texts[i] = t; }
    bool hasChoice(int i) const override { return ids.contains(i); }
    qint64 choiceId(int i) const override { return ids.value(i); }
    QString choiceText(int i) const override { return shown.value(i); }
    void chooseId(int i, qint64 id) override { ids[i] = id; }
    // An explicit count wins; otherwise a field with a chosen id counts as a list of one, and any
    // other field as empty.
    int listCount(int i) const override { return counts.value(i, ids.contains(i) ? 1 : 0); }
    bool checked(int i) const override { return checks.value(i); }
    void setChecked(int i, bool on) override { checks[i] = on; }
    // Fields with no date set all read as 1 July 2024.
    QDate date(int i) const override { return dates.value(i, QDate(2024, 7, 1)); }
    // Lets a test give typed text that differs from the date, such as an impossible day; otherwise
    // the base class's text is used.
    QString dateText(int i) const override { return typedDates.contains(i) ? typedDates.value(i) : EdForm::dateText(i); }
    bool enabled(int i) const override { return !disabled.contains(i); }
    void focusField(int i) override { focused = i; }
};

inline EdSaveContext contextOf(const FakeForm &f, int kind, qint64 curId = 0, bool copy = false, qint64 parent = 0)
{
    EdSaveContext c;
    c.kind = kind;
    c.defs = f.defs;
    c.curId = curId;
    c.copyMode = copy;
    // Copying or a zero curId means a new record; editExisting needs a positive curId and no copy.
    // The context is marked dirty, so the save sees changes.
    c.newMode = copy || curId == 0;
    c.editExisting = !copy && curId > 0;
    c.parentId = parent;
    c.dirty = true;
    return c;
}
