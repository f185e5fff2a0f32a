/*
 * Describes the two kinds of document header as field tables and does the database work around
 * them: writing the header row, checking an order for duplicates and applications, copying a
 * sheet's lists, and deleting rows. HeaderDef's table fixes the order in which the window builds
 * its controls and in which WriteHeader binds their values; FieldIndex finds a field by caption in
 * the same table. Deleting order rows runs NoteEnrolmentsCancelled, then the rows' points, then
 * the rows, then clearMarks, in one DbTransaction, so applicants' marks are judged only after the
 * rows that held them are gone.
 */
#include "documents/docheader.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/enrolloss.h"
#include "shell/listsource.h"
#include "base/sprkinds.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

// Every field gets width 2; the other arguments fill HdrField in declaration order: ctl, name,
// list, check.
HdrField field(const char *caption, int ctl, const char *name, int list, int check)
{
    return {QString::fromUtf8(caption), 2, ctl, QString::fromLatin1(name), list, check};
}

bool exec(const QString &sql, const QVariantList &params, DbError *error)
{
    return Exec(Db(), sql, params, error);
}

// Runs sql once per chunk of ids, the chunk's "?" list put in place of %1.
bool execChunked(const QString &sql, const QList<qint64> &ids, DbError *error, const QVariantList &extra = {})
{
    // Chunks of 400 keep the number of bound values per statement bounded. E.g. 1000 ids run the
    // statement three times, with 400, 400 and 200 placeholders; an empty list runs nothing and
    // returns true.
    constexpr qsizetype Chunk = 400;
    for (qsizetype i = 0; i < ids.size(); i += Chunk) {
        const qsizetype n = std::min(Chunk, ids.size() - i);
        QStringList marks(n, QStringLiteral("?"));
        QVariantList params;
        for (qsizetype k = 0; k < n; ++k)
            params << ids[i + k];
        // The extra values are bound after the chunk's ids, so any "?" of the sql that follows %1
        // must take them in that order.
        params << extra;
        // Stops at the first failing chunk; chunks already run stay applied, so the callers here
        // run it inside a DbTransaction.
        if (!exec(sql.arg(marks.join(u',')), params, error))
            return false;
    }
    return true;
}

QList<qint64> ids(const QString &sql, const QVariantList &params)
{
    QList<qint64> out;
    // Rows are read forward only; when prepare or exec fails, the list comes back empty, the same
    // as when nothing matches.
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : params)
        q.addBindValue(v);
    if (q.exec())
        while (q.next())
            out << q.value(0).toLongLong();
    return out;
}

// Applicants whom no enrolled row names any more lose the mark.
bool clearMarks(const QList<qint64> &applicants, DbError *error)
{
    // Asked per applicant through the enrolled rows' index: a set of every enrolled applicant
    // of a large year costs more than the deletion it serves.
    // One not marked is not written: his row's page stays out of the commit.
    return execChunked(QStringLiteral("UPDATE Abit SET Zach=0 WHERE ID IN (%1) AND Zach IS NOT 0"
                                      " AND NOT EXISTS (SELECT 1 FROM SpZach z WHERE z.idAb = Abit.ID AND z.Abzach<>0)"),
                       applicants, error);
}

} // namespace

const QList<HdrField> &HeaderDef(int docKind)
{
    // Built once, on the first call; the returned reference stays valid for the whole run. Entry
    // order is header order: the window's control indices and WriteHeader's values follow it.
    static const QList<HdrField> sheet{
        field("Номер", HdrText, "nVedom", 20, HdrUnique),
        field("Дата", HdrDate, "dVedom", 0, HdrRequired),
        field("Время начала", HdrTime, "tBegin", 0, HdrRequired),
        field("Время окончания", HdrTime, "tEnd", 0, HdrRequired),
        field("Дисциплина", HdrCombo, "idPredm", ListPredm, HdrRequired),
        field("Уровень образования", HdrCombo, "idBZ", ListBZ, HdrOptional),
        field("Система оценивания", HdrCombo, "idOC", ListOC, HdrRequired),
        field("Форма экзамена", HdrCombo, "idTip", ListTipsEx, HdrOptional),
        field("Вид испытания", HdrCombo, "idStatus", ListStatus, HdrOptional),
    };
    static const QList<HdrField> order{
        field("Номер", HdrText, "prikaz", 20, HdrUnique),
        field("Дата", HdrDate, "dZach", 0, HdrRequired),
        field("Направление подготовки (специальность)", HdrCombo, "idSpec", ListSpec, HdrRequired),
        field("Профиль подготовки", HdrCombo, "idProf", ListProfileToo, HdrOptional),
        field("Квалификация (степень)", HdrCombo, "idStep", ListStep, HdrRequired),
        field("Форма обучения", HdrCombo, "idFO", ListFO, HdrRequired),
    };
    // Any kind other than KindPrZach gets the sheet's table.
    return docKind == KindPrZach ? order : sheet;
}

