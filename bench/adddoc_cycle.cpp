// Times the clerk's cycles in the applicants window, each against its raw work through
// SQLite's own interface on a connection set up as the program's:
// - adding a document: the editor opened from the documents list, a kind of document chosen,
//   OK, the window refreshed and painted; raw: read the applicant, insert the row, read his
//   documents again;
// - editing an applicant: his card opened from the main list, his phone changed, OK, the
//   window refreshed and painted; raw: read the applicant, update the row, read his row as
//   the list shows it;
// - coming back to the window from another one ("Зачисление") after that: activated and
//   painted; raw: what the window shows of the applicant in hand read again (his row as the
//   list shows it and his documents), as a window would that re-read only him, and a plain
//   window of the same two lists with the same rows in view brought back and painted;
// - choosing an applicant in an application card: the card opened from the applications
//   list, a click into "Абитуриент", Ctrl+A, the first three letters of another applicant's
//   surname typed, the list opened by Alt+Down and painted, Escape, the card closed without
//   saving; raw: the applicant read and a plain dialog with a list of the same number of
//   names shown, its list opened and painted.
// Run at 10,000, 50,000 and 200,000 applicants (or the sizes given): no cycle may grow with
// the campaign, and the last line is the worst cycle against its raw work at any size.
#include "app/wiring.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/campaign.h"
#include "common/offscreen.h"
#include "common/rawsql.h"
#include "common/timing.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "platform/messages.h"
#include "editor/layout/frmsd1.h"
#include "lists/frmsprav.h"
#include "lists/listdefs.h"
#include "lists/listmodel.h"
#include "platform/memory.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Cycle
{
    double ms = 1e18;
    double rawMs = 1e18;
    double ratio() const { return rawMs > 0 ? ms / rawMs : 1e9; }
};

struct Figures
{
    int applicants = 0;
    Cycle add, edit, back, choose;
    int added = 0;  // documents the add cycles left in the list
    int edited = 0; // phones the edit cycles left in the list
    int reads = 0;  // whole reads of the list by the edits and the returns
    int listed = 0; // items the card's applicant list held when opened
};

// Acts in the editor as soon as it is up, then presses OK.
void answerEditor(const std::function<void(frmSD1 *)> &act)
{
    QTimer::singleShot(0, [act] {
        auto *ed = qobject_cast<frmSD1 *>(QApplication::activeModalWidget());
        if (!ed) {
            answerEditor(act); // not up yet
            return;
        }
        act(ed);
        ed->okButton()->click();
        if (ed->isVisible())
            ed->cancelButton()->click();
    });
}

QString phone(int i) { return QStringLiteral("8-900-000-%1").arg(i, 4, 10, QLatin1Char('0')); }

// What a change of a window, or of its being active, left to paint, painted as the event
// loop paints it.
void paintPending() { QCoreApplication::processEvents(); }

// Brings a window forward and waits until the windowing system has made it the active one.
void activate(QWidget *w)
{
    w->activateWindow();
    for (int i = 0; i < 100000 && !w->isActiveWindow(); ++i)
        QCoreApplication::processEvents();
}

// A key as a keyboard sends it to the focus: the Shift, Ctrl or Alt pressed first.
void press(int key, Qt::KeyboardModifiers mods = {}, const QString &text = {})
{
    QWidget *w = QApplication::focusWidget();
    const std::pair<Qt::KeyboardModifier, Qt::Key> held[] = {
        {Qt::ShiftModifier, Qt::Key_Shift}, {Qt::ControlModifier, Qt::Key_Control}, {Qt::AltModifier, Qt::Key_Alt}};
    for (const auto &[mod, k] : held)
        if (mods & mod)
            QTest::sendKeyEvent(QTest::Press, w, k, QString(), mod);
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key(key), text, mods);
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key(key), text, mods);
    for (const auto &[mod, k] : held)
        if (mods & mod)
            QTest::sendKeyEvent(QTest::Release, w, k, QString(), Qt::NoModifier);
}

