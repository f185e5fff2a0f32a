// Writes every printout of a generated campaign into a folder, for a person to read on
// paper (scripts/printout-pages.sh turns them into page pictures): printouts <folder>
// [applicants, 600 by default].
// One applicant's applications, tests and certificates overflow every list of the
// application forms. With --check it writes into a folder of its own and fails when a
// printout is missing, cannot be read back, lost text under a merge or has a row off the
// lines of its texts (cut, or a line and more too tall), when the office suite's PDF of a
// printout of two pages does not show their numbers, or when the campaign is not one an
// office could have (see unrealistic()).
#include "base/globals.h"
#include "common/campaign.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "enrolment/takeoff.h"
#include "enrolment/yearplacement.h"
#include "enrolment/zachlist.h"
#include "platform/messages.h"
#include "platform/textreport.h"
#include "platform/workbook.h"
#include "reports/common/reportseams.h"
#include "reports/common/xlhelpers.h"
#include "reports/figures/reportcommands.h"
#include "reports/forms/applicantdocs.h"
#include "reports/forms/zayavform.h"
#include "reports/journals/journalprint.h"
#include "reports/sheets/listprints.h"

#include "readerfonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

// Every question is answered Yes, every message goes to stderr.
class YesToAll final : public MessageSink
{
public:
    MsgAnswer show(MsgIcon icon, const QString &text, MsgButtons buttons, MsgAnswer) override
    {
        if (icon == MsgIcon::Warning || icon == MsgIcon::Error)
            std::fprintf(stderr, "  message: %s\n", qPrintable(text));
        return buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel ? MsgAnswer::Ok : MsgAnswer::Yes;
    }
};

int hiddenWrites = 0;
QtMessageHandler previousHandler = nullptr;

void countHiddenWrites(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains(QStringLiteral("закрыта объединенными ячейками")))
        ++hiddenWrites;
    previousHandler(type, context, text);
}