int FieldIndex(int docKind, const QString &caption)
{
    const QList<HdrField> &def = HeaderDef(docKind);
    // Case-insensitive caption match; the first match wins.
    for (int i = 0; i < def.size(); ++i)
        if (def[i].caption.compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString DocTable(int docKind) { return docKind == KindPrZach ? QStringLiteral("PrZach") : QStringLiteral("Vedom"); }

qint64 WriteHeader(int docKind, qint64 id, const QVariantList &values, const QVariant &prim, DbError *error)
{
    const QList<HdrField> &def = HeaderDef(docKind);
    QStringList names;
    for (const HdrField &f : def)
        names << f.name;
    names << QStringLiteral("Prim");
    // Values are cut to the field count or padded with Null, and prim is always bound last. E.g. 5
    // values for the 9-field sheet bind Null to the last four fields.
    QVariantList params = values.mid(0, def.size());
    while (params.size() < def.size())
        params << QVariant();
    params << prim;

    QSqlQuery q(Db());
    QString sql;
    // An update binds the ID after all the SET values, to match the trailing "WHERE ID=?".
    if (id > 0) {
        QStringList sets;
        for (const QString &n : names)
            sets << n + QStringLiteral("=?");
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE ID=?").arg(DocTable(docKind), sets.join(u','));
        params << id;
    } else {
        // An insert gets one placeholder per column, fields first and Prim last.
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(DocTable(docKind), names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u','));
    }
    // Table and column names come from the fixed tables; only values are bound. A failed prepare
    // or exec returns 0 with the query's error.
    if (!q.prepare(sql)) {
        if (error)
            *error = ErrorOf(q);
        return 0;
    }
    for (const QVariant &v : params)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = ErrorOf(q);
        return 0;
    }
    if (id > 0) {
        if (q.numRowsAffected() < 1) { // the row went away meanwhile: nothing was stored
            if (error)
                *error = {1, QStringLiteral("Строка документа не найдена.")};
            return 0;
        }
        return id;
    }
    // A new row's ID comes from lastInsertId; an invalid value converts to 0, which callers read
    // as failure.
    return q.lastInsertId().toLongLong();
}

bool OrderDuplicate(const PlanKey &key, qint64 exceptId)
{
    // coalesce makes a missing profile equal to 0, so a key with prof 0 matches orders without a
    // profile. The year is taken from each order's own date.
    return RowCount(QStringLiteral("SELECT ID FROM PrZach WHERE idFO=? AND idStep=? AND idSpec=? AND coalesce(idProf,0)=?"
                                   " AND year(dZach)=? AND ID<>?"),
                    {key.fo, key.step, key.spec, key.prof, key.year, exceptId})
        > 0;
}

bool OrderHasList(qint64 orderId)
{
    // LIMIT 1: only whether any row exists matters.
    return RowCount(QStringLiteral("SELECT ID FROM SpZach WHERE idPrz=? LIMIT 1"), {orderId}) > 0;
}

qint64 OrderApplications(const PlanKey &key)
{
    // Counts priority rows, not people: an applicant with two matching priority rows counts twice.
    // The year is the applicant's registration year.
    return FieldVal(QStringLiteral("SELECT count(*) AS n FROM PriorSpec ps JOIN Abit a ON a.ID=ps.idAb"
                                   " WHERE year(a.dReg)=? AND ps.idSpec=? AND ps.idStep=? AND ps.idFO=?"
                                   " AND coalesce(ps.idProf,0)=?"),
                    QStringLiteral("n"), {key.year, key.spec, key.step, key.fo, key.prof})
        .toLongLong();
}

bool CopySheetResults(qint64 from, qint64 to, DbError *error)
{
    DbTransaction t;
    // The new sheet's ID is bound as a constant column, so every copied row gets idVedom = to;
    // bind order is to, then from. Rows are inserted in the source rows' ID order.
    return exec(QStringLiteral("INSERT INTO Exam (Ocenka, Bilet, idAb, ProtocolAp, OcenkaAp, idVedom)"
                               " SELECT Ocenka, Bilet, idAb, ProtocolAp, OcenkaAp, ? FROM Exam WHERE idVedom=? ORDER BY ID"),
                {to, from}, error)
        && t.commit();
}

