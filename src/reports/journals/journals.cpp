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

// Indices of names put as the database orders names: without regard to case, exact text
// breaking ties.
void SortByName(std::vector<int> &which, const QStringList &names)
{
    std::stable_sort(which.begin(), which.end(), [&names](int a, int b) {
        const int ci = RuCompare(names.at(a), names.at(b));
        return ci != 0 ? ci < 0 : names.at(a) < names.at(b);
    });
}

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
// compact buffer, so that a large journal fills without a string per cell. Each row is
// written at its place in the journal's order, whatever order the rows come in.
class RowWriter
{
public:
    RowWriter(JournalData &out, size_t rows, int cellsPerRow)
        : m_out(out)
        , m_cellsPerRow(size_t(cellsPerRow))
    {
        m_out.ids.assign(rows, 0);
        if (m_out.compact) {
            m_out.cellsPerRow = rows > 0 ? cellsPerRow : 0;
            m_out.start.assign(rows * m_cellsPerRow, 0);
            m_out.length.assign(rows * m_cellsPerRow, 0);
        } else {
            m_out.rows.assign(rows, QStringList());
        }
    }

    void begin(size_t row, qint64 id)
    {
        m_out.ids[row] = id;
        m_at = row * m_cellsPerRow;
        m_rowAt = row;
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
        if (!m_out.compact) {
            m_out.rows[m_rowAt] = std::move(m_row);
            m_row = QStringList();
            m_row.reserve(qsizetype(m_cellsPerRow));
        }
    }

private:
    void push(qsizetype at)
    {
        m_out.start[m_at] = quint32(at);
        m_out.length[m_at] = quint32(m_out.text.size() - at);
        ++m_at;
    }

    JournalData &m_out;
    size_t m_cellsPerRow;
    size_t m_at = 0;
    size_t m_rowAt = 0;
    QStringList m_row;
};

