/*
 * Builds a fixed-size dialog that asks for the first day of a period. It has a date picker preset
 * to the given day, a wrapped label naming that day as the period's end, and OK, "Отмена" and
 * "Помощь" buttons. Only OK writes results: the picked date into Modes().PeriodStart, then
 * Hand().DlgOk, before closing with accept.
 */
#include "exchange/frminput.h"

#include "lists/listdefs.h"
#include "base/globals.h"
#include "shell/helpaids.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

frmInput::frmInput(const QDate &defaultDate, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmInput"));
    setWindowTitle(QStringLiteral("Выберите начало периода:"));
    // What the day is for, under the picker: the clerk is adding a direction to an exam sheet.
    constexpr int Said = 840;
    // Said is added to the window height, the frame height and the buttons' top alike, so the
    // extra room for the label pushes the buttons down instead of letting the label run under
    // them.
    setFixedSize(TwipsToPixels(4575), TwipsToPixels(1680 + Said));

    auto *frame = new QGroupBox(QStringLiteral("Выберите день:"), this);
    frame->setGeometry(TwipsToPixels(0), TwipsToPixels(0), TwipsToPixels(4575), TwipsToPixels(1230 + Said));
    m_picker = new QDateEdit(defaultDate, frame);
    m_picker->setObjectName(QStringLiteral("DTPicker2"));
    m_picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_picker->setCalendarPopup(true);
    m_picker->setGeometry(TwipsToPixels(240), TwipsToPixels(420), TwipsToPixels(4095), TwipsToPixels(360));
    // The default date doubles as the sheet date, so the label keeps naming it as the period's end
    // whatever day the picker is moved to.
    m_purpose = new QLabel(PurposeText(defaultDate), frame);
    m_purpose->setObjectName(QStringLiteral("Назначение"));
    m_purpose->setWordWrap(true);
    m_purpose->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_purpose->setGeometry(TwipsToPixels(240), TwipsToPixels(840), TwipsToPixels(4095), TwipsToPixels(Said + 300));

    // The buttons differ only in caption, name and left edge. Auto-default is off for each of them
    // so that a focused button does not take over from OK, which is made the default just below.
    auto button = [this](const QString &text, const char *name, int left) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setGeometry(TwipsToPixels(left), TwipsToPixels(1290 + Said), TwipsToPixels(1215), TwipsToPixels(345));
        return b;
    };
    QPushButton *ok = button(QStringLiteral("OK"), "bPrint", 0);
    ok->setDefault(true);
    QPushButton *cancel = button(QStringLiteral("Отмена"), "bCancel", 1320);
    QPushButton *help = button(QStringLiteral("Помощь"), "Комманда2", 3360);
    connect(ok, &QPushButton::clicked, this, &frmInput::bPrint_Click);
    connect(cancel, &QPushButton::clicked, this, &frmInput::bCancel_Click);
    connect(help, &QPushButton::clicked, this, &frmInput::Komm2_Click);
    AddHelpKey(this, QStringLiteral("period-start"));
}

QString frmInput::PurposeText(const QDate &sheetDate)
{
    return QStringLiteral("В ведомость будут добавлены абитуриенты направления, зарегистрированные с этого дня по %1 "
                          "(дата ведомости).")
        .arg(sheetDate.toString(QStringLiteral("dd.MM.yyyy")));
}

void frmInput::bPrint_Click()
{
    Modes().PeriodStart = m_picker->date();
    Hand().DlgOk = true;
    accept();
}

QString frmInput::purpose() const { return m_purpose->text(); }

void frmInput::bCancel_Click() { reject(); }

void frmInput::Komm2_Click() { ManualOpenFor(this); }
