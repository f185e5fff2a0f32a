/*
 * Lets the clerk tick rows of one reference book for an owner held in Hand() (the applicant's
 * documents, or the examiners and directions of an exam sheet), or pick one option to hand back.
 * ImpCarShow puts the owner into Hand() before the constructor reads it. The constructor builds
 * the options, paged and laid out in one or two columns, and pre-ticks the links that already
 * exist. On OK, okMultiple compares each tick with the stored link count and adds or deletes link
 * rows in one transaction, asking first about duplicate or deleted documents. A newly ticked
 * direction also adds exam rows for a period asked before anything is written. okSingle instead
 * leaves the chosen row in Hand().ParentId, and Hand().ChoiceOk reports whether OK succeeded.
 */
#include "exchange/impcar.h"

#include "exchange/frminput.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "declension/padegsave.h"
#include "enrolment/enrolstands.h"
#include "lists/listdefs.h"
#include "lists/rowdelete.h"
#include "platform/messages.h"
#include "base/globals.h"
#include "shell/helpaids.h"
#include "shell/mainwindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QSqlQuery>

#include <algorithm>

namespace {

ImpCar::PeriodPrompt &periodPrompt()
{
    // Empty until setPeriodPrompt fills it, so askPeriod falls back to the modal frmInput.
    static ImpCar::PeriodPrompt p;
    return p;
}

// Returns false when the prompt was cancelled; the caller then writes nothing.
bool askPeriod(QWidget *owner, QDate &date)
{
    if (periodPrompt())
        return periodPrompt()(date);
    // After exec the frmInput answer is read from Hand().DlgOk and Modes().PeriodStart, not from
    // the dialog object.
    frmInput prompt(date, owner);
    prompt.exec();
    if (!Hand().DlgOk)
        return false;
    date = Modes().PeriodStart;
    return true;
}

// The layout is given in twips; each of the four values is converted to pixels on its own.
QRect twips(int left, int top, int width, int height)
{
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

} // namespace

bool ImpCarShow(int kind, qint64 owner)
{
    // Only documents, directions and examiners have an owner; any other kind leaves Hand()
    // unchanged.
    const int k = ImpCarEffectiveKind(kind);
    if (k == ImpCarDocs)
        Hand().ParentId = owner;
    else if (k == ImpCarSpecs || k == ImpCarPrepods)
        Hand().FilterId = owner;
    ImpCar dialog(kind, MainWindow());
    dialog.exec();
    // The constructor resets ChoiceOk, and only a successful OK sets it, so closing in any other
    // way returns false.
    return Hand().ChoiceOk;
}

void ImpCar::setPeriodPrompt(PeriodPrompt prompt) { periodPrompt() = std::move(prompt); }

ImpCar::ImpCar(int kind, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_kind(ImpCarEffectiveKind(kind))
    , m_def(ImpCarKindOf(kind))
{
    // Reset before anything else, so that Esc, Cancel or an invalid kind all report "nothing
    // chosen".
    Hand().ChoiceOk = false;
    setObjectName(QStringLiteral("ImpCar"));
    setFixedSize(TwipsToPixels(9075), TwipsToPixels(6555));
    setWindowTitle(QString::fromUtf8(m_def.caption));

    QString frameCaption = QString::fromUtf8(m_def.frameCaption);
    // The documents go to one applicant: the clerk sees to whom.
    if (m_kind == ImpCarDocs) {
        QSqlQuery q(Db());
        // If the query fails or the applicant row is missing, the caption keeps its generic
        // wording.
        if (RunQuery(q, QStringLiteral("SELECT Fam, Name, Otch, RegN FROM Abit WHERE ID=?"), {Hand().ParentId}) && q.next()) {
            const QString who = ApplicantRowName(PadegSurname(Hand().ParentId, PadegCase::Dative), q.value(1).toString(),
                                                 q.value(2).toString(), q.value(3).toString());
            frameCaption.replace(QStringLiteral("абитуриенту:"), QStringLiteral("абитуриенту ") + who + QLatin1Char(':'));
            // A long name keeps the frame's width: the lead gives way, then the name's end.
            const QFontMetrics fm(font());
            // The 24 px keeps the caption off the frame's borders. The elided text is rebuilt from
            // a fixed lead, and the colon's width is held back so it always ends the caption.
            const int room = TwipsToPixels(9075) - 24;
            if (fm.horizontalAdvance(frameCaption) > room)
                frameCaption = fm.elidedText(QStringLiteral("Документы абитуриенту ") + who, Qt::ElideRight,
                                             room - fm.horizontalAdvance(QLatin1Char(':')))
                               + QLatin1Char(':');
        }
    }
    m_frame = new QGroupBox(frameCaption, this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setGeometry(twips(0, 0, 9075, 5775));

    const auto items = ImpCarItems(m_kind);
    // With no items the page stays empty; ChoicePages then yields at most one page, so the page
    // buttons stay hidden.
    if (!items) {
        auto *none = new QLabel(QStringLiteral("Нет данных"), m_frame);
        none->setObjectName(QStringLiteral("NoData"));
        none->setGeometry(twips(240, 240, 4300, 315));
    } else {
        m_items = *items;
    }
    if (!m_def.multiple) {
        // Its ids are the item indexes (addButton(b, i)); okSingle reads one back with
        // checkedId().
        m_group = new QButtonGroup(this);
        m_group->setExclusive(true);
    }
    const qint64 owner = m_kind == ImpCarDocs ? Hand().ParentId : Hand().FilterId;
    // An option too long for half the frame («Собеседование по иностранному языку (зачет)»)
    // puts the page in one column across it, every option whole.
    const QFontMetrics metrics(font());
    // A column's usable width is the column minus the tick indicator and a 12 px gap. If even one
    // option is wider than that, every page uses a single column.
    const int room = TwipsToPixels(ChoiceColumnTwips) - style()->pixelMetric(QStyle::PM_IndicatorWidth) - 12;
    m_columns = std::any_of(m_items.cbegin(), m_items.cend(), [&](const ChoiceItem &item) { return metrics.horizontalAdvance(item.text) > room; })
                    ? 1
                    : 2;
    for (int i = 0; i < m_items.size(); ++i) {
        QAbstractButton *b = nullptr;
        if (m_def.multiple) {
            auto *box = new QCheckBox(m_items.at(i).text, m_frame);
            box->setObjectName(QStringLiteral("Ch1_%1").arg(i));
            // A box starts ticked when link rows already exist, so okMultiple can read a change as
            // "tick against count".
            box->setChecked(LinkCount(m_kind, owner, m_items.at(i).id) > 0);
            b = box;
        } else {
            b = new QRadioButton(m_items.at(i).text, m_frame);
            b->setObjectName(QStringLiteral("Op_%1").arg(i));
            m_group->addButton(b, i);
        }
        // ChoicePlace gives both the page and the spot on it; showPage uses only the page.
        const ChoiceSlot s = ChoicePlace(i, m_columns);
        b->setGeometry(twips(s.left, s.top, s.width, 315));
        b->setToolTip(m_items.at(i).text);
        m_boxes << b;
    }

    auto button = [this](const QString &text, const QString &name, int left, int top, int width) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // No push button is auto-default, so Enter reaches only OK, which is made the default
        // below.
        b->setAutoDefault(false);
        b->setGeometry(twips(left, top, width, 315));
        return b;
    };
    m_cmd[0] = button(QStringLiteral("<"), QStringLiteral("Cmd1_0"), 0, 5800, 375);
    m_cmd[1] = button(QStringLiteral(">"), QStringLiteral("Cmd1_1"), 8640, 5800, 375);
    m_mark[1] = button(QStringLiteral("+"), QStringLiteral("Отметить_1"), 480, 5800, 375);
    m_mark[1]->setToolTip(QStringLiteral("Отметить все"));
    m_mark[0] = button(QStringLiteral("--"), QStringLiteral("Отметить_0"), 945, 5800, 375);
    QPushButton *ok = button(QStringLiteral("OK"), QStringLiteral("Ok"), 6480, 6200, 1215);
    ok->setDefault(true);
    QPushButton *cancel = button(QStringLiteral("Отмена"), QStringLiteral("Cancel"), 7800, 6200, 1215);
    for (int i = 0; i < 2; ++i) {
        connect(m_cmd[i], &QPushButton::clicked, this, [this, i] { Cmd1_Click(i); });
        connect(m_mark[i], &QPushButton::clicked, this, [this, i] { Otmetit_Click(i); });
    }
    connect(ok, &QPushButton::clicked, this, &ImpCar::Ok_Click);
    connect(cancel, &QPushButton::clicked, this, &ImpCar::Cancel_Click);
    AddHelpKey(this, QString::fromLatin1(m_def.manualSection));
    // A single choice has nothing to tick all at once; Otmetit_Click also returns early in that
    // case.
    if (!m_def.multiple) {
        m_mark[0]->hide();
        m_mark[1]->hide();
    }
    // The page buttons stand only where there is more than one page.
    const bool paged = ChoicePages(int(m_items.size()), m_columns) > 1;
    m_cmd[0]->setVisible(paged);
    m_cmd[1]->setVisible(paged);
    // Starts on page 0 and hides the options of every other page.
    showPage();
}

void ImpCar::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first option has the keys and shows it, as a list reached by Tab does: the clerk
    // who came by the keyboard sees where Space ticks.
    for (QAbstractButton *b : std::as_const(m_boxes))
        if (!b->isHidden()) {
            b->setFocus(Qt::TabFocusReason);
            // Makes Qt draw the focus frame as it does after Tab, even though no key was pressed.
            setAttribute(Qt::WA_KeyboardFocusChange);
            break;
        }
}

void ImpCar::showPage()
{
    // Buttons on other pages are hidden, not deleted, so their ticks survive page changes and
    // okMultiple still reads them.
    for (int i = 0; i < m_boxes.size(); ++i)
        m_boxes.at(i)->setVisible(ChoicePlace(i, m_columns).page == m_page);
}

void ImpCar::Cmd1_Click(int index)
{
    // Index 0 steps back and index 1 steps forward; the page arithmetic is left to the ChoicePage
    // helpers.
    m_page = index == 0 ? ChoicePageBefore(m_page) : ChoicePageAfter(m_page, int(m_items.size()), m_columns);
    showPage();
}

void ImpCar::Otmetit_Click(int index)
{
    if (!m_def.multiple)
        return;
    // Reaches every option, including those on hidden pages: "+" ticks them all and "--" clears
    // them all.
    for (QAbstractButton *b : m_boxes)
        b->setChecked(index == 1);
}

void ImpCar::Ok_Click()
{
    // An unusable kind definition closes the dialog without writing anything, and ChoiceOk stays
    // false.
    if (!m_def.isValid()) {
        reject();
        return;
    }
    if (m_def.multiple)
        okMultiple();
    else
        okSingle();
}

std::vector<StandingEnrolment> ImpCar::documentsStanding(qint64 owner, qint64 kind, bool *ok) const
{
    QList<qint64> ids;
    QSqlQuery q(Db());
    *ok = RunQuery(q, QStringLiteral("SELECT ID FROM SdDoc WHERE idAb=? AND idDoc=?"), {owner, kind});
    while (*ok && q.next())
        ids << q.value(0).toLongLong();
    return *ok ? EnrolmentsOnDocuments(Db(), ids, ok) : std::vector<StandingEnrolment>();
}

bool ImpCar::linkAdd(qint64 owner, qint64 item, const QString &text)
{
    // A failed link row returns false, and the caller rolls back everything written in this OK.
    if (!LinkAdd(m_kind, owner, item))
        return false;
    if (m_kind != ImpCarSpecs)
        return true;
    const QDate sheetDate = SheetDate(owner);
    // The period was asked before anything was written (okMultiple).
    const std::optional<QDate> from = Modes().PeriodAsked ? std::optional<QDate>(Modes().PeriodStart) : std::nullopt;
    // A negative count means no exam rows were added for this direction. Its link row still stands
    // and only the message reports it, which is why the method still returns true.
    const int added = AddDirectionExams(owner, item, sheetDate, from);
    // These are overwritten for each added direction. Every direction belongs to the same sheet,
    // so the last values describe them all in examsAdded.
    m_sheetDate = sheetDate;
    m_periodStart = from;
    if (added < 0) {
        m_failedSpecs << QStringLiteral("«") + text + QStringLiteral("»");
        return true;
    }
    m_addedSpecs << QStringLiteral("«") + text + QStringLiteral("»");
    m_addedExams += added;
    return true;
}

QString ImpCar::examsAdded() const
{
    auto day = [](const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); };
    QString text;
    if (!m_addedSpecs.isEmpty()) {
        // The start appears only when a period was asked. For example, a start and the sheet day
        // give "с <start> по <sheet day>"; otherwise only "по <sheet day>".
        const QString period = (m_periodStart ? QStringLiteral("с ") + day(*m_periodStart) + QLatin1Char(' ') : QString())
            + QStringLiteral("по ") + day(m_sheetDate);
        // The ending follows the count: one direction gives "направление «X»", two give
        // "направления «X», «Y»".
        text = QStringLiteral("В ведомость добавлено абитуриентов: ") + QString::number(m_addedExams)
            + QStringLiteral(". Добавляются не зачисленные абитуриенты с заявлением на направлени")
            + (m_addedSpecs.size() == 1 ? QStringLiteral("е ") : QStringLiteral("я ")) + m_addedSpecs.join(QStringLiteral(", "))
            + QStringLiteral(", зарегистрированные ") + period + QLatin1Char('.');
        // The prompt offers the sheet's own day, which holds hardly anybody's registration.
        if (m_addedExams == 0)
            text += QStringLiteral("\nЧтобы добавить абитуриентов более раннего периода, снимите отметку направления, "
                                   "нажмите OK, затем отметьте его снова и укажите более раннее начало периода.");
    }
    // Failed directions follow on a new line. One gives "направления «X»", more give "направлений
    // «X», «Y»".
    if (!m_failedSpecs.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n"))
            + QStringLiteral("Абитуриенты направлени") + (m_failedSpecs.size() == 1 ? QStringLiteral("я ") : QStringLiteral("й "))
            + m_failedSpecs.join(QStringLiteral(", "))
            + QStringLiteral(" не добавлены в ведомость: у ведомости не указана дата или файл базы данных не принял запись.");
    return text;
}

void ImpCar::okMultiple()
{
    // Cleared on every OK, so linkAdd uses a period only if it was asked during this OK.
    Modes().PeriodAsked = false;
    const qint64 owner = m_kind == ImpCarDocs ? Hand().ParentId : Hand().FilterId;
    // A direction added to an exam sheet brings the applicants registered in a period,
    // asked once for this OK. Cancelled, nothing is written and the choice stays open: no
    // sheet takes every year's applicants because the clerk backed out.
    if (m_kind == ImpCarSpecs) {
        bool adds = false;
        // The period is needed only when some ticked direction has no link row yet; re-confirming
        // existing ones asks nothing.
        for (int i = 0; i < m_items.size() && !adds; ++i)
            adds = m_boxes.at(i)->isChecked() && LinkCount(m_kind, owner, m_items.at(i).id) == 0;
        if (adds) {
            const QDate sheetDate = SheetDate(owner);
            // DlgOk is false while the prompt runs and becomes true only once a date is confirmed.
            // The prompt's default is the sheet's own date.
            Hand().DlgOk = false;
            Modes().PeriodStart = sheetDate;
            QDate d = sheetDate;
            if (!askPeriod(this, d))
                return;
            Hand().DlgOk = true;
            Modes().PeriodStart = d;
            Modes().PeriodAsked = true;
        }
    }
    // One OK is one transaction: what the clerk agreed to goes together or not at all, and
    // the enrolments that stood on a deleted document go with it, named in its question.
    std::vector<StandingEnrolment> agreedLosses;
    std::optional<AgreedEnrolmentLosses> agreed;
    DbTransaction tx(Db());
    bool written = tx.isActive();
    // The loop stops at the first failed write, and later items are not touched.
    for (int i = 0; written && i < m_items.size(); ++i) {
        const QString text = m_items.at(i).text.trimmed();
        const qint64 item = m_items.at(i).id;
        const qint64 n = LinkCount(m_kind, owner, item);
        const bool ticked = m_boxes.at(i)->isChecked();
        // There are four cases. Ticked with no row adds one; ticked with rows only asks about a
        // duplicate for documents; unticked with rows deletes; unticked with no rows does nothing.
        if (ticked && n == 0) {
            written = linkAdd(owner, item, text);
        } else if (ticked && n > 0) {
            if (m_kind == ImpCarDocs
                && MsgQuestion(QStringLiteral("Для данного абитуриента документ ") + text
                                   + QStringLiteral(" уже был внесен. Все равно скопировать выбранный документ данному "
                                                    "абитуриенту (документ будет добавлен к существующим)?"),
                               MsgButtons::YesNo, MsgAnswer::No)
                       == MsgAnswer::Yes)
                written = linkAdd(owner, item, text);
        } else if (!ticked && n > 0) {
            bool read = true;
            const std::vector<StandingEnrolment> standing = m_kind == ImpCarDocs ? documentsStanding(owner, item, &read)
                                                                                 : std::vector<StandingEnrolment>();
            if (!read) {
                written = false;
                break;
            }
            // Only documents ask before deleting. The other kinds delete the link without a
            // question.
            if (m_kind != ImpCarDocs
                || MsgQuestion(CancelEnrolmentsQuestion(QStringLiteral("Для данного абитуриента документ ") + text
                                                            + QStringLiteral(" не выделен, но существует в списке документов "
                                                                             "данного абитуриента. Удалить выбранный документ "
                                                                             "из списка?"),
                                                        standing),
                               MsgButtons::YesNo, MsgAnswer::No, standing.empty() ? MsgIcon::Question : MsgIcon::Warning)
                       == MsgAnswer::Yes) {
                written = LinkDel(m_kind, owner, item);
                // Losses are collected only for deletions the clerk agreed to.
                agreedLosses.insert(agreedLosses.end(), standing.begin(), standing.end());
            }
        }
    }
    agreed.emplace(agreedLosses);
    if (!written || !tx.commit()) {
        // If the transaction is still active (a write failed before commit) or recorded no error,
        // a generic reason is used; otherwise the commit's own error is used.
        const DbError e = tx.isActive() || !tx.error().isSet() ? DbError{-1, QStringLiteral("не удалось записать выбор")} : tx.error();
        tx.rollback();
        // Cleared so that a retried OK does not report directions from this failed attempt.
        m_addedSpecs.clear();
        m_failedSpecs.clear();
        m_addedExams = 0;
        // «Нет» to what a deletion takes with it writes nothing and leaves the choice open.
        if (!DbDeclined(e))
            MsgError(QStringLiteral("Выбор не сохранен: ") + DbReason(Db(), e));
        return;
    }
    // A sheet that found nobody does not stay empty without a word.
    if (const QString added = examsAdded(); !added.isEmpty()) {
        // If any direction failed to add its applicants, the same text is shown as a warning
        // instead of information.
        if (m_failedSpecs.isEmpty())
            MsgInfo(added);
        else
            MsgWarning(added);
    }
    m_ok = true;
    Hand().ChoiceOk = true;
    accept();
}

void ImpCar::okSingle()
{
    // Holds the item index, or -1 when no option is chosen or there is no group.
    const int chosen = m_group ? m_group->checkedId() : -1;
    if (chosen < 0) {
        MsgInfo(m_kind == ImpCarPredm
                    ? QStringLiteral("Не выбрана ни одна дисциплина для печати. Пожалуйста, выберите дисциплину в списке "
                                     "и повторите операцию.")
                    : QStringLiteral("Не выбрана форма обучения для печати. Пожалуйста, выберите форму обучения в списке "
                                     "и повторите операцию."));
        return;
    }
    const ChoiceItem &item = m_items.at(chosen);
    // For "Все дисциплины" this is the item's id (0), and AllPredm tells it apart.
    Hand().ParentId = item.id;
    if (m_kind == ImpCarPredm)
        Modes().AllPredm = item.all;
    m_ok = true;
    Hand().ChoiceOk = true;
    accept();
}

void ImpCar::Cancel_Click() { reject(); }

void ImpCar::closeEvent(QCloseEvent *event)
{
    // m_ok keeps a close that follows a successful OK from undoing ChoiceOk.
    if (!m_ok)
        Hand().ChoiceOk = false;
    QDialog::closeEvent(event);
}