// A stored text as the journal shows it (see cellText); a plain one-line text is passed on
// as it is, without a copy.
void addText(RowWriter &w, QStringView stored, bool asDate)
{
    const QStringView *s = &stored;
    // A stored day "yyyy-MM-dd" is written "dd.MM.yyyy" without a round through QDateTime.
    if (asDate) {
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
    if (!asDate) {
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
    w.add(cellText(stored.toString(), asDate));
}

// A stored value's text as the journal shows it (see cellText).
void addValue(RowWriter &w, const QVariant &v, bool asDate = false)
{
    if (v.typeId() == QMetaType::QString) {
        addText(w, *static_cast<const QString *>(v.constData()), asDate);
        return;
    }
    w.add(cellText(v, asDate));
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

// A stored value's text as the journal shows it, for a packed cell: a text is looked at in
// place (see addValue), any other value as the driver would have given it.
void addCell(RowWriter &w, const ListRowCell &c, bool asDate = false)
{
    switch (c.tag) {
    case ListRowNull: addValue(w, QVariant(), asDate); return;
    case ListRowInteger: addValue(w, QVariant(c.integer), asDate); return;
    case ListRowReal: addValue(w, QVariant(c.real), asDate); return;
    default: break;
    }
    addText(w, c.text, asDate);
}

// Applicants' places by ID, a place given to each ID at its first sight: a table by ID when
// the IDs lie close enough together (as a campaign's do), a hash otherwise.
class ApplicantPlaces
{
public:
    explicit ApplicantPlaces(QSqlDatabase db)
    {
        SqlRows q(db, QStringLiteral("SELECT MIN(ID), MAX(ID) FROM Abit"));
        if (q.next() && !q.isNull(0) && q.integer(0) >= 0 && q.integer(1) - q.integer(0) < DenseRange) {
            m_first = q.integer(0);
            m_dense.assign(size_t(q.integer(1) - m_first + 1), -1);
        }
    }
    // -1 for an ID without a place.
    int find(qint64 id) const
    {
        if (!m_dense.empty())
            return id >= m_first && id - m_first < qint64(m_dense.size()) ? m_dense[size_t(id - m_first)] : -1;
        return m_hash.value(id, -1);
    }
    int findOrAdd(qint64 id, bool *added)
    {
        int *place = nullptr;
        if (!m_dense.empty() && id >= m_first && id - m_first < qint64(m_dense.size()))
            place = &m_dense[size_t(id - m_first)];
        else
            place = &*m_hash.emplace(id, m_hash.value(id, -1));
        *added = *place < 0;
        if (*added)
            *place = m_count++;
        return *place;
    }
    int size() const { return m_count; }
    // The IDs the table holds room for (0 without a table).
    size_t room() const { return m_dense.size(); }

private:
    static constexpr qint64 DenseRange = 1 << 23;
    qint64 m_first = 0;
    std::vector<int> m_dense;
    QHash<qint64, int> m_hash; // IDs outside the table
    int m_count = 0;
};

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

    // Each table is read once, whole and in its stored order; the pivots, the choice of the
    // standing document and of the highest point, and the order of the rows are made here,
    // so that no statement sorts or groups a campaign's rows.
    // The kinds of documents: a kind is its name.
    QHash<qint64, int> kindOfDoc;
    QStringList kindNames;
    {
        QHash<QString, int> kindOf;
        SqlRows kinds(Db(), QStringLiteral("SELECT ID, Naim FROM Doc"));
        while (kinds.next()) {
            if (kinds.isNull(0))
                continue;
            const QString name = kinds.text(1);
            auto kind = kindOf.constFind(name);
            if (kind == kindOf.constEnd()) {
                kind = kindOf.insert(name, int(kindNames.size()));
                kindNames << name;
            }
            kindOfDoc.insert(kinds.integer(0), *kind);
        }
        if (!kinds.ok()) {
            out.ok = false;
            return out;
        }
    }
    const int allKinds = int(kindNames.size());

    // The documents of the applicants the journal lists; of several of one kind the lowest ID
    // stands, its cell's text made once, in one buffer.
    struct Standing
    {
        qint64 id;
        quint32 start, length;
    };
    std::vector<Standing> standingDocs;
    QString docText;
    ApplicantPlaces applicantOf(Db()); // an applicant with a document of a known kind
    std::vector<int> standing;        // per applicant and kind: its standing document, -1 for none
    standing.reserve(applicantOf.room() * size_t(allKinds));
    {
        // Without a condition on the applicants, documents of no applicant are left out with
        // the rows below rather than by a join.
        SqlRows docs(Db(), QStringLiteral("SELECT sd.idAb, sd.ID, sd.idDoc, sd.sDoc, sd.nDoc, sd.Copy FROM SdDoc AS sd")
                               + (where.isEmpty() ? QString() : QStringLiteral(" INNER JOIN Abit AS a ON sd.idAb = a.ID WHERE 1 = 1") + where),
                           params);
        QString spareSeries, spareNumber, scratch;
        while (docs.next()) {
            ProgressStep();
            if (docs.isNull(2))
                continue;
            const auto kindAt = kindOfDoc.constFind(docs.integer(2));
            if (kindAt == kindOfDoc.constEnd())
                continue;
            const int kind = *kindAt;
            bool added = false;
            const int applicant = applicantOf.findOrAdd(docs.integer(0), &added);
            if (added)
                standing.resize(standing.size() + size_t(allKinds), -1);
            int &slot = standing[size_t(applicant) * size_t(allKinds) + size_t(kind)];
            const qint64 id = docs.integer(1);
            if (slot >= 0 && standingDocs[size_t(slot)].id <= id)
                continue;
            const QStringView series = docs.text(3, spareSeries);
            const QStringView number = docs.text(4, spareNumber);
            const bool copy = docs.integer(5) != 0;
            Standing d{id, quint32(docText.size()), 0};
            if (series.trimmed().isEmpty() && number.trimmed().isEmpty()) {
                docText.append(copy ? QStringLiteral("+копия") : QStringLiteral("+"));
            } else {
                scratch.resize(0);
                scratch.append(series).append(QLatin1Char(' ')).append(number);
                docText.append(QStringView(scratch).trimmed());
                if (copy)
                    docText.append(QStringLiteral(", копия"));
            }
            d.length = quint32(docText.size() - qsizetype(d.start));
            if (slot >= 0) {
                standingDocs[size_t(slot)] = d;
            } else {
                slot = int(standingDocs.size());
                standingDocs.push_back(d);
            }
        }
        if (!docs.ok()) {
            out.ok = false;
            return out;
        }
    }
    // State-exam subjects (certificates of kind 1) and each listed applicant's highest point;
    // a subject is its name.
    QStringList subjectNames;
    std::vector<int> sortedSubjects;
    std::vector<double> points; // per applicant and subject, NaN for none
    QHash<size_t, QString> textPoints;
    if (f.detailed) {
        QHash<qint64, int> subjectOfPredm;
        {
            QHash<QString, int> subjectOf;
            SqlRows predm(Db(), QStringLiteral("SELECT ID, Naim FROM Predm"));
            while (predm.next()) {
                if (predm.isNull(0))
                    continue;
                const QString name = predm.text(1);
                auto subject = subjectOf.constFind(name);
                if (subject == subjectOf.constEnd()) {
                    subject = subjectOf.insert(name, int(subjectNames.size()));
                    subjectNames << name;
                }
                subjectOfPredm.insert(predm.integer(0), *subject);
            }
        }
        const size_t width = size_t(subjectNames.size());
        std::vector<char> subjectUsed(width, 0);
        points.assign(size_t(applicantOf.size()) * width, std::nan(""));
        SqlRows svid(Db(), QStringLiteral("SELECT idAb, idPredm, point FROM Svid WHERE idTip = 1"));
        while (svid.next()) {
            ProgressStep();
            if (svid.isNull(1))
                continue;
            const auto subject = subjectOfPredm.constFind(svid.integer(1));
            if (subject == subjectOfPredm.constEnd())
                continue;
            subjectUsed[size_t(*subject)] = 1;
            const ListRowCell &point = svid.cell(2);
            if (point.tag == ListRowNull)
                continue;
            const int applicant = applicantOf.find(svid.integer(0));
            if (applicant < 0)
                continue;
            const size_t at = size_t(applicant) * width + size_t(*subject);
            if (point.tag == ListRowText) {
                // A text the engine kept as text is greater than any number.
                auto t = textPoints.find(at);
                if (t == textPoints.end())
                    textPoints.insert(at, point.text.toString());
                else if (QStringView(*t).compare(point.text) < 0)
                    *t = point.text.toString();
                continue;
            }
            double &best = points[at];
            const double p = svid.real(2);
            if (std::isnan(best) || p > best)
                best = p;
        }
        for (int s = 0; s < int(width); ++s)
            if (subjectUsed[size_t(s)])
                sortedSubjects.push_back(s);
        SortByName(sortedSubjects, subjectNames);
        for (const int s : sortedSubjects)
            out.set.entries << LvEntry{subjectNames.at(s), QString(), 12, 300, 0, SortKind::Text};
    }

    const QString fields = f.detailed
        ? QStringLiteral("a.ID, a.RegN, a.Fam, a.Name, a.Otch, CASE WHEN COALESCE(a.Zach, 0) <> 0 THEN 'Да' ELSE 'Нет' END, "
                         "a.dReg, a.dBirth, CASE WHEN a.pol IS NULL THEN NULL WHEN a.pol <> 0 THEN 'Женский' ELSE 'Мужской' END, a.Gr, a.national, "
                         "a.AdrReg || ', т. ' || a.Tel, a.Adr || ', т. ' || a.Tel, pv.Naim, a.SrBall, a.nExlist, NULL, a.Prim")
        : QStringLiteral("a.ID, a.RegN, a.Fam, a.Name, a.Otch, CASE WHEN COALESCE(a.Zach, 0) <> 0 THEN 'Да' ELSE 'Нет' END");
    // The journal's order: by registration number, then by ID; the rows of applicants without
    // documents are left out.
    const int subjects = int(sortedSubjects.size());
    std::vector<int> rowOf(size_t(applicantOf.size()), -1);
    size_t rows = 0;
    {
        SqlRows order(Db(), QStringLiteral("SELECT a.ID FROM Abit AS a WHERE 1 = 1") + where + QStringLiteral(" ORDER BY a.RegN, a.ID"),
                      params);
        while (order.next()) {
            if (const int applicant = applicantOf.find(order.integer(0)); applicant >= 0 && rowOf[size_t(applicant)] < 0)
                rowOf[size_t(applicant)] = int(rows++);
        }
        if (!order.ok()) {
            out.ok = false;
            return out;
        }
    }
    // The kinds the listed applicants hold, as the database orders names: without regard to
    // case, exact text breaking ties.
    std::vector<char> kindUsed(size_t(allKinds), 0);
    for (size_t applicant = 0; applicant < rowOf.size(); ++applicant) {
        if (rowOf[applicant] < 0)
            continue;
        for (size_t k = 0; k < size_t(allKinds); ++k)
            if (standing[applicant * size_t(allKinds) + k] >= 0)
                kindUsed[k] = 1;
    }
    std::vector<int> sortedKinds;
    for (int k = 0; k < allKinds; ++k)
        if (kindUsed[size_t(k)])
            sortedKinds.push_back(k);
    SortByName(sortedKinds, kindNames);
    for (const int k : sortedKinds)
        out.set.pivot << LvEntry{kindNames.at(k), kindNames.at(k), 8, 300, 2, SortKind::Text};

    SqlRows q(Db(), QStringLiteral("SELECT ") + fields
                        + QStringLiteral(" FROM Abit AS a LEFT JOIN Priv AS pv ON a.idPriv = pv.ID WHERE 1 = 1") + where,
              params);
    const int kinds = int(sortedKinds.size());
    const int fieldCount = f.detailed ? 18 : 6;
    out.compact = f.compact;
    if (out.compact)
        out.text.reserve(qsizetype(rows) * qsizetype(fieldCount - 1 + kinds + subjects) * 8);
    RowWriter w(out, rows, fieldCount - 1 + kinds + subjects);
    const QLatin1StringView blank(" ");
    char digits[24];
    while (q.next()) {
        ProgressStep();
        const qint64 id = q.integer(0);
        const int applicant = applicantOf.find(id);
        if (applicant < 0 || rowOf[size_t(applicant)] < 0)
            continue; // no document
        const int *docs = &standing[size_t(applicant) * size_t(allKinds)];
        w.begin(size_t(rowOf[size_t(applicant)]), id);
        for (int i = 1; i <= 4; ++i)
            addCell(w, q.cell(i));
        for (const int k : sortedKinds) {
            const int d = docs[k];
            if (d < 0)
                w.add(blank);
            else
                w.add(QStringView(docText).mid(standingDocs[size_t(d)].start, standingDocs[size_t(d)].length));
        }
        for (int i = 5; i < fieldCount; ++i) {
            if (i == 16)
                w.add(QLatin1StringView()); // the date of return is written by hand
            else
                addCell(w, q.cell(i), i == 6 || i == 7);
        }
        if (f.detailed) {
            const size_t run = size_t(applicant) * size_t(subjectNames.size());
            for (const int s : sortedSubjects) {
                double p = points[run + size_t(s)];
                if (!textPoints.isEmpty())
                    if (const auto t = textPoints.constFind(run + size_t(s)); t != textPoints.constEnd())
                        p = QVariant(*t).toDouble();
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
    if (!q.ok())
        out.ok = false;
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
