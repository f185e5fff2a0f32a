/*
 * Builds four printouts for one applicant: the card, the receipt for handed-in documents, the
 * individual exam sheet and the exam list. The first three start a spreadsheet form from its
 * template and fill a FormSheet section by section; the exam list is a Word document built in
 * code. Each printout loads the applicant's data once with LoadZayavData. Document and exam rows
 * are queried directly by the applicant's ID. Each printout returns whatever its finishing call
 * returns, and the spreadsheet forms return an empty string when the form cannot be started.
 */
#include "reports/forms/applicantdocs.h"

#include "platform/docx.h"
#include "platform/status.h"
#include "platform/workbook.h"
#include "reports/common/formsheet.h"
#include "reports/common/printout.h"
#include "reports/figures/reporttable.h"
#include "reports/forms/zayavtags.h"

#include "db/dbaccess.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Short wrappers that read one field of a query row by its name, as text or as a formatted date.
QString s(const QVariantMap &m, const char *field) { return FieldText(m, field); }
QString dateOf(const QVariantMap &m, const char *field) { return FieldDate(m, field); }

QString applicantName(const ZayavData &d)
{
    // The nominative full name, built from the surname, given name and patronymic fields of the
    // applicant's row.
    return FullName(s(d.abit, "Fam"), s(d.abit, "Name"), s(d.abit, "Otch"));
}

// Trimmed, because it appears both in headings and in the names of saved files.
QString regNumber(const ZayavData &d) { return s(d.abit, "RegN").trimmed(); }

// The genitive name the declension stored ("Получены от Иванова Ивана"); the nominative
// where none was stored.
QString genitiveName(const ZayavData &d)
{
    // Only the genitive surname decides which form is used: when it is blank, the whole nominative
    // name is printed, even if the given names were declined.
    const QString genitive = FullName(d.famRod, d.imRod, d.otchRod);
    return d.famRod.trimmed().isEmpty() ? applicantName(d) : genitive;
}

QString NoExamsText() { return QStringLiteral("Вступительных испытаний в экзаменационных ведомостях нет."); }

QString yesNo(bool b) { return b ? QStringLiteral("да") : QStringLiteral("нет"); }

QList<QVariantMap> documentsOf(qint64 abitId)
{
    // Every document of the applicant, with its kind's name. The LEFT JOIN keeps a document whose
    // kind row is missing, and its KindName is then null. Ordering by ID keeps the rows in the
    // same order on every print.
    return QueryRows(QStringLiteral("SELECT s.*, k.Naim AS KindName FROM SdDoc s LEFT JOIN Doc k ON k.ID = s.idDoc"
                                    " WHERE s.idAb = ? ORDER BY s.ID"),
                     {abitId});
}

QList<QVariantMap> examsOf(qint64 abitId)
{
    // One row per exam entry, joined to its exam sheet for the number, date and subject. The
    // ordering goes by sheet date and then by sheet ID, so sheets of the same day keep a fixed
    // order.
    return QueryRows(QStringLiteral(
                         "SELECT v.nVedom, v.dVedom, v.idPredm, p.Naim AS PredmNaim, st.Naim AS StatusNaim, e.Ocenka,"
                         " e.zpoint, e.OcenkaAp, e.ProtocolAp FROM Exam e JOIN Vedom v ON v.ID = e.idVedom"
                         " LEFT JOIN Predm p ON p.ID = v.idPredm LEFT JOIN Status st ON st.ID = v.idStatus"
                         " WHERE e.idAb = ? ORDER BY v.dVedom, v.ID"),
                     {abitId});
}

// The points after an appeal differ from the grade: the note says why, with its protocol.
QString appealNote(const QVariantMap &exam)
{
    // No note when neither the appeal grade nor the protocol is filled. An appeal grade without a
    // protocol gives the bare word.
    if (s(exam, "OcenkaAp").trimmed().isEmpty() && s(exam, "ProtocolAp").trimmed().isEmpty())
        return {};
    const QString protocol = s(exam, "ProtocolAp").trimmed();
    return protocol.isEmpty() ? QStringLiteral("апелляция") : QStringLiteral("апелляция, протокол № ") + protocol;
}