// The card left without saving: its question answered "Нет".
class DiscardAnswers final : public MessageSink
{
public:
    MsgAnswer show(MsgIcon, const QString &, MsgButtons buttons, MsgAnswer defaultButton) override
    {
        return buttons == MsgButtons::YesNoCancel || buttons == MsgButtons::YesNo ? MsgAnswer::No : defaultButton;
    }
};

// The clerk's search in the card's applicant list, the card then left.
void chooseInCard(const QString &typed, int *shown)
{
    QTimer::singleShot(0, [typed, shown] {
        auto *ed = qobject_cast<frmSD1 *>(QApplication::activeModalWidget());
        if (!ed) {
            chooseInCard(typed, shown);
            return;
        }
        activate(ed);
        QComboBox *abit = ed->cm1(0);
        QTest::mouseClick(abit, Qt::LeftButton, {}, QPoint(10, abit->height() / 2));
        press(Qt::Key_A, Qt::ControlModifier);
        for (int i = 0; i < typed.size(); ++i)
            press(typed.at(i).toUpper().unicode(), typed.at(i).isUpper() ? Qt::ShiftModifier : Qt::NoModifier, typed.mid(i, 1));
        press(Qt::Key_Down, Qt::AltModifier);
        paintPending();
        *shown = abit->count();
        QTest::keyClick(abit->view(), Qt::Key_Escape);
        ed->cancelButton()->click();
        if (ed->isVisible())
            ed->done(QDialog::Rejected);
    });
}

// The plain reference: a dialog with a list of the names, its list opened and painted.
void plainChoice(const QStringList &names)
{
    QDialog form;
    auto *layout = new QVBoxLayout(&form);
    auto *combo = new QComboBox(&form);
    combo->setEditable(true);
    combo->addItems(names);
    layout->addWidget(combo);
    form.resize(600, 200);
    form.show();
    combo->showPopup();
    paintPending();
    combo->hidePopup();
    form.close();
    paintPending();
}