bool run(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q(Db());
    if (!q.prepare(sql))
        return false;
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

qint64 firstId(const QString &sql)
{
    QSqlQuery q(Db());
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : 0;
}

// The applicant whose lists overflow every form: eight applications, eight entrance tests
// of the registration year, six certificates, several documents with copies.
bool overflowingApplicant(qint64 abitId)
{
    const QString year = QStringLiteral("2026");
    QSqlQuery specs(Db());
    if (!specs.exec(QStringLiteral("SELECT ID FROM Spec ORDER BY ID LIMIT 8")))
        return false;
    QList<qint64> specIds;
    while (specs.next())
        specIds << specs.value(0).toLongLong();
    bool ok = run(QStringLiteral("DELETE FROM PriorSpec WHERE idAb = ?"), {abitId})
              && run(QStringLiteral("DELETE FROM Svid WHERE idAb = ?"), {abitId});
    for (int k = 0; k < specIds.size(); ++k)
        ok = ok && run(QStringLiteral("INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep, idProf)"
                                      " VALUES (?, ?, ?, ?, ?, 1, NULL)"),
                       {k + 1, specIds.at(k), abitId, 1 + k % 3, 1 + k % 2});
    // Tests of the first direction: every subject but those of the certificates.
    for (int predm = 3; predm <= 12; ++predm)
        ok = ok && run(QStringLiteral("INSERT INTO SpPr (idSpec, idPredm, idprof, idstep, year, sort)"
                                      " VALUES (?, ?, NULL, 1, ?, ?)"),
                       {specIds.value(0), predm, year, 10 + predm});
    for (int predm : {1, 2, 3, 5, 6, 9})
        ok = ok && run(QStringLiteral("INSERT INTO Svid (num, date, point, zpoint, idPredm, idAb, idTip, UrOlimp, StepDipl)"
                                      " VALUES (?, ?, ?, ?, ?, ?, 1, ?, ?)"),
                       {QStringLiteral("77-0012345%1").arg(predm), DbDateValue(QDate(2026, 6, 15)), 60 + predm * 3.5,
                        60 + predm * 3.5, predm, abitId, predm == 9 ? 1 : 0, predm == 9 ? 2 : 0});
    ok = ok && run(QStringLiteral("UPDATE Abit SET Tel = '+7 (912) 345-67-89, +7 (4822) 34-24-52 (дом.)',"
                                  " Adr = 'г. Тверь, пр-т Чайковского, д. 28/2, кв. 115', mWork = 'ООО \"Тверская строительная компания\"', Post = 'монтажник',"
                                  " DadFIO = 'Иванов Пётр Сергеевич', MomFIO = 'Иванова Мария Ивановна',"
                                  " DadW = 'АО \"Тверьэнерго\", инженер', MomW = 'МБОУ СОШ № 12, учитель' WHERE ID = ?"),
                   {abitId});
    // A name wider than its cells that the reader breaks at its hyphens, and phones with an
    // e-mail too long for one line at a readable size.
    ok = ok && run(QStringLiteral("UPDATE Abit SET Fam = 'Константинопольская-Переяславская-Христорождественская',"
                                  " Name = 'Александра-Мария', Otch = 'Вячеславовна', pol = 1,"
                                  " Tel = '+7 (912) 345-67-89, +7 (4822) 34-24-52 (дом.), +7 (920) 158-44-07 (раб.)',"
                                  " email = 'konstantinopolskaya.aleksandra-maria@tverskoy-universitet.example.ru' WHERE ID = ?"),
                   {abitId})
         && run(QStringLiteral("UPDATE PADEG SET FamARod = 'Константинопольской-Переяславской-Христорождественской',"
                               " ImARod = 'Александры-Марии', OtchARod = 'Вячеславовны' WHERE IDAb = ?"),
                {abitId});
    // A passport series with its leading zero, which a figure would lose.
    ok = ok && run(QStringLiteral("UPDATE SdDoc SET sDoc = '0412' WHERE idAb = ? AND idDoc IN (SELECT ID FROM Doc WHERE Naim LIKE '%аспорт%')"),
                   {abitId});
    return ok;
}

qint64 count(const QString &sql)
{
    QSqlQuery q(Db());
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

QString marks()
{
    QSqlQuery q(Db());
    QStringList out;
    if (q.exec(QStringLiteral("SELECT idPrz || ':' || idAb FROM SpZach WHERE Abzach<>0 ORDER BY idPrz, idAb")))
        while (q.next())
            out << q.value(0).toString();
    return out.join(QLatin1Char(' '));
}

// The campaign is one an office could have: every failure is said on stderr and counted.
int unrealistic()
{
    int bad = 0;
    const std::pair<const char *, const char *> rules[] = {
        {"an applicant without an actual address", "SELECT COUNT(*) FROM Abit WHERE TRIM(IFNULL(Adr, '')) = ''"},
        {"a woman with a man's surname",
         "SELECT COUNT(*) FROM Abit WHERE pol <> 0 AND (Fam LIKE '%ов' OR Fam LIKE '%ев' OR Fam LIKE '%ёв' OR Fam LIKE '%ин'"
         " OR Fam LIKE '%ын' OR Fam LIKE '%ой' OR Fam LIKE '%ый' OR Fam LIKE '%ий')"},
        {"a first name given to both sexes",
         "SELECT COUNT(*) FROM Abit w WHERE w.pol <> 0 AND EXISTS (SELECT 1 FROM Abit m WHERE m.pol = 0 AND m.Name = w.Name)"},
        {"a line of the plan without entrance tests",
         "SELECT COUNT(*) FROM Colm c WHERE NOT EXISTS (SELECT 1 FROM SpPr t WHERE t.idSpec = c.idSpec"
         " AND IFNULL(t.idprof, 0) = IFNULL(c.idProf, 0) AND t.idstep = c.idStep)"},
        {"two disciplines of one name", "SELECT COUNT(*) - COUNT(DISTINCT Naim) FROM Predm"},
        {"a state-exam certificate of a pass/fail discipline",
         "SELECT COUNT(*) FROM Svid s JOIN Predm p ON p.ID = s.idPredm JOIN TipsEx t ON t.ID = s.idTip"
         " WHERE IFNULL(p.zachet, 0) <> 0 AND t.Sokr = 'ЕГЭ'"},
        {"two certificates of one discipline", "SELECT COUNT(*) FROM (SELECT 1 FROM Svid GROUP BY idAb, idPredm HAVING COUNT(*) > 1)"},
        {"two identical applications",
         "SELECT COUNT(*) FROM (SELECT 1 FROM PriorSpec GROUP BY idAb, idSpec, IFNULL(idProf, 0), idStep, idFO, idBudget"
         " HAVING COUNT(*) > 1)"},
        {"an applicant twice in one exam sheet", "SELECT COUNT(*) FROM (SELECT 1 FROM Exam GROUP BY idVedom, idAb HAVING COUNT(*) > 1)"},
        {"a form of study of the plan without an order",
         "SELECT COUNT(DISTINCT idFO) FROM Colm c WHERE NOT EXISTS (SELECT 1 FROM PrZach z WHERE z.idFO = c.idFO)"},
        {"more places in the plan than applicants", "SELECT MAX(0, (SELECT SUM(cmest) FROM Colm) - (SELECT COUNT(*) FROM Abit))"},
    };
    for (const auto &[what, sql] : rules)
        if (const qint64 n = count(QString::fromUtf8(sql)); n != 0) {
            std::fprintf(stderr, "unrealistic campaign: %s (%lld)\n", what, qlonglong(n));
            ++bad;
        }
    if (const qint64 n = count(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM PriorSpec GROUP BY idAb HAVING COUNT(*) > %1)")
                                   .arg(ApplicationsAllowed));
        n != 0) {
        std::fprintf(stderr, "unrealistic campaign: more applications than the card allows (%lld)\n", qlonglong(n));
        ++bad;
    }
    // Most competitions of the enrolled orders fill their places with someone left below the
    // cut; some are short of applicants.
    QSqlQuery competitions(Db());
    if (competitions.exec(QStringLiteral(
            "SELECT c.cmest, (SELECT COUNT(*) FROM SpZach s WHERE s.idPrz = z.ID AND s.idBudget = c.idBudget AND s.Abzach <> 0),"
            " (SELECT COUNT(*) FROM SpZach s WHERE s.idPrz = z.ID AND s.idBudget = c.idBudget)"
            " FROM Colm c JOIN PrZach z ON z.idSpec = c.idSpec AND z.idFO = c.idFO AND z.idStep = c.idStep"
            " AND IFNULL(z.idProf, 0) = IFNULL(c.idProf, 0) WHERE EXISTS (SELECT 1 FROM SpZach s WHERE s.idPrz = z.ID)"))) {
        int all = 0, cut = 0, short_ = 0;
        while (competitions.next()) {
            const qint64 places = competitions.value(0).toLongLong(), enrolled = competitions.value(1).toLongLong();
            ++all;
            cut += enrolled == places && competitions.value(2).toLongLong() > places ? 1 : 0;
            short_ += enrolled < places ? 1 : 0;
        }
        std::printf("competitions enrolled: %d, filled with a cut: %d, short of applicants: %d\n", all, cut, short_);
        if (all == 0 || 2 * cut <= all || short_ == 0) {
            std::fprintf(stderr, "unrealistic campaign: %d of %d competitions filled with a cut, %d short of applicants\n", cut,
                         all, short_);
            ++bad;
        }
    }
    // The enrolment marks are the program's own: checked and enrolled again from nothing,
    // order after order, the lists come to the same marks.
    const QString generated = marks();
    QSqlQuery q(Db());
    QList<qint64> orders;
    if (q.exec(QStringLiteral("SELECT z.ID FROM PrZach z JOIN Spec s ON s.ID = z.idSpec WHERE s.Code <> '38.03.05' ORDER BY z.ID")))
        while (q.next())
            orders << q.value(0).toLongLong();
    run(QStringLiteral("UPDATE SpZach SET Abzach = 0"));
    run(QStringLiteral("UPDATE Abit SET Zach = 0"));
    for (qint64 o : orders)
        EnrolCampaignOrder(Db(), o, false);
    if (generated.isEmpty() || marks() != generated) {
        std::fprintf(stderr, "unrealistic campaign: the enrolment marks are not the program's enrolment\n");
        ++bad;
    }
    return bad;
}

// The applicants window's nineteen columns, as its list print takes them.
const QStringList ApplicantsHeaders{
    QStringLiteral("Регистрационный номер"), QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество"),
    QStringLiteral("Дата регистрации"), QStringLiteral("№ экз.листа"), QStringLiteral("Зачислен"), QStringLiteral("Льгота"),
    QStringLiteral("Дата рождения"), QStringLiteral("Пол"), QStringLiteral("Гражданство"), QStringLiteral("Телефон"),
    QStringLiteral("Уровень образования"), QStringLiteral("Год окончания"), QStringLiteral("Средний балл"),
    QStringLiteral("Нужд. в общежитии"), QStringLiteral("Примечание"), QStringLiteral("Национальность"), QStringLiteral("E-mail")};

QList<QStringList> applicantsRows()
{
    QList<QStringList> rows;
    QSqlQuery q(Db());
    if (!q.exec(QStringLiteral(
            "SELECT a.RegN, a.Fam, a.Name, a.Otch, strftime('%d.%m.%Y', a.dReg), a.nExlist,"
            " CASE WHEN a.Zach<>0 THEN 'Да' ELSE 'Нет' END, pv.Naim, strftime('%d.%m.%Y', a.dBirth),"
            " CASE WHEN a.pol<>0 THEN 'Женский' ELSE 'Мужской' END, a.Gr, a.Tel, bz.Naim, a.yearBZ,"
            " replace(a.SrBall, '.', ','), CASE WHEN a.Obch<>0 THEN 'Да' ELSE '' END, a.Prim, a.national, a.email"
            " FROM Abit a LEFT JOIN BZ bz ON bz.ID = a.idBZ LEFT JOIN Priv pv ON pv.ID = a.idPriv ORDER BY a.RegN")))
        return rows;
    while (q.next()) {
        QStringList r;
        for (int c = 0; c < ApplicantsHeaders.size(); ++c)
            r << q.value(c).toString();
        rows << r;
    }
    return rows;
}

// Rows every reason of the recommended lists reads on paper from, in the popular order: an
// application that names no kind of financing (made before the list is built from the
// applications), and a row whose mathematics turned out below the minimum after the list
// was enrolled (its points corrected in the list). Both applicants hold the original, are
// enrolled nowhere and rank in the competition, so that nothing else is said of them.
const char *const plainApplicant =
    " IFNULL(a.Zach, 0) = 0"
    " AND EXISTS (SELECT 1 FROM SdDoc d JOIN Doc k ON k.ID = d.idDoc WHERE d.idAb = a.ID AND IFNULL(d.Copy, 0) = 0"
    " AND (k.Naim LIKE '%ттестат%' OR k.Naim LIKE '%иплом%'))"
    " AND NOT EXISTS (SELECT 1 FROM Priv v JOIN ZachGr g ON g.ID = v.idZachGr WHERE v.ID = a.idPriv"
    " AND IFNULL(g.withoutExam, 0) <> 0)";

bool applicationWithoutKind()
{
    const qint64 who = firstId(QStringLiteral("SELECT a.ID FROM Abit a JOIN PriorSpec p ON p.idAb = a.ID JOIN Spec s ON s.ID = p.idSpec"
                                              " WHERE s.Code = '38.03.05' AND p.idBudget IS NOT NULL AND")
                               + QString::fromUtf8(plainApplicant) + QStringLiteral(" ORDER BY a.ID LIMIT 1"));
    return who != 0
           && run(QStringLiteral("UPDATE PriorSpec SET idBudget = NULL WHERE idAb = ?"
                                 " AND idSpec = (SELECT ID FROM Spec WHERE Code = '38.03.05')"),
                  {who});
}

bool rowWithFailedTest(qint64 order)
{
    const qint64 row = firstId(QStringLiteral("SELECT s.ID FROM SpZach s JOIN Abit a ON a.ID = s.idAb WHERE s.idPrz = %1"
                                              " AND IFNULL(s.Abzach, 0) = 0 AND s.idBudget IS NOT NULL AND EXISTS"
                                              " (SELECT 1 FROM SPZACHBALLS b WHERE b.IdSpZach = s.ID AND b.IDPredm = 1) AND")
                                   .arg(order)
                               + QString::fromUtf8(plainApplicant) + QStringLiteral(" ORDER BY s.ID LIMIT 1"));
    return row != 0
           && run(QStringLiteral("UPDATE SpZach SET Itogo = Itogo - (SELECT zp FROM SPZACHBALLS WHERE IdSpZach = ? AND IDPredm = 1) + 21"
                                 " WHERE ID = ?"),
                  {row, row})
           && run(QStringLiteral("UPDATE SPZACHBALLS SET zp = 21 WHERE IdSpZach = ? AND IDPredm = 1"), {row})
           // Failed in the results themselves, as the card and the sheets print them.
           && run(QStringLiteral("UPDATE Exam SET zpoint = 21, Ocenka = '21' WHERE idAb = (SELECT idAb FROM SpZach WHERE ID = ?)"
                                 " AND idVedom IN (SELECT ID FROM Vedom WHERE idPredm = 1)"),
                  {row})
           && run(QStringLiteral("UPDATE Svid SET point = 21, zpoint = 21 WHERE idAb = (SELECT idAb FROM SpZach WHERE ID = ?) AND idPredm = 1"),
                  {row});
}

// An order whose list was built but is not enrolled yet: its rows within the plan read
// «рекомендован(а)»; a row moved to a kind its applicant never applied for, and one whose
// result of a test is missing from the list, read their own reasons.
bool orderNotYetEnrolled(qint64 order)
{
    const QString plain = QStringLiteral(" AND EXISTS (SELECT 1 FROM Abit a WHERE a.ID = s.idAb AND") + QString::fromUtf8(plainApplicant)
        + QStringLiteral(")");
    if (!run(QStringLiteral("UPDATE Abit SET Zach = 0 WHERE ID IN (SELECT idAb FROM SpZach WHERE idPrz = ? AND Abzach <> 0)"), {order})
        || !run(QStringLiteral("UPDATE SpZach SET Abzach = 0 WHERE idPrz = ?"), {order}))
        return false;
    const qint64 moved = firstId(QStringLiteral("SELECT MAX(s.ID) FROM SpZach s WHERE s.idPrz = %1 AND s.idBudget IS NOT NULL").arg(order)
                                 + plain);
    const qint64 unresulted = firstId(QStringLiteral("SELECT MAX(s.ID) FROM SpZach s WHERE s.idPrz = %1 AND s.ID <> %2"
                                                     " AND EXISTS (SELECT 1 FROM SPZACHBALLS b WHERE b.IdSpZach = s.ID)")
                                          .arg(order)
                                          .arg(moved)
                                      + plain);
    return moved != 0 && unresulted != 0
           && run(QStringLiteral("UPDATE SpZach SET idBudget = (SELECT MAX(b.ID) FROM Budget b WHERE NOT EXISTS (SELECT 1 FROM PriorSpec p"
                                 " WHERE p.idAb = SpZach.idAb AND p.idBudget = b.ID)) WHERE ID = ?"),
                  {moved})
           && run(QStringLiteral("DELETE FROM SPZACHBALLS WHERE ID = (SELECT MIN(ID) FROM SPZACHBALLS WHERE IdSpZach = ?)"), {unresulted});
}

// The popular direction's plan holds no places for target training this year, though some
// applied for it: its list says so of them.
bool noTargetPlaces()
{
    return run(QStringLiteral("UPDATE Colm SET cmest = 0 WHERE idSpec = (SELECT ID FROM Spec WHERE Code = '38.03.05')"
                              " AND idBudget = (SELECT ID FROM Budget WHERE Naim LIKE 'Целев%')"))
           && count(QStringLiteral("SELECT COUNT(*) FROM PriorSpec p JOIN Spec s ON s.ID = p.idSpec JOIN Budget b ON b.ID = p.idBudget"
                                   " WHERE s.Code = '38.03.05' AND b.Naim LIKE 'Целев%'"))
                  > 0;
}

// The plan corrected after an order was enrolled: a kind its order filled has one place
// fewer, so that its last enrolled row stands beyond the plan (the popular order's if it can).
bool placeTakenBack(qint64 popular, qint64 pending)
{
    const qint64 line = firstId(QStringLiteral(
        "SELECT c.ID FROM Colm c JOIN PrZach z ON z.idSpec = c.idSpec AND z.idFO = c.idFO AND z.idStep = c.idStep"
        " AND IFNULL(z.idProf, 0) = IFNULL(c.idProf, 0) WHERE z.ID <> %2 AND c.cmest >= 2 AND c.cmest ="
        " (SELECT COUNT(*) FROM SpZach s WHERE s.idPrz = z.ID AND s.idBudget = c.idBudget AND s.Abzach <> 0)"
        " ORDER BY z.ID = %1 DESC, z.ID, c.ID LIMIT 1").arg(popular).arg(pending));
    return line != 0 && run(QStringLiteral("UPDATE Colm SET cmest = cmest - 1 WHERE ID = ?"), {line});
}

// An enrolled applicant moving up, on paper: in an enrolled order besides those named, a row
// of one kind is withdrawn (its place freed), and an applicant enrolled on another kind takes
// that kind for his first choice with a benefit of the best rank; the list built anew takes
// him for the freed place while his enrolment still stands.
bool moveUp(const QList<qint64> &besides)
{
    QStringList skip;
    for (qint64 o : besides)
        skip << QString::number(o);
    const QString notThese = skip.join(QLatin1Char(','));
    QSqlQuery q(Db());
    if (!q.exec(QStringLiteral("SELECT x.idPrz, x.idAb, x.idBudget, r.ID, r.idAb, r.idBudget FROM SpZach x JOIN SpZach r"
                               " ON r.idPrz = x.idPrz AND r.Abzach <> 0 AND r.idBudget <> x.idBudget AND r.idAb <> x.idAb"
                               " WHERE x.Abzach <> 0 AND x.idPrz NOT IN (%1) ORDER BY x.idPrz, x.ID, r.ID DESC LIMIT 1")
                    .arg(notThese))
        || !q.next())
        return false;
    const qint64 order = q.value(0).toLongLong(), mover = q.value(1).toLongLong(), kind = q.value(5).toLongLong();
    const qint64 row = q.value(3).toLongLong(), withdrawn = q.value(4).toLongLong();
    const qint64 benefit = firstId(QStringLiteral("SELECT v.ID FROM Priv v JOIN ZachGr g ON g.ID = v.idZachGr"
                                                  " WHERE g.sort * 100 + v.sort > 0 ORDER BY g.sort * 100 + v.sort LIMIT 1"));
    const QString direction = QStringLiteral("(SELECT idSpec FROM PrZach WHERE ID = %1)").arg(order);
    return benefit != 0 && run(QStringLiteral("UPDATE Abit SET Zach = 0 WHERE ID = ?"), {withdrawn})
           && run(QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach = ?"), {row})
           && run(QStringLiteral("DELETE FROM SpZach WHERE ID = ?"), {row})
           && run(QStringLiteral("DELETE FROM PriorSpec WHERE idAb = ? AND idBudget = ? AND idSpec = ") + direction, {withdrawn, kind})
           && run(QStringLiteral("DELETE FROM PriorSpec WHERE idAb = ? AND idBudget = ? AND idSpec = ") + direction, {mover, kind})
           && run(QStringLiteral("INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep, idProf) SELECT"
                                 " (SELECT IFNULL(MIN(Sort), 1) - 1 FROM PriorSpec WHERE idAb = ?), z.idSpec, ?, ?, z.idFO,"
                                 " z.idStep, z.idProf FROM PrZach z WHERE z.ID = ?"),
                  {mover, mover, kind, order})
           && run(QStringLiteral("UPDATE Abit SET idPriv = ? WHERE ID = ?"), {benefit, mover})
           && ZachListFill(Db(), order, ZachMode::Exams, false).outcome == FillResult::Built;
}

// Two enrolments of the order cancelled by the office after it was made, one with the
// applications withdrawn and one kept standing: its printout names both, with the day.
bool cancelledSince(qint64 order)
{
    QSqlQuery q(Db());
    QList<qint64> rows;
    if (!q.exec(QStringLiteral("SELECT ID FROM SpZach WHERE idPrz = %1 AND Abzach <> 0 ORDER BY ID DESC LIMIT 2").arg(order)))
        return false;
    while (q.next())
        rows << q.value(0).toLongLong();
    DbTransaction t;
    return rows.size() == 2 && TakeOff(Db(), EnrolledRows(Db(), {rows[0]}), TakeOffWay::Withdraw, true)
           && TakeOff(Db(), EnrolledRows(Db(), {rows[1]}), TakeOffWay::Keep, true) && t.commit();
}

// An appeal after the enrolment, on paper: in an enrolled order besides those named, the
// best applicant a full competition turned away has her results raised above the enrolled,
// and the list is built anew; the enrolled keep their places, and her row says they are held
// by earlier enrolments.
bool placesHeldEarlier(const QList<qint64> &besides)
{
    QSqlQuery q(Db());
    if (!q.exec(QStringLiteral("SELECT DISTINCT idPrz FROM SpZach WHERE Abzach <> 0 ORDER BY idPrz")))
        return false;
    QList<qint64> orders;
    while (q.next())
        if (!besides.contains(q.value(0).toLongLong()))
            orders << q.value(0).toLongLong();
    for (qint64 order : std::as_const(orders)) {
        qint64 turnedAway = 0;
        for (const auto &[row, r] : ReadOrderPlacement(Db(), order, ZachMode::Exams).rowsOf(order))
            if (r->placed == Placed::BeyondPlan && r->why.isEmpty() && r->places > 0
                && count(QStringLiteral("SELECT COUNT(*) FROM Abit WHERE ID = %1 AND IFNULL(Zach, 0) = 0").arg(r->applicant)) == 1) {
                turnedAway = r->applicant;
                break;
            }
        if (turnedAway == 0)
            continue;
        if (!run(QStringLiteral("UPDATE Exam SET zpoint = 98 WHERE idAb = ? AND zpoint BETWEEN 30 AND 97"), {turnedAway})
            || !run(QStringLiteral("UPDATE Svid SET zpoint = 98 WHERE idAb = ? AND zpoint BETWEEN 30 AND 97"), {turnedAway})
            || ZachListFill(Db(), order, ZachMode::Exams, false).outcome != FillResult::Built)
            return false;
        for (const auto &[row, r] : ReadOrderPlacement(Db(), order, ZachMode::Exams).rowsOf(order))
            if (r->applicant == turnedAway && r->placed == Placed::BeyondPlan && r->why == HeldEarlierReason())
                return true;
    }
    return false;
}

// Applications made before their profile was chosen, to a direction whose tests are set by
// profile: two applicants not enrolled, with room on the card for one more.
const char *const WithoutProfile =
    "SELECT COUNT(*) FROM PriorSpec p JOIN Abit a ON a.ID = p.idAb WHERE IFNULL(p.idProf, 0) = 0"
    " AND EXISTS (SELECT 1 FROM SpPr t WHERE t.idSpec = p.idSpec AND t.idstep = p.idStep AND t.idprof IS NOT NULL"
    " AND (IFNULL(t.year, 0) = 0 OR t.year = year(a.dReg)))"
    " AND NOT EXISTS (SELECT 1 FROM SpPr t WHERE t.idSpec = p.idSpec AND t.idstep = p.idStep AND t.idprof IS NULL)";

bool applicationsWithoutProfile()
{
    const qint64 direction = firstId(QStringLiteral("SELECT MIN(p.idSpec) FROM Profile p WHERE NOT EXISTS"
                                                    " (SELECT 1 FROM SpPr t WHERE t.idSpec = p.idSpec AND t.idprof IS NULL)"));
    QSqlQuery q(Db());
    if (direction == 0
        || !q.exec(QStringLiteral("SELECT a.ID FROM Abit a WHERE IFNULL(a.Zach, 0) = 0"
                                  " AND (SELECT COUNT(*) FROM PriorSpec p WHERE p.idAb = a.ID) < %1"
                                  " AND NOT EXISTS (SELECT 1 FROM PriorSpec p WHERE p.idAb = a.ID AND p.idSpec = %2)"
                                  " ORDER BY a.ID LIMIT 2")
                       .arg(ApplicationsAllowed)
                       .arg(direction)))
        return false;
    QList<qint64> who;
    while (q.next())
        who << q.value(0).toLongLong();
    bool ok = who.size() == 2;
    for (int k = 0; k < who.size(); ++k)
        ok = ok && run(QStringLiteral("INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep, idProf)"
                                      " VALUES ((SELECT MAX(Sort) + 1 FROM PriorSpec WHERE idAb = ?), ?, ?, ?, 2, 1, NULL)"),
                       {who.at(k), direction, who.at(k), 1 + k});
    return ok;
}

// Every mark the recommended lists give a row, each of which --check requires on paper; a
// text ending in "…" is the beginning of a mark that names more. One more entry a line.
const char *const RequiredMarks[] = {
    "зачислен(а)",
    "зачислен(а) сверх плана",
    "рекомендован(а)",
    "не прошел(ла) по конкурсу",
    "нет мест по виду финансирования",
    "не указан вид финансирования",
    "нет заявления на этот вид финансирования",
    "нет результата вступительного испытания «…",
    "не прошел(ла) вступительные испытания",
    "не сдан оригинал документа об образовании",
    "зачислен(а) в другом конкурсе",
    "проходит по приоритету …",
    "зачислен(а), переходит по приоритету …",
    "места заняты зачисленными ранее",
};

// An exam sheet as the examiners fill it in: tickets drawn, a mark failed, one raised on appeal.
bool markedSheet(qint64 sheet)
{
    return run(QStringLiteral("UPDATE Exam SET Bilet = 1 + (ID % 25) WHERE idVedom = ?"), {sheet})
           && run(QStringLiteral("UPDATE Exam SET Ocenka = '18', zpoint = 18 WHERE ID = (SELECT MIN(ID) FROM Exam WHERE idVedom = ?)"),
                  {sheet})
           && run(QStringLiteral("UPDATE Exam SET OcenkaAp = zpoint + 4, zpoint = zpoint + 4, ProtocolAp = '7'"
                                 " WHERE ID = (SELECT MAX(ID) FROM Exam WHERE idVedom = ?)"),
                  {sheet});
}

// The texts of a column of the printouts whose names match, every row that holds a value.
QStringList columnRead(const QString &folder, const QString &names, int column)
{
    QStringList out;
    for (const QFileInfo &f : QDir(folder).entryInfoList({names}, QDir::Files)) {
        Workbook book;
        if (!book.Open(f.filePath()))
            continue;
        const Worksheet &ws = book.ActiveSheet();
        for (int r = ws.NextValueRow(0); r > 0; r = ws.NextValueRow(r))
            out << ws.Text(r, column);
    }
    return out;
}

struct Printout
{
    QString name;
    std::function<void()> make;
};

} // namespace

// The rows of the printouts in the folder whose heights are off their texts' lines as the
// reader lays them out, its texts measured in its own fonts' files (not by the layer's tables
// that made the rows), each said on stderr; without those fonts every printout fails.
int rowsOffTheirText(const QString &folder)
{
    int off = 0;
    ReaderFonts fonts;
    const Worksheet::WordPoints measure = [&fonts](const QString &word, double points, bool bold, const QString &face) {
        return fonts.points(word, points, bold, face);
    };
    for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name)) {
        Workbook book;
        if (!book.Open(f.filePath()))
            continue;
        const Worksheet &ws = book.ActiveSheet();
        const std::vector<RowOffItsText> rows = ws.RowsOffTheirText(measure);
        if (const QStringList missing = fonts.missing(); !missing.isEmpty()) {
            std::fprintf(stderr, "%s: the reader's fonts are not installed: %s\n", qPrintable(f.fileName()),
                         qPrintable(missing.join(QStringLiteral(", "))));
            ++off;
            continue;
        }
        for (const RowOffItsText &row : rows) {
            std::fprintf(stderr, "%s, row %d: %.1f pt high, %s (%d line(s) of %.0f pt): %s\n", qPrintable(f.fileName()), row.row,
                         row.height, row.cut ? "its text cut" : "a line and more taller than its text", row.lines, row.points,
                         qPrintable(ws.Text(row.row, ws.ValueColumns(row.row).value(0, 1)).left(60)));
            ++off;
        }
    }
    return off;
}