QString documentNumber(const QVariantMap &doc)
{
    // Series and number are joined by a space and the result is trimmed, so a blank series leaves
    // no leading space: series "" and number "123456" give "123456".
    return QStringList{s(doc, "sDoc").trimmed(), s(doc, "nDoc").trimmed()}.join(QLatin1Char(' ')).trimmed();
}

// An original handed back is no longer held: the card says so beside it.
QString documentKind(const QVariantMap &doc)
{
    // Four outcomes from two flags: copy or original, and whether it was handed back (Vidan).
    const bool copy = DbBool(doc.value(QStringLiteral("Copy")));
    if (!DbBool(doc.value(QStringLiteral("Vidan"))))
        return copy ? QStringLiteral("копия") : QStringLiteral("подлинник");
    return copy ? QStringLiteral("копия, выдана") : QStringLiteral("подлинник, выдан");
}

QString secretary(const ZayavData &d)
{
    // Empty when there is no settings row or the responsible person's surname is blank. Otherwise
    // the surname with initials, used under the signature lines.
    if (!d.hasSetting || s(d.setting, "FamOtvet").trimmed().isEmpty())
        return {};
    return SurnameInitials(s(d.setting, "FamOtvet"), s(d.setting, "ImOtvet"), s(d.setting, "OthOtvet")).trimmed();
}


} // namespace

