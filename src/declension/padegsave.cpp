#include "declension/padegsave.h"

#include "db/database.h"
#include "declension/padeg.h"
#include "platform/messages.h"
#include "base/globals.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>

namespace {

constexpr int FormCount = 6;

// In the order the questions are asked.
const char *const FormFields[FormCount] = {"FamARod", "ImARod", "OtchARod", "FamADat", "ImADat", "OtchADat"};

// The question before a stored form is replaced: whose form it is, as stored and as proposed
// ("Поменять у абитуриента «Кох Анна-Мария» (рег. № 7) имя в родительном падеже «Анна-Марии»
// на «Анны-Марии»?"), so that the clerk can tell a correction of his own from a slip.
QString formQuestion(int i, const QString &who, const QString &stored, const QString &proposed)
{
    static const char *const parts[3] = {"фамилию", "имя", "отчество"};
    const QString what = QStringLiteral("%1 в %2 падеже")
                             .arg(QString::fromUtf8(parts[i % 3]), i < 3 ? QStringLiteral("родительном") : QStringLiteral("дательном"));
    if (proposed.isEmpty())
        return QStringLiteral("Стереть у абитуриента %1 %2 «%3»?").arg(who, what, stored);
    return QStringLiteral("Поменять у абитуриента %1 %2 «%3» на «%4»?").arg(who, what, stored, proposed);
}

// The applicant as the questions name him: «Фамилия Имя Отчество» (рег. № 7).
QString applicantNamed(const QString names[3], const QString &regN)
{
    QStringList words;
    for (int i = 0; i < 3; ++i)
        if (!names[i].trimmed().isEmpty())
            words << names[i].simplified();
    QStringList said;
    if (!words.isEmpty())
        said << QStringLiteral("«%1»").arg(words.join(QLatin1Char(' ')));
    if (!regN.trimmed().isEmpty())
        said << QStringLiteral("(рег. № %1)").arg(regN.trimmed());
    return said.join(QLatin1Char(' '));
}

// An empty form is stored as Null, never as an empty text.
QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

QVariant formValue(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return textOrNull(s.trimmed());
}

struct PadegRow
{
    std::array<QVariant, 3> nominative;
    std::array<QVariant, FormCount> forms;
};

// The sex the clerk stored (Abit.pol), when he stored one.
std::optional<bool> storedSex(const QVariant &pol)
{
    if (pol.isNull())
        return std::nullopt;
    return pol.toInt() != 0;
}

PadegRow rowAsOf(int edition, const QString &fam, const QString &name, const QString &otch, std::optional<bool> sex);

PadegRow proposedRow(const QString &fam, const QString &name, const QString &otch, std::optional<bool> sex)
{
    return rowAsOf(PadegRulesEdition, fam, name, otch, sex);
}

QString formColumns()
{
    return QStringList{FormFields[0], FormFields[1], FormFields[2], FormFields[3], FormFields[4], FormFields[5]}.join(
        QLatin1String(", "));
}

QString insertSql()
{
    return QStringLiteral("INSERT INTO PADEG (idab, FamAIm, ImAIm, OtchAIm, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(formColumns());
}

void bindRow(QSqlQuery &q, const PadegRow &r)
{
    for (const QVariant &v : r.nominative)
        q.addBindValue(v);
    for (const QVariant &v : r.forms)
        q.addBindValue(v);
}

} // namespace

void PadegSave()
{
    PadegSave(Hand().CurId);
}

bool PadegSave(qint64 idAb, DbError *error)
{
    auto failed = [&](const DbError &e) {
        if (error)
            *error = e;
        return false;
    };
    QSqlDatabase db = Db();
    if (!db.isOpen())
        return false;

    // The first row of the applicant, if any; a second one is left as it is.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT ID, FamARod, ImARod, OtchARod, FamADat, ImADat, OtchADat "
                                  "FROM PADEG WHERE idab = ? ORDER BY ID LIMIT 1")))
        return failed(ErrorOf(q));
    q.addBindValue(idAb);
    if (!q.exec())
        return failed(ErrorOf(q));
    const bool exists = q.next();
    QVariant rowId;
    std::array<QVariant, FormCount> stored;
    if (exists) {
        rowId = q.value(0);
        for (int i = 0; i < FormCount; ++i)
            stored[i] = q.value(i + 1);
    }
    q.finish();

    // A missing applicant or a failed lookup reads as empty names.
    QString names[3], regN;
    std::optional<bool> sex;
    if (q.prepare(QStringLiteral("SELECT Fam, Name, Otch, pol, RegN FROM Abit WHERE ID = ?"))) {
        q.addBindValue(idAb);
        if (q.exec() && q.next()) {
            for (int i = 0; i < 3; ++i)
                names[i] = q.value(i).toString();
            sex = storedSex(q.value(3));
            regN = q.value(4).toString();
        }
    }
    q.finish();

    PadegRow row = proposedRow(names[0], names[1], names[2], sex);

    // A filled form may be a hand correction: it is replaced only on the user's yes, and
    // only a form the new proposal changes is asked about.
    if (exists)
        for (int i = 0; i < FormCount; ++i) {
            if (stored[i].isNull() || stored[i].toString().isEmpty() || stored[i].toString() == row.forms[i].toString())
                continue;
            const QString question = formQuestion(i, applicantNamed(names, regN), stored[i].toString(), row.forms[i].toString());
            if (MsgQuestion(question, MsgButtons::YesNo, MsgAnswer::Yes, MsgIcon::Question) == MsgAnswer::No)
                row.forms[i] = stored[i];
        }

    DbTransaction tx(db);
    if (!tx.isActive())
        return failed(tx.error());
    QSqlQuery w(db);
    bool ok;
    if (exists) {
        QStringList sets{QStringLiteral("FamAIm = ?"), QStringLiteral("ImAIm = ?"), QStringLiteral("OtchAIm = ?")};
        for (const char *f : FormFields)
            sets << QLatin1String(f) + QLatin1String(" = ?");
        ok = w.prepare(QStringLiteral("UPDATE PADEG SET %1 WHERE ID = ?").arg(sets.join(QLatin1String(", "))));
        if (ok) {
            bindRow(w, row);
            w.addBindValue(rowId);
        }
    } else {
        ok = w.prepare(insertSql());
        if (ok) {
            w.addBindValue(idAb);
            bindRow(w, row);
        }
    }
    if (!ok || !w.exec())
        return failed(ErrorOf(w)); // the transaction rolls back: the row stays as it was
    w.finish();
    return tx.commit() || failed(tx.error());
}

