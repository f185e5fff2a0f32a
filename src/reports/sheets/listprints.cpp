// The printouts over many applicants: the rating sheet, the recommended lists, a list as a
// window shows it, and the document window's exam sheet or enrolment order.

#include "reports/sheets/listprints.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "enrolment/zachlist.h"
#include "platform/messages.h"
#include "platform/status.h"
#include "platform/workbook.h"
#include "reports/common/formsheet.h"
#include "reports/common/printout.h"
#include "reports/forms/zayavtags.h"
#include "reports/sheets/ratingsheet.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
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

// The rows of an order's recommended list.
QList<QStringList> orderRows(qint64 orderId)
{
    QList<QStringList> rows;
    int n = 0;
    for (const QVariantMap &r : QueryRows(QStringLiteral(
             "SELECT z.Itogo, z.Abzach, a.RegN, a.Fam, a.Name, a.Otch, b.Naim AS BudgetNaim FROM SpZach z"
             " JOIN Abit a ON a.ID = z.idAb LEFT JOIN Budget b ON b.ID = z.idBudget WHERE z.idPrz = ?"
             " ORDER BY z.sort, z.ID"),
                                          {orderId}))
        rows << QStringList{QString::number(++n), s(r, "RegN").trimmed(), nameOf(r), s(r, "BudgetNaim"), s(r, "Itogo"),
                            DbBool(r.value(QStringLiteral("Abzach"))) ? QStringLiteral("зачислен(а)")
                                                                      : QStringLiteral("рекомендован(а)")};
    return rows;
}

const QStringList &orderHeaders()
{
    static const QStringList h{QStringLiteral("№"), QStringLiteral("Рег. №"), QStringLiteral("Фамилия, имя, отчество"),
                               QStringLiteral("Основа обучения"), QStringLiteral("Сумма баллов"), QStringLiteral("Отметка")};
    return h;
}
const QList<double> orderWidths{5, 9, 34, 22, 10, 15};

const char *const orderSql =
    "SELECT z.*, sp.Code AS SpecCode, sp.Naim AS SpecNaim, f.Naim AS FONaim, st.Naim AS StepNaim,"
    " pr.Naim AS ProfNaim FROM PrZach z LEFT JOIN Spec sp ON sp.ID = z.idSpec LEFT JOIN FO f ON f.ID = z.idFO"
    " LEFT JOIN Step st ON st.ID = z.idStep LEFT JOIN Profile pr ON pr.ID = z.idProf";

void orderBlock(FormSheet &f, const QVariantMap &o)
{
    f.line(QStringLiteral("Направление:"), directionOf(o), 2);
    if (!s(o, "ProfNaim").isEmpty())
        f.line(QStringLiteral("Профиль:"), s(o, "ProfNaim"), 2);
    f.line(QStringLiteral("Квалификация, форма:"),
           QStringList{s(o, "StepNaim"), s(o, "FONaim")}.join(QStringLiteral(", ")), 2);
    f.skip();
    f.table(orderHeaders(), orderRows(id(o, "ID")));
}

} // namespace

QString PrintSummarySheet()
{
    SetStatusText(QStringLiteral("Идет создание рейтинговой (сводной) ведомости..."));
    bool ok = true;
    const std::vector<RatingGroup> groups = ReadRating(Db(), &ok);
    if (!ok) {
        MsgError(QStringLiteral("Рейтинговая ведомость не составлена: файл данных не прочитан."));
        return {};
    }
    Workbook book;
    if (!StartForm(book, QStringLiteral("Рейтинговая ведомость"), QStringLiteral("рейтинговой ведомости")))
        return {};
    WriteRatingSheet(book, groups);
    return FinishForm(book, QStringLiteral("Рейтинговая ведомость"), QStringLiteral("Печатная форма рейтинговой ведомости"));
}

