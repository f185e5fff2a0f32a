// Writes a picture of every window into a folder, for a person to look at: each window
// rendered offscreen at the size it opens with, on a generated campaign, on a 1366×768
// screen, the smallest an office has. With --check it writes into a folder of its own and
// fails when a picture is empty or flat or when a window does not fit the screen; a caption
// a title bar would cut is told. A new window is one more entry in the table below.
#include "app/applogo.h"
#include "app/frmabout.h"
#include "app/frmlogin.h"
#include "app/frmmain.h"
#include "app/frmsplash.h"
#include "app/wiring.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/campaign.h"
#include "common/scriptedmessages.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "documents/frmpfsch.h"
#include "editor/layout/edfields.h"
#include "editor/layout/frmsd1.h"
#include "exchange/findshow.h"
#include "exchange/frmimport.h"
#include "exchange/frminput.h"
#include "exchange/frmprzayvab.h"
#include "exchange/frmseldialstud.h"
#include "exchange/impcar.h"
#include "exchange/queryattrs.h"
#include "importsample.h"
#include "lists/frmsprav.h"
#include "lists/listcommands.h"
#include "lists/listmodel.h"
#include "reports/journals/frmpfm.h"
#include "shell/filedialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int ScreenWidth = 1366;
constexpr int ScreenHeight = 768;

// One picture: its file name and what makes the window, shown at the size it opens with.
// The window made is deleted after the picture is taken.
struct Screen
{
    QString name;
    std::function<QWidget *()> make;
};

// The list windows of the reference kinds that have one.
const int ListKinds[] = {KindAbitList, KindFac,  KindSpec,   KindPredm,   KindPrepod,  KindStatus, KindDoc,
                         KindTipsEx,   KindBZ,   KindFO,     KindBudget,  KindPriv,    KindInYaz,  KindZachGr,
                         KindSpPr,     KindVedom, KindStep,  KindPrZach,  KindColm,    KindProfile, KindOC,
                         KindPadegList, KindCource};

// A child window as the main window opens it: in the main window's area.
QWidget *inMainWindow(int width, int height, const std::function<void(frmMain *)> &open)
{
    auto *main = new frmMain;
    main->MDIForm_Load();
    main->setGeometry(QRect(0, 0, width, height));
    // The whole screen: maximized, its title bar within it.
    if (width >= ScreenWidth)
        main->showMaximized();
    else
        main->show();
    open(main);
    return main;
}

QWidget *listWindow(int kind)
{
    // As it opens in the main window: the size it asks for within the area.
    Hand().TipSpr = kind;
    auto *w = new frmSprav;
    w->resize(w->sizeHint());
    w->show();
    if (kind == KindAbitList && w->mainModel()->rows() > 2)
        w->selectOnly(w->mainList(), 2);
    return w;
}

// Three conditions of the applicant query: a surname part, the sex and the last month's
// registrations.
QList<QueryCond> sampleConditions()
{
    QList<QueryCond> rows(20);
    rows[3] = TextCond(4, QStringLiteral("ов"));
    rows[6] = ListCond(7, {{QStringLiteral("Женский"), 1}});
    const QDate first = DateFromDb(FieldVal(QStringLiteral("SELECT min(dReg) AS d FROM Abit"), QStringLiteral("d")).value());
    rows[1] = DateCond(2, DateOp::Range, first, first.addDays(20));
    return rows;
}

QWidget *queryWithConditions()
{
    auto *q = new frmSelectStud;
    const QList<QueryCond> rows = sampleConditions();
    for (int r = 1; r <= 20; ++r)
        if (!rows.at(r - 1).isEmpty())
            q->setCondition(r, rows.at(r - 1));
    q->Ref();
    return q;
}

