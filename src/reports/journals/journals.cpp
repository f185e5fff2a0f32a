#include "reports/journals/journals.h"

#include "db/sqlfunctions.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/sqlrows.h"
#include "platform/progress.h"
#include "reports/common/xlhelpers.h"

#include <QHash>
#include <QSqlQuery>

#include <charconv>
#include <cmath>
#include <numeric>

namespace {

LvEntry entry(const char *caption, const char *field, double divisor, int minWidth, int align, SortKind sort)
{
    return LvEntry{QString::fromUtf8(caption), QString::fromUtf8(field), divisor, minWidth, align, sort};
}

const LvEntry KeyEntry = entry("", "", 0, 0, 0, SortKind::Text);

// The applicant's conditions of the document journal, with their bound values.
QString applicantConditions(const JournalFilter &f, QVariantList *params)
{
    QString where;
    if (f.enrolled != 0) {
        where += QStringLiteral(" AND (COALESCE(a.Zach, 0) <> 0) = ?");
        *params << (f.enrolled == 1 ? 1 : 0);
    }
    if (f.year != 0) {
        where += QStringLiteral(" AND year(a.dReg) = ?");
        *params << f.year;
    }
    return where;
}

QString cellText(const QVariant &v, bool asDate = false)
{
    const QString t = PrintText(v, asDate);
    return t.trimmed().isEmpty() ? QStringLiteral(" ") : t;
}

// Where the document journal's rows go: a list of texts per row, or straight into the
// compact buffer, so that a large journal fills without a string per cell.
class RowWriter
{
public:
    explicit RowWriter(JournalData &out)
        : m_out(out)
    {}

    void begin(qint64 id)
    {
        m_out.ids.push_back(id);
        m_cells = 0;
    }
    void add(const QString &text)
    {
        if (m_out.compact)
            add(QStringView(text));
        else
            m_row << text;
    }
    void add(QStringView text)
    {
        if (!m_out.compact) {
            m_row << text.toString();
            return;
        }
        const qsizetype at = m_out.text.size();
        m_out.text.append(text);
        push(at);
    }
    void add(QLatin1StringView text)
    {
        if (!m_out.compact) {
            m_row << QString(text);
            return;
        }
        const qsizetype at = m_out.text.size();
        m_out.text.append(text);
        push(at);
    }
    void end()
    {
        if (m_out.compact) {
            m_out.cellsPerRow = m_cells;
        } else {
            m_out.rows.push_back(std::move(m_row));
            m_row = QStringList();
            m_row.reserve(m_cells);
        }
    }

private:
    void push(qsizetype at)
    {
        m_out.start.push_back(quint32(at));
        m_out.length.push_back(quint32(m_out.text.size() - at));
        ++m_cells;
    }

    JournalData &m_out;
    QStringList m_row;
    int m_cells = 0;
};

// A stored value's text as the journal shows it (see cellText); a plain one-line text is
// passed on as it is, without a copy.
void addValue(RowWriter &w, const QVariant &v, bool asDate = false)
{
    // A stored day "yyyy-MM-dd" is written "dd.MM.yyyy" without a round through QDateTime.
    if (asDate && v.typeId() == QMetaType::QString) {
        const QString *s = static_cast<const QString *>(v.constData());
        if (s->size() == 10 && s->at(4) == QLatin1Char('-') && s->at(7) == QLatin1Char('-')) {
            const auto number = [s](int from, int count) {
                int n = 0;
                for (int i = from; i < from + count; ++i) {
                    const QChar c = s->at(i);
                    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                        return -1;
                    n = n * 10 + (c.unicode() - '0');
                }
                return n;
            };
            const int year = number(0, 4);
            const int month = number(5, 2);
            const int day = number(8, 2);
            if (year >= 0 && month >= 0 && day >= 0 && QDate(year, month, day).isValid()) {
                const char text[] = {char('0' + day / 10), char('0' + day % 10), '.', char('0' + month / 10), char('0' + month % 10), '.',
                                     char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10), char('0' + year % 10)};
                w.add(QLatin1StringView(text, sizeof text));
                return;
            }
        }
    }
    if (!asDate && v.typeId() == QMetaType::QString) {
        const QString *s = static_cast<const QString *>(v.constData());
        bool blank = true;
        bool breaks = false;
        for (const QChar c : *s) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                breaks = true;
                break;
            }
            if (blank && !c.isSpace())
                blank = false;
        }
        if (!breaks) {
            if (blank)
                w.add(QLatin1StringView(" "));
            else
                w.add(*s);
            return;
        }
    }
    w.add(cellText(v, asDate));
}

