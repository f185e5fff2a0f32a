/*
 * Turns flat plan records into the layout of the admission plan. BuildPlan groups the records by
 * qualification, faculty, direction and profile, with each level sorted by name and the unnamed
 * group last. It emits one line per profile and a total line after each faculty, and records for
 * each level the span of lines it covers. Financing kinds become columns, ordered by their lowest
 * sort number. PlanTestsText picks one line's entrance tests for a year, preferring entries for
 * that year over general ones.
 */
#include "reports/figures/planreport.h"

#include "db/sqlfunctions.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// Named groups ascending by name without regard to case, then ID; the unnamed group last.
bool groupBefore(const QString &a, qint64 idA, const QString &b, qint64 idB)
{
    // ID 0 marks the unnamed group, which sorts after every named one; equal names are ordered by
    // ID.
    const bool unnamedA = idA == 0, unnamedB = idB == 0;
    if (unnamedA != unnamedB)
        return unnamedB;
    const int c = RuCompare(a, b);
    if (c != 0)
        return c < 0;
    return idA < idB;
}

template <typename Key>
std::vector<Key> sortedKeys(const std::vector<Key> &keys)
{
    // Each group once before sorting: its records repeat it, and names compare slowly.
    std::vector<Key> out;
    // Duplicates are removed by id, keeping the first name seen for each id.
    QSet<qint64> seen;
    for (const Key &k : keys)
        if (!seen.contains(k.id)) {
            seen.insert(k.id);
            out.push_back(k);
        }
    std::sort(out.begin(), out.end(), [](const Key &a, const Key &b) { return groupBefore(a.name, a.id, b.name, b.id); });
    return out;
}

struct Group
{
    qint64 id;
    QString name;
};

} // namespace

QString PlanNoStepText() { return QStringLiteral("Квалификация не указана"); }
QString PlanNoFacultyText() { return QStringLiteral("Факультет не указан"); }

