/*
 * Gathers one applicant's data for the application form and turns each template tag into a cell
 * value. LoadZayavData runs its queries through QueryRows: the applicant, the genitive name, the
 * settings, the documents, languages, applications, certificates and entrance tests, and then the
 * chosen application with its enrolment order. It collects them all into one ZayavData.
 * ZayavTagValue reads only that struct and maps a tag to text, a date, a number or an anchor for a
 * list, while the cell helpers build the texts of list rows. Values that must stay text get a
 * leading apostrophe, and most empty values become a single space.
 */
#include "reports/forms/zayavtags.h"

#include "db/applicantname.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "enrolment/yearplacement.h"
#include "enrolment/zachlist.h"
#include "platform/workbook.h"
#include "reports/common/xlhelpers.h"

#include <QSqlQuery>
#include <QSet>
#include <QSqlRecord>

#include <algorithm>

namespace {

// A short alias so that the queries below read as rows(sql, params).
QList<QVariantMap> rows(const QString &sql, const QVariantList &params) { return QueryRows(sql, params); }

QString str(const QVariantMap &m, const char *field);

} // namespace

// Parameters are bound in order to the ? marks. A failed prepare or exec returns an empty list,
// the same as a query with no rows. Each row becomes a map keyed by field name, so aliases such as
// BZNaim become keys.
QList<QVariantMap> QueryRows(const QString &sql, const QVariantList &params)
{
    QList<QVariantMap> out;
    QSqlQuery q(Db());
    if (!q.prepare(sql))
        return out;
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec())
        return out;
    while (q.next()) {
        QVariantMap m;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i), r.value(i));
        out << m;
    }
    return out;
}

namespace {

QString str(const QVariantMap &m, const char *field)
{
    // A NULL field and a field missing from the map both give "".
    const QVariant v = m.value(QLatin1String(field));
    return v.isNull() ? QString() : v.toString();
}

bool filled(const QString &s) { return !s.trimmed().isEmpty(); }

// A single space rather than "": writeText clears a cell for an empty value but writes this space.
const QString Blank = QStringLiteral(" ");

QString orBlank(const QString &s) { return s.isEmpty() ? Blank : s; }

// A case-insensitive substring match, so a kind "Паспорт гражданина" matches u"паспорт".
bool kindMatches(const QString &kind, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *w : words)
        if (kind.contains(QString::fromUtf16(w), Qt::CaseInsensitive))
            return true;
    return false;
}

// A missing or NULL field gives 0.
qint64 idOf(const QVariantMap &m, const char *field) { return m.value(QLatin1String(field)).toLongLong(); }