int PadegSaveMissing()
{
    QSqlDatabase db = Db();
    if (!db.isOpen())
        return -1;

    struct Pending
    {
        qint64 id;
        PadegRow row;
    };
    std::vector<Pending> pending;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT a.ID, a.Fam, a.Name, a.Otch, a.pol FROM Abit a "
                                   "LEFT JOIN PADEG p ON p.idab = a.ID WHERE p.idab IS NULL ORDER BY a.ID")))
            return -1;
        while (q.next())
            pending.push_back({q.value(0).toLongLong(),
                               proposedRow(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                           storedSex(q.value(4)))});
    }
    if (pending.empty())
        return 0;

    DbTransaction tx(db);
    if (!tx.isActive())
        return -1;
    QSqlQuery ins(db);
    if (!ins.prepare(insertSql()))
        return -1;
    int made = 0;
    for (const Pending &p : pending) {
        ins.addBindValue(p.id);
        bindRow(ins, p.row);
        // One applicant whose row cannot be written does not hold up the others.
        if (ins.exec())
            ++made;
    }
    ins.finish();
    return tx.commit() ? made : -1;
}

namespace {

// The forms the rules of an edition gave the applicant.
PadegRow rowAsOf(int edition, const QString &fam, const QString &name, const QString &otch, std::optional<bool> sex)
{
    PadegRow r;
    const QString in[3] = {fam.trimmed(), name.trimmed(), otch.trimmed()};
    for (int i = 0; i < 3; ++i)
        r.nominative[i] = textOrNull(in[i]);
    const bool female = PadegIsFemaleAsOf(edition, in[0], in[1], in[2], sex);
    const PadegParts rod = PadegDeclineAsOf(edition, in[0], in[1], in[2], PadegCase::Genitive, female);
    const PadegParts dat = PadegDeclineAsOf(edition, in[0], in[1], in[2], PadegCase::Dative, female);
    const QString forms[FormCount] = {rod.surname, rod.name, rod.patronymic, dat.surname, dat.name, dat.patronymic};
    for (int i = 0; i < FormCount; ++i)
        r.forms[i] = formValue(forms[i]);
    return r;
}

bool sameTexts(const QSqlQuery &q, int first, const auto &values)
{
    for (size_t i = 0; i < values.size(); ++i)
        if (q.value(first + int(i)).toString() != values[i].toString())
            return false;
    return true;
}

// The file's own marker, in the institution's row: a copy, a restored or another file
// carries its own. Null when the file has none (rows of an earlier release).
const QString MarkerSelect = QStringLiteral("SELECT padegMark FROM Setting ORDER BY rowid LIMIT 1");

} // namespace