bool CopySheetExaminers(qint64 from, qint64 to, DbError *error)
{
    DbTransaction t;
    // DISTINCT turns an examiner linked to the source twice into a single link; the join to Prepod
    // leaves out links to examiners no longer in it.
    return exec(QStringLiteral("INSERT INTO PrV (idPrepod, idVedom) SELECT DISTINCT p.ID, ? FROM Prepod p"
                               " JOIN PrV v ON v.idPrepod=p.ID WHERE v.idVedom=?"),
                {to, from}, error)
        && t.commit();
}

bool CopySheetDirections(qint64 from, qint64 to, DbError *error)
{
    DbTransaction t;
    // DISTINCT over idSpec: each direction is linked once to the new sheet.
    return exec(QStringLiteral("INSERT INTO PRNAPR (idSpec, idVedom) SELECT DISTINCT idSpec, ? FROM PRNAPR WHERE idVedom=?"),
                {to, from}, error)
        && t.commit();
}

int DeleteDocRows(int docKind, const QList<qint64> &rowIds, DbError *error)
{
    // An empty list returns 0 without opening a transaction.
    if (rowIds.isEmpty())
        return 0;
    const bool order = docKind == KindPrZach;
    DbTransaction t;
    // The rows still there, and for an order their applicants.
    QList<qint64> applicants;
    int found = 0;
    // Counts the rows still present before deleting, in the same chunks of 400, so the result is
    // the rows that existed rather than the IDs asked for. E.g. 3 IDs of which one was already
    // gone return 2. An order's query returns idAb instead, gathering the applicants whose marks
    // are judged afterwards.
    for (qsizetype i = 0; i < rowIds.size(); i += 400) {
        const QList<qint64> chunk = rowIds.mid(i, 400);
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ID IN (%3)")
                                .arg(order ? QStringLiteral("idAb") : QStringLiteral("ID"),
                                     order ? QStringLiteral("SpZach") : QStringLiteral("Exam"),
                                     QStringList(chunk.size(), QStringLiteral("?")).join(u','));
        const QList<qint64> got = ids(sql, QVariantList(chunk.begin(), chunk.end()));
        found += int(got.size());
        if (order)
            applicants += got;
    }
    // For an order, cancellations are noted while the rows still exist, points go before the rows
    // they belong to, and marks are cleared last because clearMarks looks for enrolled rows that
    // remain. A sheet only deletes its Exam rows. The first failing step skips the rest.
    const bool ok = order ? NoteEnrolmentsCancelled(Db(), rowIds, false, error)
                                && execChunked(QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach IN (%1)"), rowIds, error)
                                && execChunked(QStringLiteral("DELETE FROM SpZach WHERE ID IN (%1)"), rowIds, error)
                                && clearMarks(applicants, error)
                          : execChunked(QStringLiteral("DELETE FROM Exam WHERE ID IN (%1)"), rowIds, error);
    // -1 when any step or the commit failed; otherwise the count found above.
    if (!ok || !t.commit())
        return -1;
    return found;
}

bool DeleteAllDocRows(int docKind, qint64 docId, DbError *error)
{
    // A sheet's rows go in one statement by idVedom; an order goes through ClearOrderList so its
    // marks are handled too.
    if (docKind != KindPrZach) {
        DbTransaction t;
        return exec(QStringLiteral("DELETE FROM Exam WHERE idVedom=?"), {docId}, error) && t.commit();
    }
    return ClearOrderList(docId, error);
}

bool ClearOrderList(qint64 orderId, DbError *error)
{
    DbTransaction t;
    // Every applicant of the list is read before anything is deleted, so clearMarks can judge them
    // once their rows are gone.
    const QList<qint64> applicants = ids(QStringLiteral("SELECT DISTINCT idAb FROM SpZach WHERE idPrz=?"), {orderId});
    // Only the enrolled rows have their cancellation noted.
    const QList<qint64> enrolled = ids(QStringLiteral("SELECT ID FROM SpZach WHERE idPrz=? AND Abzach<>0"), {orderId});
    // Same order as DeleteDocRows: note, points through a subquery on the order's rows, rows,
    // marks, and then the commit.
    return NoteEnrolmentsCancelled(Db(), enrolled, false, error)
        && exec(QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach IN (SELECT ID FROM SpZach WHERE idPrz=?)"), {orderId}, error)
        && exec(QStringLiteral("DELETE FROM SpZach WHERE idPrz=?"), {orderId}, error) && clearMarks(applicants, error)
        && t.commit();
}