// A value that converts to a double is printed with up to 15 significant digits and a decimal
// comma: 4.5 gives "4,5" and 80 gives "80". A value that does not convert keeps its own text, and
// NULL gives "".
QString numberText(const QVariant &v)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return v.toString();
    return QString::number(d, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// Returns the text between the first '<' and the next '>': "Дата <ЧИСЛО>" gives "ЧИСЛО". No '<',
// no '>' after it, or "<>" all give "", which callers read as "no tag".
QString TagName(const QString &text)
{
    const int open = text.indexOf(QLatin1Char('<'));
    if (open < 0)
        return {};
    const int close = text.indexOf(QLatin1Char('>'), open + 1);
    if (close < 0)
        return {};
    return text.mid(open + 1, close - open - 1);
}

// Only "\r\n" pairs become a space; a lone "\n" or "\r" is kept.
QString Flat(const QString &text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return s;
}

// The surname is always followed by a space, even when the name and patronymic are both empty.
QString SurnameInitials(const QString &fam, const QString &name, const QString &otch)
{
    QString s = Flat(fam) + Blank;
    // An initial for each word of a name of two (Тхи Лан: Т.Л.), not for a blank it may start with.
    if (filled(name))
        s += NameInitials(name, false);
    if (filled(otch))
        s += NameInitials(otch, false);
    return s;
}

// An invalid date gives "".
QString ShortDate(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString(); }

QString PointText(const QVariant &point) { return numberText(point); }

// A spreadsheet number format with one or two decimals: 4 shows as 4.0 and 4.25 as 4.25.
QString PointFormat() { return QStringLiteral("0.0#"); }

ZayavData LoadZayavData(qint64 abitId, qint64 applicationId)
{
    ZayavData d;
    d.abitId = abitId;
    const auto abit = rows(QStringLiteral("SELECT a.*, b.Naim AS BZNaim, p.Naim AS PrivNaim FROM Abit a"
                                          " LEFT JOIN BZ b ON b.ID = a.idBZ LEFT JOIN Priv p ON p.ID = a.idPriv"
                                          " WHERE a.ID = ?"),
                           {abitId});
    // When the applicant is not found, found stays false and d.abit stays empty; the queries below
    // still run with the same id.
    if (!abit.isEmpty()) {
        d.found = true;
        d.abit = abit.first();
        d.bzName = str(d.abit, "BZNaim");
        d.privName = str(d.abit, "PrivNaim");
    }
    // Only the first PADEG row by ID is used; with none, hasPadeg stays false and the name tags
    // become blank.
    const auto padeg = rows(QStringLiteral("SELECT FamARod, ImARod, OtchARod FROM PADEG WHERE IDAb = ? ORDER BY ID"), {abitId});
    if (!padeg.isEmpty()) {
        d.hasPadeg = true;
        d.famRod = str(padeg.first(), "FamARod");
        d.imRod = str(padeg.first(), "ImARod");
        d.otchRod = str(padeg.first(), "OtchARod");
    }
    // Only the first settings row by ID is read.
    const auto setting = rows(QStringLiteral("SELECT * FROM Setting ORDER BY ID LIMIT 1"), {});
    if (!setting.isEmpty()) {
        d.hasSetting = true;
        d.setting = setting.first();
    }

    // Documents: the first identity document; the latest education document.
    const auto docs = rows(QStringLiteral("SELECT s.*, k.Naim AS KindName FROM SdDoc s LEFT JOIN Doc k ON k.ID = s.idDoc"
                                          " WHERE s.idAb = ? ORDER BY s.ID"),
                           {abitId});
    QDate eduDate;
    // Documents are taken in ID order. The identity document is the first whose kind matches. An
    // education document replaces the one already held when none is held yet, or when its own date
    // is valid and the held date is invalid or earlier. A later-dated diploma therefore replaces
    // an earlier certificate, while an undated document never replaces one already held.
    for (const QVariantMap &doc : docs) {
        const QString kind = str(doc, "KindName");
        if (!d.hasIdDoc && kindMatches(kind, {u"паспорт", u"личност", u"удост"})) {
            d.hasIdDoc = true;
            d.idDoc = doc;
        }
        if (kindMatches(kind, {u"аттестат", u"диплом"})) {
            const QDate when = DateFromDb(doc.value(QStringLiteral("dDoc")));
            if (!d.hasEduDoc || (when.isValid() && (!eduDate.isValid() || when > eduDate))) {
                d.hasEduDoc = true;
                d.eduDoc = doc;
                eduDate = when;
            }
        }
        // The benefit document is the first one with its lgota flag set; only its kind name is
        // kept.
        if (!d.hasBenefitDoc && DbBool(doc.value(QStringLiteral("lgota")))) {
            d.hasBenefitDoc = true;
            d.benefitDocKind = kind;
        }
    }

    for (const QVariantMap &l : rows(QStringLiteral("SELECT i.Naim FROM YazAb y LEFT JOIN InYaz i ON i.ID = y.idInYaz"
                                                     " WHERE y.idAb = ? ORDER BY y.ID"),
                                      {abitId}))
        d.languages << Flat(str(l, "Naim"));

    const QDate reg = DateFromDb(d.abit.value(QStringLiteral("dReg")));
    // Without a valid registration date the year is "0", which below leaves only the tests without
    // a year.
    d.regYear = reg.isValid() ? QString::number(reg.year()) : QStringLiteral("0");

    // Applications come in Sort then ID order; this order sets their rows on the form and the
    // fallback choice below.
    for (const QVariantMap &a : rows(QStringLiteral(
             "SELECT p.ID, p.idSpec, p.idFO, p.idStep, p.idProf, p.idBudget, s.Code, s.Naim AS SpecNaim,"
             " b.Naim AS BudgetNaim, f.Naim AS FONaim, pr.Naim AS ProfNaim, st.Naim AS StepNaim"
             " FROM PriorSpec p LEFT JOIN Spec s ON s.ID = p.idSpec LEFT JOIN Budget b ON b.ID = p.idBudget"
             " LEFT JOIN FO f ON f.ID = p.idFO LEFT JOIN Profile pr ON pr.ID = p.idProf"
             " LEFT JOIN Step st ON st.ID = p.idStep WHERE p.idAb = ? ORDER BY p.Sort, p.ID"),
                                      {abitId})) {
        ZayavApplication app;
        app.id = idOf(a, "ID");
        app.idSpec = idOf(a, "idSpec");
        app.idFO = idOf(a, "idFO");
        app.idStep = idOf(a, "idStep");
        app.idProf = idOf(a, "idProf");
        app.idBudget = idOf(a, "idBudget");
        app.code = Flat(str(a, "Code"));
        app.name = Flat(str(a, "SpecNaim"));
        app.budget = Flat(str(a, "BudgetNaim"));
        app.form = Flat(str(a, "FONaim"));
        app.profile = Flat(str(a, "ProfNaim"));
        app.step = Flat(str(a, "StepNaim"));
        d.applications << app;
    }

    for (const QVariantMap &c : rows(QStringLiteral("SELECT v.*, p.Naim AS PredmNaim, t.Sokr AS TipSokr FROM Svid v"
                                                     " LEFT JOIN Predm p ON p.ID = v.idPredm"
                                                     " LEFT JOIN TipsEx t ON t.ID = v.idTip WHERE v.idAb = ? ORDER BY v.ID"),
                                      {abitId})) {
        ZayavCertificate cert;
        cert.subject = Flat(str(c, "PredmNaim"));
        cert.kind = Flat(str(c, "TipSokr"));
        // The point and the olympiad fields stay raw variants, so a NULL stays distinguishable
        // from 0.
        cert.point = c.value(QStringLiteral("point"));
        cert.urOlimp = c.value(QStringLiteral("UrOlimp"));
        cert.stepDipl = c.value(QStringLiteral("StepDipl"));
        cert.seria = Flat(str(c, "seria"));
        cert.num = Flat(str(c, "num"));
        cert.date = DateFromDb(c.value(QStringLiteral("date")));
        d.certificates << cert;
    }

    // Entrance tests of the applications: those of the registration year, and those
    // without a year whose subject has no test of that year; subjects with a certificate
    // are left out; each subject once, per test order within each application.
    const int year = d.regYear.toInt();
    // Example: application one has subject A for the registration year and subject B without a
    // year; application two has A without a year. The result is A (from the year) and B, and if A
    // has a certificate, only B. subjectsOfYear is gathered over all applications before
    // filtering, so a dated test in one application suppresses the undated test of that subject in
    // every other.
    struct Test { qint64 subject; QString name; int year; };
    QList<QList<Test>> perApp;
    QSet<qint64> subjectsOfYear;
    for (const ZayavApplication &app : d.applications) {
        QList<Test> tests;
        // COALESCE makes a test without a profile match only an application whose idProf is 0.
        for (const QVariantMap &t : rows(QStringLiteral(
                 "SELECT t.idPredm, t.year, p.Naim FROM SpPr t LEFT JOIN Predm p ON p.ID = t.idPredm"
                 " WHERE t.idSpec = ? AND t.idstep = ? AND COALESCE(t.idprof, 0) = ? ORDER BY t.sort, t.ID"),
                                          {app.idSpec, app.idStep, app.idProf})) {
            const int y = t.value(QStringLiteral("year")).toInt();
            tests.append({idOf(t, "idPredm"), Flat(str(t, "Naim")), y});
            // The y != 0 check keeps undated tests out of subjectsOfYear when the registration
            // year is itself 0.
            if (y != 0 && y == year)
                subjectsOfYear.insert(idOf(t, "idPredm"));
        }
        perApp << tests;
    }
    QSet<qint64> withCertificate;
    for (const QVariantMap &s : rows(QStringLiteral("SELECT DISTINCT idPredm FROM Svid WHERE idAb = ?"), {abitId}))
        withCertificate.insert(idOf(s, "idPredm"));
    // Each subject appears once, at its first place in application order and then test order.
    QSet<qint64> taken;
    for (const auto &tests : perApp)
        for (const Test &t : tests) {
            const bool applies = (t.year != 0 && t.year == year) || (t.year == 0 && !subjectsOfYear.contains(t.subject));
            if (!applies || withCertificate.contains(t.subject) || taken.contains(t.subject))
                continue;
            taken.insert(t.subject);
            d.tests << t.name;
        }

    // The application the form concerns and the enrolment order it ended in. Without a
    // choice it is the application the applicant is enrolled on, else the first by priority.
    if (applicationId == 0 && !d.applications.isEmpty()) {
        // Only rows marked as enrolled (Abzach not 0), the newest order first.
        const auto enrolled = rows(QStringLiteral(
            "SELECT z.idSpec, z.idFO, z.idStep, z.idProf, s.idBudget FROM SpZach s JOIN PrZach z ON z.ID = s.idPrz"
            " WHERE s.idAb = ? AND COALESCE(s.Abzach, 0) <> 0 ORDER BY z.dZach DESC, z.ID DESC"),
                                   {abitId});
        // Matches speciality, form, step and profile; when sameBudget is true the budget must
        // match as well.
        auto on = [&](const ZayavApplication &app, bool sameBudget) {
            for (const QVariantMap &e : enrolled)
                if (idOf(e, "idSpec") == app.idSpec && idOf(e, "idFO") == app.idFO && idOf(e, "idStep") == app.idStep
                    && idOf(e, "idProf") == app.idProf && (!sameBudget || idOf(e, "idBudget") == app.idBudget))
                    return true;
            return false;
        };
        // The first pass demands the same budget, so an exact match wins over one that differs
        // only in budget. Within a pass the first application by priority wins, because hasChosen
        // blocks every later pick.
        for (bool sameBudget : {true, false})
            for (const ZayavApplication &app : d.applications)
                if (!d.hasChosen && on(app, sameBudget)) {
                    d.chosen = app;
                    d.hasChosen = true;
                }
    }
    // The fallback: with no id given, the first application; with an id, the application that has
    // it. An id matching none leaves hasChosen false, and every ЗАЯВ tag then becomes blank.
    for (const ZayavApplication &app : d.applications)
        if (!d.hasChosen && (applicationId == 0 || app.id == applicationId)) {
            d.chosen = app;
            d.hasChosen = true;
        }
    if (d.hasChosen) {
        // Rows marked as enrolled sort first, then the newest order. COALESCE lets a NULL form,
        // step or profile in the order match 0 in the chosen application.
        const auto orders = rows(QStringLiteral(
            "SELECT z.prikaz, z.dZach, s.Abzach, b.Naim AS BudgetNaim, s.ID AS RowId, z.ID AS OrderId FROM SpZach s JOIN PrZach z ON z.ID = s.idPrz"
            " LEFT JOIN Budget b ON b.ID = s.idBudget WHERE s.idAb = ? AND z.idSpec = ? AND COALESCE(z.idFO, 0) = ?"
            " AND COALESCE(z.idStep, 0) = ? AND COALESCE(z.idProf, 0) = ?"
            " ORDER BY COALESCE(s.Abzach, 0) DESC, z.dZach DESC, z.ID DESC"),
                                 {abitId, d.chosen.idSpec, d.chosen.idFO, d.chosen.idStep, d.chosen.idProf});
        if (!orders.isEmpty()) {
            const QVariantMap &o = orders.first();
            d.order.found = true;
            d.order.enrolled = DbBool(o.value(QStringLiteral("Abzach")));
            d.order.number = Flat(str(o, "prikaz")).trimmed();
            d.order.date = DateFromDb(o.value(QStringLiteral("dZach")));
            d.order.budget = Flat(str(o, "BudgetNaim"));
            // Not enrolled: the row's mark as its list reads it, from the same placement.
            if (!d.order.enrolled) {
                const qint64 row = o.value(QStringLiteral("RowId")).toLongLong();
                const YearPlacement p = ReadOrderPlacement(Db(), o.value(QStringLiteral("OrderId")).toLongLong(), CurrentZachMode());
                if (const auto r = p.rows.find(row); r != p.rows.end()) {
                    d.order.mark = ListMark(r->second.placed, r->second.why, r->second.places);
                    d.order.recommended = r->second.placed == Placed::Placed;
                }
            }
        }
    }
    return d;
}

QString ApplicationDirectionCell(const ZayavApplication &a)
{
    // The leading apostrophe keeps a code such as "01.03.02" as text; writeText strips it before
    // writing.
    return QStringLiteral("'") + a.code + Blank + a.name;
}

QString CertificateOlympiadCell(const ZayavCertificate &c)
{
    // A NULL or non-numeric level counts as 0, and when both are 0 the cell is blank. Level 1 with
    // degree 2 gives "Уровень - 1, степень диплома - 2".
    const bool any = (c.urOlimp.toDouble() != 0) || (c.stepDipl.toDouble() != 0);
    if (!any)
        return Blank;
    return QStringLiteral("Уровень - ") + numberText(c.urOlimp) + QStringLiteral(", степень диплома - ")
           + numberText(c.stepDipl);
}

// Example: no series, number "123" and a valid date give "Номер: 123 дата выдачи: " followed by
// the date as dd.MM.yyyy.
QString CertificateDataCell(const ZayavCertificate &c)
{
    // Each part after the one before it; the first one written starts the cell, capitalised.
    QStringList parts;
    if (filled(c.seria))
        parts << QStringLiteral("серия: ") + c.seria.trimmed();
    if (filled(c.num))
        parts << QStringLiteral("номер: ") + c.num.trimmed();
    if (c.date.isValid())
        parts << QStringLiteral("дата выдачи: ") + ShortDate(c.date);
    if (parts.isEmpty())
        return Blank;
    parts.first()[0] = parts.first().at(0).toUpper();
    return parts.join(QLatin1Char(' '));
}

// The tag is compared as given, and ZayavTemplateFill upper-cases it before the call. The tags of
// lists return anchors rather than values.
TagValue ZayavTagValue(const ZayavData &d, const QString &tag, int variant)
{
    const QVariantMap &a = d.abit;
    auto text = [](const QString &s) { return TagValue::t(s); };
    auto trimmedOrBlank = [&](const QString &s) { return text(orBlank(s.trimmed())); };
    auto flatOrBlank = [&](const QString &s) { return text(orBlank(Flat(s))); };
    auto anchor = [](ZayavAnchor k) { TagValue v; v.kind = TagValue::Anchor; v.anchor = k; return v; };
    auto mark = [&](bool on) { return text(on ? QStringLiteral("V") : Blank); };
    const QDate reg = DateFromDb(a.value(QStringLiteral("dReg")));
    const QString fam = str(a, "Fam"), name = str(a, "Name"), otch = str(a, "Otch");

    // Gives "Ректору ", the institution, then the dative surname, name and patronymic, each
    // followed by a space, so the text ends in a space.
    if (tag == u"КОМУ") {
        if (!d.hasSetting)
            return text(Blank);
        const QVariantMap &s = d.setting;
        // The short name reads as an office writes an addressee; the full one is a fallback.
        const QString institution = filled(str(s, "Sokr")) ? str(s, "Sokr") : str(s, "Name");
        return text(QStringLiteral("Ректору ") + Flat(institution).trimmed() + Blank + str(s, "FamDat").trimmed() + Blank
                    + str(s, "ImDat").trimmed() + Blank + str(s, "OthDat").trimmed() + Blank);
    }
    // The apostrophe keeps a number such as "007" as text. ZayavTemplateFill reads RegN again,
    // without the apostrophe, for the file name.
    if (tag == u"РЕГНОМЕР") {
        const QString n = str(a, "RegN").trimmed();
        return text(n.isEmpty() ? Blank : QStringLiteral("'") + n);
    }
    // The three name tags use the genitive forms from PADEG and are blank without a PADEG row.
    if (tag == u"ФАМИЛИЯ")
        return trimmedOrBlank(d.famRod);
    if (tag == u"ИМЯ")
        return trimmedOrBlank(d.imRod);
    if (tag == u"ОТЧЕСТВО")
        return trimmedOrBlank(d.otchRod);
    if (tag == u"ДАТАРОЖД") {
        const QDate b = DateFromDb(a.value(QStringLiteral("dBirth")));
        if (!b.isValid())
            return text(Blank);
        TagValue v;
        v.kind = TagValue::Date;
        v.date = b;
        return v;
    }
    if (tag == u"МЕСТОРОЖД")
        return trimmedOrBlank(str(a, "mBirth"));
    if (tag == u"ГРАЖДАНСТВО")
        return trimmedOrBlank(str(a, "Gr"));
    if (tag == u"АДРЕС")
        return trimmedOrBlank(str(a, "Adr"));
    // The apostrophe also keeps a leading plus.
    if (tag == u"ТЕЛЕФОН") { // as typed; the form keeps its cell on one line
        // Marked as text: "+79001234567" is no figure to lose its plus.
        const QString phones = str(a, "Tel").trimmed();
        return text(phones.isEmpty() ? Blank : QStringLiteral("'") + phones);
    }
    // The year of the education document replaces the typed year when its four-digit text sorts
    // after it; the comparison is between strings.
    if (tag == u"ГОДОКОНЧ") {
        const QString y = Flat(str(a, "yearBZ"));
        QString result = y;
        const QDate dd = d.hasEduDoc ? DateFromDb(d.eduDoc.value(QStringLiteral("dDoc"))) : QDate();
        if (dd.isValid()) {
            const QString D = QString::number(dd.year()).rightJustified(4, QLatin1Char('0'));
            result = D > y ? D : y;
        }
        return text(orBlank(result));
    }
    if (tag == u"ВИДПО")
        return trimmedOrBlank(d.bzName);
    // Zero or NULL experience gives a blank; anything else is written as a number.
    if (tag == u"СТАЖЛЕТ" || tag == u"СТАЖМЕС") {
        const QVariant v = a.value(tag == u"СТАЖЛЕТ" ? QStringLiteral("wLet") : QStringLiteral("wMes"));
        if (v.isNull() || v.toLongLong() == 0)
            return text(Blank);
        TagValue n;
        n.kind = TagValue::Number;
        n.number = v.toDouble();
        return n;
    }
    if (tag == u"ЛЬГОТА")
        return trimmedOrBlank(d.privName);
    // In each yes/no pair exactly one tag gets "V" and the other a blank.
    if (tag == u"ОБЩДА")
        return mark(DbBool(a.value(QStringLiteral("Obch"))));
    if (tag == u"ОБЩНЕТ")
        return mark(!DbBool(a.value(QStringLiteral("Obch"))));
    if (tag == u"ВПЕРВЫЕДА")
        return mark(DbBool(a.value(QStringLiteral("perv"))));
    if (tag == u"ВПЕРВЫЕНЕТ")
        return mark(!DbBool(a.value(QStringLiteral("perv"))));
    // Each of these three flags, when set, shows the applicant's surname and initials; otherwise a
    // blank.
    if (tag == u"УСТАВЛИЦОЗНАК" || tag == u"ДАТАОРИГОЗНАК" || tag == u"СОГЛОБРДАННЫХ") {
        const char *field = tag == u"УСТАВЛИЦОЗНАК" ? "oznlic" : tag == u"ДАТАОРИГОЗНАК" ? "oznorig" : "obr";
        return text(DbBool(a.value(QLatin1String(field))) ? SurnameInitials(fam, name, otch) : Blank);
    }
    if (tag == u"ОТВЕТСЕКРЕТАРЬ") {
        const QVariantMap &s = d.setting;
        if (!d.hasSetting || str(s, "FamOtvet").trimmed().isEmpty())
            return text(Blank);
        return text(SurnameInitials(str(s, "FamOtvet"), str(s, "ImOtvet"), str(s, "OthOtvet")));
    }
    if (tag == u"ДОКНАЛЬГОТЫ")
        return text(d.hasBenefitDoc ? orBlank(Flat(d.benefitDocKind)) : Blank);
    // With no registration date, ЧИСЛО, МЕС and ГОД give "" rather than a single space.
    if (tag == u"ЧИСЛО")
        return text(reg.isValid() ? QString::number(reg.day()) : QString());
    if (tag == u"МЕС")
        return text(reg.isValid() ? MonthGen(reg.month()) : QString());
    if (tag == u"ГОД")
        return text(reg.isValid() ? QString::number(reg.year()) : QString());

    // When asText is set, the value gets an apostrophe so that leading zeros survive. A missing
    // document or an empty field gives a blank.
    auto docField = [&](bool has, const QVariantMap &doc, const char *field, bool asText) {
        if (!has)
            return text(Blank);
        const QString v = Flat(str(doc, field));
        if (v.isEmpty())
            return text(Blank);
        return text(asText ? QStringLiteral("'") + v : v);
    };
    if (tag == u"УДОСТЛИЧН")
        return docField(d.hasIdDoc, d.idDoc, "KindName", false);
    // A series is a code like the number: "0412" keeps its zero.
    if (tag == u"СЕРИЯУЛ")
        return docField(d.hasIdDoc, d.idDoc, "sDoc", true);
    if (tag == u"НОМЕРУЛ")
        return docField(d.hasIdDoc, d.idDoc, "nDoc", true);
    if (tag == u"ДАТАУЛ") {
        const QDate when = d.hasIdDoc ? DateFromDb(d.idDoc.value(QStringLiteral("dDoc"))) : QDate();
        return text(orBlank(ShortDate(when)));
    }
    if (tag == u"КЕМВЫДАНУЛ")
        return docField(d.hasIdDoc, d.idDoc, "kemvid", false);
    if (tag == u"ДОКУМЕНТОБР")
        return docField(d.hasEduDoc, d.eduDoc, "KindName", false);
    if (tag == u"СЕРИЯДО")
        return docField(d.hasEduDoc, d.eduDoc, "sDoc", true);
    if (tag == u"НОМЕРДО")
        return docField(d.hasEduDoc, d.eduDoc, "nDoc", true);
    if (tag == u"КЕМВЫДАН")
        return docField(d.hasEduDoc, d.eduDoc, "kemvid", false);
    // Languages are joined with ", ", in their ID order.
    if (tag == u"ИНЯЗЫК")
        return text(d.languages.isEmpty() ? QStringLiteral("не изучал(а)") : d.languages.join(QStringLiteral(", ")));
    // ZayavTemplateFill records the row and column of each anchor and fills the list rows there.
    if (tag == u"НАПРПОДГ")
        return anchor(ZayavAnchor::Napr);
    if (tag == u"ВИДФИН")
        return anchor(ZayavAnchor::VidFin);
    if (tag == u"ФОРМАОБУЧ")
        return anchor(ZayavAnchor::FormaObuch);
    if (tag == u"ПРЕДМ")
        return anchor(ZayavAnchor::Predm);
    if (tag == u"БАЛЛ")
        return anchor(ZayavAnchor::Ball);
    if (tag == u"ФОРМАИСП")
        return anchor(ZayavAnchor::FormaIsp);
    if (tag == u"ОЛИМП")
        return anchor(ZayavAnchor::Olimp);
    if (tag == u"ДАННЫЕДОК")
        return anchor(ZayavAnchor::DannyeDok);
    // When either part is filled, both are joined with ", ", so a post without a workplace gives
    // ", " followed by the post.
    if (tag == u"РАБОТА") {
        const QString w = Flat(str(a, "mWork")), p = Flat(str(a, "Post"));
        if (!filled(w) && !filled(p))
            return text(Blank);
        return text(w + QStringLiteral(", ") + p);
    }
    if (tag == u"ФИООТЕЦ")
        return flatOrBlank(str(a, "DadFIO"));
    if (tag == u"ФИОМАТЬ")
        return flatOrBlank(str(a, "MomFIO"));
    if (tag == u"РАБОТАОТЕЦ")
        return flatOrBlank(str(a, "DadW"));
    if (tag == u"РАБОТАМАТЬ")
        return flatOrBlank(str(a, "MomW"));
    // Variant 1 writes the tests inline after two spaces; the other variants fill them one per row
    // from the anchor.
    if (tag == u"ВСТУПИТИСПЫТ") {
        if (variant != 1)
            return anchor(ZayavAnchor::Vstup);
        // The subjects as a list a reader tells apart: "История, География".
        return text(d.tests.isEmpty() ? Blank : Blank + Blank + d.tests.join(QStringLiteral(", ")));
    }

    // Tags of our own forms with the order's extract and of 2013.
    if (tag == u"ФИО")
        return text(orBlank(Flat(QStringList{fam.trimmed(), name.trimmed(), otch.trimmed()}.join(Blank)).trimmed()));
    // The ЗАЯВ tags below read the application chosen in LoadZayavData and are blank without one.
    if (tag == u"ЭЛПОЧТА")
        return trimmedOrBlank(str(a, "email"));
    if (tag == u"ЗАЯВНАПР")
        return text(d.hasChosen ? ApplicationDirectionCell(d.chosen) : Blank);
    if (tag == u"ЗАЯВПРОФИЛЬ")
        return text(d.hasChosen ? orBlank(d.chosen.profile) : Blank);
    if (tag == u"ЗАЯВФИН")
        return text(d.hasChosen ? orBlank(d.chosen.budget) : Blank);
    if (tag == u"ЗАЯВФОРМА")
        return text(d.hasChosen ? orBlank(d.chosen.form) : Blank);
    if (tag == u"ЗАЯВКВАЛ")
        return text(d.hasChosen ? orBlank(d.chosen.step) : Blank);
    if (tag == u"ПРИКАЗНОМЕР")
        return text(d.order.found ? orBlank(QStringLiteral("'") + d.order.number) : Blank);
    // A date value is returned only when an order was found and its date is valid.
    if (tag == u"ПРИКАЗДАТА") {
        if (!d.order.found || !d.order.date.isValid())
            return text(Blank);
        TagValue v;
        v.kind = TagValue::Date;
        v.date = d.order.date;
        return v;
    }
    // Four outcomes: no order row; not enrolled and not recommended, with the mark when there is
    // one; recommended but not enrolled, where a mark equal to the plain "placed" mark is left
    // out; and enrolled, with the budget when it is known.
    if (tag == u"ПРИКАЗИТОГ") {
        if (!d.order.found)
            return text(QStringLiteral("В приказ о зачислении не включен(а)."));
        const QString order = QStringLiteral("приказом № ") + d.order.number + QStringLiteral(" от ") + ShortDate(d.order.date);
        // Turned away, passed over or placed elsewhere: not in the order, and why.
        if (!d.order.enrolled && !d.order.recommended)
            return text(QStringLiteral("В приказ № ") + d.order.number + QStringLiteral(" от ") + ShortDate(d.order.date)
                        + QStringLiteral(" о зачислении не включен(а)")
                        + (d.order.mark.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + d.order.mark + QLatin1Char('.')));
        if (!d.order.enrolled)
            return text(QStringLiteral("Включен(а) в список рекомендованных к зачислению (") + order
                        + (d.order.mark.isEmpty() || d.order.mark == ListMark(Placed::Placed, {}, 0)
                               ? QStringLiteral("), не зачислен(а).")
                               : QStringLiteral("): ") + d.order.mark + QStringLiteral("; не зачислен(а).")));
        return text(QStringLiteral("Зачислен(а) ") + order
                    + (d.order.budget.isEmpty() ? QString() : QStringLiteral(", ") + d.order.budget) + QLatin1Char('.'));
    }
    // An unknown tag gets a default-constructed TagValue.
    return {};
}
