// The printouts over many applicants: the rating sheet, the recommended lists, a list as a
// window shows it, and the document window's exam sheet or enrolment order.

#include "reports/applicantdocs.h"

#include "db/dbaccess.h"
#include "platform/status.h"
#include "platform/workbook.h"
#include "reports/formsheet.h"
#include "reports/printout.h"
#include "reports/zayavtags.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Field access goes through FieldText and FieldDate; id reads a field as a 64-bit integer, giving
// 0 when it is missing.
QString s(const QVariantMap &m, const char *field) { return FieldText(m, field); }
QString dateOf(const QVariantMap &m, const char *field) { return FieldDate(m, field); }
qint64 id(const QVariantMap &m, const char *field) { return m.value(QLatin1String(field)).toLongLong(); }
// A negative value marks missing points and prints as an empty cell; otherwise up to 15
// significant digits with a decimal comma, so 72.5 prints as "72,5".
QString number(double p) { return p < 0 ? QString() : QString::number(p, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')); }

QString nameOf(const QVariantMap &m) { return FullName(s(m, "Fam"), s(m, "Name"), s(m, "Otch")); }

QString directionOf(const QVariantMap &m)
{
    // Trimming the joined text drops the blank when the code is empty, leaving the name alone.
    return (s(m, "SpecCode").trimmed() + QLatin1Char(' ') + s(m, "SpecNaim")).trimmed();
}


// The subtitle of the list forms: an as-of phrase with today's short date.
QString today() { return QStringLiteral("по состоянию на ") + ShortDate(QDate::currentDate()); }

// The rows of an order's recommended list.
QList<QStringList> orderRows(qint64 orderId)
{
    QList<QStringList> rows;
    int n = 0;
    // One row per SpZach record of the order, numbered from 1 in sort then ID order; the left join
    // leaves the funding basis empty when a record has none, and the mark depends on the Abzach
    // flag read through DbBool.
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
    // Built once on first call; its six headers match the six widths of orderWidths.
    static const QStringList h{QStringLiteral("№"), QStringLiteral("Рег. №"), QStringLiteral("Фамилия, имя, отчество"),
                               QStringLiteral("Основа обучения"), QStringLiteral("Сумма баллов"), QStringLiteral("Отметка")};
    return h;
}
const QList<double> orderWidths{5, 9, 34, 22, 10, 15};

// Has no WHERE or ORDER BY, so callers append either an ordering for all orders or a filter on one
// order's ID.
const char *const orderSql =
    "SELECT z.*, sp.Code AS SpecCode, sp.Naim AS SpecNaim, f.Naim AS FONaim, st.Naim AS StepNaim,"
    " pr.Naim AS ProfNaim FROM PrZach z LEFT JOIN Spec sp ON sp.ID = z.idSpec LEFT JOIN FO f ON f.ID = z.idFO"
    " LEFT JOIN Step st ON st.ID = z.idStep LEFT JOIN Profile pr ON pr.ID = z.idProf";

void orderBlock(FormSheet &f, const QVariantMap &o)
{
    f.line(QStringLiteral("Направление:"), directionOf(o), 2);
    // The profile line appears only when the order has a profile.
    if (!s(o, "ProfNaim").isEmpty())
        f.line(QStringLiteral("Профиль:"), s(o, "ProfNaim"), 2);
    f.line(QStringLiteral("Квалификация, форма:"),
           QStringList{s(o, "StepNaim"), s(o, "FONaim")}.join(QStringLiteral(", ")), 2);
    f.skip();
    // The table takes the order's own ID, so its rows are the records of that order alone.
    f.table(orderHeaders(), orderRows(id(o, "ID")));
}

} // namespace

QList<RatingBlock> SummaryRating()
{
    // The best points of each applicant in each subject: an exam result or a certificate.
    QHash<QString, double> best;
    // Keys join applicant and subject IDs as "abit:predm"; a null maximum is skipped, and an
    // existing value only gives way to a higher one, so exam 60 and certificate 72 leave 72.
    auto keep = [&](qint64 abit, qint64 predm, const QVariant &v) {
        if (v.isNull())
            return;
        const QString key = QString::number(abit) + QLatin1Char(':') + QString::number(predm);
        best[key] = std::max(best.value(key, -1), v.toDouble());
    };
    for (const QVariantMap &r : QueryRows(QStringLiteral(
             "SELECT e.idAb, v.idPredm, MAX(e.zpoint) AS p FROM Exam e JOIN Vedom v ON v.ID = e.idVedom"
             " GROUP BY e.idAb, v.idPredm")))
        keep(id(r, "idAb"), id(r, "idPredm"), r.value(QStringLiteral("p")));
    for (const QVariantMap &r : QueryRows(QStringLiteral("SELECT idAb, idPredm, MAX(point) AS p FROM Svid GROUP BY idAb, idPredm")))
        keep(id(r, "idAb"), id(r, "idPredm"), r.value(QStringLiteral("p")));

    QList<RatingBlock> blocks;
    // Only directions that have subjects in SpPr are listed; the first ORDER BY term puts
    // directions without a code after those with one.
    for (const QVariantMap &spec : QueryRows(QStringLiteral(
             "SELECT DISTINCT s.ID, s.Code AS SpecCode, s.Naim AS SpecNaim FROM SpPr t JOIN Spec s ON s.ID = t.idSpec"
             " ORDER BY COALESCE(s.Code, '') = '', s.Code, s.Naim, s.ID"))) {
        RatingBlock b;
        b.direction = directionOf(spec);
        QList<qint64> subjectIds;
        // A subject listed twice for a direction is kept once, at its first place, so subjectIds
        // and b.subjects stay parallel.
        for (const QVariantMap &t : QueryRows(QStringLiteral("SELECT t.idPredm, p.Naim FROM SpPr t LEFT JOIN Predm p"
                                                             " ON p.ID = t.idPredm WHERE t.idSpec = ? ORDER BY t.sort, t.ID"),
                                              {id(spec, "ID")}))
            if (!subjectIds.contains(id(t, "idPredm"))) {
                subjectIds << id(t, "idPredm");
                b.subjects << s(t, "Naim");
            }
        // The applicants are those who named this direction in PriorSpec, once each however often
        // they named it.
        for (const QVariantMap &a : QueryRows(QStringLiteral(
                 "SELECT DISTINCT a.ID, a.RegN, a.Fam, a.Name, a.Otch FROM PriorSpec p JOIN Abit a ON a.ID = p.idAb"
                 " WHERE p.idSpec = ?"),
                                              {id(spec, "ID")})) {
            RatingBlock::Row row;
            row.regN = s(a, "RegN").trimmed();
            row.name = nameOf(a);
            for (qint64 subject : subjectIds) {
                // -1 marks a subject without points: it adds nothing to the total and prints
                // empty.
                const double p = best.value(QString::number(id(a, "ID")) + QLatin1Char(':') + QString::number(subject), -1);
                row.points << p;
                row.total += std::max(p, 0.0);
            }
            b.rows << row;
        }
        // Highest total first; equal totals go by locale-aware name, and the stable sort keeps
        // query order among equal names.
        std::stable_sort(b.rows.begin(), b.rows.end(), [](const RatingBlock::Row &x, const RatingBlock::Row &y) {
            if (x.total != y.total)
                return x.total > y.total;
            return x.name.localeAwareCompare(y.name) < 0;
        });
        // A direction nobody applied to produces no block.
        if (!b.rows.isEmpty())
            blocks << b;
    }
    return blocks;
}

QString PrintSummarySheet()
{
    // The status text is set before the queries run, so it shows while the rating is gathered.
    SetStatusText(QStringLiteral("Идет создание рейтинговой (сводной) ведомости..."));
    const QList<RatingBlock> blocks = SummaryRating();
    int subjects = 0;
    for (const RatingBlock &b : blocks)
        subjects = std::max(subjects, int(b.subjects.size()));
    // Number, registration number and name, then one width per subject of the widest block, then
    // the total: blocks with 3 and 4 subjects give 8 widths.
    QList<double> widths{5, 9, 32};
    for (int i = 0; i < subjects; ++i)
        widths << 12;
    widths << 10;
    Workbook book;
    // A failed StartForm ends the printout with an empty result.
    if (!StartForm(book, QStringLiteral("Рейтинговая ведомость"), QStringLiteral("рейтинговой ведомости")))
        return {};
    FormSheet f(book.ActiveSheet(), widths);
    FormHeading(f, QStringLiteral("РЕЙТИНГОВАЯ (СВОДНАЯ) ВЕДОМОСТЬ"), today());
    // With no blocks the sheet holds the heading and a notice alone.
    if (blocks.isEmpty())
        f.centred(QStringLiteral("Нет абитуриентов, подавших заявления на направления с вступительными испытаниями."));
    for (const RatingBlock &b : blocks) {
        f.centred(b.direction, true, 12);
        QStringList headers{QStringLiteral("№"), QStringLiteral("Рег. №"), QStringLiteral("Фамилия, имя, отчество")};
        headers += b.subjects;
        headers << QStringLiteral("Сумма баллов");
        QList<QStringList> rows;
        int n = 0;
        for (const RatingBlock::Row &r : b.rows) {
            // Rows are renumbered from 1 within each block, after the sort.
            QStringList cells{QString::number(++n), r.regN, r.name};
            for (double p : r.points)
                cells << number(p);
            cells << number(r.total);
            rows << cells;
        }
        f.table(headers, rows);
        f.skip();
    }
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
    // Orders go by enrolment date, then ID; each gets a heading with its number and date and then
    // its block.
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
        // Each width is the longest text in the column, header included, plus 2, kept within
        // 6..40: a 5-character header over a 50-character cell gives 40. r.value(c) yields an
        // empty string for a row shorter than the headers.
        qsizetype longest = headers.at(c).size();
        for (const QStringList &r : rows)
            longest = std::max(longest, r.value(c).size());
        widths << std::clamp(double(longest) + 2, 6.0, 40.0);
    }
    // A list without headers still gets one column of width 20 for the sheet.
    if (widths.isEmpty())
        widths << 20;
    Workbook book;
    if (!StartForm(book, QStringLiteral("Печать списка"), QStringLiteral("печати списка")))
        return {};
    FormSheet f(book.ActiveSheet(), widths);
    // The caller's caption heads the sheet and is passed on to FinishForm.
    FormHeading(f, caption, today());
    f.table(headers, rows);
    f.line(QStringLiteral("Всего строк:"), QString::number(rows.size()), 1);
    return FinishForm(book, caption, QStringLiteral("Печатная форма списка"));
}