// The file dialog as the database commands show it, on a folder with a few files.
QWidget *fileDialog()
{
    static QTemporaryDir folder;
    QDir dir(folder.path());
    dir.mkpath(QStringLiteral("Архив"));
    for (const char *name : {"vuz.db", "vuz 2025.db", "Отчет.xlsx"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(150000, 'x'));
    }
    auto *dialog = new QFileDialog(nullptr, QStringLiteral("Открыть базу данных"), folder.path(),
                                   QStringLiteral("База данных (*.db);;Все файлы (*)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setViewMode(QFileDialog::Detail);
    MakeFileDialogRussian(dialog);
    dialog->resize(760, 480);
    return dialog;
}

// The document window on the stored document with the most rows, as the list opens it.
QWidget *documentWindow(int kind, const QString &busiest)
{
    HandOverForEdit(FieldVal(busiest, QStringLiteral("id")).toLongLong());
    Hand().TipSpr = kind;
    return new frmPFSch;
}

QList<Screen> screens()
{
    QList<Screen> out{
        {QStringLiteral("main"),
         [] {
             // As a clerk starts the day: the assistant and the applicants window beside it.
             auto *w = new frmMain;
             w->MDIForm_Load();
             w->showPlaced();
             w->SprOpen(KindAbitList);
             if (QMdiSubWindow *sub = w->mdiArea()->activeSubWindow()) {
                 const QSize area = w->mdiArea()->viewport()->size();
                 sub->setGeometry(area.width() / 3, 0, area.width() - area.width() / 3, area.height());
                 if (auto *list = qobject_cast<frmSprav *>(sub->widget()))
                     list->selectOnly(list->mainList(), 4);
             }
             return w;
         }},
        {QStringLiteral("main-1024-applicants"),
         [] {
             return inMainWindow(1024, 700, [](frmMain *m) {
                 m->SprOpen(KindAbitList);
                 if (QMdiSubWindow *sub = m->mdiArea()->activeSubWindow()) {
                     sub->showMaximized();
                     if (auto *list = qobject_cast<frmSprav *>(sub->widget()))
                         list->selectOnly(list->mainList(), 4);
                 }
             });
         }},
        {QStringLiteral("main-cascade"),
         [] {
             return inMainWindow(ScreenWidth, ScreenHeight, [](frmMain *m) {
                 m->SprOpen(KindFac);
                 m->SprOpen(KindSpec);
                 m->SprOpen(KindAbitList);
                 m->menuItem(QStringLiteral("mnuWindowCascade"))->trigger();
             });
         }},
        {QStringLiteral("file-open"), [] { return fileDialog(); }},
        {QStringLiteral("about"), [] { return new frmAbout; }},
        {QStringLiteral("login"), [] { return new frmLogin; }},
        {QStringLiteral("splash"), [] { return new frmSplash; }},
        {QStringLiteral("parameters"), [] { return new frmPrZayvAb; }},
        {QStringLiteral("import"),
         [] {
             static QTemporaryDir folder;
             Hand().TipSpr = KindAbitList;
             auto *w = new frmImport;
             w->LoadFile(ImportSampleWorkbook(folder.path()));
             return w;
         }},
        {QStringLiteral("vedom"), [] { return documentWindow(KindVedom, QStringLiteral("SELECT idVedom AS id FROM Exam GROUP BY idVedom ORDER BY count(*) DESC, idVedom")); }},
        {QStringLiteral("order"), [] { return documentWindow(KindPrZach, QStringLiteral("SELECT idPrz AS id FROM SpZach GROUP BY idPrz ORDER BY count(*) DESC, idPrz")); }},
        {QStringLiteral("query"), [] { return new frmSelectStud; }},
        {QStringLiteral("query-conditions"), [] { return queryWithConditions(); }},
        {QStringLiteral("query-result"),
         [] {
             Hand().TipSpr = KindAbitList;
             auto *w = new frmSprav;
             w->sql2 = QuerySelectSql(sampleConditions());
             w->resize(w->sizeHint());
             return w;
         }},
        {QStringLiteral("condition-text"), [] { return new frmSelDialStud(4, TextCond(4, QStringLiteral("Иван"))); }},
        {QStringLiteral("condition-list"),
         [] { return new frmSelDialStud(14, ListCond(14, {{QStringLiteral("Среднее общее"), 1}})); }},
        {QStringLiteral("condition-date"),
         [] {
             return new frmSelDialStud(2, DateCond(2, DateOp::Range, QDate::currentDate().addDays(-30), QDate::currentDate()));
         }},
        {QStringLiteral("choice-documents"),
         [] {
             Hand().ParentId = FieldVal(QStringLiteral("SELECT min(ID) AS id FROM Abit"), QStringLiteral("id")).toLongLong();
             return new ImpCar(ImpCarDocs);
         }},
        {QStringLiteral("choice-examiners"),
         [] {
             Hand().FilterId = FieldVal(QStringLiteral("SELECT min(ID) AS id FROM Vedom"), QStringLiteral("id")).toLongLong();
             return new ImpCar(ImpCarPrepodsAs);
         }},
        {QStringLiteral("choice-directions"),
         [] {
             Hand().FilterId = FieldVal(QStringLiteral("SELECT min(ID) AS id FROM Vedom"), QStringLiteral("id")).toLongLong();
             return new ImpCar(ImpCarSpecs);
         }},
        {QStringLiteral("choice-discipline"), [] { return new ImpCar(ImpCarPredm); }},
        {QStringLiteral("choice-form-of-study"), [] { return new ImpCar(ImpCarFO); }},
        {QStringLiteral("period-start"), [] { return new frmInput(QDate::currentDate()); }},
        {QStringLiteral("report-year"),
         [] {
             Modes().YearMode = 1;
             Modes().ReportTitle = QStringLiteral("План приема и вступительные испытания");
             auto *w = new frmPrZayvAb;
             Modes().YearMode = 0;
             return w;
         }},
        {QStringLiteral("journal-registration"),
         [] {
             Modes().JurnKind = 1;
             return new frmPFM;
         }},
        {QStringLiteral("journal-documents"),
         [] {
             Modes().JurnKind = 2;
             return new frmPFM;
         }},
        {QStringLiteral("editor-applicant"),
         [] {
             Hand().TipSpr = KindAbit;
             Hand().CurId = 3;
             return new frmSD1;
         }},
    };
    // The record editor of a few kinds: a new applicant, and the first stored row of others.
    for (int kind : {int(KindAbit), int(KindFac), int(KindSdDoc), int(KindColm), int(KindExam), int(KindSetting)})
        out.append({QStringLiteral("editor-%1").arg(kind, 2, 10, QLatin1Char('0')), [kind] {
                        ResetHandOver();
                        Hand().TipSpr = kind;
                        Hand().SelMode = true;
                        if (kind != KindAbit)
                            Hand().CurId = FieldVal(QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(EdTable(kind)),
                                                    QStringLiteral("ID"))
                                               .toLongLong();
                        return new frmSD1;
                    }});
    for (int kind : ListKinds)
        out.append({QStringLiteral("list-%1").arg(kind, 2, 10, QLatin1Char('0')), [kind] { return listWindow(kind); }});
    return out;
}

// A picture a person can learn something from: of some size, of more than a few colours,
// not one colour nearly all over.
QString flaw(const QImage &image)
{
    if (image.isNull())
        return QStringLiteral("no picture");
    if (image.width() < 120 || image.height() < 60)
        return QStringLiteral("only %1×%2").arg(image.width()).arg(image.height());
    const QImage small = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < small.height(); y += 2)
        for (int x = 0; x < small.width(); x += 2)
            ++counts[small.pixel(x, y)];
    int top = 0;
    qint64 all = 0;
    for (int c : counts) {
        top = std::max(top, c);
        all += c;
    }
    if (counts.size() < 8)
        return QStringLiteral("%1 colours").arg(counts.size());
    if (top * 1000 > all * 995)
        return QStringLiteral("one colour over %1 ‰").arg(top * 1000 / all);
    return {};
}

// A title bar that cuts the window's caption, or nothing.
QString cutTitle(const QWidget *w)
{
    QFont title = w->font();
    title.setBold(true);
    const int need = QFontMetrics(title).horizontalAdvance(w->windowTitle()) + 100;
    if (!w->windowTitle().isEmpty() && w->width() < need)
        return QStringLiteral("the caption \"%1\" needs %2 px of title bar").arg(w->windowTitle()).arg(need);
    return {};
}

// A window whose frame fits the screen.
QString misfit(const QWidget *w)
{
    // What a window manager adds above a window; a maximized one has it within the screen.
    const int titleBar = w->isMaximized() ? 0 : 30;
    if (w->width() > ScreenWidth || w->height() + titleBar > ScreenHeight)
        return QStringLiteral("%1×%2 with its title bar does not fit %3×%4").arg(w->width()).arg(w->height() + titleBar)
            .arg(ScreenWidth).arg(ScreenHeight);
    return {};
}

// The offscreen screen of an office monitor.
void useOfficeScreen(const QString &folder)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    const QString config = QDir(folder).filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral(R"({"screens":[{"name":"office","x":0,"y":0,"width":%1,"height":%2,"logicalDpi":96,)"
                               R"("logicalBaseDpi":96,"dpr":1}]})")
                    .arg(ScreenWidth)
                    .arg(ScreenHeight)
                    .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList args = [&] {
        QStringList a;
        for (int i = 1; i < argc; ++i)
            a << QString::fromLocal8Bit(argv[i]);
        return a;
    }();
    const bool check = args.contains(QStringLiteral("--check"));
    QStringList rest = args;
    rest.removeAll(QStringLiteral("--check"));
    QTemporaryDir work; // the settings, the screen and the campaign
    QTemporaryDir own;  // the pictures, when checked only
    if (!work.isValid() || (rest.isEmpty() && !check)) {
        std::fprintf(stderr, "usage: screens <folder> | screens --check [<folder>]\n");
        return 2;
    }
    const QString folder = rest.isEmpty() ? own.path() : rest.first();
    qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("settings")).toLocal8Bit());
    qputenv("LC_ALL", "C.UTF-8");
    useOfficeScreen(work.path());
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(AppLogo(64))); // as the program starts
    WireWindows();
    ScriptedMessages messages; // a message on the way answers itself
    QDir().mkpath(folder);

    const QString campaign = work.filePath(QStringLiteral("vuz.db"));
    CampaignSize size;
    size.applicants = 3000;
    DbError error;
    if (!GenerateCampaign(campaign, size) || !DbOpenWorking(campaign, &error)) {
        std::fprintf(stderr, "cannot make the campaign: %s\n", qPrintable(error.description));
        return 1;
    }

    int bad = 0;
    for (const Screen &s : screens()) {
        std::unique_ptr<QWidget> w(s.make());
        w->show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QString path = QDir(folder).filePath(s.name + QStringLiteral(".png"));
        const QPixmap picture = w->grab();
        if (!picture.save(path)) {
            std::fprintf(stderr, "%s: cannot write\n", qPrintable(path));
            ++bad;
            continue;
        }
        QString why = check ? misfit(w.get()) : QString();
        if (why.isEmpty() && check)
            why = flaw(QImage(path));
        // A caption a title bar cuts is told, for the window's owner to mend.
        const QString note = why.isEmpty() && check ? cutTitle(w.get()) : QString();
        std::printf("%-28s %4d×%-4d %s\n", qPrintable(s.name), picture.width(), picture.height(),
                    !why.isEmpty() ? qPrintable(QStringLiteral("FLAWED: ") + why)
                                   : qPrintable(note.isEmpty() ? QString() : QStringLiteral("cut title: ") + note));
        bad += why.isEmpty() ? 0 : 1;
        w->close();
    }
    std::printf("%s: %s\n", qPrintable(folder), bad ? "flawed pictures" : "all pictures written");
    return bad ? 1 : 0;
}
