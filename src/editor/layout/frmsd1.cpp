#include "editor/layout/frmsd1.h"

#include "db/dbaccess.h"
#include "db/padegfemale.h"
#include "declension/padeg.h"
#include "editor/layout/edload.h"
#include "editor/save/edsave.h"
#include "lists/listhandover.h"
#include "platform/messages.h"
#include "platform/statusline.h"
#include "shell/comboauto.h"
#include "shell/datebox.h"
#include "shell/filllist.h"
#include "base/globals.h"
#include "base/textvalues.h"
#include "shell/helpaids.h"
#include "shell/listsource.h"
#include "shell/passcipher.h"
#include "shell/settings.h"
#include "shell/textwidth.h"
#include "shell/titlefit.h"
#include "base/sprkinds.h"
#include "shell/valuehelpers.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr double TwipsPerPixel = 15;

const QColor Grey(224, 224, 224);
const QColor White(255, 255, 255);
const QColor Full(255, 236, 179); // a box that holds as many characters as it takes

// A box that has reached its limit says so, in its colour and its tooltip, so that a key
// it refuses or a value it cuts is never a silent loss. A year's box is full with every year
// it takes, and is never marked.
void showFull(QWidget *box, qsizetype length)
{
    const int limit = box->property("maxChars").toInt();
    const bool full = limit > 0 && length >= limit && !box->property("year").toBool();
    if (full == box->property("full").toBool())
        return;
    box->setProperty("full", full);
    box->setToolTip(full ? QStringLiteral("Поле заполнено: в нем помещается не больше %1 символов.").arg(limit) : QString());
    if (box->isEnabled()) {
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, full ? Full : White);
        box->setPalette(pal);
    }
}

// The tooltip at once, when a key or a paste did not fit.
void tellFull(QWidget *box)
{
    if (!box->toolTip().isEmpty())
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), box->toolTip(), box);
}

QString dateTag(const QDate &d) { return QLocale().toString(d, QLocale::ShortFormat); }

// The record editor's date boxes: each may be empty, as a stored date may be.
using EdDateEdit = TypedDateBox<QDateEdit>;

EdDateEdit *dateBox(QDateEdit *d) { return static_cast<EdDateEdit *>(d); }

// A date box's value as its tag holds it: blank when it holds no date.
QString dateTag(QDateEdit *d) { return dateBox(d)->isBlank() ? QString() : dateTag(d->date()); }

// The wheel scrolls the card; it changes a list or a date only in the field the clerk is in,
// never one the pointer happens to pass over. Installed last, it acts before the list's own
// watchers, so a notch passing over the list of every applicant does not read it.
class WheelGuard : public QObject
{
public:
    explicit WheelGuard(QWidget *field)
        : QObject(field)
        , m_field(field)
    {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel || watched != m_field)
            return QObject::eventFilter(watched, event);
        QWidget *card = m_field->window();
        QWidget *f = card->focusWidget();
        if (f && (f == m_field || m_field->isAncestorOf(f)))
            return false;
        if (auto *scroll = card->findChild<QScrollArea *>(QStringLiteral("EditorScroll")))
            QCoreApplication::sendEvent(scroll->viewport(), event);
        return true;
    }

private:
    QWidget *m_field;
};

} // namespace

frmSD1::frmSD1(QWidget *parent, bool readOnly)
    : QDialog(parent)
    , EdReadOnly(readOnly)
{
    setObjectName(QStringLiteral("frmSD1"));
    setModal(true);
    load();
}

int frmSD1::exec()
{
    if (m_loadFailed)
        return QDialog::Rejected;
    return QDialog::exec();
}

QString frmSD1::tag(int i) const
{
    if (i < 0 || size_t(i) >= m_defs.size())
        return {};
    switch (m_defs[size_t(i)].ctl) {
    case FkText:
    case FkTextBrowse:
        return m_tagText1[size_t(i)];
    case FkList:
        return m_tagCm1[size_t(i)];
    case FkCheck:
        return m_tagCh1[size_t(i)];
    case FkDate:
    case FkTime:
        return m_tagDT1[size_t(i)];
    case FkMemo:
        return m_tagText2[size_t(i)];
    case FkCounter:
        return m_tagText3[size_t(i)];
    default:
        return {};
    }
}