QString PrintCard(qint64 abitId)
{
    SetStatusText(QStringLiteral("Идет создание печатной формы карточки абитуриента..."));
    const ZayavData d = LoadZayavData(abitId);
    Workbook book;
    if (!StartForm(book, QStringLiteral("Карточка абитуриента"), QStringLiteral("карточки абитуриента")))
        return {};
    // The labels' columns hold «Документ, удостоверяющий личность:» with a gap before its value.
    FormSheet f(book.ActiveSheet(), {5, 15, 15, 12, 12, 12, 11, 11});
    FormHeading(f, QStringLiteral("КАРТОЧКА АБИТУРИЕНТА"), QStringLiteral("Регистрационный № ") + regNumber(d));
    f.line(QStringLiteral("Фамилия, имя, отчество:"), applicantName(d), 3);
    f.dateLine(QStringLiteral("Дата регистрации:"), DateFromDb(d.abit.value(QStringLiteral("dReg"))), 3);
    f.dateLine(QStringLiteral("Дата рождения:"), DateFromDb(d.abit.value(QStringLiteral("dBirth"))), 3);
    f.line(QStringLiteral("Место рождения:"), s(d.abit, "mBirth"), 3);
    // A null sex leaves the value blank. A true flag prints female, false prints male.
    f.line(QStringLiteral("Пол:"), d.abit.value(QStringLiteral("pol")).isNull() ? QString()
                                   : DbBool(d.abit.value(QStringLiteral("pol"))) ? QStringLiteral("женский")
                                                                                 : QStringLiteral("мужской"), 3);
    f.line(QStringLiteral("Гражданство:"), s(d.abit, "Gr"), 3);
    f.line(QStringLiteral("Адрес проживания:"), s(d.abit, "Adr"), 3);
    // Blank entries are filtered out before joining, so a phone without an e-mail prints with no
    // trailing ", ".
    f.line(QStringLiteral("Телефон, эл. почта:"),
           QStringList{s(d.abit, "Tel").trimmed(), s(d.abit, "email").trimmed()}.filter(QRegularExpression(QStringLiteral("\\S"))).join(QStringLiteral(", ")), 3);
    // Three phones and an e-mail would be drawn too small to read: they wrap below 8 points.
    KeepOnOneLine(book.ActiveSheet(), CellRange(f.row(), 4, f.row(), f.columns()));
    // An unknown level or year leaves no comma behind: "2026", not ", 2026".
    f.line(QStringLiteral("Образование:"),
           QStringList{d.bzName.trimmed(), s(d.abit, "yearBZ").trimmed()}.filter(QRegularExpression(QStringLiteral("\\S"))).join(QStringLiteral(", ")), 3);
    f.line(QStringLiteral("Документ об образовании:"),
           d.hasEduDoc ? s(d.eduDoc, "KindName") + QLatin1Char(' ') + documentNumber(d.eduDoc) : QString(), 3);
    f.line(QStringLiteral("Документ, удостоверяющий личность:"),
           d.hasIdDoc ? s(d.idDoc, "KindName") + QLatin1Char(' ') + documentNumber(d.idDoc) : QString(), 3);
    f.line(QStringLiteral("Иностранные языки:"), d.languages.join(QStringLiteral(", ")), 3);
    f.line(QStringLiteral("Льгота:"), d.privName, 3);
    // The dormitory flag is always printed as yes or no, so a null value reads as no.
    f.line(QStringLiteral("Нуждается в общежитии:"), yesNo(DbBool(d.abit.value(QStringLiteral("Obch")))), 3);
    // An average as every printout writes it: a number with two decimals, "3,00" beside "3,47".
    if (const QVariant average = d.abit.value(QStringLiteral("SrBall")); PrintText(average).trimmed().isEmpty())
        f.line(QStringLiteral("Средний балл аттестата:"), QString(), 3);
    else
        f.numberLine(QStringLiteral("Средний балл аттестата:"), RoundHalfUp(average.toDouble(), 2), 3, QStringLiteral("0.00"));
    f.line(QStringLiteral("Отец:"), s(d.abit, "DadFIO"), 3);
    f.line(QStringLiteral("Мать:"), s(d.abit, "MomFIO"), 3);

    f.skip();
    f.centred(QStringLiteral("Направления подготовки (по приоритету)"), true);
    QList<QStringList> apps;
    int n = 0;
    // Numbered from 1 in the order of d.applications, and each row is rebuilt from that
    // application's code, name, profile, level, form and basis.
    for (const ZayavApplication &a : d.applications)
        apps << QStringList{QString::number(++n), (a.code + QLatin1Char(' ') + a.name).trimmed(), a.profile, a.step, a.form, a.budget};
    f.table({QStringLiteral("№"), QStringLiteral("Направление (специальность)"), QStringLiteral("Профиль"),
             QStringLiteral("Квалификация"), QStringLiteral("Форма"), QStringLiteral("Основа")},
            apps, {1, 3, 1, 1, 1, 1}, {0});

    f.skip();
    f.centred(QStringLiteral("Результаты ЕГЭ и олимпиад"), true);
    QList<QStringList> certs;
    for (const ZayavCertificate &c : d.certificates)
        certs << QStringList{c.subject, PointText(c.point), c.kind, CertificateDataCell(c).trimmed()};
    // A certificate's number and day take their line ("Номер: 77-00123451 дата выдачи:
    // 15.06.2026"), a subject's name the narrower one: a row is one line high for one line.
    f.table({QStringLiteral("Предмет"), QStringLiteral("Балл"), QStringLiteral("Форма"), QStringLiteral("Свидетельство")},
            certs, {2, 1, 1, 4}, {1}, {}, {PointFormat()});

    f.skip();
    f.centred(QStringLiteral("Вступительные испытания"), true);
    QList<QStringList> exams;
    for (const QVariantMap &e : examsOf(abitId))
        exams << QStringList{s(e, "PredmNaim"), s(e, "StatusNaim"), dateOf(e, "dVedom"), s(e, "nVedom"),
                             s(e, "Ocenka"), s(e, "zpoint"), appealNote(e)};
    // With no exam entries, a sentence takes the place of an empty table.
    if (exams.isEmpty())
        f.centred(NoExamsText());
    else
        f.table({QStringLiteral("Предмет"), QStringLiteral("Вид"), QStringLiteral("Дата"), QStringLiteral("Ведомость"),
                 QStringLiteral("Оценка"), QStringLiteral("Баллы"), QStringLiteral("Примечание")},
                exams, {2, 1, 1, 1, 1, 1, 1}, {4, 5}, {2});

    f.skip();
    f.centred(QStringLiteral("Документы"), true);
    QList<QStringList> docs;
    for (const QVariantMap &doc : documentsOf(abitId))
        docs << QStringList{s(doc, "KindName"), documentNumber(doc), dateOf(doc, "dDoc"), documentKind(doc)};
    f.table({QStringLiteral("Документ"), QStringLiteral("Серия, номер"), QStringLiteral("Дата"), QStringLiteral("Вид")},
            docs, {4, 2, 1, 1}, {}, {2});
    // Page breaks are set only after every section is written, since they depend on the final
    // rows.
    f.breakIntoPages();
    // The saved file is named by the registration number, so each applicant's card has its own
    // name.
    return FinishForm(book, QStringLiteral("Карточка абитуриента №") + regNumber(d),
                  QStringLiteral("Печатная форма карточки абитуриента"));
}