// The page numbers of a printout of two pages as they show on the paper the office suite
// prints: "Стр. 1 из 2" on the first page and "Стр. 2 из 2" on the second, read from its PDF
// (pdftotext) and drawn there (pdftoppm: dark dots where the words stand; a footer the suite
// clips is in the PDF but not on paper). Said on stderr when the suite or the poppler tools
// are missing, the conversion fails or a page does not show its number.
bool pageNumbersOnPaper(const QString &workbook, const QString &scratch)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString name = QFileInfo(workbook).fileName();
    if (office.isEmpty() || pdftotext.isEmpty() || pdftoppm.isEmpty()) {
        std::fprintf(stderr, "the page numbers cannot be read: libreoffice, pdftotext and pdftoppm are needed (scripts/setup.sh)\n");
        return false;
    }
    auto run = [](const QString &program, const QStringList &args, int seconds) -> std::optional<QByteArray> {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(seconds * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return p.readAllStandardOutput();
    };
    // A profile of its own: a running office suite of the user is left alone.
    const QString profile = QUrl::fromLocalFile(QDir(scratch).filePath(QStringLiteral("profile"))).toString();
    const QString pdf = QDir(scratch).filePath(QFileInfo(workbook).completeBaseName() + QStringLiteral(".pdf"));
    if (!run(office, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                      QStringLiteral("pdf"), QStringLiteral("--outdir"), scratch, workbook},
             300)
        || !QFileInfo::exists(pdf)) {
        std::fprintf(stderr, "the office suite made no PDF of %s\n", qPrintable(name));
        return false;
    }
    const std::optional<QByteArray> boxes = run(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}, 60);
    if (!boxes) {
        std::fprintf(stderr, "pdftotext cannot read %s\n", qPrintable(pdf));
        return false;
    }
    // Each page's words with their boxes, in points from the page's top left corner.
    struct Word
    {
        QString text;
        double x1, y1, x2, y2;
    };
    QList<QList<Word>> pages;
    static const QRegularExpression item(QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto m = item.globalMatch(QString::fromUtf8(*boxes)); m.hasNext();) {
        const QRegularExpressionMatch w = m.next();
        if (w.captured(0).startsWith(QStringLiteral("<page")))
            pages.append(QList<Word>());
        else if (!pages.isEmpty())
            pages.last().append({w.captured(5), w.captured(1).toDouble(), w.captured(2).toDouble(), w.captured(3).toDouble(), w.captured(4).toDouble()});
    }
    bool ok = pages.size() == 2;
    if (!ok)
        std::fprintf(stderr, "%s: %lld page(s) on paper, not two\n", qPrintable(name), qlonglong(pages.size()));
    for (int p = 0; p < pages.size(); ++p) {
        const QList<Word> &words = pages.at(p);
        const QStringList number{QStringLiteral("Стр."), QString::number(p + 1), QStringLiteral("из"), QString::number(pages.size())};
        int at = -1;
        for (int k = 0; at < 0 && k + 3 < words.size(); ++k)
            if (words.at(k).text == number[0] && words.at(k + 1).text == number[1] && words.at(k + 2).text == number[2]
                && words.at(k + 3).text == number[3])
                at = k;
        // Where the number stands, drawn at 72 dots an inch (a dot a point): its dark dots.
        qint64 dark = 0;
        if (at >= 0) {
            const Word &first = words.at(at), &last = words.at(at + 3);
            const QString crop = QDir(scratch).filePath(QStringLiteral("number%1").arg(p + 1));
            const int x = int(first.x1), y = int(std::min(first.y1, last.y1));
            const int w = int(std::ceil(last.x2)) - x + 1, h = int(std::ceil(std::max(first.y2, last.y2))) - y + 1;
            if (run(pdftoppm, {QStringLiteral("-f"), QString::number(p + 1), QStringLiteral("-l"), QString::number(p + 1),
                               QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-x"), QString::number(x), QStringLiteral("-y"),
                               QString::number(y), QStringLiteral("-W"), QString::number(w), QStringLiteral("-H"), QString::number(h),
                               QStringLiteral("-gray"), QStringLiteral("-singlefile"), pdf, crop},
                    60)) {
                // A binary PGM: "P5", its width and height, the greatest value, then a byte a dot.
                QFile picture(crop + QStringLiteral(".pgm"));
                if (picture.open(QIODevice::ReadOnly)) {
                    const QByteArray bytes = picture.readAll();
                    const QList<QByteArray> head = bytes.left(64).split('\n');
                    qsizetype skip = 0;
                    for (int k = 0; k < 3 && k < head.size(); ++k)
                        skip += head.at(k).size() + 1;
                    for (qsizetype b = skip; b < bytes.size(); ++b)
                        dark += quint8(bytes.at(b)) < 128 ? 1 : 0;
                }
            }
        }
        const QString said = number.join(QLatin1Char(' '));
        std::printf("page %d of %s on paper: %s\n", p + 1, qPrintable(name),
                    at < 0 ? "no page number" : dark == 0 ? qPrintable(QStringLiteral("«") + said + QStringLiteral("» in the PDF, not drawn"))
                                                          : qPrintable(QStringLiteral("«") + said + QStringLiteral("»")));
        ok = ok && at >= 0 && dark > 0;
    }
    return ok;
}

