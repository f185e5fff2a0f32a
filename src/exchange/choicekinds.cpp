/*
 * Maps each multiple-choice kind to its options query and link table, and serves the dialog's
 * reads and writes. ImpCarKindOf resolves a kind, with 19 folded to 4, to a row of the static
 * Kinds table or to an invalid default. ImpCarItems and the three link functions all go through
 * it; the link functions give 0 or false for an unknown kind or one without multiple choice.
 * AddDirectionExams adds a direction's exam rows in one transaction. ChoicePlace and the page
 * helpers compute where option i sits, in twips and on which page.
 */
#include "exchange/choicekinds.h"

#include "db/database.h"
#include "db/dbaccess.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// Each row gives the kind, its captions, the options query (ID first, text second), whether it is
// a multiple choice with its link table and fields, and the manual section. Only documents,
// examiners and directions are multiple; the two report kinds have empty link names, which the
// link functions refuse before they reach any SQL.
const ImpCarKindDef Kinds[] = {
    {ImpCarDocs, "Документы", "Выберите документы, которые нужно скопировать абитуриенту:",
     "SELECT ID, Naim AS txt FROM Doc ORDER BY Naim COLLATE RU_NOCASE, ID", true, "SdDoc", "idAb", "idDoc", "applicants"},
    {ImpCarPrepods, "Экзаменаторы", "Выберите экзаменаторов для данной ведомости:",
     "SELECT ID, trim(coalesce(Fam,'') || ' ' || coalesce(Name,'') || ' ' || coalesce(Otch,'')) AS txt FROM Prepod"
     " ORDER BY Fam COLLATE RU_NOCASE, Name COLLATE RU_NOCASE, ID",
     true, "PrV", "idVedom", "idPrepod", "exams"},
    {ImpCarSpecs, "Направление", "Выберите направления для данной ведомости:",
     "SELECT ID, Naim AS txt FROM Spec ORDER BY Naim COLLATE RU_NOCASE, ID", true, "PRNAPR", "idVedom", "idSpec", "exams"},
    {ImpCarPredm, "Предмет", "Выберите предмет, для которого нужно распечатать отчет:",
     "SELECT ID, coalesce(Naim,'') || CASE WHEN coalesce(zachet,0)<>0 THEN ' (зачетная система)' ELSE '' END AS txt"
     " FROM Predm ORDER BY txt COLLATE RU_NOCASE, ID",
     false, "", "", "", "reports"},
    {ImpCarFO, "Форма обучения", "Выберите форму обучения, для которой нужно распечатать отчет:",
     "SELECT ID, Naim AS txt FROM FO ORDER BY Naim COLLATE RU_NOCASE, ID", false, "", "", "", "reports"},
};

// The table's names are ASCII identifiers spliced into SQL text, so Latin-1 reads them exactly.
QString latin(const char *s) { return QString::fromLatin1(s); }

} // namespace

int ImpCarEffectiveKind(int kind) { return kind == ImpCarPrepodsAs ? ImpCarPrepods : kind; }

const ImpCarKindDef &ImpCarKindOf(int kind)
{
    // Returned for any kind without a row: its kind of -1 makes isValid false. Being static, the
    // reference stays valid after the return.
    static const ImpCarKindDef none;
    kind = ImpCarEffectiveKind(kind);
    for (const ImpCarKindDef &d : Kinds)
        if (d.kind == kind)
            return d;
    return none;
}

std::optional<QList<ChoiceItem>> ImpCarItems(int kind)
{
    const ImpCarKindDef &d = ImpCarKindOf(kind);
    if (!d.isValid() || !DbIsOpen())
        return std::nullopt;
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    // The query text is read as UTF-8 because some queries hold Cyrillic literals, such as the
    // discipline suffix.
    if (!q.exec(QString::fromUtf8(d.itemsSql)))
        return std::nullopt;
    QList<ChoiceItem> items;
    while (q.next())
        items.append({q.value(1).toString(), q.value(0).toLongLong(), false});
    if (d.kind == ImpCarPredm)
        items.append({QStringLiteral("Все дисциплины"), 0, true});
    return items;
}

qint64 LinkCount(int kind, qint64 owner, qint64 item)
{
    const ImpCarKindDef &d = ImpCarKindOf(kind);
    if (!d.isValid() || !d.multiple)
        return 0;
    // Table and field names cannot be bound, so they are spliced from the definition; only owner
    // and item are bound values.
    return FieldVal(QStringLiteral("SELECT count(*) AS n FROM %1 WHERE %2=? AND %3=?")
                        .arg(latin(d.linkTable), latin(d.ownerField), latin(d.itemField)),
                    QStringLiteral("n"), {owner, item})
        .toLongLong();
}