// DocumentCellText written straight into the row, through a reused scratch string.
void addDocumentCell(RowWriter &w, const QString &series, const QString &number, bool copy, QString &scratch)
{
    if (QStringView(series).trimmed().isEmpty() && QStringView(number).trimmed().isEmpty()) {
        w.add(copy ? QStringLiteral("+копия") : QStringLiteral("+"));
        return;
    }
    scratch.resize(0); // keeps the buffer
    scratch.append(series).append(QLatin1Char(' ')).append(number);
    const QStringView trimmed = QStringView(scratch).trimmed();
    const qsizetype from = trimmed.data() - scratch.constData();
    scratch.truncate(from + trimmed.size());
    if (copy)
        scratch.append(QStringLiteral(", копия"));
    w.add(QStringView(scratch).mid(from));
}

JournalData registrationJournal(const JournalFilter &f)
{
    JournalData out;
    out.set.entries << KeyEntry << entry("Дата", "Дата", 0, 0, 1, SortKind::Date) << KeyEntry;
    out.set.pivotPos = 2;
    out.set.pivot << entry("Дата", "Дата", 8, 300, 2, SortKind::Date);

    // Kinds of financing are counted by name, as the journal shows them.
    QString sql = QStringLiteral(
        "SELECT a.dReg, b.Naim, COUNT(ps.idAb) FROM PriorSpec AS ps "
        "INNER JOIN Abit AS a ON ps.idAb = a.ID INNER JOIN Budget AS b ON ps.idBudget = b.ID "
        "WHERE ps.idFO = ?");
    QVariantList params{f.foId};
    if (f.year != 0) {
        sql += QStringLiteral(" AND year(a.dReg) = ?");
        params << f.year;
    }
    sql += QStringLiteral(" GROUP BY a.dReg, b.Naim ORDER BY a.dReg");
    QSqlQuery q(Db());
    if (!RunQuery(q, sql, params)) {
        out.ok = false;
        return out;
    }
    Crosstab t;
    while (q.next()) {
        ProgressStep();
        t.add(q.value(0), q.value(1).toString(), 0, q.value(2).toString());
    }
    t.finish();
    for (const QString &kind : t.columns())
        out.set.pivot << LvEntry{kind, kind, 8, 300, 2, SortKind::Number};

    out.ids.reserve(size_t(t.rowCount()));
    out.rows.reserve(size_t(t.rowCount()));
    for (int r = 0; r < t.rowCount(); ++r) {
        const QVariant date = t.rowKey(r);
        out.ids.push_back(DateFromDb(date).isValid() ? DateFromDb(date).toJulianDay() : 0);
        const QString dateText = cellText(date, true);
        QStringList cells{dateText, dateText};
        for (int c = 0; c < t.columns().size(); ++c) {
            const QString v = t.value(r, c);
            cells << (v.isNull() ? QStringLiteral(" ") : v);
        }
        out.rows.push_back(std::move(cells));
    }
    return out;
}

