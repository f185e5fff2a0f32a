/*
 * Copies an applicant's child rows (documents, applications, foreign languages) onto a newly saved
 * copy of that applicant. AbitCopyChildren counts the source's rows in each child table and builds
 * a question for those that have rows. On Yes it runs one INSERT … SELECT per table inside a
 * single transaction. A failed read, insert or commit is shown to the user and reported as Failed.
 */
#include "lists/abitcopy.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/sqltypes.h"
#include "platform/messages.h"
#include "base/sprkinds.h"

#include <QStringList>

namespace {

QString failureText(const DbError &e) { return DbUnexpectedError(Db(), e); }

// INSERT … SELECT of one applicant's rows onto another, the listed fields taken over.
QString copySql(const QString &table, const QStringList &fields)
{
    QStringList quoted;
    for (const QString &f : fields)
        quoted << QuoteIdent(f);
    const QString list = quoted.join(QStringLiteral(", "));
    return QStringLiteral("INSERT INTO %1 (idAb, %2) SELECT ?, %2 FROM %1 WHERE idAb=? ORDER BY ID")
        .arg(QuoteIdent(table), list);
}

struct ChildTable
{
    QString table;
    QStringList fields;
};

// The order matters: the row counts are read by index 0, 1, 2 as documents, applications and
// languages, the order of AbitCopyQuestion's parameters.
const QList<ChildTable> &childTables()
{
    // The armed-forces mark `arm` is the applicant's own and is not taken over.
    static const QList<ChildTable> tables{
        {"SdDoc", {"idDoc", "sDoc", "nDoc", "cDoc", "dDoc", "kemvid", "Copy", "Vidan", "Prim", "kodpodr", "gosvo",
                   "specD", "kolvo5", "kolvo4", "kolvo3", "lgota", "dataprizuv", "datayvoln"}},
        {"PriorSpec", {"Sort", "idSpec", "idBudget", "idFO", "idStep", "idProf"}},
        {"YazAb", {"idInYaz"}},
    };
    return tables;
}

} // namespace

QString AbitCopyQuestion(bool documents, bool applications, bool languages)
{
    QStringList parts;
    if (documents)
        parts << QStringLiteral("документы");
    if (applications)
        parts << QStringLiteral("специальности");
    if (languages)
        parts << QStringLiteral("иностранные языки");
    QString what;
    // Three parts join with commas and two with "и"; no parts give no question.
    if (parts.size() == 3)
        what = parts.join(QStringLiteral(", "));
    else if (parts.size() == 2)
        what = parts.join(QStringLiteral(" и "));
    else if (parts.size() == 1)
        what = parts.first();
    else
        return {};
    return QStringLiteral("У копируемого абитуриента уже были заполнены ") + what
           + QStringLiteral(". Копировать эти данные новому абитуриенту?");
}

bool AbitCopyDue(int rowKind, bool copyMode, bool dlgOk) { return rowKind == KindAbit && copyMode && dlgOk; }

AbitCopyResult AbitCopyChildren(qint64 sourceId, qint64 newId)
{
    // Child rows are never written onto the copied applicant itself.
    if (sourceId <= 0 || newId <= 0 || sourceId == newId)
        return AbitCopyResult::NothingToCopy;

    bool has[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // A read failure stops before anything is asked.
        const qint64 n = RowCount(
            QStringLiteral("SELECT ID FROM %1 WHERE idAb=?").arg(QuoteIdent(childTables().at(i).table)), {sourceId}, &ok);
        if (!ok) {
            MsgError(failureText({-1, QStringLiteral("не удалось прочитать строки таблицы ") + childTables().at(i).table}));
            return AbitCopyResult::Failed;
        }
        has[i] = n > 0;
    }
    const QString question = AbitCopyQuestion(has[0], has[1], has[2]);
    if (question.isEmpty())
        return AbitCopyResult::NothingToCopy;
    if (MsgQuestion(question, MsgButtons::YesNo, MsgAnswer::Yes, MsgIcon::Question) != MsgAnswer::Yes)
        return AbitCopyResult::Declined;

    QSqlDatabase db = Db();
    DbError error;
    {
        DbTransaction tx(db);
        bool ok = tx.isActive();
        if (!ok)
            error = tx.error();
        // The first failed insert ends the loop; leaving the block without a commit copies
        // nothing.
        for (const ChildTable &t : childTables()) {
            if (!ok)
                break;
            ok = Exec(db, copySql(t.table, t.fields), {newId, sourceId}, &error);
        }
        if (ok && tx.commit())
            return AbitCopyResult::Copied;
        if (ok)
            error = tx.error();
    }
    // A failure that recorded no error still gets a message.
    if (!error.isSet())
        error = {-1, QStringLiteral("не удалось скопировать данные абитуриента")};
    MsgError(failureText(error));
    return AbitCopyResult::Failed;
}
