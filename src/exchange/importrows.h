#pragma once

#include "exchange/importdefs.h"
#include "exchange/importread.h"

#include <QDate>
#include <QSqlDatabase>
#include <QHash>
#include <QSet>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

// The check and the append of the rows read from a workbook.

// What the rules of a row ask of the database.
class ImportLookups
{
public:
    virtual ~ImportLookups() = default;
    // The ID of a row of table whose field equals text, letter case ignored unless
    // exactCase; 0 when there is none or the query fails.
    virtual qint64 findId(const QString &table, const QString &field, const QString &text,
                          bool exactCase) = 0;
    // The target table holds a row whose field equals text exactly.
    virtual bool holds(const QString &field, const QString &text) = 0;
    // A direction of this name (case ignored) and course exists; nullopt when the query fails.
    virtual std::optional<bool> directionExists(const QString &name, const QVariant &course) = 0;
};

// Why a row is left out, or what is said of a row that stays.
enum class ImportWhy {
    None,
    Blank,           // a required column is empty
    NotInBook,       // a reference column's text is not in its reference book
    InFile,          // a unique text the table already has
    DirectionExists, // a direction of that name and course
    Repeated,        // a unique text of a row above that stays
    NoFreeNumber,    // no free number to give in place of one taken
    NotWritten,      // the file refused the row
    // The rows that stay:
    Renumbered,      // a number taken: the next free one is given
    NoRegDate,       // no registration day: the applicant is in no intake year
    UnreadRegDate,   // a registration day that names no day (31.02.2027, 45000): left empty
    ImportDayGiven,  // no registration day: the import's day given (not remarked: the clerk chose it)
    UnreadRegDateGiven, // a registration day that names no day: the import's day given
    SexFromName,     // a "Пол" that names no sex, taken from the name
    SexAgainstName,  // a "Пол" the patronymic or the given name contradicts, stored as written
};
bool ImportWhyDrops(ImportWhy why);

// The judgement of one row.
struct ImportVerdict
{
    bool accepted = true;
    std::vector<QVariant> values; // per column; an invalid value: the field is not written
    std::vector<int> badCells;    // columns whose text the field cannot take (left empty)
    std::vector<int> renumber;    // columns whose number the import replaces by the next one
    ImportWhy why = ImportWhy::None; // the first reason the row is left out
    int whyColumn = -1;              //   and its column (-1: the row as a whole)
    bool sexFromName = false;        // "Пол" named no sex and the name told it
    bool sexAgainstName = false;     // "Пол" names the sex the name says it is not
};

// The rules of a row: required and unique columns, lookups, conversions, renumbering.
ImportVerdict ImportJudgeRow(const ImportKindDef &def, const std::vector<ImportFieldInfo> &fields,
                             const QStringList &cells, ImportLookups &lookups);

// The value a field takes from a text (already without its blanks); an invalid value when
// the field cannot take it. Numbers take a decimal comma or point, dates the Russian form.
QVariant ImportFieldValue(const ImportFieldInfo &field, const QString &text);

// The lookups on a working file. Values are read once per run and the rows appended by the
// run are remembered, so a long import does not scan the table for every row.
class ImportDbLookups final : public ImportLookups
{
public:
    ImportDbLookups(QSqlDatabase db, const ImportKindDef &def);
    qint64 findId(const QString &table, const QString &field, const QString &text,
                  bool exactCase) override;
    bool holds(const QString &field, const QString &text) override;
    std::optional<bool> directionExists(const QString &name, const QVariant &course) override;
    void remember(const QString &field, const QString &text, qint64 id);
    // The row that holds text in field (the first one), 0 when none: a row of the file or
    // one the run remembered.
    qint64 holder(const QString &field, const QString &text);
    // A direction a run would have added (the check adds none): later rows of the same name,
    // letter case ignored, and course are refused as if it were in the file.
    void rememberDirection(const QString &name, const QVariant &course);

private:
    QSqlDatabase m_db;
    QString m_table;
    QHash<QString, qint64> m_ids;
    QHash<QString, QHash<QString, qint64>> m_values; // per field: the rows by value
    QSet<QString> m_directions;
};

// A cell that did not go whole into its field: the workbook row, the column definition and,
// for a cell left empty, the text it held.
struct ImportCellNote
{
    int sheetRow = 0;
    int column = 0;
    QString text;
};

// A row named in a reason: its workbook row, who or what it is, the text in question; for a
// number taken, who holds it and the number given instead.
struct ImportRowNote
{
    int sheetRow = 0;
    QString name;
    QString text;
    QString holder;
    QString given;
};