// A plain tree of the same columns, widths and rows in view as a list of ours.
void plainCopy(const QTreeView *list, QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    const QAbstractItemModel *m = list->model();
    QStringList captions;
    for (int c = 0; c < m->columnCount(); ++c)
        captions << m->headerData(c, Qt::Horizontal).toString();
    tree->setHeaderLabels(captions);
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    const int first = list->indexAt(QPoint(1, 1)).row();
    for (int r = std::max(first, 0); r < m->rowCount() && r < std::max(first, 0) + 60; ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        tree->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    for (int c = 0; c < m->columnCount(); ++c)
        tree->setColumnWidth(c, list->columnWidth(c));
    tree->setColumnHidden(0, true);
    tree->setGeometry(list->geometry());
}

Figures measure(int n, int repeat)
{
    Figures f;
    f.applicants = n;
    const QString source = AnnouncedCampaign(n);
    QTemporaryDir dir;
    const auto [rawPath, workPath] = CopyCampaign(source, dir);
    sqlite3 *raw = RawOpen(rawPath, RawConnection::ProgramSettings);
    if (!raw || !OpenWorkingCopy(workPath))
        return f;

    // An applicant in the middle of the list, with the documents a campaign gives him.
    const qint64 applicant = FieldVal(QStringLiteral("SELECT ID FROM Abit ORDER BY ID LIMIT 1 OFFSET ?"),
                                      QStringLiteral("ID"), {n / 2})
                                 .toLongLong();
    const qint64 docKind = FieldVal(QStringLiteral("SELECT ID FROM Doc ORDER BY ID LIMIT 1"), QStringLiteral("ID")).toLongLong();
    const RowSource docs = DetailRowSource(KindSdDoc, applicant);
    const RowSource row = ApplicantRowSource({0, 0}, {0, 0}, applicant);

    // The applicants window and the orders' one, each activation counting as a new second,
    // so that none is passed over as a repeat.
    int seconds = 0;
    const auto clock = [&seconds] { return QTime(0, 0).addSecs(++seconds % 86400); };
    Hand().TipSpr = KindAbitList;
    auto window = std::make_unique<frmSprav>();
    window->setClock(clock);
    window->resize(1280, 800);
    window->show();
    Hand().TipSpr = KindPrZach;
    auto orders = std::make_unique<frmSprav>();
    orders->setClock(clock);
    orders->resize(1000, 600);
    orders->show();
    activate(window.get());
    window->selectId(window->mainList(), applicant);
    window->rb_Click(0); // the documents
    QCoreApplication::processEvents();
    const int before = window->detailModel()->rows();
    int reads = 0;
    QObject::connect(window->mainModel(), &QAbstractItemModel::modelReset, [&reads] { ++reads; });
    // The plain window of the same lists, the reference of coming back.
    QWidget plain;
    plain.resize(window->size());
    plainCopy(window->mainList(), &plain);
    plainCopy(window->detailList(), &plain);
    plain.show();

    // Another applicant, whose surname's first letters the clerk types in the card; the
    // reference's names are as many rows read from him on.
    const qint64 other = FieldVal(QStringLiteral("SELECT ID FROM Abit ORDER BY ID LIMIT 1 OFFSET ?"), QStringLiteral("ID"), {n / 3})
                             .toLongLong();
    const QString typed = FieldVal(QStringLiteral("SELECT Fam FROM Abit WHERE ID = ?"), QStringLiteral("Fam"), {other}).toString().left(3);
    const QByteArray nearNames = "SELECT coalesce(Fam,'') || ' ' || coalesce(Name,'') || ' ' || coalesce(Otch,'') || ' ' || "
                                 "coalesce(RegN,'') FROM Abit WHERE ID >= ? ORDER BY ID LIMIT ?";
    DiscardAnswers discard;

    const QByteArray readAbit = "SELECT * FROM Abit WHERE ID = ?";
    const QByteArray insert = "INSERT INTO SdDoc (idAb, idDoc, cDoc, dDoc) VALUES (?, ?, 1, date('now'))";
    const QByteArray update = "UPDATE Abit SET Tel = ? WHERE ID = ?";
    const QByteArray readDocs = docs.sql.toUtf8();
    const QByteArray readRow = row.sql.toUtf8();
    const auto best = [](Cycle &c, const std::function<void()> &work, const std::function<void()> &rawWork) {
        c.rawMs = std::min(c.rawMs, BestMs(rawWork, 1));
        c.ms = std::min(c.ms, BestMs(work, 1));
    };
    // In turns, so that a busy moment of the machine falls on both alike.
    for (int i = 0; i < repeat; ++i) {
        best(
            f.add,
            [&] {
                answerEditor([i](frmSD1 *ed) {
                    QComboBox *kind = ed->cm1(1);
                    kind->setCurrentIndex(i % kind->count());
                });
                window->SprAdd(window->detailList());
                paintPending();
            },
            [&] {
                RawFetch(raw, readAbit, {applicant});
                RawFetch(raw, insert, {applicant, docKind});
                RawFetch(raw, readDocs, docs.params);
            });
        best(
            f.edit,
            [&] {
                answerEditor([i](frmSD1 *ed) {
                    ed->text1(ed->fieldIdx(QStringLiteral("Телефон")))->setText(phone(i));
                    if (QCheckBox *consent = ed->ch1(ed->fieldIdx(QStringLiteral("Согласие на обработку персональных данных"))))
                        consent->setChecked(true);
                });
                window->mainList()->setFocus();
                window->SprEdit(window->mainList());
                paintPending();
            },
            [&] {
                RawFetch(raw, readAbit, {applicant});
                RawFetch(raw, update, {phone(i), applicant});
                RawFetch(raw, readRow, row.params);
            });
        activate(orders.get());
        QCoreApplication::processEvents();
        best(
            f.back,
            [&] {
                activate(window.get());
                paintPending();
            },
            [&] {
                RawFetch(raw, readRow, row.params);
                RawFetch(raw, readDocs, docs.params);
                activate(&plain);
                paintPending();
            });
        activate(orders.get());
        activate(window.get());
        QCoreApplication::processEvents();

        window->rb_Click(1); // the applications
        QCoreApplication::processEvents();
        best(
            f.choose,
            [&] {
                MessageSink *before = CurrentMessageSink();
                SetMessageSink(&discard);
                chooseInCard(typed, &f.listed);
                window->SprAdd(window->detailList());
                paintPending();
                SetMessageSink(before);
            },
            [&] {
                RawFetch(raw, readAbit, {applicant});
                QStringList names;
                sqlite3_stmt *stmt = nullptr;
                if (sqlite3_prepare_v2(raw, nearNames.constData(), int(nearNames.size()), &stmt, nullptr) == SQLITE_OK) {
                    sqlite3_bind_int64(stmt, 1, other);
                    sqlite3_bind_int(stmt, 2, std::max(f.listed, 1));
                    while (sqlite3_step(stmt) == SQLITE_ROW)
                        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
                }
                sqlite3_finalize(stmt);
                plainChoice(names);
            });
        window->rb_Click(0);
        QCoreApplication::processEvents();
    }
    f.added = window->detailModel()->rows() - before;
    const int at = window->mainModel()->rowOfId(applicant);
    for (int c = 1; c < window->mainModel()->columnCount(); ++c)
        if (window->mainModel()->cell(at, c) == phone(repeat - 1))
            f.edited = 1;
    f.reads = reads;
    window.reset();
    orders.reset();
    DbClose();
    sqlite3_close(raw);
    return f;
}

void report(const char *what, const std::vector<Figures> &all, Cycle Figures::*cycle, double *worst)
{
    std::printf("%s\n%12s %10s %10s %8s\n", what, "applicants", "cycle ms", "raw ms", "ratio");
    for (const Figures &f : all) {
        const Cycle &c = f.*cycle;
        *worst = std::max(*worst, c.ratio());
        std::printf("%12d %10.2f %10.3f %8.2f\n", f.applicants, c.ms, c.rawMs, c.ratio());
    }
    if (all.size() > 1)
        std::printf("growth %d -> %d: %.2f (goal <= 1.5)\n", all.front().applicants, all.back().applicants,
                    (all.back().*cycle).ms / (all.front().*cycle).ms);
}

} // namespace