int PadegMendEarlierRules(int sinceEdition)
{
    QSqlDatabase db = Db();
    if (!db.isOpen())
        return -1;
    // Only the editions that may have written the file: those before the marker came for a
    // file without one, so that a form a later edition would have written wrongly, and the
    // clerk wrote as it, stays the clerk's.
    const int first = std::max(sinceEdition, 1);
    const int last = sinceEdition < PadegMarkedEdition ? PadegMarkedEdition - 1 : PadegRulesEdition - 1;
    if (first > last)
        return 0;

    struct Mend
    {
        QVariant rowId;
        PadegRow row;
    };
    std::vector<Mend> mends;
    {
        // The names alone are read for every applicant; the rows of the few whose rules moved
        // are looked up by their key.
        struct Named
        {
            qint64 id;
            QString fam, name, otch;
            std::optional<bool> sex;
        };
        std::vector<Named> moved;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT ID, Fam, Name, Otch, pol FROM Abit")))
            return -1;
        while (q.next()) {
            const QString fam = q.value(1).toString(), name = q.value(2).toString(), otch = q.value(3).toString();
            if (PadegRulesMoved(fam, name, otch))
                moved.push_back({q.value(0).toLongLong(), fam, name, otch, storedSex(q.value(4))});
        }
        q.finish();
        if (!q.prepare(QStringLiteral("SELECT ID, FamAIm, ImAIm, OtchAIm, %1 FROM PADEG WHERE idab = ? ORDER BY ID").arg(formColumns())))
            return -1;
        for (const Named &a : moved) {
            q.addBindValue(a.id);
            if (!q.exec())
                return -1;
            const PadegRow now = proposedRow(a.fam, a.name, a.otch, a.sex);
            while (q.next()) {
                if (!sameTexts(q, 1, now.nominative) || sameTexts(q, 4, now.forms))
                    continue;
                // Only a row exactly as earlier rules wrote it: any other is the clerk's.
                for (int e = first; e <= last; ++e)
                    if (sameTexts(q, 4, rowAsOf(e, a.fam, a.name, a.otch, a.sex).forms)) {
                        mends.push_back({q.value(0), now});
                        break;
                    }
            }
        }
    }
    if (mends.empty())
        return 0;

    DbTransaction tx(db);
    if (!tx.isActive())
        return -1;
    QSqlQuery w(db);
    QStringList sets;
    for (const char *f : FormFields)
        sets << QLatin1String(f) + QLatin1String(" = ?");
    if (!w.prepare(QStringLiteral("UPDATE PADEG SET %1 WHERE ID = ?").arg(sets.join(QLatin1String(", ")))))
        return -1;
    for (const Mend &m : mends) {
        for (const QVariant &v : m.row.forms)
            w.addBindValue(v);
        w.addBindValue(m.rowId);
        if (!w.exec())
            return -1; // the transaction rolls back: every row stays as it was
    }
    w.finish();
    return tx.commit() ? int(mends.size()) : -1;
}