PlanLayout BuildPlan(const std::vector<PlanRecord> &records)
{
    PlanLayout out;
    // Kind columns: one per name, placed by the lowest sort number among its kinds.
    QHash<QString, qint64> kindSort;
    for (const PlanRecord &r : records) {
        auto it = kindSort.find(r.kind);
        if (it == kindSort.end())
            kindSort.insert(r.kind, r.kindSort);
        else
            *it = std::min(*it, r.kindSort);
    }
    out.kinds = kindSort.keys();
    // Kinds are ordered by their lowest sort number, then by RuCompare, then by plain comparison
    // when RuCompare finds them equal. For example, kind A with sort 2 and kind B with sorts 1 and
    // 5 give the columns B, A.
    std::sort(out.kinds.begin(), out.kinds.end(), [&kindSort](const QString &a, const QString &b) {
        if (kindSort.value(a) != kindSort.value(b))
            return kindSort.value(a) < kindSort.value(b);
        const int c = RuCompare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    QHash<QString, int> kindColumn;
    for (int i = 0; i < out.kinds.size(); ++i)
        kindColumn.insert(out.kinds.at(i), i);
    // Each line's records, with their kinds' columns, found once instead of by a look over
    // all records per line.
    std::map<std::tuple<qint64, qint64, qint64, qint64>, std::vector<std::pair<int, qint64>>> ofLine;
    for (const PlanRecord &r : records)
        ofLine[{r.stepId, r.facId, r.specId, r.profId}].push_back({kindColumn.value(r.kind), r.places});

    // Each level's groups, in the records' order, gathered in one pass instead of a look over
    // all records per group above them.
    using FacKey = std::pair<qint64, qint64>;
    using SpecKey = std::tuple<qint64, qint64, qint64>;
    std::vector<Group> steps;
    std::map<qint64, std::vector<Group>> facsOf;
    std::map<FacKey, std::vector<Group>> specsOf;
    std::map<SpecKey, std::vector<Group>> profsOf;
    // Each level is keyed by the ids of all levels above it, so a faculty under two qualifications
    // forms two groups. An unnamed qualification or faculty takes a fixed label, and an unnamed
    // profile stays empty.
    for (const PlanRecord &r : records) {
        steps.push_back({r.stepId, r.stepId ? r.step : PlanNoStepText()});
        facsOf[r.stepId].push_back({r.facId, r.facId ? r.fac : PlanNoFacultyText()});
        specsOf[{r.stepId, r.facId}].push_back({r.specId, r.spec});
        profsOf[{r.stepId, r.facId, r.specId}].push_back({r.profId, r.profId ? r.prof : QString()});
    }
    for (const Group &step : sortedKeys(steps)) {
        const int stepFirst = int(out.lines.size());
        for (const Group &fac : sortedKeys(facsOf[step.id])) {
            const int facFirst = int(out.lines.size());
            PlanLine facTotal;
            facTotal.facultyTotal = true;
            facTotal.step = step.name;
            facTotal.fac = fac.name;
            facTotal.stepId = step.id;
            facTotal.facId = fac.id;
            // Sized to the kind count, so indexing by column stays in range.
            facTotal.places = QList<qint64>(out.kinds.size(), 0);
            for (const Group &spec : sortedKeys(specsOf[{step.id, fac.id}])) {
                const int specFirst = int(out.lines.size());
                for (const Group &prof : sortedKeys(profsOf[{step.id, fac.id, spec.id}])) {
                    PlanLine line;
                    line.step = step.name;
                    line.fac = fac.name;
                    line.spec = spec.name;
                    line.prof = prof.name;
                    line.stepId = step.id;
                    line.facId = fac.id;
                    line.specId = spec.id;
                    line.profId = prof.id;
                    line.places = QList<qint64>(out.kinds.size(), 0);
                    for (const auto &[column, places] : ofLine[{step.id, fac.id, spec.id, prof.id}])
                        line.places[column] += places;
                    for (int k = 0; k < line.places.size(); ++k) {
                        line.total += line.places.at(k);
                        facTotal.places[k] += line.places.at(k);
                    }
                    facTotal.total += line.total;
                    out.lines << line;
                }
                // A direction's span counts only its profile lines, and a faculty's span likewise
                // ends before the total line appended after it. A qualification's span includes
                // its faculties' total lines.
                out.specSpans << PlanSpan{specFirst, int(out.lines.size()) - specFirst, spec.name};
            }
            out.facSpans << PlanSpan{facFirst, int(out.lines.size()) - facFirst, fac.name};
            out.lines << facTotal;
        }
        out.stepSpans << PlanSpan{stepFirst, int(out.lines.size()) - stepFirst, step.name};
    }
    return out;
}

QString PlanTestsText(const std::vector<PlanTestRecord> &tests, int year, qint64 specId, qint64 profId, qint64 stepId)
{
    // A test belongs to the line when the direction, profile and qualification ids all match.
    auto mine = [&](const PlanTestRecord &t) { return t.specId == specId && t.profId == profId && t.stepId == stepId; };
    // The first pass collects the disciplines that have an entry for this exact year; a year of 0
    // never counts as such.
    QSet<qint64> ofYear;
    for (const PlanTestRecord &t : tests)
        if (mine(t) && t.year == year && year != 0)
            ofYear.insert(t.predmId);
    std::vector<const PlanTestRecord *> chosen;
    // The second pass keeps this year's entries, plus the general year-0 entries of disciplines
    // that have none for this year. For example, a discipline with entries for years 0 and 2012
    // contributes only the 2012 entry when the year is 2012, and only the year-0 entry otherwise.
    for (const PlanTestRecord &t : tests)
        if (mine(t) && ((t.year == year && year != 0) || (t.year == 0 && !ofYear.contains(t.predmId))))
            chosen.push_back(&t);
    // A stable sort, so entries with equal sort numbers keep their read order.
    std::stable_sort(chosen.begin(), chosen.end(), [](const PlanTestRecord *a, const PlanTestRecord *b) {
        return a->sort < b->sort;
    });
    QStringList texts;
    QSet<qint64> seen;
    // A discipline still chosen twice is written once, at its lowest sort position.
    for (const PlanTestRecord *t : chosen) {
        if (seen.contains(t->predmId))
            continue;
        seen.insert(t->predmId);
        QString text = t->naim + (t->zachet ? QStringLiteral(" (зачетная система)") : QString());
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        texts << text;
    }
    // Tests are joined with a semicolon and a line break, so each one starts a new line in the
    // wrapped cell.
    return texts.join(QStringLiteral(";\n"));
}