int main(int argc, char *argv[])
{
    KeepFreedMemory(); // as the program does from its start
    const OffscreenRun offscreen;
    QApplication app(argc, argv);
    WireListWindow(); // the real record editor behind the list window

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes = {10000, 50000, 200000};
    const int repeat = 15;

    std::vector<Figures> all;
    for (int n : sizes)
        all.push_back(measure(n, repeat));

    double worst = 0;
    report("adding a document", all, &Figures::add, &worst);
    report("editing an applicant", all, &Figures::edit, &worst);
    report("coming back to the applicants window", all, &Figures::back, &worst);
    report("choosing an applicant in an application card", all, &Figures::choose, &worst);
    for (const Figures &f : all) {
        if (f.added != repeat)
            std::printf("  (%d applicants: %d documents added, expected %d)\n", f.applicants, f.added, repeat);
        if (f.edited != 1)
            std::printf("  (%d applicants: the last phone saved is not in the list)\n", f.applicants);
        std::printf("  (%d applicants: the card's applicant list held %d names)\n", f.applicants, f.listed);
        if (f.reads != 0)
            std::printf("  (%d applicants: the list was read whole %d times)\n", f.applicants, f.reads);
    }
    std::printf("ratio %.2f (goal <= 10)\n", worst);
    return 0;
}