QString PrintZachLists()
{
    SetStatusText(QStringLiteral("Идет создание списков рекомендованных к зачислению..."));
    Workbook book;
    if (!StartForm(book, QStringLiteral("Списки рекомендованных к зачислению"), QStringLiteral("списков рекомендованных к зачислению")))
        return {};
    FormSheet f(book.ActiveSheet(), orderWidths);
    FormHeading(f, QStringLiteral("СПИСКИ РЕКОМЕНДОВАННЫХ К ЗАЧИСЛЕНИЮ"), today());
    const QList<QVariantMap> orders = QueryRows(QString::fromLatin1(orderSql) + QStringLiteral(" ORDER BY z.dZach, z.ID"));
    if (orders.isEmpty())
        f.centred(QStringLiteral("Приказов о зачислении нет."));
    for (const QVariantMap &o : orders) {
        f.centred(QStringLiteral("Приказ № ") + s(o, "prikaz").trimmed() + QStringLiteral(" от ") + dateOf(o, "dZach"), true, 12);
        orderBlock(f, o);
        f.skip();
    }
    return FinishForm(book, QStringLiteral("Списки рекомендованных к зачислению"),
                  QStringLiteral("Печатная форма списков рекомендованных к зачислению"));
}

QString PrintListTable(const QString &caption, const QStringList &headers, const QList<QStringList> &rows)
{
    SetStatusText(QStringLiteral("Идет печать списка..."));
    QList<double> widths;
    for (int c = 0; c < headers.size(); ++c) {
        qsizetype longest = headers.at(c).size();
        for (const QStringList &r : rows)
            longest = std::max(longest, r.value(c).size());
        widths << std::clamp(double(longest) + 2, 6.0, 40.0);
    }
    if (widths.isEmpty())
        widths << 20;
    Workbook book;
    if (!StartForm(book, QStringLiteral("Печать списка"), QStringLiteral("печати списка")))
        return {};
    FormSheet f(book.ActiveSheet(), widths);
    FormHeading(f, caption, today());
    f.table(headers, rows);
    f.line(QStringLiteral("Всего строк:"), QString::number(rows.size()), 1);
    return FinishForm(book, caption, QStringLiteral("Печатная форма списка"));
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
    QString initials;
    for (const QString &p : {name, otch})
        if (!p.trimmed().isEmpty())
            initials += p.trimmed().left(1) + QLatin1Char('.');
    return (initials + QLatin1Char(' ') + fam.trimmed()).trimmed();
}