bool LinkAdd(int kind, qint64 owner, qint64 item)
{
    const ImpCarKindDef &d = ImpCarKindOf(kind);
    if (!d.isValid() || !d.multiple || !DbIsOpen())
        return false;
    QSqlQuery q(Db());
    // A document link row fills more columns than owner and item: quantity 1 and a blank series
    // and number.
    if (d.kind == ImpCarDocs) {
        q.prepare(QStringLiteral("INSERT INTO SdDoc (idAb, idDoc, cDoc, sDoc, nDoc) VALUES (?, ?, 1, ' ', ' ')"));
    } else {
        q.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                      .arg(latin(d.linkTable), latin(d.ownerField), latin(d.itemField)));
    }
    q.addBindValue(owner);
    q.addBindValue(item);
    return q.exec();
}

bool LinkDel(int kind, qint64 owner, qint64 item)
{
    const ImpCarKindDef &d = ImpCarKindOf(kind);
    if (!d.isValid() || !d.multiple || !DbIsOpen())
        return false;
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2=? AND %3=?")
                  .arg(latin(d.linkTable), latin(d.ownerField), latin(d.itemField)));
    q.addBindValue(owner);
    q.addBindValue(item);
    return q.exec();
}

QDate SheetDate(qint64 vedomId)
{
    return DateFromDb(FieldVal(QStringLiteral("SELECT dVedom FROM Vedom WHERE ID=?"), QStringLiteral("dVedom"), {vedomId})
                          .value());
}

int AddDirectionExams(qint64 vedomId, qint64 specId, const QDate &sheetDate, const std::optional<QDate> &periodStart)
{
    // Without a valid sheet date there is nothing to compare dReg with, so -1 comes back before
    // any transaction is opened.
    if (!DbIsOpen() || !sheetDate.isValid())
        return -1;
    QSqlDatabase db = Db();
    // Inside the choice's own transaction when there is one.
    DbTransaction tx(db);
    if (!tx.isActive())
        return -1;
    // Applicants qualify only when they are not enrolled (Zach null or 0), were registered on or
    // before the date, hold a PriorSpec row for the direction and have no Exam row on this sheet
    // yet. A second run with the same arguments therefore adds nothing.
    QString sql = QStringLiteral(
        "INSERT INTO Exam (idVedom, idAb) SELECT ?, a.ID FROM Abit AS a"
        " WHERE coalesce(a.Zach,0)=0 AND date(a.dReg)<=?"
        " AND EXISTS (SELECT 1 FROM PriorSpec AS p WHERE p.idAb=a.ID AND p.idSpec=?)"
        " AND NOT EXISTS (SELECT 1 FROM Exam AS e WHERE e.idVedom=? AND e.idAb=a.ID)");
    // Bound in placeholder order: sheet ID, the date as yyyy-MM-dd to compare with date(dReg), the
    // direction, then the sheet ID again.
    QVariantList params{vedomId, sheetDate.toString(Qt::ISODate), specId, vedomId};
    // The optional lower bound is appended after the fixed conditions, so its parameter is bound
    // last.
    if (periodStart) {
        sql += QStringLiteral(" AND date(a.dReg)>=?");
        params << periodStart->toString(Qt::ISODate);
    }
    sql += QStringLiteral(" ORDER BY a.ID");
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec())
        return -1;
    // The count is taken before the commit, and finish releases the statement first. A failed
    // commit still gives -1.
    const int added = q.numRowsAffected();
    q.finish();
    return tx.commit() ? added : -1;
}

namespace {
// With one column each option spans the whole frame, so a page holds 15 options instead of 30.
int PerPage(int columns) { return columns == 1 ? ChoicesPerPage / 2 : ChoicesPerPage; }
} // namespace

// Example, two columns: index 37 gives page 1, slot 7, column 0, row 7, left 240, top 2760, width
// 4300. Index 20 gives page 0, column 1, row 5, left 4640, top 2040. With one column, width is
// 8700 and column is always 0.
ChoiceSlot ChoicePlace(int index, int columns)
{
    ChoiceSlot s;
    if (index < 0)
        index = 0;
    s.page = index / PerPage(columns);
    s.slot = index % PerPage(columns);
    s.column = s.slot / 15;
    s.row = s.slot % 15;
    s.left = s.column == 0 ? 240 : ChoiceColumnTwips + 340;
    s.top = 240 + 360 * s.row;
    s.width = columns == 1 ? 2 * ChoiceColumnTwips + 100 : ChoiceColumnTwips;
    return s;
}

// Zero options still make one page. 31 options give 2 pages in two columns and 3 pages in one.
int ChoicePages(int count, int columns) { return count <= 0 ? 1 : (count + PerPage(columns) - 1) / PerPage(columns); }

int ChoicePageBefore(int page) { return page > 0 ? page - 1 : 0; }

// A next page exists only while there are more options than the pages up to this one hold: with 30
// options page 0 stays 0, with 31 it goes to 1.
int ChoicePageAfter(int page, int count, int columns) { return count > PerPage(columns) * (page + 1) ? page + 1 : page; }
