#pragma once

#include <QCalendarWidget>
#include <QDate>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QString>

// Typing into a date ("dd.MM.yyyy") or time ("HH:mm") box as a clerk writes it. Qt's own
// box jumps to the next part once a part cannot grow and takes the dot for one more jump,
// so "01.02.2016" would not come out; here the keys typed since the box was entered (or
// clicked) fill it from its first part, whatever part the click fell on.
struct DateTyping
{
    QString keys; // digits and separators typed since the box was entered or clicked

    // Takes a key meant for the box: true when it was typed in (the box shows the result).
    bool type(QLineEdit *inner, const QString &format, const QKeyEvent *k);
    // A value typed whole ("31.02.2024", "25:70"), and whether it names a real day or time.
    static bool whole(const QString &text, const QString &format);
    static bool real(const QString &text, const QString &format);
    // A key that only changes what the next key types (Shift, Ctrl, a layout switch).
    static bool modifierOnly(int key);
};

// A date or time box that takes a typed value wherever the click landed, leaves on Tab and
// Shift+Tab like any field instead of stepping through its parts, and keeps a whole typed
// value naming no real day or time as typed, for the save to refuse by name, where Qt's own
// would quietly show another day. Its value stays the last real one meanwhile.
template <class Box>
class TypedDateBox : public Box
{
public:
    explicit TypedDateBox(QWidget *parent = nullptr)
        : Box(parent)
    {
        QObject::connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { m_bad.clear(); });
        this->lineEdit()->installEventFilter(this);
    }

    // The whole value typed that names no real day or time; empty when there is none.
    QString badText() const { return m_bad; }

    // A box that may hold no date: it shows blank, and Delete (or Backspace before anything
    // is typed) empties it. Its blank is the lowest date, below any a clerk may type.
    void allowBlank()
    {
        this->setMinimumDate(BlankDate());
        this->setSpecialValueText(QStringLiteral(" "));
    }
    bool blankAllowed() const { return this->minimumDate() == BlankDate(); }
    bool isBlank() const { return blankAllowed() && this->date() == BlankDate(); }
    void setBlank() { this->setDate(BlankDate()); }
    static QDate BlankDate() { return QDate(1800, 1, 1); }

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

    // Up, Down, the wheel or the arrows on an empty box start at today: a step from the blank
    // would land on a day in 1800, which no save takes.
    void stepBy(int steps) override
    {
        if (!isBlank()) {
            Box::stepBy(steps);
            return;
        }
        m_typing.keys.clear();
        this->setDate(QDate::currentDate());
        this->setSelectedSection(this->sectionAt(0));
    }
    QAbstractSpinBox::StepEnabled stepEnabled() const override
    {
        if (isBlank() && !this->isReadOnly())
            return QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        return Box::stepEnabled();
    }

    void keyPressEvent(QKeyEvent *k) override
    {
        if (!this->isReadOnly() && m_typing.type(this->lineEdit(), this->displayFormat(), k))
            return;
        if (!this->isReadOnly() && blankAllowed() && k->modifiers() == Qt::NoModifier
            && (k->key() == Qt::Key_Delete || (k->key() == Qt::Key_Backspace && m_typing.keys.isEmpty()))) {
            m_typing.keys.clear();
            m_bad.clear();
            setBlank();
            this->lineEdit()->setText(this->specialValueText());
            return;
        }
        // The Shift before ':' (or a layout switch) is part of typing, not a move away from it.
        if (!DateTyping::modifierOnly(k->key()))
            m_typing.keys.clear();
        Box::keyPressEvent(k);
    }

    // The popup's button opens the calendar, made then if not before.
    void mousePressEvent(QMouseEvent *e) override
    {
        Box::mousePressEvent(e);
        calendarOnToday();
    }

    void focusInEvent(QFocusEvent *e) override
    {
        m_typing.keys.clear();
        Box::focusInEvent(e);
    }

    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // A click in a box that has the focus starts typing it over from its first part; the
        // popup keeps its button.
        if (watched == this->lineEdit()
            && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
            && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton && this->hasFocus()) {
            m_typing.keys.clear();
            this->setSelectedSection(this->sectionAt(0));
            return true;
        }
        return Box::eventFilter(watched, e);
    }

    // The calendar of an empty box opens on this month, not on the blank's. It is looked for,
    // not asked for: asking makes one, and a card of many boxes would make them all to open.
    void calendarOnToday()
    {
        if (!isBlank() || !this->calendarPopup())
            return;
        auto *calendar = this->template findChild<QCalendarWidget *>();
        if (calendar && calendar->isVisible()) {
            const QDate today = QDate::currentDate();
            calendar->setCurrentPage(today.year(), today.month());
        }
    }

    QValidator::State validate(QString &input, int &pos) const override
    {
        if (DateTyping::whole(input, this->displayFormat())) {
            if (!DateTyping::real(input, this->displayFormat())) {
                m_bad = input.trimmed();
                return QValidator::Intermediate;
            }
            m_bad.clear();
        }
        return Box::validate(input, pos);
    }

    void fixup(QString &input) const override
    {
        const QString format = this->displayFormat();
        if (!(DateTyping::whole(input, format) && !DateTyping::real(input, format)))
            Box::fixup(input);
    }

    // The box shows its value through this: while a bad value is pending, that text.
    QString textFromDateTime(const QDateTime &dt) const override
    {
        return m_bad.isEmpty() ? Box::textFromDateTime(dt) : m_bad;
    }

private:
    DateTyping m_typing;
    mutable QString m_bad;
};