// A text across the whole width, left-aligned, with the lines it wraps into.
void paragraph(Worksheet &sheet, FormSheet &f, const QString &text, double width)
{
    f.centred(text);
    const CellRange r(f.row(), 1, f.row(), f.columns());
    sheet.SetHorizontalAlignment(r, xlHAlignLeft);
    const int lines = int(text.size() / std::max(1.0, width * 0.95)) + 1;
    if (lines > 1)
        sheet.SetRowHeight(f.row(), 15.0 * lines + 2);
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

    // The enrolled rows in the order enrolment took them, grouped by kind of financing.
    struct Enrolled
    {
        QString regN, name;
        double total = 0;
        qint64 budget = 0;
    };
    std::unordered_map<qint64, Enrolled> rows;
    QSqlQuery q(Db());
    if (RunQuery(q, QStringLiteral("SELECT z.ID, a.RegN, a.Fam, a.Name, a.Otch, z.Itogo, a.SrBall, IFNULL(z.idBudget,0)"
                                   " FROM SpZach z JOIN Abit a ON a.ID = z.idAb WHERE z.idPrz = ? AND z.Abzach<>0"),
                 {orderId}))
        while (q.next())
            rows[q.value(0).toLongLong()] = {q.value(1).toString().trimmed(),
                                             FullName(q.value(2).toString(), q.value(3).toString(), q.value(4).toString()),
                                             q.value(mode == ZachMode::Exams ? 5 : 6).toDouble(), q.value(7).toLongLong()};
    std::vector<std::pair<qint64, QString>> kinds;
    if (RunQuery(q, QStringLiteral("SELECT ID, Naim FROM Budget ORDER BY sort, ID")))
        while (q.next())
            kinds.push_back({q.value(0).toLongLong(), q.value(1).toString().trimmed()});
    const std::vector<qint64> ranked = ZachListOrder(Db(), orderId, mode, ListOrder::Enrolment);
    QString head, secretary;
    if (RunQuery(q, QStringLiteral("SELECT FamIm, ImIm, OthIm, FamOtvet, ImOtvet, OthOtvet FROM Setting ORDER BY ID LIMIT 1")) && q.next()) {
        head = signatory(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        secretary = signatory(q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
    }

    Workbook book;
    if (!StartForm(book, QStringLiteral("Приказ о зачислении"), QStringLiteral("приказа о зачислении")))
        return {};
    const QList<double> widths{5, 44, 13, 14};
    double width = 0;
    for (double w : widths)
        width += w;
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
    paragraph(sheet, f, what + QStringLiteral(" следующих лиц:"), width);

    const QString totalHeading = mode == ZachMode::Exams ? QStringLiteral("Сумма баллов") : QStringLiteral("Средний балл");
    int listed = 0;
    for (const auto &[kind, kindName] : kinds) {
        std::vector<const Enrolled *> group;
        for (qint64 id : ranked)
            if (const auto r = rows.find(id); r != rows.end() && r->second.budget == kind)
                group.push_back(&r->second);
        if (group.empty())
            continue;
        f.skip();
        f.centred(kindName + QStringLiteral(" — ") + QString::number(group.size()) + QStringLiteral(" чел."), true);
        const int top = f.row() + 1;
        int r = top;
        const QStringList headers{QStringLiteral("№"), QStringLiteral("Фамилия, имя, отчество"), QStringLiteral("Рег. №"), totalHeading};
        for (int c = 0; c < headers.size(); ++c)
            sheet.SetText(top, c + 1, headers.at(c));
        const CellRange heading(top, 1, top, int(headers.size()));
        sheet.SetBold(heading);
        sheet.SetHorizontalAlignment(heading, xlHAlignCenter);
        for (const Enrolled *e : group) {
            ++r;
            sheet.SetNumber(r, 1, r - top);
            sheet.SetText(r, 2, e->name);
            sheet.SetText(r, 3, e->regN);
            sheet.SetNumber(r, 4, e->total);
        }
        sheet.SetWrapText(CellRange(top, 1, r, int(headers.size())));
        sheet.Select(CellRange(top, 1, r, int(headers.size())));
        XlBordersThin(sheet, false);
        f.skip(r - f.row());
        listed += int(group.size());
    }
    if (listed == 0) {
        f.skip();
        f.centred(QStringLiteral("Зачисленных по приказу нет."));
    }
    f.skip(2);
    for (const auto &[label, name] : {std::pair{QStringLiteral("Ректор"), head},
                                      std::pair{QStringLiteral("Ответственный секретарь приемной комиссии"), secretary}}) {
        f.skip();
        const int r = f.row();
        sheet.SetText(r, 1, label);
        sheet.Merge(CellRange(r, 1, r, 2));
        sheet.SetText(r, 3, QStringLiteral("____________ ") + name);
        sheet.Merge(CellRange(r, 3, r, 4));
        sheet.SetHorizontalAlignment(CellRange(r, 3, r, 4), xlHAlignRight);
        f.skip();
    }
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
    FormSheet f(book.ActiveSheet(), {5, 9, 34, 10, 8, 14, 9, 14});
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
             "SELECT e.Bilet, e.Ocenka, e.zpoint, a.RegN, a.nExlist, a.Fam, a.Name, a.Otch FROM Exam e"
             " JOIN Abit a ON a.ID = e.idAb WHERE e.idVedom = ? ORDER BY a.Fam, a.Name, a.Otch, e.ID"),
                                          {docId}))
        rows << QStringList{QString::number(++n), s(r, "RegN").trimmed(), nameOf(r), s(r, "nExlist").trimmed(),
                            s(r, "Bilet"), s(r, "Ocenka"), s(r, "zpoint"), QString()};
    f.table({QStringLiteral("№"), QStringLiteral("Рег. №"), QStringLiteral("Фамилия, имя, отчество"),
             QStringLiteral("Экз. лист"), QStringLiteral("Билет"), QStringLiteral("Оценка"), QStringLiteral("Баллы"),
             QStringLiteral("Подпись")},
            rows);
    f.skip();
    for (const QString &e : examiners.isEmpty() ? QStringList{QString()} : examiners)
        f.signature(QStringLiteral("Экзаменатор"), e);
    return FinishForm(book, QStringLiteral("Экзаменационная ведомость №") + no, QStringLiteral("Печатная форма ведомости"));
}