JournalData documentJournal(const JournalFilter &f)
{
    JournalData out;
    out.set.entries << KeyEntry << entry("Регистрационный номер", "RegN", 18, 300, 1, SortKind::Number)
                    << entry("Фамилия", "Fam", 12, 800, 0, SortKind::Text) << entry("Имя", "Name", 12, 300, 0, SortKind::Text)
                    << entry("Отчество", "Otch", 12, 300, 0, SortKind::Text) << KeyEntry
                    << entry("Зачислен", "OtlT", 16, 300, 0, SortKind::Text);
    if (f.detailed) {
        out.set.entries << entry("Дата приёма", "dReg", 12, 300, 1, SortKind::Date)
                        << entry("Дата рождения", "dBirth", 12, 500, 1, SortKind::Date)
                        << entry("Пол", "pol", 12, 500, 0, SortKind::Text)
                        << entry("Гражданство", "Gr", 12, 300, 0, SortKind::Text)
                        << entry("Национальность", "national", 16, 300, 0, SortKind::Text)
                        << entry("Регистрация по месту жительства. Телефон", "AdrReg", 4, 800, 0, SortKind::Text)
                        << entry("Фактический адрес проживания. Телефон", "Adr", 4, 800, 0, SortKind::Text)
                        << entry("Дополнительные документы на льготы", "idPriv", 12, 300, 0, SortKind::Text)
                        << entry("Средний балл по аттестату", "SrBall", 16, 300, 0, SortKind::Text)
                        << entry("№ экз. листа", "nExlist", 16, 300, 0, SortKind::Text)
                        << entry("Дата возврата документов", "", 12, 300, 0, SortKind::Text)
                        << entry("Примечание", "Prim", 12, 300, 0, SortKind::Text);
    }
    out.set.pivotPos = 5;

    QVariantList params;
    const QString where = applicantConditions(f, &params);
    QSqlQuery q(Db());

    // The documents, pivoted by kind; of several of one kind the lowest ID stands. Their
    // texts are made only for the documents that stand, when the rows are written.
    struct Document
    {
        qint64 id;
        int applicant;
        int kind; // as first seen
        QString series;
        QString number;
        bool copy;
    };
    std::vector<Document> documents;
    QHash<qint64, int> applicantOf;
    QHash<QString, int> kindOf;
    QStringList kindNames; // as first seen
    // A campaign's documents are read packed, a row a value; their kinds are known by the
    // kind's ID once its name has been seen.
    SqlRows docs(Db(), QStringLiteral("SELECT sd.idAb, sd.ID, d.Naim, sd.sDoc, sd.nDoc, sd.Copy, sd.idDoc FROM SdDoc AS sd "
                                      "INNER JOIN Abit AS a ON sd.idAb = a.ID INNER JOIN Doc AS d ON sd.idDoc = d.ID WHERE 1 = 1")
                         + where,
                 params);
    QHash<qint64, int> kindOfDoc;
    while (docs.next()) {
        const qint64 idAb = docs.integer(0);
        auto known = applicantOf.constFind(idAb);
        if (known == applicantOf.constEnd())
            known = applicantOf.insert(idAb, int(applicantOf.size()));
        const int applicant = *known;
        const qint64 idDoc = docs.integer(6);
        auto byId = kindOfDoc.constFind(idDoc);
        if (byId == kindOfDoc.constEnd()) {
            const QString name = docs.text(2);
            auto kind = kindOf.constFind(name);
            if (kind == kindOf.constEnd()) {
                kind = kindOf.insert(name, int(kindNames.size()));
                kindNames << name;
            }
            byId = kindOfDoc.insert(idDoc, *kind);
        }
        documents.push_back(Document{docs.integer(1), applicant, *byId, docs.text(3), docs.text(4), docs.integer(5) != 0});
    }
    if (!docs.ok()) {
        out.ok = false;
        return out;
    }
    // Kinds as the database orders names: without regard to case, exact text breaking ties.
    std::vector<int> sortedKinds(size_t(kindNames.size()));
    std::iota(sortedKinds.begin(), sortedKinds.end(), 0);
    std::stable_sort(sortedKinds.begin(), sortedKinds.end(), [&kindNames](int a, int b) {
        const int ci = RuCompare(kindNames.at(a), kindNames.at(b));
        return ci != 0 ? ci < 0 : kindNames.at(a) < kindNames.at(b);
    });
    std::vector<int> columnOfKind(sortedKinds.size());
    for (size_t c = 0; c < sortedKinds.size(); ++c) {
        columnOfKind[size_t(sortedKinds[c])] = int(c);
        const QString &kind = kindNames.at(sortedKinds[c]);
        out.set.pivot << LvEntry{kind, kind, 8, 300, 2, SortKind::Text};
    }
    const int kinds = int(sortedKinds.size());
    // The standing document of each applicant and kind, -1 for none.
    std::vector<int> standing(size_t(applicantOf.size()) * size_t(kinds), -1);
    for (size_t i = 0; i < documents.size(); ++i) {
        const Document &d = documents[i];
        int &slot = standing[size_t(d.applicant) * size_t(kinds) + size_t(columnOfKind[size_t(d.kind)])];
        if (slot < 0 || d.id < documents[size_t(slot)].id)
            slot = int(i);
    }

    // State-exam subjects (certificates of kind 1) and each applicant's highest point.
    QStringList subjects;
    QHash<QString, int> subjectIndex;
    // Points by applicant: a run of one value per subject (NaN for none) in one array.
    QHash<qint64, qsizetype> pointRun;
    std::vector<double> points;
    if (f.detailed) {
        if (RunQuery(q, QStringLiteral("SELECT DISTINCT p.Naim FROM Predm AS p INNER JOIN Svid AS s ON p.ID = s.idPredm "
                                  "WHERE s.idTip = 1 ORDER BY p.Naim COLLATE RU_NOCASE, p.Naim"),
                {})) {
            while (q.next()) {
                ProgressStep();
                subjectIndex.insert(q.value(0).toString(), int(subjects.size()));
                subjects << q.value(0).toString();
                out.set.entries << LvEntry{q.value(0).toString(), QString(), 12, 300, 0, SortKind::Text};
            }
        }
        if (RunQuery(q, QStringLiteral("SELECT s.idAb, p.Naim, MAX(s.point) FROM Svid AS s INNER JOIN Predm AS p ON p.ID = s.idPredm "
                                  "WHERE s.idTip = 1 AND s.point IS NOT NULL GROUP BY s.idAb, p.Naim"),
                {})) {
            const qsizetype width = subjects.size();
            while (q.next()) {
                ProgressStep();
                const int subject = subjectIndex.value(q.value(1).toString(), -1);
                if (subject < 0)
                    continue;
                const qint64 id = q.value(0).toLongLong();
                auto run = pointRun.constFind(id);
                if (run == pointRun.constEnd()) {
                    run = pointRun.insert(id, qsizetype(points.size()));
                    points.resize(points.size() + size_t(width), std::nan(""));
                }
                points[size_t(*run + subject)] = q.value(2).toDouble();
            }
        }
    }

    const QString fields = f.detailed
        ? QStringLiteral("a.ID, a.RegN, a.Fam, a.Name, a.Otch, CASE WHEN COALESCE(a.Zach, 0) <> 0 THEN 'Да' ELSE 'Нет' END, "
                         "a.dReg, a.dBirth, CASE WHEN a.pol IS NULL THEN NULL WHEN a.pol <> 0 THEN 'Женский' ELSE 'Мужской' END, a.Gr, a.national, "
                         "a.AdrReg || ', т. ' || a.Tel, a.Adr || ', т. ' || a.Tel, pv.Naim, a.SrBall, a.nExlist, NULL, a.Prim")
        : QStringLiteral("a.ID, a.RegN, a.Fam, a.Name, a.Otch, CASE WHEN COALESCE(a.Zach, 0) <> 0 THEN 'Да' ELSE 'Нет' END");
    const QString sql = QStringLiteral("SELECT ") + fields
        + QStringLiteral(" FROM Abit AS a LEFT JOIN Priv AS pv ON a.idPriv = pv.ID "
                         "WHERE EXISTS (SELECT 1 FROM SdDoc AS sd INNER JOIN Doc AS d ON sd.idDoc = d.ID WHERE sd.idAb = a.ID)")
        + where + QStringLiteral(" ORDER BY a.RegN, a.ID");
    if (!RunQuery(q, sql, params)) {
        out.ok = false;
        return out;
    }
    const int fieldCount = f.detailed ? 18 : 6;
    out.compact = f.compact;
    out.ids.reserve(size_t(applicantOf.size()));
    if (out.compact) {
        const size_t cells = size_t(applicantOf.size()) * size_t(fieldCount - 1 + kinds + subjects.size());
        out.start.reserve(cells);
        out.length.reserve(cells);
        out.text.reserve(qsizetype(cells) * 8);
    } else {
        out.rows.reserve(size_t(applicantOf.size()));
    }
    RowWriter w(out);
    const QLatin1StringView blank(" ");
    char digits[24];
    QString scratch;
    scratch.reserve(64);
    while (q.next()) {
        ProgressStep();
        const qint64 id = q.value(0).toLongLong();
        const auto applicant = applicantOf.constFind(id);
        const int *docs = applicant == applicantOf.constEnd() ? nullptr : &standing[size_t(*applicant) * size_t(kinds)];
        w.begin(id);
        for (int i = 1; i <= 4; ++i)
            addValue(w, q.value(i));
        for (int k = 0; k < kinds; ++k) {
            if (!docs || docs[k] < 0) {
                w.add(blank);
                continue;
            }
            const Document &d = documents[size_t(docs[k])];
            if (out.compact)
                addDocumentCell(w, d.series, d.number, d.copy, scratch);
            else
                w.add(DocumentCellText(d.series, d.number, d.copy));
        }
        for (int i = 5; i < fieldCount; ++i) {
            if (i == 16)
                w.add(QLatin1StringView()); // the date of return is written by hand
            else
                addValue(w, q.value(i), i == 6 || i == 7);
        }
        if (f.detailed) {
            const auto run = pointRun.constFind(id);
            for (int s = 0; s < subjects.size(); ++s) {
                const double p = run == pointRun.constEnd() ? std::nan("") : points[size_t(*run + s)];
                if (std::isnan(p)) {
                    w.add(QLatin1StringView());
                } else {
                    const auto r = std::to_chars(digits, digits + sizeof digits, qint64(std::nearbyint(p)));
                    w.add(QLatin1StringView(digits, r.ptr));
                }
            }
        }
        w.end();
    }
    return out;
}

} // namespace

QString DocumentCellText(const QString &series, const QString &number, bool copy)
{
    if (!series.trimmed().isEmpty() || !number.trimmed().isEmpty())
        return (series + QLatin1Char(' ') + number).trimmed() + (copy ? QStringLiteral(", копия") : QString());
    return copy ? QStringLiteral("+копия") : QStringLiteral("+");
}

QString ExamPointText(double point)
{
    return QString::number(qint64(std::nearbyint(point)));
}

QString JournalCaption(int kind)
{
    return kind == DocumentJournal ? QStringLiteral("Журнал учета документов") : QStringLiteral("Журнал регистрации");
}

JournalData BuildJournal(const JournalFilter &filter)
{
    return filter.kind == DocumentJournal ? documentJournal(filter) : registrationJournal(filter);
}