void frmSD1::load()
{
    HandOver &h = Hand();
    ListFilterGlobals &g = ListGlobals();
    EdLoading = true;
    m_today = QDate::currentDate();
    h.DlgOk = false;
    m_curId = h.CurId;
    m_copy = h.CopyMode;
    EdDirty = m_copy || m_curId == 0;
    EdKind = EdKindOf(h.TipSpr);
    if ((EdKind == KindExam && m_curId == 0 && !m_copy) || EdKind == KindSvid)
        g.ZachetFlag = 0;

    if (m_curId > 0) {
        m_rec = EdLoadRecord(EdKind, m_curId);
        if (!m_rec) {
            MsgWarning(QStringLiteral("Не найдена ") + (m_copy ? QStringLiteral("копируемая") : QStringLiteral("редактируемая"))
                       + QStringLiteral(" запись. Обновите окно (F5), выделите другую строку."));
            m_loadFailed = true;
            return;
        }
        // Every field's value is looked up by its column: a scan of all columns each time
        // was a good part of building an applicant's card.
        for (int c = m_rec->count() - 1; c >= 0; --c)
            m_recColumns.insert(m_rec->fieldName(c).toLower(), c);
    }

    // "<ВСЕ>" never belongs in a record's field: only the direction dialog offers it.
    const bool selMode = h.SelMode;
    if (EdKind != KindDlgSpec)
        h.SelMode = true;
    m_defs = EdFieldDefs(EdKind, g.ZachetFlag);
    // The layout is in twips; a pixel takes fewer of them when the font is wider than the
    // layout was made for, so that headings and the applicant's one-line labels still fit.
    const QFontMetrics fm(font());
    QFont boldFont = font(); // headings are drawn bold, and wider
    boldFont.setBold(true);
    const EdLayout plain = EdComputeLayout(EdKind, m_defs);
    m_tpp = TwipsPerPixel;
    for (size_t i = 0; i < m_defs.size(); ++i) {
        const FieldDef &d = m_defs[i];
        const bool oneLine = d.ctl == FkHeading || (EdKind == KindAbit && d.ctl != FkMemo && (i < 34 || i > 40));
        if (!oneLine || d.caption.isEmpty())
            continue;
        const int need = TextWidth(plain.fields[i].labelBold ? boldFont : font(), d.caption) + 6;
        m_tpp = std::min(m_tpp, double(plain.fields[i].label.width) / need);
    }
    m_tpp = std::max(m_tpp, 10.0);
    // Two-line labels must hold their caption in the height they are given.
    for (;;) {
        m_layout = EdComputeLayout(EdKind, m_defs, [this](const QString &c) { return int((TextWidth(font(), c) + 4) * m_tpp); });
        bool fits = true;
        for (size_t i = 0; i < m_defs.size() && fits; ++i) {
            const EdFieldPlace &p = m_layout.fields[i];
            if (p.twoLine)
                fits = fm.boundingRect(QRect(0, 0, px(p.label.width), 10000), Qt::TextWordWrap, m_defs[i].caption).height()
                       <= px(p.label.height) + 1;
        }
        if (fits || m_tpp <= 10.0)
            break;
        m_tpp = std::max(10.0, m_tpp - 0.25);
    }

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    const size_t n = m_defs.size();
    Text1.assign(n, nullptr);
    Cm1.assign(n, nullptr);
    Ch1.assign(n, nullptr);
    DT1.assign(n, nullptr);
    Text2.assign(n, nullptr);
    Text3.assign(n, nullptr);
    UpDn1.assign(n, nullptr);
    Label1.assign(n, nullptr);
    for (auto *tags : {&m_tagText1, &m_tagCm1, &m_tagCh1, &m_tagDT1, &m_tagText2, &m_tagText3})
        tags->assign(n, QString());
    for (size_t i = 0; i < n; ++i)
        buildField(int(i));

    Frame1->setGeometry(rectOf(m_layout.frame));
    // The outer size of the layout holds the window's borders and title bar; Qt sizes the
    // inside only.
    setFixedSize(px(m_layout.frame.width + 15), px(m_layout.dialogHeight - 510));
    placeButtons();
    QScreen *s = screen();
    if (s)
        fitInto(s->availableGeometry());
    applyDefaults();
    if (s) {
        const QRect area = s->availableGeometry();
        fitTitle(area);
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    h.SelMode = selMode;
}

QVariant frmSD1::recValue(const QString &column) const
{
    const auto c = m_rec ? m_recColumns.constFind(column.toLower()) : m_recColumns.cend();
    return c == m_recColumns.cend() ? QVariant() : m_rec->value(*c);
}

int frmSD1::px(int twips) const { return int(twips / m_tpp + 0.5); }

QRect frmSD1::rectOf(const EdRect &r) const { return {px(r.left), px(r.top), px(r.width), px(r.height)}; }

void frmSD1::buildField(int i)
{
    const FieldDef &d = m_defs[size_t(i)];
    const EdFieldPlace &p = m_layout.fields[size_t(i)];
    const QVariant v = m_rec ? recValue(d.column) : QVariant();
    auto prepare = [&](QWidget *w) {
        w->setGeometry(rectOf(p.control));
        w->setEnabled(!EdReadOnly);
        w->installEventFilter(this);
        w->setProperty("fieldIndex", i);
        // A wheel notch passing over a list or a date does not enter it (WheelGuard).
        if (w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
    };
    auto makeText1 = [&](int limit) {
        auto *e = new QLineEdit(Frame1);
        e->setObjectName(QStringLiteral("Text1_%1").arg(i));
        prepare(e);
        if (limit > 0) {
            e->setMaxLength(limit);
            e->setProperty("maxChars", limit);
        }
        e->setProperty("year", d.column.compare(QLatin1String("year"), Qt::CaseInsensitive) == 0);
        connect(e, &QLineEdit::textChanged, this, [this, i, e](const QString &t) {
            showFull(e, t.size());
            textChange(i, t, m_tagText1[size_t(i)]);
        });
        connect(e, &QLineEdit::inputRejected, e, [e] { tellFull(e); });
        Text1[size_t(i)] = e;
        return e;
    };
    auto makeCm1 = [&](int listKind) {
        auto *c = new LazyEditCombo(Frame1);
        c->setObjectName(QStringLiteral("Cm1_%1").arg(i));
        c->setMaxVisibleItems(20);
        // The place is fixed: no measuring of every item (a list may hold 50,000 applicants).
        c->setSizeAdjustPolicyOnShow(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        prepare(c);
        m_tagCm1[size_t(i)] = QStringLiteral("-1");
        // A list of every applicant is read when the user opens or types into it.
        if (ListIsLong(listKind))
            FillListLater(c, listKind, 0, [this, i](int before, int after) {
                if (m_tagCm1[size_t(i)] == QString::number(before))
                    m_tagCm1[size_t(i)] = QString::number(after);
            });
        else
            FillList(c, listKind);
        connect(c, &QComboBox::currentIndexChanged, this, [this, i] { cm1Click(i); });
        // The type-ahead's edit is made when the user first comes to the list.
        c->editOnTouch([this, i](QLineEdit *edit) { connect(edit, &QLineEdit::textEdited, this, [this, i] { cm1Change(i); }); });
        Cm1[size_t(i)] = c;
        return c;
    };
    const bool isScore = (EdKind == KindExam || EdKind == KindSvid)
                         && d.caption == QStringLiteral("Балл для зачисления");

    switch (d.ctl) {
    case FkText:
    case FkTextBrowse: {
        makeText1(EdTextLimit(EdKind, d));
        if (isScore) {
            QComboBox *c = makeCm1(ListPassFail);
            c->hide();
            if (m_rec) {
                const double score = v.isNull() ? 0 : v.toDouble();
                const int k = c->findData(QVariant(qint64(score)));
                if (score == 0 || score == -1) {
                    const QSignalBlocker quiet(c);
                    c->setCurrentIndex(k);
                    m_tagCm1[size_t(i)] = QString::number(k);
                }
            }
        }
        break;
    }
    case FkList: {
        // Profiles are those of the stored direction.
        if (m_rec && (EdKind == KindSpPr || EdKind == KindPriorSpec || (EdKind == KindColm && i == 3)))
            ListGlobals().ProfSpecId = recValue(QStringLiteral("idSpec")).toLongLong();
        makeCm1(d.list);
        if (isScore) {
            auto *e = makeText1(20);
            e->hide();
            if (m_rec) {
                const QString t = v.isNull() ? QString() : ValueText(v);
                const QSignalBlocker quiet(e);
                e->setText(t);
                m_tagText1[size_t(i)] = t;
            }
        }
        break;
    }
    case FkCheck: {
        auto *c = new QCheckBox(Frame1);
        c->setObjectName(QStringLiteral("Ch1_%1").arg(i));
        prepare(c);
        c->resize(std::min(c->width(), c->sizeHint().width()), c->height()); // the box alone, no caption
        connect(c, &QCheckBox::toggled, this, [this, i] { ch1Click(i); });
        Ch1[size_t(i)] = c;
        break;
    }
    case FkDate:
    case FkTime: {
        auto *dt = new EdDateEdit(Frame1);
        dt->setObjectName(QStringLiteral("DT1_%1").arg(i));
        dt->setCalendarPopup(true);
        dt->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        prepare(dt);
        dt->allowBlank();
        dt->setDate(m_today);
        m_tagDT1[size_t(i)] = dateTag(m_today);
        connect(dt, &QDateEdit::dateChanged, this, [this, i, dt] {
            if (!EdLoading && dateTag(dt) != m_tagDT1[size_t(i)])
                MarkDirty();
        });
        // A typed day that does not exist changes no date, yet the save must see it.
        if (auto *inner = dt->findChild<QLineEdit *>()) {
            connect(inner, &QLineEdit::textChanged, this, [this](const QString &t) {
                if (!EdLoading && !TypedDate(t).isValid())
                    MarkDirty();
            });
        }
        DT1[size_t(i)] = dt;
        break;
    }
    case FkMemo: {
        auto *t = new QPlainTextEdit(Frame1);
        t->setObjectName(QStringLiteral("Text2_%1").arg(i));
        t->setTabChangesFocus(true);
        prepare(t);
        t->setProperty("maxChars", EdTextLimit(EdKind, d));
        connect(t, &QPlainTextEdit::textChanged, this, [this, i, t] {
            QString now = t->toPlainText();
            const int limit = t->property("maxChars").toInt();
            if (limit > 0 && now.size() > limit) {
                const QSignalBlocker quiet(t);
                const int pos = t->textCursor().position();
                now.truncate(limit);
                t->setPlainText(now);
                QTextCursor c = t->textCursor();
                c.setPosition(qMin(pos, int(now.size())));
                t->setTextCursor(c);
                showFull(t, now.size());
                tellFull(t);
            }
            showFull(t, now.size());
            textChange(i, now, m_tagText2[size_t(i)]);
        });
        Text2[size_t(i)] = t;
        break;
    }
    case FkCounter: {
        auto *e = new QLineEdit(Frame1);
        e->setObjectName(QStringLiteral("Text3_%1").arg(i));
        prepare(e);
        e->setReadOnly(true);
        if (d.list > 0)
            e->setMaxLength(d.list);
        connect(e, &QLineEdit::textChanged, this, [this, i](const QString &t) { textChange(i, t, m_tagText3[size_t(i)]); });
        Text3[size_t(i)] = e;
        auto *box = new QWidget(Frame1);
        box->setGeometry(rectOf(p.upDown));
        box->setEnabled(!EdReadOnly);
        auto *lay = new QVBoxLayout(box);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        for (int step : {1, -1}) {
            auto *b = new QToolButton(box);
            b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
            b->setFocusPolicy(Qt::NoFocus);
            b->setAutoRepeat(true);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            lay->addWidget(b);
            connect(b, &QToolButton::clicked, this, [this, i, step] { upDown(i, step); });
        }
        UpDn1[size_t(i)] = box;
        break;
    }
    default:
        break;
    }
    if (m_rec)
        loadValue(i, v);
    for (QWidget *w : {static_cast<QWidget *>(Cm1[size_t(i)]), static_cast<QWidget *>(DT1[size_t(i)])})
        if (w)
            new WheelGuard(w);

    if (i == SprTitleFld(EdKind)) {
        if (Text1[size_t(i)] && d.ctl == FkText)
            EdTitle = Text1[size_t(i)]->text();
        else if (Cm1[size_t(i)])
            EdTitle = Cm1[size_t(i)]->currentText();
        else if (Text2[size_t(i)])
            EdTitle = Text2[size_t(i)]->toPlainText();
        else if (Text3[size_t(i)])
            EdTitle = Text3[size_t(i)]->text();
    }

    auto *l = new QLabel(d.caption, Frame1);
    l->setObjectName(QStringLiteral("Label1_%1").arg(i));
    l->setGeometry(rectOf(p.label));
    if (p.labelBold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else {
        l->setAlignment(Qt::AlignRight | (p.twoLine ? Qt::AlignVCenter : Qt::AlignTop));
    }
    if (p.twoLine || d.ctl == FkMemo)
        l->setWordWrap(true);
    if (FieldCtl(i) && d.ctl != FkHeading)
        l->setBuddy(FieldCtl(i));
    Label1[size_t(i)] = l;
}

void frmSD1::loadValue(int i, const QVariant &v)
{
    const FieldDef &d = m_defs[size_t(i)];
    const bool setting = EdKind == KindSetting;
    switch (d.ctl) {
    case FkText:
    case FkTextBrowse: {
        if (setting && (d.column == QLatin1String("TaimOut") || d.caption == QStringLiteral("Сервер")
                        || d.caption == QStringLiteral("Логин") || d.caption == QStringLiteral("Пароль")))
            return; // the update account is loaded with the defaults
        // An olympiad's level and degree left blank were stored as 0, which is neither.
        const bool blankZero = EdKind == KindSvid && (d.column == QLatin1String("UrOlimp") || d.column == QLatin1String("StepDipl"));
        const QString t = v.isNull() || (blankZero && v.toLongLong() == 0) ? QString() : ValueText(v);
        // A stored value longer than the limit is shown whole; the save asks to shorten it.
        if (Text1[size_t(i)]->maxLength() < t.size())
            Text1[size_t(i)]->setMaxLength(int(t.size()));
        Text1[size_t(i)]->setText(t);
        m_tagText1[size_t(i)] = t;
        break;
    }
    case FkMemo: {
        const QString t = v.isNull() ? QString() : ValueText(v);
        QPlainTextEdit *box = Text2[size_t(i)];
        if (box->property("maxChars").toInt() > 0 && box->property("maxChars").toInt() < t.size())
            box->setProperty("maxChars", int(t.size()));
        box->setPlainText(t);
        m_tagText2[size_t(i)] = t;
        break;
    }
    case FkCounter: {
        const QString t = v.isNull() ? QString() : ValueText(v);
        Text3[size_t(i)]->setText(t);
        m_tagText3[size_t(i)] = t;
        break;
    }
    case FkList: {
        QComboBox *c = Cm1[size_t(i)];
        m_tagCm1[size_t(i)] = QStringLiteral("-1");
        if (EdKind == KindAbit && d.column == QLatin1String("pol")) {
            if (!v.isNull()) // a sex never given is shown blank, not as a man's
                selectById(i, DbBool(v) ? 1 : 0);
        } else if (EdKind == KindPadeg && i == 0) {
            selectById(i, recValue(QStringLiteral("idab")).toLongLong());
        } else if (EdKind == KindExam && d.list == ListPassFail) {
            selectById(i, (!v.isNull() && v.toDouble() != 0) ? -1 : 0);
        } else if (!v.isNull() && v.toLongLong() > 0) {
            selectById(i, v.toLongLong());
        }
        Q_UNUSED(c);
        break;
    }
    case FkCheck: {
        const bool on = DbBool(v) && !(EdKind == KindAbit && m_copy && d.column == QLatin1String("Zach"));
        Ch1[size_t(i)]->setChecked(on);
        m_tagCh1[size_t(i)] = (EdKind == KindAbit && m_copy && d.column == QLatin1String("Zach"))
                                  ? QString()
                                  : (on ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    }
    case FkDate:
    case FkTime: {
        // A date never entered stays empty: it is not today's.
        const QDate day = DateFromDb(v);
        if (day.isValid())
            DT1[size_t(i)]->setDate(day);
        else
            dateBox(DT1[size_t(i)])->setBlank();
        m_tagDT1[size_t(i)] = dateTag(DT1[size_t(i)]);
        break;
    }
    default:
        break;
    }
}

// Every item is visited; a match becomes the choice and counts as loaded.
void frmSD1::selectById(int i, qint64 id)
{
    QComboBox *c = cm1(i);
    if (!c)
        return;
    const int k = FindListItem(c, id);
    if (k < 0)
        return;
    c->setCurrentIndex(k);
    m_tagCm1[size_t(i)] = QString::number(k);
}

void frmSD1::fitInto(const QRect &area)
{
    // Title bar and borders: the window manager's, outside the size Qt sets.
    const QSize room(area.width() - 16, area.height() - 40);
    if (width() <= room.width() && height() <= room.height())
        return;
    // Taller than a small screen (the applicant on a 1366x768 laptop): the fields in a
    // scrolling area, the buttons below it, always in sight.
    const QSize whole = size();
    const int strip = whole.height() - Frame1->geometry().bottom() - 1; // the buttons' band
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("EditorContent"));
    content->setFixedSize(whole.width(), whole.height() - strip);
    const QRect g = Frame1->geometry();
    Frame1->setParent(content);
    Frame1->setGeometry(g);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("EditorScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize view(content->width() + (whole.height() > room.height() ? bar : 0),
                     content->height() + (whole.width() > room.width() ? bar : 0));
    const QSize fitted(std::min(view.width(), room.width()), std::min(view.height() + strip, room.height()));
    setFixedSize(fitted);
    scroll->setGeometry(0, 0, fitted.width(), fitted.height() - strip);
    scroll->lower();
    for (QWidget *b : {static_cast<QWidget *>(Ok), static_cast<QWidget *>(Cancel), static_cast<QWidget *>(Komm2),
                       findChild<QWidget *>(QStringLiteral("StatusLine"), Qt::FindDirectChildrenOnly)})
        if (b)
            b->move(b->x(), b->y() - whole.height() + fitted.height());
    // The field that takes the focus is scrolled into view, as Tab and Enter walk the form.
    connect(qApp, &QApplication::focusChanged, scroll, [scroll, content](QWidget *, QWidget *now) {
        if (now && content->isAncestorOf(now))
            scroll->ensureWidgetVisible(now, 8, 8);
    });
}

// The title bar cuts a caption wider than the card (a long name in the middle of its
// surname): the card grows to hold it, change mark included, as far as the screen has room,
// its contents staying in the middle.
void frmSD1::fitTitle(const QRect &area)
{
    const int need = TitleBarWidth(this, windowTitle() + QStringLiteral(" *"));
    const int widest = area.width() - 16;
    const int grown = std::min(need, widest);
    if (grown <= width())
        return;
    const int shift = (grown - width()) / 2;
    for (QObject *o : children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            w->move(w->x() + shift, w->y());
    setFixedSize(grown, height());
}

void frmSD1::placeButtons()
{
    auto make = [this](const QString &caption, int left) {
        auto *b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setGeometry(px(left), px(m_layout.buttonTop), px(EdLayout::ButtonWidth), px(EdLayout::ButtonHeight) + 4);
        return b;
    };
    Ok = make(QStringLiteral("OK"), EdLayout::OkLeft);
    Ok->setObjectName(QStringLiteral("Ok"));
    Cancel = make(QStringLiteral("Отмена"), EdLayout::CancelLeft);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Komm2 = make(QStringLiteral("Помощь"), EdLayout::HelpLeft);
    Komm2->setObjectName(QStringLiteral("Komm2"));
    Ok->setToolTip(QStringLiteral("Сохранить (Ctrl+Enter)"));
    Cancel->setToolTip(QStringLiteral("Закрыть карточку (Esc)"));
    connect(Ok, &QPushButton::clicked, this, [this] { Ok_Click(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { Cancel_Click(); });
    connect(Komm2, &QPushButton::clicked, this, [this] { ManualOpenFor(this); });
    AddHelpKey(this, ManualSectionOfKind(EdKind));

    // What the card tells the clerk (a value not in a list) stands beside its buttons, where
    // he works, not on the main window's line behind the card.
    auto *line = new QLabel(this);
    line->setObjectName(QStringLiteral("StatusLine"));
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int left = px(EdLayout::HelpLeft + EdLayout::ButtonWidth + 100);
    line->setGeometry(left, Ok->y() - 4, std::max(0, px(m_layout.frame.left + m_layout.frame.width) - left), Ok->height() + 8);
    TakeStatusLine(this, line);
}

void frmSD1::applyDefaults()
{
    HandOver &h = Hand();
    const bool fresh = m_curId == 0;
    const bool vedomOpen = Modes().VedomDocOpen;
    const QDate today = m_today;
    auto setDate = [&](int i, const QDate &d) {
        if (QDateEdit *dt = dt1(i)) {
            dt->setDate(d);
            m_tagDT1[size_t(i)] = dateTag(d);
        }
    };
    // A date written on a paper or of a life is the one the clerk types, never one made up.
    auto setBlank = [&](const char *caption) {
        const int i = idx(caption);
        if (QDateEdit *dt = dt1(i)) {
            dateBox(dt)->setBlank();
            m_tagDT1[size_t(i)] = dateTag(dt);
        }
    };

    // The institution's update account.
    if (EdKind == KindSetting) {
        auto put = [&](int i, const QString &t) {
            if (QLineEdit *e = text1(i)) {
                e->setText(t);
                m_tagText1[size_t(i)] = t;
            }
        };
        const int server = idx("Сервер");
        put(server, EdUpdateServer());
        if (text1(server))
            text1(server)->setReadOnly(true);
        // The stored password is never deciphered into the box: it stays as stored unless
        // a new one is typed.
        if (QLineEdit *pass = text1(idx("Пароль"))) {
            pass->setEchoMode(QLineEdit::Password);
            if (!PassDecrypt(GetSetting(QStringLiteral("Settings"), QStringLiteral("Пароль"))).isEmpty())
                pass->setPlaceholderText(QStringLiteral("сохранён; введите новый, чтобы заменить"));
            connect(pass, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
        }
        put(idx("Логин"), GetSetting(QStringLiteral("Settings"), QStringLiteral("Логин")));
        const QVariant t = m_rec ? recValue(QStringLiteral("TaimOut")) : QVariant();
        put(idx("Таймаут"), (m_curId < 1 || t.isNull()) ? QStringLiteral("150") : t.toString());
    }

    if (fresh) {
        switch (EdKind) {
        case KindSdDoc:
            selectById(0, h.ParentId);
            for (const char *date : {"Дата выдачи", "Дата призыва на военную службу", "Дата увольнения в запас"})
                setBlank(date);
            if (QLineEdit *e = text1(idx("Количество")))
                e->setText(QStringLiteral("1"));
            break;
        case KindAbit:
            // The need of a hostel and the consents start unticked: a signed form prints
            // only what the applicant stated.
            selectById(idx("Льгота"), EdNoBenefitId());
            break;
        case KindSpPr:
        case KindSpec:
        case KindProfile:
        case KindPriv:
            selectById(0, h.FilterId);
            break;
        case KindPriorSpec:
        case KindSvid:
        case KindYazAb:
            selectById(0, h.ParentId);
            break;
        case KindColm:
            selectById(1, h.FilterId);
            break;
        default:
            break;
        }
        if (EdKind == KindSvid)
            setBlank("Дата выдачи");
        // The tests of a direction are entered for one intake, row after row.
        if (EdKind == KindSpPr)
            if (QLineEdit *e = text1(idx("Год зачисления")))
                e->setText(QString::number(EdNewTestYear(h.FilterId, today.year())));
        // The profiles offered are the direction's shown, not those of the row opened last.
        if (EdKind == KindSpPr || EdKind == KindPriorSpec || EdKind == KindColm)
            fillProfiles(false);
    }
    if (EdKind == KindExam) {
        QComboBox *sheet = cm1(0);
        if (m_rec) { // a copy stays on its template's sheet, as the row itself does
            sheet->setEnabled(false);
        } else if (fresh) {
            // The open sheet; the document window also hands it over as the master row.
            selectById(0, h.VedomId > 0 || !vedomOpen ? h.VedomId : h.ParentId);
            if (vedomOpen)
                sheet->setEnabled(false);
            // The row of an open sheet: the sheet's own ID names no applicant.
            else
                selectById(1, h.ParentId);
        }
        const int score = idx("Балл для зачисления");
        if (m_defs[size_t(score)].ctl == FkList && cm1(score)->currentIndex() < 0 && cm1(score)->count() > 0) {
            cm1(score)->setCurrentIndex(0);
            m_tagCm1[size_t(score)] = QStringLiteral("0");
        }
    }
    if (EdKind == KindSpec && cm1(4) && cm1(4)->currentIndex() < 0 && cm1(4)->count() > 0) {
        cm1(4)->setCurrentIndex(0);
        m_tagCm1[4] = QStringLiteral("0");
    }
    if (EdKind == KindDlgSpec && cm1(0) && cm1(0)->count() > 0) {
        cm1(0)->setCurrentIndex(0);
        m_tagCm1[0] = QStringLiteral("0");
    }
    if (EdKind == KindPadeg && cm1(0))
        cm1(0)->setEnabled(false);
    // The score's form follows the chosen sheet or discipline; a sheet's new row too.
    if (EdKind == KindSvid || (EdKind == KindExam && (!fresh || vedomOpen)))
        ZachetSwitch();
    if (EdKind == KindAbit) {
        if (fresh) {
            setBlank("Дата рождения");
            setDate(idx("Дата регистрации"), today);
            if (QLineEdit *e = text3(idx("Год окончания")))
                e->setText(QString::number(today.year()));
            if (QLineEdit *e = text1(idx("Регистрационный номер")))
                e->setText(NextNum(KindAbit, 0));
        }
        // A copy takes a number of its own too: the exam list prints it.
        if (fresh || m_copy)
            if (QLineEdit *e = text1(idx("№ экз.листа")))
                e->setText(EdNextExamListNum());
        if (QCheckBox *c = ch1(idx("Зачислен")))
            c->setEnabled(false);
    }
    setCaption();
    if (EdKind == KindPredm) {
        MinBall = EdWholeOrZero(text1(idx("Минимальный балл"))->text());
        ChDepend();
    }
    if (EdKind == KindSpPr)
        Cm1Depend(1);
    if (EdKind == KindSdDoc)
        docTypeRule();
    EdLoading = false;
    if (EdKind == KindSpZach && cm1(0))
        AbitText = cm1(0)->currentText();
}

void frmSD1::setCaption()
{
    if (EdKind == KindDlgSpec) {
        setWindowTitle(QStringLiteral("Выберите "));
        return;
    }
    if (EdKind == KindPrepod || EdKind == KindAbit)
        EdTitle = text(idx("Фамилия")) + QLatin1Char(' ') + text(idx("Имя")) + QLatin1Char(' ') + text(idx("Отчество"));
    const bool fresh = m_curId == 0 || m_copy;
    setWindowTitle(SprEdCaption(EdKind) + QStringLiteral(": ") + (fresh ? QStringLiteral("Новый") : EdTitle));
}

void frmSD1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    auto focus = [this](QWidget *w) {
        if (w && w->isEnabled() && w->isVisible())
            w->setFocus(Qt::OtherFocusReason);
    };
    // A result opened again, from its exam sheet or from the applicant's results, is opened
    // for its score: what is typed replaces the score, never the applicant.
    if (!m_activated && m_curId != 0 && !m_copy && EdKind == KindExam) {
        m_activated = true;
        QLineEdit *score = text1(fieldIdx(QStringLiteral("Оценка")));
        focus(score);
        if (score)
            score->selectAll();
        return;
    }
    if (m_activated)
        return;
    // An applicant's row opened again is opened for its own fields: the first key must not
    // replace the applicant's name.
    if (m_curId != 0) {
        m_activated = true;
        if (EdKind == KindSdDoc || EdKind == KindPriorSpec || EdKind == KindSvid || EdKind == KindYazAb)
            for (int i = 1; i < int(m_defs.size()); ++i)
                if (QWidget *w = FieldCtl(i); w && !qobject_cast<QLabel *>(w) && w->isEnabled() && w->isVisible()) {
                    focus(w);
                    break;
                }
        return;
    }
    m_activated = true;
    // A new row opens on the field the user fills first, unless a field he must fill stands
    // above it still empty (a new entrance test under "<ВСЕ>" has no direction yet).
    auto firstToFill = [this](int usual) {
        for (int i = 0; i < usual; ++i) {
            const FieldDef &d = m_defs[size_t(i)];
            const bool empty = (d.ctl == FkList && !hasChoice(i))
                               || ((d.ctl == FkText || d.ctl == FkMemo) && text(i).trimmed().isEmpty());
            QWidget *w = FieldCtl(i);
            if ((d.check == CheckRequired || d.check == CheckUnique) && empty && w && w->isEnabled() && w->isVisible())
                return i;
        }
        return usual;
    };
    switch (EdKind) {
    case KindAbit:
        focus(FieldCtl(firstToFill(4)));
        break;
    case KindSdDoc:
    case KindSpPr:
    case KindPriorSpec:
    case KindSvid:
    case KindYazAb:
        focus(FieldCtl(firstToFill(1)));
        break;
    case KindExam:
        if (cm1(1) && cm1(1)->currentIndex() > 0)
            focus(cm1(0));
        if (cm1(0) && cm1(0)->currentIndex() > 0)
            focus(cm1(1));
        break;
    default:
        break;
    }
}

QWidget *frmSD1::FieldCtl(int i) const
{
    if (i < 0 || size_t(i) >= m_defs.size())
        return nullptr;
    switch (m_defs[size_t(i)].ctl) {
    case FkText:
    case FkTextBrowse:
        return Text1[size_t(i)];
    case FkList:
        return Cm1[size_t(i)];
    case FkCheck:
        return Ch1[size_t(i)];
    case FkDate:
    case FkTime:
        return DT1[size_t(i)];
    case FkMemo:
        return Text2[size_t(i)];
    case FkCounter:
        return Text3[size_t(i)];
    case FkHeading:
        return Label1[size_t(i)];
    default:
        return nullptr;
    }
}

void frmSD1::FocusNext(int i)
{
    int j = i + 1;
    QWidget *w = FieldCtl(j);
    if (!w || qobject_cast<QLabel *>(w))
        ++j;
    QWidget *target = j < int(m_defs.size()) ? FieldCtl(j) : Ok;
    if (target && !qobject_cast<QLabel *>(target) && target->isEnabled() && target->isVisible()) {
        target->setFocus(Qt::TabFocusReason);
        // A move by the keyboard: the focus is drawn, on the OK button too.
        setAttribute(Qt::WA_KeyboardFocusChange);
        target->update();
    }
}

// ---- change marking and field events ----

void frmSD1::MarkDirty()
{
    if (!windowTitle().contains(QLatin1Char('*')) || !EdDirty)
        setWindowTitle(windowTitle() + QStringLiteral(" *"));
    EdDirty = true;
    EdTouched = true;
    m_saveRefused = false;
}

void frmSD1::textChange(int, const QString &now, const QString &tagText)
{
    if (EdLoading || now == tagText)
        return;
    MarkDirty();
}

void frmSD1::upDown(int i, int step)
{
    QLineEdit *e = text3(i);
    if (!e)
        return;
    bool ok = false;
    int year = e->text().trimmed().toInt(&ok);
    if (!ok)
        year = QDate::currentDate().year();
    else
        year += step;
    e->setText(QString::number(qBound(1950, year, 2100)));
}

void frmSD1::text1LostFocus(int i)
{
    if (EdLoading)
        return;
    if ((EdKind == KindExam || EdKind == KindSvid) && ListGlobals().ZachetFlag == 0) {
        QLineEdit *score = text1(idx("Балл для зачисления"));
        const int mark = idx(EdKind == KindExam ? "Оценка" : "Балл");
        QLineEdit *appealBox = EdKind == KindExam ? text1(idx("Балл апелляции")) : nullptr;
        const bool appeal = appealBox && appealBox == text1(i);
        if (score && text1(mark) && (appeal || i == mark)) {
            const QString given = m_scoreGiven.value(i, m_tagText1[size_t(i)]);
            const EdScoreLeave leave{appeal, text1(i)->text(), given, text1(mark)->text(),
                                     appealBox ? appealBox->text() : QString(), score->text()};
            if (const std::optional<QString> now = EdScoreOnLeave(leave)) {
                score->setText(*now);
                // An appeal cleared hands the score back to the mark, which it follows again.
                const bool toMark = appeal && leave.text.trimmed().isEmpty();
                m_scoreGiven.insert(toMark ? mark : i, now->trimmed());
                if (toMark)
                    m_scoreGiven.insert(i, QString());
            }
        }
    }
    if (EdKind == KindSetting && i >= 4 && i <= 6) {
        const QString dat = PadegDat(text1(4)->text(), text1(5)->text(), text1(6)->text());
        QStringList words = dat.split(QLatin1Char(' '));
        if (words.size() > 3)
            words[2] += QLatin1Char(' ') + words[3];
        for (int k = 0; k < 3; ++k)
            text1(8 + k)->setText(k < words.size() ? words[k] : QString());
    }
}

void frmSD1::ch1Click(int i)
{
    if (EdLoading)
        return;
    if (QString::number(ch1(i)->isChecked() ? 1 : 0) != m_tagCh1[size_t(i)])
        MarkDirty();
    if (EdKind == KindPredm || EdKind == KindSdDoc)
        ChDepend();
}

void frmSD1::ChDepend()
{
    if (EdKind == KindPredm) {
        QCheckBox *pf = ch1(idx("Зачетная система"));
        QLineEdit *minimum = text1(idx("Минимальный балл"));
        if (!pf || !minimum)
            return;
        if (pf->isChecked()) {
            minimum->setText(QStringLiteral("0"));
            minimum->setEnabled(false);
        } else {
            minimum->setText(QString::number(MinBall));
            minimum->setEnabled(!EdReadOnly);
        }
    } else if (EdKind == KindSdDoc) {
        if (!cm1(1) || !cm1(1)->currentText().toLower().contains(QStringLiteral("военн")))
            return;
        const bool served = !ch1(idx("Не служил"))->isChecked();
        for (int i : {idx("Дата призыва на военную службу"), idx("Дата увольнения в запас")})
            dt1(i)->setEnabled(served && !EdReadOnly);
    }
}

void frmSD1::cm1Click(int i)
{
    if (EdLoading)
        return;
    QComboBox *c = cm1(i);
    if (QString::number(c->currentIndex()) != m_tagCm1[size_t(i)])
        MarkDirty();
    if ((EdKind == KindColm && i == 2) || (EdKind == KindPriorSpec && i == 1) || (EdKind == KindSpPr && (i == 0 || i == 1)))
        Cm1Depend(i);
    if ((EdKind == KindExam && i == idx("Экзаменационная ведомость")) || (EdKind == KindSvid && i == idx("Дисциплина")))
        ZachetSwitch();
    if (EdKind == KindSdDoc)
        docTypeRule();
    if (EdKind == KindSpZach && i == 0)
        financingRule();
}

void frmSD1::cm1Change(int i)
{
    if (EdLoading)
        return;
    MarkDirty();
    if (EdKind == KindSdDoc)
        docTypeRule();
    if (EdKind == KindSpZach && i == 0)
        financingRule();
}

void frmSD1::cm1LostFocus(int i)
{
    if (EdLoading)
        return;
    CmbMatch(cm1(i));
    if (EdKind == KindSpZach && i == 0)
        financingRule();
}

void frmSD1::cm1GotFocus(int i)
{
    if (EdLoading || EdKind != KindAbit || m_curId != 0 || i != 9)
        return;
    QComboBox *c = cm1(i);
    if (!c->currentText().trimmed().isEmpty())
        return;
    const std::optional<bool> female = SexOfName(text(4), text(5), text(6));
    if (!female)
        return; // the clerk chooses: a name that does not tell is not guessed
    c->setCurrentIndex(*female ? 1 : 0);
    if (c->lineEdit())
        c->lineEdit()->selectAll();
}

void frmSD1::financingRule()
{
    QComboBox *ab = cm1(0);
    QComboBox *budget = cm1(1);
    if (!ab || !budget || ab->currentText() == AbitText)
        return;
    if (ab->currentIndex() >= 0) {
        const qint64 fin = EdFinancingOf(ab->currentData().toLongLong(), ListGlobals().OrderSpecId);
        const int k = budget->findData(QVariant(fin));
        if (k >= 0) {
            budget->setCurrentIndex(k);
            m_tagCm1[1] = QString::number(k);
        }
    }
    AbitText = ab->currentText();
}

void frmSD1::Cm1Depend(int source)
{
    if (EdKind == KindSpPr && source > 0) {
        QComboBox *subject = cm1(source);
        const int minimum = idx("Минимальный балл");
        if (!subject || subject->currentIndex() < 0)
            return;
        const bool pf = EdPassFailOfPredm(subject->currentData().toLongLong());
        label1(minimum)->setEnabled(!pf);
        text1(minimum)->setReadOnly(pf);
        if (pf)
            text1(minimum)->clear();
        return;
    }
    if (EdKind != KindSpPr && EdKind != KindPriorSpec && EdKind != KindColm)
        return;
    fillProfiles(true);
}

// The profiles of the direction shown; a direction chosen by the clerk brings its first one.
void frmSD1::fillProfiles(bool chooseFirst)
{
    QComboBox *spec = cm1(idx("Направление подготовки (специальность)"));
    const int p = idx("Профиль подготовки");
    QComboBox *prof = cm1(p);
    if (!spec || !prof)
        return;
    if (spec->currentIndex() >= 0) {
        ListGlobals().ProfSpecId = spec->currentData().toLongLong();
        FillList(prof, ListProfile);
        if (chooseFirst && prof->count() > 0)
            prof->setCurrentIndex(0);
    } else {
        const QSignalBlocker quiet(prof);
        prof->clear();
    }
    if (!chooseFirst)
        m_tagCm1[size_t(p)] = QString::number(prof->currentIndex());
}

void frmSD1::setTextOn(QWidget *w, bool on)
{
    if (!w)
        return;
    w->setEnabled(on && !EdReadOnly);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, on ? White : Grey);
    w->setPalette(pal);
}

void frmSD1::docTypeRule()
{
    if (!cm1(1))
        return;
    const DocTypeFields f = EdDocTypeFields(cm1(1)->currentText());
    setTextOn(text1(idx("Код подразделения")), f.kodpodr);
    setTextOn(text1(idx("Государство")), f.gosvo);
    setTextOn(text2(idx("Специальность/Профессия")), f.specD);
    for (const char *c : {"Пятерок", "Четверок", "Троек"})
        setTextOn(text1(idx(c)), f.marks);
    QCheckBox *arm = ch1(idx("Не служил"));
    if (arm)
        arm->setEnabled(f.arm && !EdReadOnly);
    const bool dates = f.military && arm && !arm->isChecked();
    for (int i : {idx("Дата призыва на военную службу"), idx("Дата увольнения в запас")})
        if (dt1(i))
            dt1(i)->setEnabled(dates && !EdReadOnly);
}

void frmSD1::ZachetSwitch()
{
    const int src = EdKind == KindSvid ? idx("Дисциплина") : idx("Экзаменационная ведомость");
    QComboBox *list = cm1(src);
    if (!list || list->currentIndex() < 0)
        return;
    const qint64 id = list->currentData().toLongLong();
    const bool pf = EdKind == KindSvid ? EdPassFailOfPredm(id) : EdPassFailOfVedom(id);
    const int j = idx("Балл для зачисления");
    FieldDef &d = m_defs[size_t(j)];
    QLineEdit *box = text1(j);
    QComboBox *combo = cm1(j);
    if (!box || !combo)
        return;
    if (!pf) {
        ListGlobals().ZachetFlag = 0;
        if (d.ctl != FkList)
            return;
        combo->hide();
        box->show();
        d.ctl = FkText;
        d.list = EdKind == KindSvid ? 6 : 20;
        box->setMaxLength(d.list);
        box->setProperty("maxChars", d.list);
        showFull(box, box->text().size());
        combo->setEnabled(false);
    } else {
        ListGlobals().ZachetFlag = 1;
        if (d.ctl != FkText)
            return;
        combo->show();
        box->hide();
        d.ctl = FkList;
        d.list = ListPassFail;
        combo->setEnabled(!EdReadOnly);
    }
}

// ---- keys, closing ----

bool frmSD1::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of every field passes here (paints, moves, polish): only these are looked at.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        break;
    default:
        return QDialog::eventFilter(watched, event);
    }
    auto *w = qobject_cast<QWidget *>(watched);
    const QVariant fi = w ? w->property("fieldIndex") : QVariant();
    if (!fi.isValid())
        return QDialog::eventFilter(watched, event);
    const int i = fi.toInt();
    switch (event->type()) {

    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter && mods == Qt::NoModifier && !qobject_cast<QPlainTextEdit *>(w)) {
            FocusNext(i);
            return true;
        }
        if (enter && mods == Qt::ControlModifier) {
            Ok_Click();
            return true;
        }
        if (k->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
            Cancel_Click();
            return true;
        }
        break;
    }
    case QEvent::FocusIn: {
        // Entered by the keyboard, a field's text is selected at once, so keys already on
        // their way type over it. A click puts the cursor where it lands, as on any desktop:
        // a clerk who clicks behind a note to add to it must not type the note away. Nor does
        // the card coming back from another window, or a menu closing, choose anything: the
        // cursor and selection stay where the clerk left them.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool keepPlace = reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason
                               || reason == Qt::PopupFocusReason;
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (!keepPlace)
                e->selectAll();
        } else if (auto *t = qobject_cast<QPlainTextEdit *>(w)) {
            if (!keepPlace)
                t->selectAll();
        } else if (qobject_cast<QComboBox *>(w) && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            cm1GotFocus(i);
        }
        break;
    }
    case QEvent::FocusOut: {
        // A popup opening or the card losing the window is no leaving of the field: the clerk
        // may be half way through a mark, and the leave step must see it whole.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            break;
        // A box left for another field shows no selection, as a one-line field does; left
        // for another window, it keeps it for the way back.
        if (auto *t = qobject_cast<QPlainTextEdit *>(w)) {
            QTextCursor c = t->textCursor();
            if (c.hasSelection()) {
                c.clearSelection();
                t->setTextCursor(c);
            }
        }
        if (w == text1(i))
            text1LostFocus(i);
        else if (w == cm1(i))
            cm1LostFocus(i);
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmSD1::closeEditor(bool saved)
{
    EdDirty = false;
    done(saved ? QDialog::Accepted : QDialog::Rejected);
}

// A clicked OK takes the focus, so the field left has done its leave step; Ctrl+Enter and
// the close question's "Да" save from inside the field, and must store the same record.
// The card's own focus: after the question box the window manager may not yet have given
// the card its activation back, and the application then has no focus at all.
void frmSD1::leaveFocusedField()
{
    QWidget *w = focusWidget();
    while (w && w != this && !w->property("fieldIndex").isValid())
        w = w->parentWidget(); // a list's type-ahead edit
    if (!w || w == this)
        return;
    const int i = w->property("fieldIndex").toInt();
    if (w == text1(i))
        text1LostFocus(i);
    else if (w == cm1(i))
        cm1LostFocus(i);
}

bool frmSD1::Ok_Click()
{
    leaveFocusedField();
    HandOver &h = Hand();
    EdSaveContext ctx;
    ctx.kind = EdKind;
    ctx.defs = m_defs;
    ctx.curId = m_curId;
    ctx.copyMode = m_copy;
    ctx.newMode = h.NewMode;
    ctx.editExisting = h.EditExisting;
    ctx.parentId = h.ParentId;
    ctx.zachetFlag = ListGlobals().ZachetFlag;
    ctx.dirty = EdDirty;
    ctx.keepPassword = EdKind == KindSetting && !m_passwordTyped;
    const EdSaveOutcome out = EdSave(ctx, *this);
    switch (out.result) {
    case EdSaveResult::Refused:
        m_saveRefused = true;
        return false;
    case EdSaveResult::Chosen:
        // The choice counts only once OK has gone through: a refusal leaves no stale choice.
        h.ChoiceOk = true;
        h.DlgSpecId = out.dlgSpecId;
        break;
    case EdSaveResult::Saved:
        SetRecordInHand(h.TipSpr, out.savedId);
        h.DlgOk = true;
        break;
    case EdSaveResult::Unchanged:
        break;
    }
    const int tip = h.TipSpr;
    if ((tip == KindSdDoc || tip == KindPriorSpec || tip == KindSvid || tip == KindYazAb || tip == KindExam)
        && (h.CopyMode || h.NewMode || h.EditExisting) && out.selAbId > 0)
        ListHand().SelAbId = out.selAbId;
    closeEditor(out.result == EdSaveResult::Saved);
    return true;
}

// A new card or a copy is there to be saved, yet one the clerk has not touched holds
// nothing of his to lose: it closes without the question.
bool frmSD1::worthAsking() const { return EdDirty && EdTouched; }

// A save just refused (a check, or the clerk's «Нет» to its question) would be refused again:
// Enter then leaves without it, until he changes something.
MsgAnswer frmSD1::closeDefault() const { return m_saveRefused ? MsgAnswer::No : MsgAnswer::Yes; }

void frmSD1::Cancel_Click()
{
    ListHand().AbitAdded = false;
    // The direction dialog stores nothing: its Cancel cancels.
    if (!worthAsking() || EdKind == KindDlgSpec) {
        if (EdKind == KindAbit && EdDirty)
            ListHand().AbitDiscarded = true; // nothing was added: the list stays as it is
        closeEditor(false);
        return;
    }
    switch (MsgQuestion(QStringLiteral("Сохранить изменения?"), MsgButtons::YesNoCancel, closeDefault(), MsgIcon::Warning)) {
    case MsgAnswer::Yes:
        Ok_Click();
        break;
    case MsgAnswer::No:
        if (EdKind == KindAbit)
            ListHand().AbitDiscarded = true;
        closeEditor(false);
        break;
    default:
        break;
    }
}

void frmSD1::reject() { Cancel_Click(); }

// Keys the focused control leaves alone reach the dialog: the buttons' Enter among them.
void frmSD1::keyPressEvent(QKeyEvent *event)
{
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (mods == Qt::ControlModifier) {
            Ok_Click();
            return;
        }
        auto *button = qobject_cast<QPushButton *>(focusWidget());
        if (mods == Qt::NoModifier && button && isAncestorOf(button)) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void frmSD1::closeEvent(QCloseEvent *event)
{
    // The dialog's own closing would go through reject(), the "Отмена" button, and ask again.
    if (!worthAsking() || EdKind == KindDlgSpec) {
        event->accept();
        closeEditor(false);
        return;
    }
    switch (MsgQuestion(QStringLiteral("Сохранить изменения?"), MsgButtons::YesNoCancel, closeDefault(), MsgIcon::Warning)) {
    case MsgAnswer::Yes:
        if (Ok_Click())
            event->accept();
        else
            event->ignore();
        break;
    case MsgAnswer::No:
        EdDirty = false;
        event->accept();
        done(QDialog::Rejected);
        break;
    default:
        event->ignore();
        break;
    }
}

// ---- what the save sees ----

QString frmSD1::text(int i) const
{
    if (i < 0 || size_t(i) >= m_defs.size())
        return {};
    switch (m_defs[size_t(i)].ctl) {
    case FkText:
    case FkTextBrowse:
        return Text1[size_t(i)] ? Text1[size_t(i)]->text() : QString();
    case FkMemo:
        return Text2[size_t(i)] ? Text2[size_t(i)]->toPlainText() : QString();
    case FkCounter:
        return Text3[size_t(i)] ? Text3[size_t(i)]->text() : QString();
    default:
        return {};
    }
}

void frmSD1::setText(int i, const QString &t)
{
    if (i < 0 || size_t(i) >= m_defs.size())
        return;
    switch (m_defs[size_t(i)].ctl) {
    case FkText:
    case FkTextBrowse:
        if (Text1[size_t(i)])
            Text1[size_t(i)]->setText(t);
        break;
    case FkMemo:
        if (Text2[size_t(i)])
            Text2[size_t(i)]->setPlainText(t);
        break;
    case FkCounter:
        if (Text3[size_t(i)])
            Text3[size_t(i)]->setText(t);
        break;
    default:
        break;
    }
}

bool frmSD1::hasChoice(int i) const { return cm1(i) && cm1(i)->currentIndex() >= 0; }
qint64 frmSD1::choiceId(int i) const { return hasChoice(i) ? cm1(i)->currentData().toLongLong() : 0; }
QString frmSD1::choiceText(int i) const { return cm1(i) ? cm1(i)->currentText() : QString(); }
int frmSD1::listCount(int i) const { return cm1(i) ? cm1(i)->count() : 0; }
bool frmSD1::checked(int i) const { return ch1(i) && ch1(i)->isChecked(); }
void frmSD1::chooseId(int i, qint64 id)
{
    QComboBox *c = cm1(i);
    if (const int k = c ? FindListItem(c, id) : -1; k >= 0)
        c->setCurrentIndex(k);
}

void frmSD1::setChecked(int i, bool on)
{
    if (ch1(i))
        ch1(i)->setChecked(on);
}
QDate frmSD1::date(int i) const { return dt1(i) && !dateBox(dt1(i))->isBlank() ? dt1(i)->date() : QDate(); }

QString frmSD1::dateText(int i) const { return dt1(i) && !dateBox(dt1(i))->isBlank() ? dt1(i)->text() : QString(); }
bool frmSD1::enabled(int i) const
{
    QWidget *w = FieldCtl(i);
    return w && w->isEnabled();
}
void frmSD1::focusField(int i)
{
    QWidget *w = FieldCtl(i);
    if (w && w->isEnabled() && !w->isHidden())
        w->setFocus(Qt::OtherFocusReason);
}