QString PrintReceipt(qint64 abitId)
{
    SetStatusText(QStringLiteral("Идет создание печатной формы расписки..."));
    const ZayavData d = LoadZayavData(abitId);
    Workbook book;
    if (!StartForm(book, QStringLiteral("Расписка"), QStringLiteral("расписки")))
        return {};
    FormSheet f(book.ActiveSheet(), {5, 30, 16, 12, 14, 8});
    FormHeading(f, QStringLiteral("РАСПИСКА"), QStringLiteral("в приеме документов"));
    f.line(QStringLiteral("Получены от:"), genitiveName(d), 2);
    f.line(QStringLiteral("Регистрационный №:"), regNumber(d), 2);
    f.skip();
    f.centred(QStringLiteral("следующие документы:"));
    QList<QStringList> docs;
    // items counts every copy handed in, and originals counts only those that are not copies.
    // Copies are derived as their difference.
    int n = 0, items = 0, originals = 0;
    for (const QVariantMap &doc : documentsOf(abitId)) {
        const bool copy = DbBool(doc.value(QStringLiteral("Copy")));
        // A document handed in several times over (photographs) counts as many.
        const int count = std::max(1, doc.value(QStringLiteral("cDoc")).toInt());
        items += count;
        originals += copy ? 0 : count;
        docs << QStringList{QString::number(++n), s(doc, "KindName"), documentNumber(doc), dateOf(doc, "dDoc"),
                            copy ? QStringLiteral("копия") : QStringLiteral("подлинник"), QString::number(count)};
    }
    f.table({QStringLiteral("№"), QStringLiteral("Документ"), QStringLiteral("Серия, номер"), QStringLiteral("Дата"),
             QStringLiteral("Подлинник/копия"), QStringLiteral("Кол-во")},
            docs, {}, {0, 5}, {3});
    f.skip();
    // For example, two originals and three copies print "5 (подлинников 2, копий 3)".
    f.line(QStringLiteral("Всего документов:"),
           QStringLiteral("%1 (подлинников %2, копий %3)").arg(items).arg(originals).arg(items - originals), 2);
    f.skip();
    f.signature(QStringLiteral("Документы принял:"), secretary(d));
    // The documents were received on the day of registration, not the day of printing.
    const QDate received = DateFromDb(d.abit.value(QStringLiteral("dReg")));
    // When the registration date is missing or invalid, the print day is used instead.
    f.datedSignature(QStringLiteral("Дата:"), received.isValid() ? received : QDate::currentDate(), QString());
    return FinishForm(book, QStringLiteral("Расписка №") + regNumber(d), QStringLiteral("Печатная форма расписки"));
}