QString PadegMarker()
{
    QSqlDatabase db = Db();
    if (!db.isOpen())
        return {};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Two look-ups by key and two counts over the smallest index, whatever the campaign's
    // size (the search itself reads every applicant): the highest IDs tell rows added, the
    // counts rows deleted outside the program.
    if (!q.exec(QStringLiteral("SELECT (SELECT max(ID) FROM Abit), (SELECT max(ID) FROM PADEG), "
                               "(SELECT count(*) FROM Abit), (SELECT count(*) FROM PADEG)"))
        || !q.next())
        return {};
    QStringList parts{QString::number(PadegRulesEdition)};
    for (int i = 0; i < 4; ++i)
        parts << q.value(i).toString();
    return parts.join(QLatin1Char('|'));
}

QString PadegStoredMarker()
{
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    return q.exec(MarkerSelect) && q.next() ? q.value(0).toString() : QString();
}

int PadegBringUpToDate()
{
    const QString stored = PadegStoredMarker();
    const QString now = PadegMarker();
    if (now.isEmpty() || now == stored)
        return 0;
    const int made = PadegSaveMissing();
    if (made < 0)
        return made;
    // The campaign is read once more only for a file whose rows earlier rules wrote; the
    // day's new applicants were declined by these.
    const int edition = stored.section(QLatin1Char('|'), 0, 0).toInt();
    if (edition < PadegRulesEdition && PadegMendEarlierRules(edition) < 0)
        return made;
    Exec(Db(), QStringLiteral("UPDATE Setting SET padegMark = ? WHERE rowid = (SELECT min(rowid) FROM Setting)"),
         {PadegMarker()});
    return made;
}

bool PadegSaveNew(QSqlDatabase db, qint64 idAb, const QString &fam, const QString &name,
                  const QString &otch, std::optional<bool> female)
{
    QSqlQuery ins(db);
    return ins.prepare(insertSql()) && PadegSaveNew(ins, idAb, fam, name, otch, female);
}

QString PadegNewSql() { return insertSql(); }

bool PadegSaveNew(QSqlQuery &prepared, qint64 idAb, const QString &fam, const QString &name,
                  const QString &otch, std::optional<bool> female)
{
    prepared.addBindValue(idAb);
    bindRow(prepared, proposedRow(fam, name, otch, female));
    const bool ok = prepared.exec();
    prepared.finish();
    return ok;
}

QString PadegSurname(qint64 idAb, PadegCase padegCase)
{
    const bool genitive = padegCase == PadegCase::Genitive;
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT a.Fam, a.Name, a.Otch, a.pol, p.FamAIm, p.%1 FROM Abit a"
                                  " LEFT JOIN PADEG p ON p.ID = (SELECT min(ID) FROM PADEG WHERE idab = a.ID) WHERE a.ID = ?")
                       .arg(genitive ? QStringLiteral("FamARod") : QStringLiteral("FamADat"))))
        return {};
    q.addBindValue(idAb);
    if (!q.exec() || !q.next())
        return {};
    const QString fam = q.value(0).toString().trimmed(), stored = q.value(5).toString().trimmed();
    // The stored form may be a correction by hand; it is the surname's while it was made of it.
    if (!stored.isEmpty() && q.value(4).toString().trimmed() == fam)
        return stored;
    const QString name = q.value(1).toString().trimmed(), otch = q.value(2).toString().trimmed();
    return PadegDecline(fam, name, otch, padegCase, PadegIsFemale(fam, name, otch, storedSex(q.value(3)))).surname;
}

QString PadegSurnameRod(qint64 idAb) { return PadegSurname(idAb, PadegCase::Genitive); }