QString PrintDocumentForm(int docKind, qint64 docId)
{
    // Kind 26 prints an enrolment order and kind 19 an exam sheet; any other kind returns an empty
    // result without opening a workbook.
    if (docKind == 26) {
        SetStatusText(QStringLiteral("Идет создание печатной формы приказа..."));
        const QList<QVariantMap> o = QueryRows(QString::fromLatin1(orderSql) + QStringLiteral(" WHERE z.ID = ?"), {docId});
        // An order ID that matches no row returns before a workbook is started.
        if (o.isEmpty())
            return {};
        Workbook book;
        if (!StartForm(book, QStringLiteral("Приказ о зачислении"), QStringLiteral("приказа о зачислении")))
            return {};
        FormSheet f(book.ActiveSheet(), orderWidths);
        // The trimmed order number goes into both the heading and the title given to FinishForm.
        const QString no = s(o.first(), "prikaz").trimmed();
        FormHeading(f, QStringLiteral("ПРИКАЗ № ") + no, QStringLiteral("от ") + dateOf(o.first(), "dZach") + QStringLiteral(" о зачислении"));
        orderBlock(f, o.first());
        // The note line appears only when the order has one.
        if (!s(o.first(), "Prim").isEmpty())
            f.line(QStringLiteral("Примечание:"), s(o.first(), "Prim"), 2);
        f.skip();
        // The signature line names the post and leaves the name empty.
        f.signature(QStringLiteral("Ректор"), QString());
        return FinishForm(book, QStringLiteral("Приказ о зачислении №") + no, QStringLiteral("Печатная форма приказа"));
    }
    if (docKind != 19)
        return {};
    SetStatusText(QStringLiteral("Идет создание печатной формы ведомости..."));
    // Left joins keep the sheet when a lookup is missing: the matching name just reads empty.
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
    // Examiners come in the order they were attached, each as surname with initials.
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
    // Eight widths for the eight table columns below.
    FormSheet f(book.ActiveSheet(), {5, 9, 34, 10, 8, 14, 9, 14});
    const QString no = s(h, "nVedom").trimmed();
    FormHeading(f, QStringLiteral("ЭКЗАМЕНАЦИОННАЯ ВЕДОМОСТЬ № ") + no);
    f.line(QStringLiteral("Дисциплина:"), s(h, "PredmNaim"), 2);
    f.line(QStringLiteral("Вид испытания, форма:"), QStringList{s(h, "StatusNaim"), s(h, "TipNaim")}.join(QStringLiteral(", ")), 2);
    f.line(QStringLiteral("Система оценивания:"), s(h, "OCNaim"), 2);
    // Both times are converted even when null, but each is added to the text only when its field
    // holds a value: a start of 9:00 and an end of 12:30 give the date followed by ", с 9:00 до
    // 12:30".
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
    // Examinees are sorted by surname, name and patronymic; the last cell is left empty for the
    // signature.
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
    // One signature line per examiner; with none, one line with an empty name still appears.
    for (const QString &e : examiners.isEmpty() ? QStringList{QString()} : examiners)
        f.signature(QStringLiteral("Экзаменатор"), e);
    return FinishForm(book, QStringLiteral("Экзаменационная ведомость №") + no, QStringLiteral("Печатная форма ведомости"));
}