// One reason with every row it concerns.
struct ImportReason
{
    ImportWhy why = ImportWhy::None;
    int column = -1;
    int count = 0;
    std::vector<ImportRowNote> rows;
};

// The numbers the rows of a workbook carry in the columns the import renumbers, per column
// definition, as the numbers compare.
using ImportCarried = std::vector<QSet<QString>>;

struct ImportResult
{
    int count = 0;            // rows that stay (check) or were appended (import)
    std::vector<bool> keep;   // check: per row handed in, whether it stays in the list
    int badCells = 0;         // cells of those rows left empty or cut
    std::vector<ImportCellNote> bad; // every one of them
    std::vector<ImportReason> reasons; // rows left out, and rows that stay with a remark
    ImportCarried removedNumbers; // check: the numbers carried by the rows it leaves out
    qint64 lastId = 0;        // import: the last row appended
    QDate regDay;             // import: the day given to applicants without a registration day
    bool failed = false;      // import: stopped; nothing was written
    QString error;
};

// The rows handed to the check and the append, taken one at a time, so that a long list is
// never copied whole: from a vector, from the import window's table, or picked from it.
class ImportRowSet
{
public:
    ImportRowSet() = default;
    ImportRowSet(const std::vector<ImportRow> &rows); // refers to them
    ImportRowSet(std::initializer_list<ImportRow> rows);
    ImportRowSet(const ImportTable &table); // refers to it
    // Only these rows of the table, in this order.
    ImportRowSet(const ImportTable &table, std::vector<std::size_t> picked);

    std::size_t size() const;
    void get(std::size_t i, ImportRow &row) const;
    // The text of a column in each row of the workbook the rows come from: picked rows are
    // among the table's, whose every row is visited.
    void forEachWorkbookCell(int column, const std::function<void(const QString &text)> &visit) const;

private:
    const std::vector<ImportRow> *m_rows = nullptr;
    std::vector<ImportRow> m_own;
    const ImportTable *m_table = nullptr;
    std::vector<std::size_t> m_picked;
    bool m_pick = false;
};

// Judges every row; appends nothing. Rows rejected and later duplicates within the list
// (equal texts in a unique column) are not kept.
ImportResult ImportCheck(QSqlDatabase db, const ImportKindDef &def,
                         const std::vector<ImportFieldInfo> &fields,
                         const ImportRowSet &rows);

// Appends the accepted rows, each with what belongs to it (the declension row of an
// applicant, the next sort place), in one transaction: a row whose append fails is left out,
// and anything that stops the run leaves the file as it was. progress is called before each
// row with the rows done so far; false stops the run. An applicant without a registration
// day is given regDay when it is valid. A number given in place of a taken one is none that
// a row of the workbook carries: those of the rows handed in and of their table, and
// alsoCarried (the rows a check has taken out of the table).
ImportResult ImportAppend(QSqlDatabase db, const ImportKindDef &def,
                          const std::vector<ImportFieldInfo> &fields,
                          const ImportRowSet &rows,
                          const std::function<bool(int done)> &progress = {},
                          const QDate &regDay = {},
                          const ImportCarried &alsoCarried = {});

// The applicants of rows that have no registration day the field can take: those without
// one (NoRegDate), then those whose day names none (UnreadRegDate); kinds other than
// applicants have none.
std::vector<ImportReason> ImportRowsWithoutRegDate(const ImportKindDef &def, const std::vector<ImportFieldInfo> &fields,
                                                   const ImportRowSet &rows);
// The first few rows of a reason, for a question: "строка 3 — Второй, «31.06.2026»; …".
QString ImportRowsNamed(const ImportReason &reason);

// Who or what a row is, as a reason names it: an applicant's full name, else its name.
QString ImportRowName(const ImportKindDef &def, const QStringList &cells);

// The reasons in lines: the rows left out, per reason, then the rows that stay with a
// remark; the first few rows of each by their workbook row (everyRow: every row noted, each
// on a line of its own). Empty when there are none.
QString ImportReasonsText(const ImportKindDef &def, const ImportResult &result, bool appended, bool everyRow = false);
// Whether the reasons or the cells name fewer rows than they count (the rest are in a report
// of every row).
bool ImportReasonsCut(const ImportResult &result);

// "Ячеек, не вошедших в поля: 2 (строка 5, «Дата рождения»; …)." — empty when there are none.
// everyRow: every cell on a line of its own, with the text of a cell left empty.
QString ImportBadCellsText(const ImportKindDef &def, const ImportResult &result, bool everyRow = false);