QString PrintIndividualSheet(qint64 abitId)
{
    SetStatusText(QStringLiteral("Идет создание индивидуальной экзаменационной ведомости..."));
    const ZayavData d = LoadZayavData(abitId);
    Workbook book;
    if (!StartForm(book, QStringLiteral("Индивидуальная ведомость"), QStringLiteral("индивидуальной ведомости")))
        return {};
    FormSheet f(book.ActiveSheet(), {5, 24, 14, 11, 11, 10, 9, 16});
    FormHeading(f, QStringLiteral("ИНДИВИДУАЛЬНАЯ ЭКЗАМЕНАЦИОННАЯ ВЕДОМОСТЬ"));
    f.line(QStringLiteral("Абитуриент:"), applicantName(d), 2);
    f.line(QStringLiteral("Рег. №, экз. лист №:"), regNumber(d) + QStringLiteral(", ") + s(d.abit, "nExlist").trimmed(), 2);
    // Only the first application's direction is shown. With no applications the line is left out.
    if (!d.applications.isEmpty()) {
        const ZayavApplication &a = d.applications.first();
        f.line(QStringLiteral("Направление:"), (a.code + QLatin1Char(' ') + a.name).trimmed(), 2);
    }
    f.skip();
    QList<QStringList> rows;
    int n = 0;
    double total = 0;
    bool scored = false; // a sum of no scores is no score of 0
    for (const QVariantMap &e : examsOf(abitId)) {
        total += e.value(QStringLiteral("zpoint")).toDouble();
        scored = scored || !s(e, "zpoint").trimmed().isEmpty();
        rows << QStringList{QString::number(++n), s(e, "PredmNaim"), s(e, "StatusNaim"), dateOf(e, "dVedom"),
                            s(e, "nVedom"), s(e, "Ocenka"), s(e, "zpoint"), appealNote(e)};
    }
    if (rows.isEmpty()) {
        f.centred(NoExamsText());
    } else {
        f.table({QStringLiteral("№"), QStringLiteral("Предмет"), QStringLiteral("Вид испытания"), QStringLiteral("Дата"),
                 QStringLiteral("Ведомость №"), QStringLiteral("Оценка"), QStringLiteral("Баллы"), QStringLiteral("Примечание")},
                rows, {}, {0, 5, 6}, {3});
        if (scored)
            f.numberLine(QStringLiteral("Сумма баллов:"), total, 5);
        else
            f.line(QStringLiteral("Сумма баллов:"), QString(), 5);
    }
    f.skip();
    f.signature(QStringLiteral("Ответственный секретарь приемной комиссии:"), secretary(d));
    return FinishForm(book, QStringLiteral("Индивидуальная ведомость №") + regNumber(d),
                  QStringLiteral("Печатная форма индивидуальной ведомости"));
}

