// The printouts over many applicants: the rating sheet, the recommended lists, a list as a
// window shows it, and the document window's exam sheet or enrolment order.

#include "reports/sheets/listprints.h"

#include "db/applicantname.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "enrolment/enrolstands.h"
#include "enrolment/stalelists.h"
#include "enrolment/yearplacement.h"
#include "enrolment/zachlist.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "platform/workbook.h"
#include "reports/common/formsheet.h"
#include "reports/common/pagebreaks.h"
#include "reports/common/printout.h"
#include "reports/common/xlhelpers.h"
#include "reports/forms/zayavtags.h"
#include "reports/sheets/ratingsheet.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <unordered_map>

namespace {

QString s(const QVariantMap &m, const char *field) { return FieldText(m, field); }
QString dateOf(const QVariantMap &m, const char *field) { return FieldDate(m, field); }
qint64 id(const QVariantMap &m, const char *field) { return m.value(QLatin1String(field)).toLongLong(); }

QString nameOf(const QVariantMap &m) { return FullName(s(m, "Fam"), s(m, "Name"), s(m, "Otch")); }

QString directionOf(const QVariantMap &m)
{
    return (s(m, "SpecCode").trimmed() + QLatin1Char(' ') + s(m, "SpecNaim")).trimmed();
}


QString today() { return QStringLiteral("по состоянию на ") + ShortDate(QDate::currentDate()); }

// One row of an order's list as a printout shows it.
struct ListedRow
{
    QString regN, name, ground;
    QString mark; // what enrolment does with the row, in the list's words
    double total = 0;
    bool hasTotal = false;
    bool enrolled = false;
};

struct KindOfList
{
    QString name;
    std::vector<ListedRow> rows;
};

// The rows of an order's list by kind of financing, in the kinds' own order (rows of none
// last), each kind in the order of its competition's ranking, enrolled or not. The
// total is the sum of points, or the certificate average in average-score mode; the ground is
// the one the list holds for the row, with its benefit where it is not the general competition
// (the ground enrolment ranks last).
std::vector<KindOfList> rankedByKind(qint64 orderId, ZachMode mode, bool enrolledOnly, const YearPlacement *placement = nullptr)
{
    struct Row
    {
        ListedRow shown;
        qint64 budget = 0;
        qint64 applicant = 0;
        bool applicantEnrolled = false; // his mark, by this order or another
    };
    std::unordered_map<qint64, Row> rows;
    QSqlQuery q(Db());
    if (RunQuery(q, QStringLiteral("SELECT z.ID, a.RegN, a.Fam, a.Name, a.Otch, z.Itogo, a.SrBall, z.Abzach, IFNULL(z.idBudget,0),"
                                   " zg.Naim, zg.sort = (SELECT MAX(sort) FROM ZachGr), pv.Naim, a.ID, a.Zach"
                                   " FROM SpZach z JOIN Abit a ON a.ID = z.idAb"
                                   " LEFT JOIN Priv pv ON pv.ID = a.idPriv LEFT JOIN ZachGr zg ON zg.ID = pv.idZachGr"
                                   " WHERE z.idPrz = ?"),
                 {orderId}))
        while (q.next()) {
            Row r;
            r.applicant = q.value(12).toLongLong();
            r.applicantEnrolled = DbBool(q.value(13));
            r.shown.regN = q.value(1).toString().trimmed();
            r.shown.name = FullName(q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
            const QVariant total = q.value(mode == ZachMode::Exams ? 5 : 6);
            r.shown.hasTotal = !total.isNull();
            r.shown.total = total.toDouble();
            r.shown.enrolled = DbBool(q.value(7));
            r.budget = q.value(8).toLongLong();
            // Every row has its ground, the general competition's too; a benefit's name is added
            // where its priority ranks the rows of one ground.
            const QString ground = PrintText(q.value(9)).trimmed(), benefit = PrintText(q.value(11)).trimmed();
            r.shown.ground = q.value(10).toBool() || benefit.isEmpty() || benefit == ground ? ground
                                                                                          : ground + QStringLiteral(": ") + benefit;
            rows[q.value(0).toLongLong()] = std::move(r);
        }
    std::vector<KindOfList> kinds;
    std::unordered_map<qint64, size_t> kindAt;
    if (RunQuery(q, QStringLiteral("SELECT ID, Naim FROM Budget ORDER BY sort, ID")))
        while (q.next()) {
            kindAt[q.value(0).toLongLong()] = kinds.size();
            kinds.push_back({q.value(1).toString().trimmed(), {}});
        }
    const size_t none = kinds.size();
    kinds.push_back({QStringLiteral("Вид финансирования не указан"), {}});
    // Numbered by rank: an enrolled row stands at its place, not ahead of the others.
    const std::vector<qint64> ranked = ZachListOrder(Db(), orderId, mode, ListOrder::Rank);
    if (placement) {
        // Each row's mark is what the placement of the year does with it: the same the
        // order's window greys its rows by and the enrolment enrols.
        for (const auto &[id, placed] : placement->rowsOf(orderId))
            if (const auto r = rows.find(id); r != rows.end())
                r->second.shown.mark = ListMark(placed->placed, placed->why, placed->places);
    }
    for (qint64 id : ranked) {
        const auto r = rows.find(id);
        if (r == rows.end() || (enrolledOnly && !r->second.shown.enrolled))
            continue;
        const auto k = kindAt.find(r->second.budget);
        kinds[k == kindAt.end() ? none : k->second].rows.push_back(r->second.shown);
    }
    kinds.erase(std::remove_if(kinds.begin(), kinds.end(), [](const KindOfList &k) { return k.rows.empty(); }), kinds.end());
    return kinds;
}

QString totalHeading(ZachMode mode)
{
    return mode == ZachMode::Exams ? QStringLiteral("Сумма баллов") : QStringLiteral("Средний балл");
}

QString totalText(const ListedRow &r) { return r.hasTotal ? QString::number(r.total, 'g', 15) : QString(); }

// Each kind of financing of a list as a table under its name and count; the tables and their
// lead-ins go into the block, which the pages are broken by.
void kindTables(FormSheet &f, PagedBlock &block, const std::vector<KindOfList> &kinds, const QStringList &headers,
                const std::function<QStringList(int, const ListedRow &)> &cells, const QList<int> &numberColumns)
{
    for (const KindOfList &k : kinds) {
        f.skip();
        f.centred(k.name + QStringLiteral(" — ") + QString::number(k.rows.size()) + QStringLiteral(" чел."), true);
        const int lead = f.row();
        QList<QStringList> rows;
        int n = 0;
        for (const ListedRow &r : k.rows) {
            rows << cells(++n, r);
            ProgressStep();
        }
        f.table(headers, rows, {}, numberColumns);
        block.tables.push_back({lead, lead + 1, f.row()});
    }
}

// The pages of a sheet of lists: its tables' headings are repeated by the page breaks, not by
// the sheet's print titles (its key columns stay repeated).
void breakLists(Worksheet &sheet, const std::vector<PagedBlock> &blocks)
{
    const PageLayout page = sheet.Page();
    sheet.SetPrintTitles(0, 0, page.firstTitleColumn, page.lastTitleColumn);
    BreakIntoPages(sheet, blocks);
}

const char *const orderSql =
    "SELECT z.*, sp.Code AS SpecCode, sp.Naim AS SpecNaim, f.Naim AS FONaim, st.Naim AS StepNaim,"
    " pr.Naim AS ProfNaim FROM PrZach z LEFT JOIN Spec sp ON sp.ID = z.idSpec LEFT JOIN FO f ON f.ID = z.idFO"
    " LEFT JOIN Step st ON st.ID = z.idStep LEFT JOIN Profile pr ON pr.ID = z.idProf";

} // namespace

QString PrintSummarySheet()
{
    SetStatusText(QStringLiteral("Идет создание рейтинговой (сводной) ведомости..."));
    bool ok = true;
    RatingLeftOff leftOff;
    const std::vector<RatingGroup> groups = ReadRating(Db(), &ok, &leftOff);
    if (!ok) {
        MsgError(QStringLiteral("Рейтинговая ведомость не составлена: файл данных не прочитан."));
        return {};
    }
    Workbook book;
    if (!StartForm(book, QStringLiteral("Рейтинговая ведомость"), QStringLiteral("рейтинговой ведомости")))
        return {};
    WriteRatingSheet(book, groups, leftOff);
    return FinishForm(book, QStringLiteral("Рейтинговая ведомость"), QStringLiteral("Печатная форма рейтинговой ведомости"));
}

QString PrintZachLists()
{
    const QString doing = QStringLiteral("Идет создание списков рекомендованных к зачислению...");
    SetStatusText(doing);
    Workbook book;
    if (!StartForm(book, QStringLiteral("Списки рекомендованных к зачислению"), QStringLiteral("списков рекомендованных к зачислению")))
        return {};
    // A box the clerk sees moving, gone before the printout is reported. The year's placement
    // and whether each list is stale are read first, the box only alive (how long that takes
    // is not known ahead); then it moves to its end: a step an order and a list's row written,
    // four a row of the sheet (about a dozen an order besides its rows) laid out and paged.
    std::optional<WorkProgress> progress(std::in_place, doing);
    const QList<QVariantMap> orders = QueryRows(QString::fromLatin1(orderSql) + QStringLiteral(" ORDER BY z.dZach, z.ID"));
    const ZachMode mode = CurrentZachMode();
    std::map<int, YearPlacement> placements; // by year: read once for its orders
    std::map<qint64, StaleLists> staleOf;    // by order
    for (const QVariantMap &o : orders) {
        const int year = DateFromDb(o.value(QStringLiteral("dZach"))).year();
        if (placements.find(year) == placements.end())
            placements.emplace(year, ReadYearPlacement(Db(), year, mode));
        staleOf.emplace(id(o, "ID"), ReadStaleLists(Db(), id(o, "ID"), mode));
    }
    const qint64 listRows = FieldVal(QStringLiteral("SELECT COUNT(*) AS n FROM SpZach"), QStringLiteral("n")).toLongLong();
    const qint64 steps = listRows + orders.size() + 4 * (listRows + 12 * orders.size() + 8);
    progress->restart(int(std::min<qint64>(steps, std::numeric_limits<int>::max())));
    Worksheet &sheet = book.ActiveSheet();
    // The mark column holds a refusal's reason on two lines. Enrolment by the average takes no
    // ground into account, and the lists print none.
    const bool grounds = mode == ZachMode::Exams;
    FormSheet f(sheet, grounds ? QList<double>{5, 8, 25, 8, 31, 27} : QList<double>{5, 9, 38, 10, 34});
    FormHeading(f, QStringLiteral("СПИСКИ РЕКОМЕНДОВАННЫХ К ЗАЧИСЛЕНИЮ"), today());
    if (orders.isEmpty())
        f.centred(QStringLiteral("Приказов о зачислении нет."));
    QStringList headers{QStringLiteral("№"), QStringLiteral("Рег. №"), QStringLiteral("Фамилия, имя, отчество"),
                        totalHeading(mode), QStringLiteral("Основание зачисления"), QStringLiteral("Отметка")};
    if (!grounds)
        headers.removeAt(4);
    std::vector<PagedBlock> blocks;
    for (const QVariantMap &o : orders) {
        PagedBlock &block = blocks.emplace_back();
        block.first = f.row() + 1;
        f.centred(QStringLiteral("Приказ № ") + s(o, "prikaz").trimmed() + QStringLiteral(" от ") + dateOf(o, "dZach"), true, 12);
        f.line(QStringLiteral("Направление:"), directionOf(o), 2);
        if (!s(o, "ProfNaim").isEmpty())
            f.line(QStringLiteral("Профиль:"), s(o, "ProfNaim"), 2);
        f.line(QStringLiteral("Квалификация, форма:"), QStringList{s(o, "StepNaim"), s(o, "FONaim")}.join(QStringLiteral(", ")), 2);
        const QDate day = DateFromDb(o.value(QStringLiteral("dZach")));
        const std::vector<KindOfList> kinds = rankedByKind(id(o, "ID"), mode, false, &placements.at(day.year()));
        // The points are those of the build, whatever day the marks are of; a list the check
        // calls out of date says so, so that it does not pass for a current one.
        if (!kinds.empty()) {
            f.line(QStringLiteral("Список сформирован:"),
                   dateOf(o, "dSpis").isEmpty() ? QStringLiteral("дата не записана")
                                                : dateOf(o, "dSpis") + QStringLiteral(", баллы — на этот день"),
                   2);
            // The warning stands once, on the list's first page, not over every page it runs onto.
            block.captionRows = f.row() + 1 - block.first;
            const StaleLists &stale = staleOf.at(id(o, "ID"));
            // Said only where this list's own marks may change.
            std::vector<qint64> listed;
            for (const auto &[row, r] : placements.at(day.year()).rowsOf(id(o, "ID")))
                listed.push_back(r->applicant);
            const QString note = stale.ok ? StaleLine(stale, id(o, "ID"), &listed)
                                          : QStringLiteral("Не удалось проверить, не устарел ли список.");
            if (!note.isEmpty())
                f.line(QStringLiteral("Внимание:"), note + QStringLiteral(" Отметки могут измениться после формирования заново."), 2);
        }
        ProgressStep();
        if (kinds.empty()) {
            block.captionRows = f.row() + 1 - block.first;
            f.centred(QStringLiteral("Список рекомендованных к зачислению не сформирован."));
        }
        kindTables(f, block, kinds, headers, [grounds](int n, const ListedRow &r) {
            QStringList cells{QString::number(n), r.regN, r.name, totalText(r), r.ground, r.mark};
            if (!grounds)
                cells.removeAt(4);
            return cells;
        }, {0, 3});
        block.last = f.row();
        f.skip();
    }
    breakLists(sheet, blocks);
    progress.reset();
    return FinishForm(book, QStringLiteral("Списки рекомендованных к зачислению"),
                  QStringLiteral("Печатная форма списков рекомендованных к зачислению"));
}

namespace {

// A column's heading that names a measure: a score, an average, a count, a year. Series and
// numbers of documents, registration numbers and codes are digits but no measure.
bool measureHeading(const QString &heading)
{
    static const QRegularExpression measure(
        QStringLiteral("балл|оценка|сумма|количество|кол-во|число|год|возраст|стаж|уровень|степень|мест"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return measure.match(heading).hasMatch();
}

// The columns of a list that hold figures (an average, a year, a count): a measure by its
// heading, every value a number as a person writes one, none kept as text by a leading zero
// ("0125") or a sign.
QList<int> figureColumns(const QStringList &headers, const QList<QStringList> &rows)
{
    static const QRegularExpression figure(QStringLiteral("^(0|[1-9][0-9]{0,14})([.,][0-9]+)?$"));
    QList<int> out;
    for (int c = 0; c < headers.size(); ++c) {
        if (!measureHeading(headers.at(c)))
            continue;
        bool any = false, all = true;
        for (const QStringList &r : rows) {
            const QString t = r.value(c).trimmed();
            if (t.isEmpty())
                continue;
            any = true;
            if (!figure.match(t).hasMatch()) {
                all = false;
                break;
            }
        }
        if (any && all)
            out << c;
    }
    return out;
}

// A list's cell that holds a day as the list shows one: dd.MM.yyyy, with H:mm:ss (or H:mm)
// where a time of day was kept.
struct ListDate
{
    QDate day;
    QTime time;
    bool timed = false;
};

std::optional<ListDate> listDate(QStringView text)
{
    if (text.size() < 10)
        return std::nullopt;
    ListDate out;
    out.day = QDate::fromString(text.left(10), u"dd.MM.yyyy");
    if (!out.day.isValid())
        return std::nullopt;
    if (text.size() == 10)
        return out;
    if (text.at(10) != QLatin1Char(' '))
        return std::nullopt;
    const QStringView time = text.mid(11);
    out.time = QTime::fromString(time, u"H:mm:ss");
    if (!out.time.isValid())
        out.time = QTime::fromString(time, u"H:mm");
    out.timed = out.time.isValid();
    return out.timed ? std::optional<ListDate>(out) : std::nullopt;
}

// The columns of a list that hold dates: every value a day as the list shows one. True in
// timed for a column where some value keeps its time of day.
QList<int> dateColumns(const QStringList &headers, const QList<QStringList> &rows, QList<bool> *timed)
{
    QList<int> out;
    for (int c = 0; c < headers.size(); ++c) {
        bool any = false, all = true, withTime = false;
        for (const QStringList &r : rows) {
            const QString t = r.value(c).trimmed();
            if (t.isEmpty())
                continue;
            const std::optional<ListDate> d = listDate(t);
            if (!d) {
                all = false;
                break;
            }
            any = true;
            withTime = withTime || d->timed;
        }
        if (any && all) {
            out << c;
            *timed << withTime;
        }
    }
    return out;
}

} // namespace

QString PrintListTable(const QString &caption, const QStringList &headers, const QList<QStringList> &rows)
{
    SetStatusText(QStringLiteral("Идет печать списка..."));
    // A column as wide as its longest text on one line as the sheet is measured when it is
    // made legible (the heading's words do, it wraps), within bounds.
    QList<double> widths;
    for (int c = 0; c < headers.size(); ++c) {
        double longest = 0;
        for (const QString &word : headers.at(c).split(QLatin1Char(' ')))
            longest = std::max(longest, TextWidthUnits(word, 11, true));
        QSet<QString> seen;
        for (const QStringList &r : rows)
            if (const QString &t = r.value(c); !seen.contains(t)) {
                seen.insert(t);
                longest = std::max(longest, TextWidthUnits(t));
            }
        widths << std::clamp(std::ceil(longest) + 1, 6.0, 40.0);
    }
    // A date keeps a margin on each side, clear of the frame and the next column's text.
    QList<bool> timed;
    const QList<int> dates = dateColumns(headers, rows, &timed);
    for (int i = 0; i < dates.size(); ++i)
        widths[dates.at(i)] = std::max(widths.at(dates.at(i)), DateColumnWidth(11, timed.at(i)));
    if (widths.isEmpty())
        widths << 20;
    Workbook book;
    if (!StartForm(book, QStringLiteral("Печать списка"), QStringLiteral("печати списка")))
        return {};
    Worksheet &sheet = book.ActiveSheet();
    FormSheet f(sheet, widths);
    FormHeading(f, caption, today());
    // The count under the date, a number that says what it counts: after the rows it could
    // stand alone on the last pages, under nothing but their headings.
    const CellRange count(f.row(), 1, f.row(), f.columns());
    sheet.SetNumber(count.row1, 1, double(rows.size()));
    if (count.col2 > count.col1)
        sheet.Merge(count);
    sheet.SetNumberFormat(count, QStringLiteral("\"Всего строк: \"0"));
    sheet.SetHorizontalAlignment(count, xlHAlignLeft);
    f.table(headers, rows, {}, figureColumns(headers, rows));
    const int body = f.row() - int(rows.size()) + 1;
    // Phone numbers as typed, each cell on one line.
    for (int c = 0; c < headers.size(); ++c)
        if (headers.at(c).contains(QStringLiteral("Телефон")) && !rows.isEmpty())
            KeepOnOneLine(sheet, CellRange(body, c + 1, f.row(), c + 1));
    // Dates are dates, centred: the list's texts of them become the days they show.
    for (int c : dates) {
        for (int i = 0; i < rows.size(); ++i) {
            const std::optional<ListDate> d = listDate(rows.at(i).value(c).trimmed());
            if (!d)
                continue;
            if (d->timed)
                sheet.SetDateTime(body + i, c + 1, QDateTime(d->day, d->time, Qt::UTC));
            else
                sheet.SetDate(body + i, c + 1, d->day);
        }
        if (!rows.isEmpty())
            sheet.SetHorizontalAlignment(CellRange(body, c + 1, f.row(), c + 1), xlHAlignCenter);
    }
    // A window's title "Абитуриенты: Результат выборки" as a file name a person reads, not
    // with the colon a file name cannot hold made a "_".
    QString base = caption;
    base.replace(QStringLiteral(": "), QStringLiteral(" — "));
    return FinishForm(book, base, QStringLiteral("Печатная форма списка"));
}

namespace {

// "Очная" gives "очной формы обучения"; a name of another shape is quoted.
QString formOfStudy(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n.endsWith(QStringLiteral("ая")))
        return n.left(n.size() - 2) + QStringLiteral("ой формы обучения");
    return n.isEmpty() ? QStringLiteral("формы обучения") : QStringLiteral("формы обучения «") + name.trimmed() + QStringLiteral("»");
}

// A signatory as an order is signed: "И.О. Фамилия".
QString signatory(const QString &fam, const QString &name, const QString &otch)
{
    return (NameInitials(name, false) + NameInitials(otch, false) + QLatin1Char(' ') + fam.trimmed()).trimmed();
}

// A text across the whole width, left-aligned; its row takes the height of the lines it wraps
// into when the sheet is made legible.
void paragraph(Worksheet &sheet, FormSheet &f, const QString &text)
{
    f.centred(text);
    sheet.SetHorizontalAlignment(CellRange(f.row(), 1, f.row(), f.columns()), xlHAlignLeft);
}

// The enrolments the order lost after it was made, each with its day and what became of it,
// of those it does not enrol now in the kind they lost: a reprint says how it differs from
// the order printed before.
QStringList lostSince(qint64 orderId)
{
    QStringList out;
    for (const QVariantMap &l : QueryRows(QStringLiteral(
             "SELECT o.dOtm, o.idPrzTo, a.Fam, a.Name, a.Otch, a.RegN, b.Naim AS Kind, bt.Naim AS KindTo, pt.prikaz AS OrderTo, "
             "st.Naim AS SpecTo FROM OtmZach o JOIN Abit a ON a.ID = o.idAb LEFT JOIN Budget b ON b.ID = o.idBudget "
             "LEFT JOIN Budget bt ON bt.ID = o.idBudgetTo LEFT JOIN PrZach pt ON pt.ID = o.idPrzTo LEFT JOIN Spec st ON st.ID = pt.idSpec "
             "WHERE o.idPrz = ? AND NOT EXISTS (SELECT 1 FROM SpZach z WHERE z.idPrz = o.idPrz AND z.idAb = o.idAb "
             "AND IFNULL(z.idBudget,0) = IFNULL(o.idBudget,0) AND z.Abzach<>0) ORDER BY o.dOtm, o.ID"),
                                          {orderId})) {
        const QString day = dateOf(l, "dOtm");
        QString what;
        if (l.value(QStringLiteral("idPrzTo")).isNull())
            what = QStringLiteral("зачисление отменено приемной комиссией");
        else if (id(l, "idPrzTo") == orderId)
            what = QStringLiteral("переведен(а) по более высокому приоритету на вид финансирования «") + s(l, "KindTo").trimmed()
                + QStringLiteral("» этого приказа");
        else
            what = QStringLiteral("переведен(а) по более высокому приоритету в приказ № ") + s(l, "OrderTo").trimmed()
                + QStringLiteral(" (") + s(l, "SpecTo").trimmed() + QStringLiteral("), «") + s(l, "KindTo").trimmed()
                + QStringLiteral("»");
        out << nameOf(l) + QStringLiteral(" (рег. № ") + s(l, "RegN").trimmed() + QStringLiteral("), «") + s(l, "Kind").trimmed()
                + QStringLiteral("»") + (day.isEmpty() ? QStringLiteral(": ") : QStringLiteral(" — ") + day + QStringLiteral(": "))
                + what + QLatin1Char('.');
    }
    return out;
}

} // namespace

QString PrintOrderForm(qint64 orderId)
{
    SetStatusText(QStringLiteral("Идет создание печатной формы приказа..."));
    const QList<QVariantMap> found = QueryRows(QString::fromLatin1(orderSql) + QStringLiteral(" WHERE z.ID = ?"), {orderId});
    if (found.isEmpty())
        return {};
    const QVariantMap &o = found.first();
    const ZachMode mode = CurrentZachMode();

    // The enrolled, by kind of financing, in the order enrolment took them.
    const std::vector<KindOfList> kinds = rankedByKind(orderId, mode, true);
    QSqlQuery q(Db());
    QString head, secretary;
    if (RunQuery(q, QStringLiteral("SELECT FamIm, ImIm, OthIm, FamOtvet, ImOtvet, OthOtvet FROM Setting ORDER BY ID LIMIT 1")) && q.next()) {
        head = signatory(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        secretary = signatory(q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
    }

    Workbook book;
    if (!StartForm(book, QStringLiteral("Приказ о зачислении"), QStringLiteral("приказа о зачислении")))
        return {};
    const bool grounds = mode == ZachMode::Exams;
    const QList<double> widths = grounds ? QList<double>{5, 34, 9, 9, 33} : QList<double>{5, 52, 14, 14};
    Worksheet &sheet = book.ActiveSheet();
    FormSheet f(sheet, widths);
    const QString no = s(o, "prikaz").trimmed();
    FormHeading(f, QStringLiteral("ПРИКАЗ № ") + no + QStringLiteral(" от ") + dateOf(o, "dZach"));
    f.centred(QStringLiteral("О зачислении"), true, 12);
    f.skip();
    QString what = QStringLiteral("ПРИКАЗЫВАЮ: зачислить в число студентов 1 курса ") + formOfStudy(s(o, "FONaim"))
        + QStringLiteral(" по направлению подготовки ") + directionOf(o);
    QStringList details;
    if (!s(o, "ProfNaim").trimmed().isEmpty())
        details << QStringLiteral("профиль «") + s(o, "ProfNaim").trimmed() + QStringLiteral("»");
    if (!s(o, "StepNaim").trimmed().isEmpty())
        details << QStringLiteral("квалификация «") + s(o, "StepNaim").trimmed() + QStringLiteral("»");
    if (!details.isEmpty())
        what += QStringLiteral(" (") + details.join(QStringLiteral(", ")) + QLatin1Char(')');
    paragraph(sheet, f, what + QStringLiteral(" следующих лиц:"));

    // Each kind of financing is a list of its own; a page it runs onto starts with its name
    // and its column headings.
    QStringList headers{QStringLiteral("№"), QStringLiteral("Фамилия, имя, отчество"), QStringLiteral("Рег. №"),
                        totalHeading(mode), QStringLiteral("Основание зачисления")};
    if (!grounds)
        headers.removeLast();
    std::vector<PagedBlock> blocks;
    for (const KindOfList &k : kinds) {
        PagedBlock &block = blocks.emplace_back();
        block.first = f.row() + 1;
        kindTables(f, block, {k}, headers, [grounds](int n, const ListedRow &r) {
            QStringList cells{QString::number(n), r.name, r.regN, totalText(r), r.ground};
            if (!grounds)
                cells.removeLast();
            return cells;
        }, {0, 3});
        // The kind's name is the block's caption, not its table's lead-in: it goes once.
        PagedTable &table = block.tables.front();
        block.first = table.first;
        block.captionRows = table.heading - table.first;
        table.first = table.heading;
        block.last = f.row();
    }
    if (kinds.empty()) {
        f.skip();
        f.centred(QStringLiteral("Зачисленных по приказу нет."));
    }
    if (const QStringList lost = lostSince(orderId); !lost.isEmpty()) {
        f.skip();
        paragraph(sheet, f, QStringLiteral("Зачисление по приказу утратили после его издания (по состоянию на ")
                                + ShortDate(QDate::currentDate()) + QStringLiteral("):"));
        int n = 0;
        for (const QString &line : lost)
            paragraph(sheet, f, QString::number(++n) + QStringLiteral(". ") + line);
    }
    f.skip(2);
    for (const auto &[label, name] : {std::pair{QStringLiteral("Ректор"), head},
                                      std::pair{QStringLiteral("Ответственный секретарь приемной комиссии"), secretary}}) {
        f.skip();
        const int r = f.row();
        sheet.SetText(r, 1, label);
        sheet.Merge(CellRange(r, 1, r, 2));
        sheet.SetText(r, 3, QStringLiteral("____________ ") + name);
        sheet.Merge(CellRange(r, 3, r, f.columns()));
        sheet.SetHorizontalAlignment(CellRange(r, 3, r, f.columns()), xlHAlignRight);
        f.skip();
    }
    breakLists(sheet, blocks);
    return FinishForm(book, QStringLiteral("Приказ о зачислении №") + no, QStringLiteral("Печатная форма приказа"));
}

QString PrintDocumentForm(int docKind, qint64 docId)
{
    if (docKind == 26)
        return PrintOrderForm(docId);
    if (docKind != 19)
        return {};
    SetStatusText(QStringLiteral("Идет создание печатной формы ведомости..."));
    const QList<QVariantMap> v = QueryRows(QStringLiteral(
        "SELECT v.*, p.Naim AS PredmNaim, st.Naim AS StatusNaim, oc.Naim AS OCNaim, t.Naim AS TipNaim, b.Naim AS BZNaim"
        " FROM Vedom v LEFT JOIN Predm p ON p.ID = v.idPredm LEFT JOIN Status st ON st.ID = v.idStatus"
        " LEFT JOIN OC oc ON oc.ID = v.idOC LEFT JOIN TipsEx t ON t.ID = v.idTip LEFT JOIN BZ b ON b.ID = v.idBZ"
        " WHERE v.ID = ?"),
                                           {docId});
    if (v.isEmpty())
        return {};
    const QVariantMap &h = v.first();
    QStringList examiners;
    for (const QVariantMap &p : QueryRows(QStringLiteral("SELECT p.Fam, p.Name, p.Otch FROM PrV x JOIN Prepod p ON p.ID = x.idPrepod"
                                                         " WHERE x.idVedom = ? ORDER BY x.ID"),
                                          {docId}))
        examiners << SurnameInitials(s(p, "Fam"), s(p, "Name"), s(p, "Otch")).trimmed();
    QStringList directions;
    for (const QVariantMap &d : QueryRows(QStringLiteral("SELECT s.Code AS SpecCode, s.Naim AS SpecNaim FROM PRNAPR x"
                                                         " JOIN Spec s ON s.ID = x.idSpec WHERE x.idVedom = ? ORDER BY x.ID"),
                                          {docId}))
        directions << directionOf(d);

    Workbook book;
    if (!StartForm(book, QStringLiteral("Экзаменационная ведомость"), QStringLiteral("экзаменационной ведомости")))
        return {};
    FormSheet f(book.ActiveSheet(), {5, 9, 30, 8, 7, 10, 10, 10, 8, 12});
    const QString no = s(h, "nVedom").trimmed();
    FormHeading(f, QStringLiteral("ЭКЗАМЕНАЦИОННАЯ ВЕДОМОСТЬ № ") + no);
    f.line(QStringLiteral("Дисциплина:"), s(h, "PredmNaim"), 2);
    f.line(QStringLiteral("Вид испытания, форма:"), QStringList{s(h, "StatusNaim"), s(h, "TipNaim")}.join(QStringLiteral(", ")), 2);
    f.line(QStringLiteral("Система оценивания:"), s(h, "OCNaim"), 2);
    const QTime begin = DateTimeFromDb(h.value(QStringLiteral("tBegin"))).time();
    const QTime end = DateTimeFromDb(h.value(QStringLiteral("tEnd"))).time();
    QString when = dateOf(h, "dVedom");
    if (!h.value(QStringLiteral("tBegin")).isNull())
        when += QStringLiteral(", с ") + begin.toString(QStringLiteral("H:mm"));
    if (!h.value(QStringLiteral("tEnd")).isNull())
        when += QStringLiteral(" до ") + end.toString(QStringLiteral("H:mm"));
    f.line(QStringLiteral("Дата и время:"), when, 2);
    f.line(QStringLiteral("Экзаменаторы:"), examiners.join(QStringLiteral(", ")), 2);
    f.line(QStringLiteral("Направления:"), directions.join(QStringLiteral("; ")), 2);
    f.skip();
    QList<QStringList> rows;
    int n = 0;
    for (const QVariantMap &r : QueryRows(QStringLiteral(
             "SELECT e.Bilet, e.Ocenka, e.OcenkaAp, e.ProtocolAp, e.zpoint, a.RegN, a.nExlist, a.Fam, a.Name, a.Otch FROM Exam e"
             " JOIN Abit a ON a.ID = e.idAb WHERE e.idVedom = ?"
             " ORDER BY a.Fam COLLATE RU_NOCASE, a.Name COLLATE RU_NOCASE, a.Otch COLLATE RU_NOCASE, e.ID"),
                                          {docId}))
        rows << QStringList{QString::number(++n), s(r, "RegN").trimmed(), nameOf(r), s(r, "nExlist").trimmed(),
                            s(r, "Bilet"), s(r, "Ocenka"), PointText(r.value(QStringLiteral("OcenkaAp"))).trimmed(), s(r, "ProtocolAp").trimmed(),
                            s(r, "zpoint"), QString()};
    // The points for enrolment follow an appeal's score where there was one: its score and
    // protocol stand beside them, as the sheet's window shows them.
    f.table({QStringLiteral("№"), QStringLiteral("Рег. №"), QStringLiteral("Фамилия, имя, отчество"),
             QStringLiteral("Экз. лист"), QStringLiteral("Билет"), QStringLiteral("Оценка"), QStringLiteral("Балл апелляции"),
             QStringLiteral("№ протокола апелляции"), QStringLiteral("Баллы"), QStringLiteral("Подпись")},
            rows, {}, {0, 4, 5, 6, 8});
    // The protocol's number centred, away from the appeal's score right-aligned beside it:
    // "57" and "7" do not read as one figure.
    if (!rows.isEmpty())
        book.ActiveSheet().SetHorizontalAlignment(CellRange(f.row() - int(rows.size()) + 1, 8, f.row(), 8), xlHAlignCenter);
    f.skip();
    for (const QString &e : examiners.isEmpty() ? QStringList{QString()} : examiners)
        f.signature(QStringLiteral("Экзаменатор"), e);
    return FinishForm(book, QStringLiteral("Экзаменационная ведомость №") + no, QStringLiteral("Печатная форма ведомости"));
}