const char *const Usage = "usage: printouts [--keep] <folder> [applicants] | printouts --check [--keep] [<folder>]\n"
                          "  writes every printout of a generated campaign (600 applicants by default) into the folder;\n"
                          "  --check: into a folder of its own unless one is given, and fails on a printout missing,\n"
                          "           unreadable, with text lost under a merge or a row off its text's lines, or\n"
                          "           when LibreOffice's PDF of a printout of two pages lacks their page numbers;\n"
                          "  --keep:  the campaign stays beside the printouts as campaign.db.\n";

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(Usage, stdout);
        return 0;
    }
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    // The campaign stays beside the printouts, for their figures to be checked with SQL.
    const bool keep = args.removeAll(QStringLiteral("--keep")) > 0;
    // An option mistyped is no folder to fill ("--chek" would get 35 files).
    for (const QString &a : std::as_const(args))
        if (a.startsWith(QLatin1Char('-'))) {
            std::fprintf(stderr, "unknown option %s\n%s", qPrintable(a), Usage);
            return 2;
        }
    QTemporaryDir work; // the campaign
    QTemporaryDir own;  // the printouts, when checked only
    if (!work.isValid() || (args.isEmpty() && !check)) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const QString folder = QDir(args.isEmpty() ? own.path() : args.first()).absolutePath();
    qputenv("XDG_CONFIG_HOME", work.filePath(QStringLiteral("settings")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(countHiddenWrites);
    YesToAll yes;
    SetMessageSink(&yes);
    QDir().mkpath(folder);

    const QString campaign = work.filePath(QStringLiteral("vuz.db"));
    CampaignSize size;
    size.applicants = args.size() > 1 && args.at(1).toInt() > 0 ? args.at(1).toInt() : 600;
    DbError error;
    if (!GenerateCampaign(campaign, size) || !DbOpenWorking(campaign, &error)) {
        std::fprintf(stderr, "cannot make the campaign: %s\n", qPrintable(error.description));
        return 1;
    }
    int bad = unrealistic();
    const qint64 abit = firstId(QStringLiteral("SELECT MIN(ID) FROM Abit"));
    const qint64 other = firstId(QStringLiteral("SELECT MAX(ID) FROM Abit"));
    if (!overflowingApplicant(abit)) {
        std::fprintf(stderr, "cannot fill the overflowing applicant\n");
        return 1;
    }
    if (count(QStringLiteral("SELECT COUNT(*) FROM Abit WHERE TRIM(IFNULL(AdrReg, '')) = '' AND ID = %1").arg(abit)) != 0) {
        std::fprintf(stderr, "the overflowing applicant lost his registration address\n");
        ++bad;
    }

    // Printouts land in the folder itself (no "Документы" in it) and are not opened; the
    // reports of the enrolments' long lists of people go into the work folder.
    SetPrintoutProgramDir(folder);
    SetReportFolder(work.filePath(QStringLiteral("Документы")));
    SetTemplatesDir(QStringLiteral(TEMPLATES_DIR));
    SetWorkbookOpener([](const QString &) { return true; });
    ReportDialogs().askYear = [] { Modes().PrintYear = QStringLiteral("2026"); Hand().DlgOk = true; return true; };
    // Full-time study for the plan, all disciplines for the certificates.
    ReportDialogs().chooseOne = [](int kind, qint64 *id, bool *all) {
        *id = kind == 9 ? firstId(QStringLiteral("SELECT idFO FROM Colm GROUP BY idFO ORDER BY COUNT(*) DESC LIMIT 1")) : 0;
        *all = kind != 9;
        return true;
    };
    ReportDialogs().chooseDirection = [] { Hand().DlgSpecId = 0; return true; };
    ReportDialogs().bringMainWindowForward = [] {};

    // The popular direction's order, the one list long enough to run over pages, is built
    // and enrolled as the generator enrolled the others: by the program's commands. Its list
    // holds a row without a kind of financing, one with a failed test, and rows of a kind
    // without places.
    const qint64 order = firstId(QStringLiteral("SELECT z.ID FROM PrZach z JOIN Spec s ON s.ID = z.idSpec WHERE s.Code = '38.03.05'"));
    if (!applicationWithoutKind() || !noTargetPlaces() || !EnrolCampaignOrder(Db(), order) || !rowWithFailedTest(order)) {
        std::fprintf(stderr, "cannot enrol the popular order with its rows passed over\n");
        return 1;
    }
    // A part-time order that enrolled someone.
    const qint64 partTime = firstId(QStringLiteral(
        "SELECT z.ID FROM PrZach z WHERE z.idFO <> (SELECT idFO FROM PrZach WHERE ID = %1)"
        " AND EXISTS (SELECT 1 FROM SpZach s WHERE s.idPrz = z.ID AND s.Abzach <> 0) ORDER BY z.ID LIMIT 1").arg(order));
    // The applicant who sat the most exams, and the first sheet he sat, marked.
    const qint64 examinee = firstId(QStringLiteral("SELECT idAb FROM Exam GROUP BY idAb ORDER BY COUNT(*) DESC, idAb LIMIT 1"));
    const qint64 sheet = firstId(QStringLiteral("SELECT MIN(ID) FROM Vedom"));
    const qint64 marked = firstId(QStringLiteral("SELECT MIN(idVedom) FROM Exam WHERE idAb = %1 AND idVedom <> %2").arg(examinee).arg(sheet));
    if (partTime == 0 || examinee == 0 || !markedSheet(marked)) {
        std::fprintf(stderr, "cannot find a part-time order or an applicant with exams\n");
        return 1;
    }
    const qint64 pending = firstId(QStringLiteral(
        "SELECT z.ID FROM PrZach z WHERE z.ID NOT IN (%1, %2) AND (SELECT COUNT(*) FROM SpZach s WHERE s.idPrz = z.ID) >= 6"
        " ORDER BY z.ID LIMIT 1").arg(order).arg(partTime));
    if (pending == 0 || !orderNotYetEnrolled(pending)) {
        std::fprintf(stderr, "cannot leave an order not yet enrolled\n");
        return 1;
    }
    if (!moveUp({order, partTime, pending})) {
        std::fprintf(stderr, "cannot move an enrolled applicant up\n");
        return 1;
    }
    if (!placesHeldEarlier({order, partTime, pending})) {
        std::fprintf(stderr, "cannot hold a place by an earlier enrolment against an appeal\n");
        return 1;
    }
    // Before a place is taken back: the cancelled leave a competition the plan can overfill.
    if (!cancelledSince(order)) {
        std::fprintf(stderr, "cannot cancel enrolments of the popular order\n");
        return 1;
    }
    if (!placeTakenBack(order, pending) || !applicationsWithoutProfile()) {
        std::fprintf(stderr, "cannot take a place back from the plan or add applications without a profile\n");
        return 1;
    }

    QString twoPages; // the overflowing applicant's card
    const QList<Printout> printouts{
        {QStringLiteral("application forms"), [&] { for (int v = 1; v <= 4; ++v) { PrintZayav(abit, v); PrintZayav(other, v); } }},
        {QStringLiteral("card"), [&] { twoPages = PrintCard(abit); }},
        {QStringLiteral("receipt"), [&] { PrintReceipt(abit); }},
        {QStringLiteral("exam list"), [&] { PrintExamList(abit); }},
        {QStringLiteral("individual sheet"), [&] { PrintIndividualSheet(abit); }},
        {QStringLiteral("card, with exams"), [&] { PrintCard(examinee); }},
        {QStringLiteral("receipt, with exams"), [&] { PrintReceipt(examinee); }},
        {QStringLiteral("exam list, with exams"), [&] { PrintExamList(examinee); }},
        {QStringLiteral("individual sheet, with exams"), [&] { PrintIndividualSheet(examinee); }},
        {QStringLiteral("rating sheet"), [] { PrintSummarySheet(); }},
        {QStringLiteral("recommended lists"), [] { PrintZachLists(); }},
        {QStringLiteral("exam sheet"), [&] { PrintDocumentForm(19, sheet); }},
        {QStringLiteral("exam sheet, marked"), [&] { PrintDocumentForm(19, marked); }},
        {QStringLiteral("enrolment order"), [&] { PrintDocumentForm(26, order); }},
        {QStringLiteral("enrolment order, part-time"), [&] { PrintDocumentForm(26, partTime); }},
        {QStringLiteral("enrolment order, average"), [&] {
             Modes().NoExams = true;
             PrintDocumentForm(26, order);
             Modes().NoExams = false;
         }},
        {QStringLiteral("list print"), [] { PrintListTable(QStringLiteral("Абитуриенты"), ApplicantsHeaders, applicantsRows()); }},
        {QStringLiteral("registration journal"), [] { JournalPrint({1, 0, 0, QStringLiteral("<ВСЕ>"), 0, false}); }},
        {QStringLiteral("document journal"), [] { JournalPrint({2, 0, 0, QString(), 0, false}); }},
        {QStringLiteral("document journal, detailed"), [] { JournalPrint({2, 0, 0, QString(), 0, true}); }},
        {QStringLiteral("reports"), [] {
             for (auto report : {ReportColZayv, ReportEGE, ReportRezIsp, ReportItogi, ReportColm, ReportReiting, ReportPol, ReportVozrast})
                 report();
         }},
    };
    for (const Printout &p : printouts) {
        const int before = int(QDir(folder).entryList(QDir::Files).size());
        const int hiddenBefore = hiddenWrites;
        p.make();
        const int made = int(QDir(folder).entryList(QDir::Files).size()) - before;
        std::printf("%-28s %d file(s)%s\n", qPrintable(p.name), made,
                    hiddenWrites > hiddenBefore ? ", text lost under a merge" : "");
        if (made == 0 || hiddenWrites > hiddenBefore)
            ++bad;
    }
    // Every mark of the recommended lists is on paper, each reason a row can be passed over for.
    {
        const QStringList marksRead = columnRead(folder, QStringLiteral("Списки рекомендованных*.xlsx"), 6);
        for (const char *mark : RequiredMarks) {
            const QString text = QString::fromUtf8(mark);
            const bool begins = text.endsWith(QStringLiteral("…"));
            const bool read = begins ? std::any_of(marksRead.cbegin(), marksRead.cend(), [&](const QString &m) {
                return m.startsWith(text.chopped(1));
            }) : marksRead.contains(text);
            if (!read) {
                std::fprintf(stderr, "the recommended lists never say «%s»\n", mark);
                ++bad;
            }
        }
    }
    // A list out of date says so under its build day: the campaign corrects results after
    // its lists were built.
    {
        const QStringList notes = columnRead(folder, QStringLiteral("Списки рекомендованных*.xlsx"), 3);
        if (!std::any_of(notes.cbegin(), notes.cend(), [](const QString &n) { return n.startsWith(QStringLiteral("Этот список устарел")); })) {
            std::fprintf(stderr, "the recommended lists never say that a list is out of date\n");
            ++bad;
        }
    }
    // No application is lost from the rating sheet for want of a profile: each stands apart
    // there, saying so.
    {
        const qint64 applications = count(QString::fromUtf8(WithoutProfile));
        const qint64 shown = columnRead(folder, QStringLiteral("Рейтинговая ведомость*.xlsx"), 4).count(QStringLiteral("не указан профиль"));
        std::printf("applications without a profile: %lld, on the rating sheet: %lld\n", qlonglong(applications), qlonglong(shown));
        if (applications <= 0 || shown != applications) {
            std::fprintf(stderr, "the rating sheet does not show every application without a profile\n");
            ++bad;
        }
    }
    // Every row is as high as its text's lines, none cut and none a line taller.
    if (const int off = rowsOffTheirText(folder); off > 0) {
        std::fprintf(stderr, "%d row(s) off the lines of their texts\n", off);
        ++bad;
    }
    // Its page numbers show on paper as the office suite prints it.
    if (check) {
        QTemporaryDir scratch;
        if (!scratch.isValid() || !pageNumbersOnPaper(twoPages, scratch.path())) {
            std::fprintf(stderr, "the page numbers of a printout of two pages are not on paper\n");
            ++bad;
        }
    }
    // Every workbook reads back.
    for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*.xlsx")}, QDir::Files)) {
        Workbook book;
        if (!book.Open(f.filePath()) || book.ActiveSheet().LastRow() == 0) {
            std::fprintf(stderr, "cannot read back %s\n", qPrintable(f.fileName()));
            ++bad;
        }
    }
    SetMessageSink(nullptr);
    std::printf("%s: %lld file(s)\n", qPrintable(folder), qlonglong(QDir(folder).entryList(QDir::Files).size()));
    if (keep) {
        const QString kept = QDir(folder).filePath(QStringLiteral("campaign.db"));
        DbClose();
        QFile::remove(kept);
        if (!QFile::copy(campaign, kept)) {
            std::fprintf(stderr, "cannot keep the campaign as %s\n", qPrintable(kept));
            ++bad;
        } else {
            std::printf("the campaign: %s\n", qPrintable(kept));
        }
    }
    return bad == 0 ? 0 : 1;
}