// Unlike the spreadsheet forms, this one uses no template: the paragraphs and the table are added
// to a DocxDocument in order and saved at the end.
QString PrintExamList(qint64 abitId)
{
    SetStatusText(QStringLiteral("Идет создание экзаменационного листа..."));
    const ZayavData d = LoadZayavData(abitId);
    DocxDocument doc;
    DocxDocument::ParagraphStyle centre;
    centre.align = DocxDocument::Align::Center;
    DocxDocument::ParagraphStyle title = centre;
    title.bold = true;
    title.size = 16;
    title.spaceAfter = 12;
    const QString inst = InstitutionName();
    // The institution's line is written only when a name is set, so no empty first paragraph
    // appears.
    if (!inst.isEmpty())
        doc.AddParagraph(inst, centre);
    const QString number = s(d.abit, "nExlist").trimmed();
    doc.AddParagraph(QStringLiteral("ЭКЗАМЕНАЦИОННЫЙ ЛИСТ № ") + number, title);
    // Each labelled line is one paragraph: the label plain, the value bold.
    auto line = [&](const QString &label, const QString &value) {
        doc.AddParagraphParts({{label, false}, {value, true}}, DocxDocument::ParagraphStyle());
    };
    line(QStringLiteral("Фамилия, имя, отчество: "), applicantName(d));
    line(QStringLiteral("Регистрационный номер: "), regNumber(d));
    QStringList directions;
    // Every application is listed: code and name, with the form of study in parentheses when it is
    // known. The entries are joined with "; ".
    for (const ZayavApplication &a : d.applications)
        directions << (a.code + QLatin1Char(' ') + a.name).trimmed() + (a.form.isEmpty() ? QString() : QStringLiteral(" (") + a.form + QLatin1Char(')'));
    line(QStringLiteral("Направления подготовки: "), directions.join(QStringLiteral("; ")));
    doc.AddParagraph(QString());

    // The entrance tests taken here, with the results already in the exam sheets.
    // Subjects tested without being an entrance test of the applications follow in the
    // order of the exam sheets, the same on every print.
    QHash<QString, QVariantMap> results;
    // The list starts with the tests of the applications in their own order. Results are keyed by
    // subject name, so when a subject was sat twice the later sheet in date order overwrites the
    // earlier one.
    QStringList subjects = d.tests;
    for (const QVariantMap &e : examsOf(abitId)) {
        results.insert(s(e, "PredmNaim"), e);
        if (!subjects.contains(s(e, "PredmNaim")))
            subjects << s(e, "PredmNaim");
    }
    QList<QStringList> rows{{QStringLiteral("№"), QStringLiteral("Вступительное испытание"), QStringLiteral("Дата"),
                             QStringLiteral("Оценка (баллы)"), QStringLiteral("Подпись экзаменатора")}};
    int n = 0;
    for (const QString &subject : subjects) {
        // A test with no result gives an empty map, so its date and grade cells stay blank for the
        // examiner to fill.
        const QVariantMap e = results.value(subject);
        // A grade given as the points themselves is written once.
        QString grade = s(e, "Ocenka").trimmed();
        const QString pts = s(e, "zpoint").trimmed();
        if (grade.isEmpty())
            grade = pts;
        else if (const QString appeal = appealNote(e); !appeal.isEmpty())
            grade += QStringLiteral(" (") + (pts.isEmpty() ? appeal : pts + QStringLiteral(", ") + appeal) + QLatin1Char(')');
        else if (!pts.isEmpty() && grade != pts
                 && QString(grade).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() != e.value(QStringLiteral("zpoint")).toDouble())
            grade += QStringLiteral(" (") + pts + QLatin1Char(')');
        rows << QStringList{QString::number(++n), subject, dateOf(e, "dVedom"), grade, QString()};
    }
    DocxDocument::TableStyle ts;
    // Five widths, one for each column of the header row above.
    ts.widths = {1.0, 6.5, 2.5, 3.0, 4.0};
    doc.AddTable(rows, ts);
    doc.AddParagraph(QString());
    line(QStringLiteral("Ответственный секретарь приемной комиссии: "), QStringLiteral("_______________ ") + secretary(d));
    // The date of issue is the day of printing, unlike the receipt, which takes the registration
    // date.
    line(QStringLiteral("Дата выдачи: "), ShortDate(QDate::currentDate()));

    // Named by the exam list number, or by the registration number when that is blank. The lambda
    // saves the document to the chosen path and passes the failure reason through why.
    return FinishFilePrintout(QStringLiteral("Экзаменационный лист №") + (number.isEmpty() ? regNumber(d) : number),
                              QStringLiteral(".docx"), [&](const QString &path, QString *why) { return doc.Save(path, why); },
                              PrintoutTexts{QStringLiteral("Печатная форма экзаменационного листа")});
}
