#include "campaignfixture.h"
#include "common/progressseen.h"
#include "common/scriptedmessages.h"
#include "documents/docheader.h"
#include "documents/docplan.h"
#include "enrolment/enrolstands.h"
#include "enrolment/zachlist.h"
#include "editor/layout/edfields.h"
#include "editor/save/edform.h"
#include "editor/save/edsave.h"
#include "lists/rowdelete.h"
#include "lists/listdefs.h"
#include "lists/rowmove.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "platform/textreport.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <set>

using namespace Campaign;

namespace {

// Answers the deletions' questions as told, every other question by its default.
class DeleteAnswers final : public MessageSink
{
public:
    explicit DeleteAnswers(MsgAnswer a)
        : m_answer(a)
        , m_next(CurrentMessageSink())
    {
        SetMessageSink(this);
    }
    ~DeleteAnswers() override { SetMessageSink(m_next); }
    MsgAnswer show(MsgIcon icon, const QString &text, MsgButtons buttons, MsgAnswer defaultButton) override
    {
        if (text.startsWith(QStringLiteral("Удалить")))
            return m_next->show(icon, text, buttons, defaultButton), m_answer;
        return m_next->show(icon, text, buttons, defaultButton);
    }

private:
    MsgAnswer m_answer;
    MessageSink *m_next;
};

// Answers every question that defaults to «Нет» as told (the deletions' and the guard's),
// every other by its default.
class GuardAnswers final : public MessageSink
{
public:
    explicit GuardAnswers(MsgAnswer a)
        : m_answer(a)
        , m_next(CurrentMessageSink())
    {
        SetMessageSink(this);
    }
    ~GuardAnswers() override { SetMessageSink(m_next); }
    MsgAnswer show(MsgIcon icon, const QString &text, MsgButtons buttons, MsgAnswer defaultButton) override
    {
        const MsgAnswer shown = m_next->show(icon, text, buttons, defaultButton);
        return buttons == MsgButtons::YesNo && defaultButton == MsgAnswer::No ? m_answer : shown;
    }

private:
    MsgAnswer m_answer;
    MessageSink *m_next;
};

// A card's fields holding its stored row, as the card shows it when opened.
struct StoredForm final : EdForm
{
    StoredForm(int kind, qint64 id)
        : defs(EdFieldDefs(kind))
    {
        QSqlQuery q(Db());
        q.exec(QStringLiteral("SELECT * FROM %1 WHERE ID=%2").arg(kind == KindSpZach ? QStringLiteral("SpZach") : SprTable(kind)).arg(id));
        if (!q.next())
            return;
        for (int i = 0; i < int(defs.size()); ++i) {
            QString column = defs[size_t(i)].column;
            if (column.compare(QLatin1String("abitZach"), Qt::CaseInsensitive) == 0)
                column = QStringLiteral("Abzach");
            if (column.isEmpty() || q.record().indexOf(column) < 0)
                continue;
            const QVariant v = q.value(column);
            switch (defs[size_t(i)].ctl) {
            case FkList:
                if (!v.isNull())
                    ids[i] = v.toLongLong();
                break;
            case FkCheck:
                checks[i] = v.toLongLong() != 0;
                break;
            case FkDate:
            case FkTime:
                dates[i] = v.toDate();
                break;
            default:
                texts[i] = v.toString();
                break;
            }
        }
    }
    int at(const char *caption) const { return FieldIdx(defs, QString::fromUtf8(caption)); }

    FieldDefs defs;
    QMap<int, QString> texts;
    QMap<int, qint64> ids;
    QMap<int, bool> checks;
    QMap<int, QDate> dates;

    QString text(int i) const override { return texts.value(i); }
    void setText(int i, const QString &t) override { texts[i] = t; }
    bool hasChoice(int i) const override { return ids.contains(i); }
    qint64 choiceId(int i) const override { return ids.value(i); }
    QString choiceText(int i) const override { return QStringLiteral("пункт %1").arg(ids.value(i)); }
    void chooseId(int i, qint64 id) override { ids[i] = id; }
    int listCount(int i) const override { return ids.contains(i) ? 1 : 0; }
    bool checked(int i) const override { return checks.value(i); }
    void setChecked(int i, bool on) override { checks[i] = on; }
    QDate date(int i) const override { return dates.value(i, QDate(2026, 7, 1)); }
    bool enabled(int) const override { return true; }
    void focusField(int) override {}
};

// The card of the row saved as the clerk saves an edited one.
EdSaveResult saveCard(StoredForm &f, int kind, qint64 id, qint64 parent = 0)
{
    EdSaveContext c;
    c.kind = kind;
    c.defs = f.defs;
    c.curId = id;
    c.editExisting = true;
    c.parentId = parent;
    c.dirty = true;
    return EdSave(c, f).result;
}

QString nameOf(qint64 id) { return QStringLiteral("Фамилия%1 И. (%1)").arg(id); }

// The rows the working connection's statements stepped through (their virtual machine's
// steps), from its making until it goes, and whether one of them read the list rows.
struct StepsRead
{
    qint64 steps = 0;
    bool listRows = false;

    StepsRead()
    {
        sqlite3_trace_v2(
            SqliteHandle(Db()), SQLITE_TRACE_PROFILE,
            [](unsigned, void *ctx, void *p, void *) {
                auto *w = static_cast<StepsRead *>(ctx);
                auto *stmt = static_cast<sqlite3_stmt *>(p);
                w->steps += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0);
                w->listRows = w->listRows || QString::fromUtf8(sqlite3_sql(stmt)).contains(QStringLiteral("SpZach"));
                return 0;
            },
            this);
    }
    StepsRead(const StepsRead &) = delete;
    StepsRead &operator=(const StepsRead &) = delete;
    ~StepsRead() { sqlite3_trace_v2(SqliteHandle(Db()), 0, nullptr, nullptr); }
};

// The messages with the reports they name: every line the clerk can read of them.
QString withReports(const QStringList &texts)
{
    QString all = texts.join('\n');
    static const QRegularExpression named(QStringLiteral("перечислены в отчёте: ([^\n]+)"));
    for (const QString &t : texts)
        for (const QRegularExpressionMatch &m : named.globalMatch(t)) {
            QFile f(QDir::fromNativeSeparators(m.captured(1).trimmed()));
            if (f.open(QIODevice::ReadOnly))
                all += QLatin1Char('\n') + QString::fromUtf8(f.readAll());
        }
    return all;
}

// The rows a list window shows for the applicant's applications or documents, all selected
// or one.
QList<ShownRow> shown(const QString &sql, qint64 idAb, int only = -1)
{
    QList<ShownRow> out;
    QSqlQuery q(Db());
    q.prepare(sql);
    q.addBindValue(idAb);
    q.exec();
    while (q.next())
        out << ShownRow{q.value(0).toLongLong(), QStringLiteral("строка %1").arg(q.value(0).toLongLong()), false};
    for (int i = 0; i < out.size(); ++i)
        out[i].selected = only < 0 || i == only % int(out.size());
    return out;
}

} // namespace

// What an enrolment stands on: its order's key and its applicant's application of that key
// and kind, with an original education document. Header edits that would move the enrolled
// are refused naming them; deleting what an enrolment stands on names the order and the
// applicant, asks with «Нет» the default and on «Да» cancels the enrolment with the deletion.
class TestEnrolStands : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    std::optional<ScriptedMessages> m_msgs;

    static constexpr qint64 Specs[] = {1, 5, 6, 7};
    static constexpr int Orders = 4;
    static constexpr int People = 120;

    void setUp(QRandomGenerator &rnd)
    {
        QVERIFY(run("INSERT INTO Spec (ID, Naim) VALUES (1, 'Биология'), (5, 'Химия'), (6, 'Физика'), (7, 'История'), "
                    "(8, 'География')"));
        for (int o = 0; o < Orders; ++o) {
            QVERIFY(order(o + 1, Specs[o]));
            QVERIFY(test(1, 1, {}, 2026, Specs[o]));
            for (qint64 kind : {1, 2})
                QVERIFY(plan(kind, rnd.bounded(2, 8), Specs[o]));
        }
        QVERIFY(test(1, 1, {}, 2026, 8));
        QVERIFY(plan(1, 5, 8));
        std::vector<int> scores(People);
        std::iota(scores.begin(), scores.end(), 50);
        std::shuffle(scores.begin(), scores.end(), std::mt19937(rnd.generate()));
        for (qint64 id = 1; id <= People; ++id) {
            QVERIFY(abit(id));
            if (rnd.bounded(10) < 9)
                QVERIFY(doc(id));
            if (rnd.bounded(10) < 2)
                QVERIFY(doc(id, 1)); // a second original: deleting one leaves him standing
            QVERIFY(cert(id, 1, scores[size_t(id - 1)]));
            std::set<std::pair<qint64, qint64>> chosen;
            const int n = rnd.bounded(1, 4);
            while (int(chosen.size()) < n)
                chosen.insert({Specs[rnd.bounded(Orders)], rnd.bounded(1, 3)});
            std::vector<std::pair<qint64, qint64>> apps(chosen.begin(), chosen.end());
            std::shuffle(apps.begin(), apps.end(), std::mt19937(rnd.generate()));
            int priority = 0;
            for (const auto &[spec, kind] : apps)
                QVERIFY(app(id, kind, spec, 0, ++priority));
            if (rnd.bounded(10) == 0)
                QVERIFY(app(id, apps[0].second, apps[0].first, 0, ++priority)); // a twin application
        }
    }

    // Every enrolled row: (order key) by row.
    static std::map<qint64, QString> enrolledRows()
    {
        std::map<qint64, QString> out;
        QSqlQuery q(Db());
        q.exec(QStringLiteral("SELECT sz.ID, pz.idSpec, pz.idFO, pz.idStep, IFNULL(pz.idProf,0), substr(pz.dZach,1,4), "
                              "IFNULL(sz.idBudget,0), sz.idAb FROM SpZach sz JOIN PrZach pz ON pz.ID=sz.idPrz "
                              "WHERE IFNULL(sz.Abzach,0)<>0"));
        while (q.next()) {
            QStringList key;
            for (int c = 1; c < 8; ++c)
                key << q.value(c).toString();
            out[q.value(0).toLongLong()] = key.join(':');
        }
        return out;
    }

    // After every step: each enrolled row stands on an application of its order's key and
    // kind and on an original education document, in an order whose key is the one it was
    // enrolled by; no kind of an order holds more enrolled than its plan; the marks agree.
    void holds(const std::map<qint64, QString> &before, const QString &where)
    {
        const QString stranded = rows(QStringLiteral(
            "SELECT sz.idAb FROM SpZach sz JOIN PrZach pz ON pz.ID=sz.idPrz WHERE IFNULL(sz.Abzach,0)<>0 AND NOT EXISTS ("
            "SELECT 1 FROM PriorSpec ps WHERE ps.idAb=sz.idAb AND ps.idSpec=pz.idSpec AND ps.idFO=pz.idFO AND "
            "ps.idStep=pz.idStep AND IFNULL(ps.idProf,0)=IFNULL(pz.idProf,0) AND IFNULL(ps.idBudget,0)=IFNULL(sz.idBudget,0))"));
        QVERIFY2(stranded.isEmpty(), qPrintable(where + QStringLiteral(": enrolled on no application: ") + stranded));
        const QString noOriginal = rows(QStringLiteral(
            "SELECT sz.idAb FROM SpZach sz WHERE IFNULL(sz.Abzach,0)<>0 AND NOT EXISTS (SELECT 1 FROM SdDoc d JOIN Doc k "
            "ON k.ID=d.idDoc WHERE d.idAb=sz.idAb AND IFNULL(d.Copy,0)=0 AND IFNULL(d.Vidan,0)=0 AND (lower(k.Naim) LIKE '%аттестат%' OR "
            "lower(k.Naim) LIKE '%диплом%' OR k.Naim LIKE '%Аттестат%' OR k.Naim LIKE '%Диплом%'))"));
        QVERIFY2(noOriginal.isEmpty(), qPrintable(where + QStringLiteral(": enrolled on no original: ") + noOriginal));
        const QString nobody = rows(QStringLiteral(
            "SELECT sz.idAb FROM SpZach sz WHERE IFNULL(sz.Abzach,0)<>0 AND NOT EXISTS (SELECT 1 FROM Abit a WHERE a.ID=sz.idAb)"));
        QVERIFY2(nobody.isEmpty(), qPrintable(where + QStringLiteral(": enrolled applicants deleted: ") + nobody));
        const std::map<qint64, QString> now = enrolledRows();
        for (const auto &[row, key] : now)
            if (before.count(row))
                QVERIFY2(before.at(row) == key,
                         qPrintable(where + QStringLiteral(": row %1 enrolled on %2, now on %3").arg(row).arg(before.at(row), key)));
        QSqlQuery q(Db());
        q.exec(QStringLiteral("SELECT idPrz, IFNULL(idBudget,0), COUNT(*) FROM SpZach WHERE IFNULL(Abzach,0)<>0 GROUP BY 1, 2"));
        while (q.next()) {
            const std::optional<OrderKey> k = ReadOrderKey(Db(), q.value(0).toLongLong());
            QVERIFY(k);
            const qint64 places = ColmSum(PlanKey{k->spec, k->step, k->fo, k->prof, k->year}, q.value(1).toLongLong());
            QVERIFY2(q.value(2).toLongLong() <= places,
                     qPrintable(where + QStringLiteral(": order %1 kind %2 holds %3 enrolled on a plan of %4")
                                          .arg(q.value(0).toLongLong()).arg(q.value(1).toLongLong())
                                          .arg(q.value(2).toLongLong()).arg(places)));
        }
        QCOMPARE(enrolledApplicants(),
                 rows(QStringLiteral("SELECT DISTINCT idAb FROM SpZach WHERE IFNULL(Abzach,0)<>0 ORDER BY idAb")));
    }

    // Each applicant whose enrolment the step took away was named by its messages with his order.
    void namedWhoLost(const std::map<qint64, QString> &before)
    {
        const std::map<qint64, QString> now = enrolledRows();
        const QString said = withReports(m_msgs->texts());
        for (const auto &[row, key] : before)
            if (!now.count(row)) {
                const qint64 idAb = key.section(':', 6, 6).toLongLong();
                QVERIFY2(said.contains(nameOf(idAb) + QStringLiteral(" — приказ № ")),
                         qPrintable(QStringLiteral("applicant %1 lost his enrolment unnamed: %2").arg(idAb).arg(said)));
            }
    }

    enum Step {
        Build,
        Check,
        Enrol,
        Score,
        EditHeader,
        DeleteApplication,
        DeleteDocument,
        DeleteApplicant,
        DeleteApplicants,
        CardApplication,
        CardDocument,
        CardApplicant,
        CardRow,
        MoveApplication,
        RawWrite,
        RenameKind,
        StepCount
    };

    qint64 m_cardRow = 0; // the list row the last step edited in its card

    void step(QRandomGenerator &rnd, Step s)
    {
        const qint64 order = rnd.bounded(1, Orders + 1);
        // Mostly one of the enrolled, so that what an enrolment stands on is what goes.
        qint64 id = rnd.bounded(1, People + 1);
        const QString someEnrolled = rows(QStringLiteral("SELECT idAb FROM SpZach WHERE IFNULL(Abzach,0)<>0 ORDER BY ID"));
        if (!someEnrolled.isEmpty() && rnd.bounded(4) != 0) {
            const QStringList e = someEnrolled.split(' ');
            id = e.at(rnd.bounded(int(e.size()))).toLongLong();
        }
        const MsgAnswer answer = rnd.bounded(2) == 0 ? MsgAnswer::Yes : MsgAnswer::No;
        switch (s) {
        case Build:
            ZachListFill(Db(), order, ZachMode::Exams, false);
            break;
        case Check:
            ZachListCheck(Db(), order, ZachMode::Exams, false);
            break;
        case Enrol:
            ZachListEnrol(Db(), order, ZachMode::Exams);
            break;
        case Score:
            QVERIFY(run("UPDATE Svid SET zpoint=zpoint+? WHERE idAb=? AND idPredm=1", {rnd.bounded(-20, 21), id}));
            break;
        case EditHeader: {
            // A header saved as the window saves it: refused while it would move the enrolled.
            OrderKey to = *ReadOrderKey(Db(), order);
            const QString date = rows(QStringLiteral("SELECT dZach FROM PrZach WHERE ID=?"), {order});
            QString newDate = date;
            switch (rnd.bounded(4)) {
            case 0:
                to.spec = 8;
                break;
            case 1:
                to.fo = to.fo == 2 ? 1 : 2;
                break;
            case 2:
                to.year = to.year == 2026 ? 2027 : 2026;
                newDate = QString::number(to.year) + date.mid(4);
                break;
            default:
                newDate = date.left(8) + QStringLiteral("1%1").arg(rnd.bounded(10)); // the day alone
                break;
            }
            const std::vector<StandingEnrolment> moved = EnrolmentsMovedByHeader(Db(), order, to);
            const QString enrolledHere = rows(QStringLiteral("SELECT COUNT(*) FROM SpZach WHERE idPrz=? AND IFNULL(Abzach,0)<>0"), {order});
            const std::optional<OrderKey> from = ReadOrderKey(Db(), order);
            QCOMPARE(qint64(moved.size()), HeaderMovesEnrolments(*from, to) ? enrolledHere.toLongLong() : 0);
            if (moved.empty() && OrderDuplicate(PlanKey{to.spec, to.step, to.fo, to.prof, to.year}, order))
                break; // refused as a second order of the same key
            if (moved.empty())
                QVERIFY(run("UPDATE PrZach SET idSpec=?, idFO=?, dZach=? WHERE ID=?", {to.spec, to.fo, newDate, order}));
            else
                QVERIFY(HeaderMovesText(moved).contains(moved.front().applicant));
            break;
        }
        case DeleteApplication: {
            const DeleteAnswers a(answer);
            const QList<ShownRow> r = shown(QStringLiteral("SELECT ID FROM PriorSpec WHERE idAb=? ORDER BY Sort"), id,
                                            rnd.bounded(2) == 0 ? -1 : rnd.bounded(3));
            if (!r.isEmpty())
                SprDelRows(KindAbitList, KindPriorSpec, r, nameOf(id));
            break;
        }
        case DeleteDocument: {
            const DeleteAnswers a(answer);
            const QList<ShownRow> r = shown(QStringLiteral("SELECT ID FROM SdDoc WHERE idAb=? ORDER BY ID"), id,
                                            rnd.bounded(2) == 0 ? -1 : rnd.bounded(2));
            if (!r.isEmpty())
                SprDelRows(KindAbitList, KindSdDoc, r, nameOf(id));
            break;
        }
        case DeleteApplicant:
        case DeleteApplicants: {
            const DeleteAnswers yes(MsgAnswer::Yes);
            QList<ShownRow> r;
            for (qint64 a = 1; a <= People; ++a)
                r << ShownRow{a, nameOf(a), s == DeleteApplicant ? a == id : rnd.bounded(10) == 0};
            SprDelRows(KindAbitList, 0, r);
            break;
        }
        case CardApplication: {
            // Its kind of financing, direction or form changed in its card.
            const GuardAnswers a(answer);
            const qint64 app = rows(QStringLiteral("SELECT ID FROM PriorSpec WHERE idAb=? ORDER BY random() LIMIT 1"), {id}).toLongLong();
            if (app == 0)
                break;
            StoredForm f(KindPriorSpec, app);
            switch (rnd.bounded(3)) {
            case 0:
                f.chooseId(f.at("Вид финансирования"), rnd.bounded(1, 3));
                break;
            case 1:
                f.chooseId(f.at("Направление подготовки (специальность)"), Specs[rnd.bounded(Orders)]);
                break;
            default:
                f.chooseId(f.at("Форма обучения"), rnd.bounded(1, 3));
                break;
            }
            saveCard(f, KindPriorSpec, app, id);
            break;
        }
        case CardDocument: {
            // «Копия» or «Выдан» ticked, or either cleared, in the document's card.
            const GuardAnswers a(answer);
            const qint64 doc = rows(QStringLiteral("SELECT ID FROM SdDoc WHERE idAb=? ORDER BY random() LIMIT 1"), {id}).toLongLong();
            if (doc == 0)
                break;
            StoredForm f(KindSdDoc, doc);
            f.setChecked(f.at(rnd.bounded(2) == 0 ? "Копия" : "Выдан"), rnd.bounded(3) != 0);
            saveCard(f, KindSdDoc, doc, id);
            break;
        }
        case CardApplicant: {
            // The applicant's own card saved with his mark ticked or cleared: it follows his orders.
            const GuardAnswers a(answer);
            StoredForm f(KindAbit, id);
            if (f.texts.isEmpty())
                break;
            f.setChecked(f.at("Зачислен"), rnd.bounded(2) == 0);
            saveCard(f, KindAbit, id);
            break;
        }
        case CardRow: {
            // An order's row: its kind changed, or «Зачислен» ticked, in its card.
            const GuardAnswers a(answer);
            // Chosen by the history's own generator, so that a seed replays the same history.
            const QString listed = rows(QStringLiteral("SELECT ID FROM SpZach WHERE idPrz=? ORDER BY ID"), {order});
            if (listed.isEmpty())
                break;
            const QStringList ids = listed.split(' ');
            const qint64 r = ids.at(rnd.bounded(int(ids.size()))).toLongLong();
            m_cardRow = r;
            StoredForm f(KindSpZach, r);
            if (rnd.bounded(2) == 0)
                f.chooseId(f.at("Вид финансирования"), rnd.bounded(1, 3));
            else
                f.setChecked(f.at("Зачислен"), true);
            saveCard(f, KindSpZach, r, order);
            break;
        }
        case MoveApplication: {
            const QList<qint64> stored = StoredOrder(DetailRowSource(KindPriorSpec, id));
            if (stored.size() > 1)
                MoveRow(KindAbitList, stored, rnd.bounded(1, int(stored.size()) + 1),
                        rnd.bounded(2) == 0 ? MoveDirection::Up : MoveDirection::Down);
            break;
        }
        case RawWrite: {
            // Any other command's transaction: the guard is the commit's.
            const GuardAnswers a(answer);
            DbTransaction tx(Db());
            switch (rnd.bounded(3)) {
            case 0:
                QVERIFY(run("UPDATE PriorSpec SET idBudget = 3 - idBudget WHERE idAb=?", {id}));
                break;
            case 1:
                QVERIFY(run("UPDATE SdDoc SET Vidan = 1 WHERE idAb=?", {id}));
                break;
            default:
                QVERIFY(run("DELETE FROM Abit WHERE ID=?", {id}));
                break;
            }
            tx.commit();
            break;
        }
        case RenameKind: {
            // The education document's kind renamed out of its name and back, or the second
            // one's deleted: an enrolment on its originals alone goes, asked about.
            const GuardAnswers a(answer);
            DbTransaction tx(Db());
            const bool attestat = rows(QStringLiteral("SELECT COUNT(*) FROM Doc WHERE ID=2 AND Naim LIKE 'Аттестат%'")) == QStringLiteral("1");
            switch (rnd.bounded(3)) {
            case 0:
            case 1:
                QVERIFY(run("UPDATE Doc SET Naim=? WHERE ID=2", {attestat ? QStringLiteral("Свидетельство об образовании")
                                                                           : QStringLiteral("Аттестат об образовании")}));
                break;
            default:
                QVERIFY(run("DELETE FROM Doc WHERE ID=1"));
                break;
            }
            tx.commit();
            break;
        }
        case StepCount:
            break;
        }
    }

private slots:
    void init()
    {
        QVERIFY(m_db.emplace().ok());
        QVERIFY(run("PRAGMA synchronous=OFF"));
        m_msgs.emplace();
        Hand() = HandOver{};
        SetReportFolder(m_db->dir() + QStringLiteral("/Документы"));
    }
    void cleanup()
    {
        m_msgs.reset();
        m_db.reset();
    }

    // The rule itself: which header fields an enrolment stands on.
    void headerFields_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("moves");
        QTest::newRow("direction") << 0 << true;
        QTest::newRow("form of study") << 1 << true;
        QTest::newRow("qualification") << 2 << true;
        QTest::newRow("profile") << 3 << true;
        QTest::newRow("year") << 4 << true;
        QTest::newRow("nothing of the key") << 5 << false;
    }
    void headerFields()
    {
        QFETCH(int, field);
        QFETCH(bool, moves);
        const OrderKey from{1, 1, 2, 1, 0, 2026};
        OrderKey to = from;
        qint64 *fields[] = {&to.spec, &to.fo, &to.step, &to.prof};
        if (field < 4)
            *fields[field] += 1;
        else if (field == 4)
            to.year += 1;
        QCOMPARE(HeaderMovesEnrolments(from, to), moves);
    }

    // An order with one enrolled: its form of study is not saved, the enrolled named; one
    // with a list but nobody enrolled saves as before.
    void headerOfEnrolledOrder()
    {
        QVERIFY(order(1));
        QVERIFY(abit(1, 4.0, 12, "2026-07-01", true));
        QVERIFY(app(1));
        QVERIFY(doc(1));
        QVERIFY(row(1, 1, 1, 1, 100, true));
        QVERIFY(abit(2));
        QVERIFY(app(2));
        QVERIFY(row(2, 1, 1, 2, 90));
        OrderKey to = *ReadOrderKey(Db(), 1);
        QVERIFY(EnrolmentsMovedByHeader(Db(), 1, to).empty());
        to.fo = 1;
        const std::vector<StandingEnrolment> moved = EnrolmentsMovedByHeader(Db(), 1, to);
        QCOMPARE(int(moved.size()), 1);
        QCOMPARE(moved[0].applicant, nameOf(1));
        QVERIFY(HeaderMovesText(moved).contains(nameOf(1) + QStringLiteral(" — приказ № 1")));
        QVERIFY(run("UPDATE SpZach SET Abzach=0"));
        QVERIFY(EnrolmentsMovedByHeader(Db(), 1, to).empty());
    }

    // What a deletion of an application, a document or an applicant takes with it.
    void deletionStands_data()
    {
        QTest::addColumn<int>("detail");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("stands");
        QTest::newRow("the application enrolled on") << int(KindPriorSpec) << "SELECT MIN(ID) FROM PriorSpec WHERE idAb=1" << true;
        QTest::newRow("another application") << int(KindPriorSpec) << "SELECT MAX(ID) FROM PriorSpec WHERE idAb=1" << false;
        QTest::newRow("the original") << int(KindSdDoc) << "SELECT MIN(ID) FROM SdDoc WHERE idAb=1" << true;
        QTest::newRow("a copy") << int(KindSdDoc) << "SELECT MAX(ID) FROM SdDoc WHERE idAb=1" << false;
        QTest::newRow("the applicant") << 0 << "SELECT 1" << true;
    }
    void deletionStands()
    {
        QFETCH(int, detail);
        QFETCH(QString, sql);
        QFETCH(bool, stands);
        QVERIFY(order(1));
        QVERIFY(abit(1, 4.0, 12, "2026-07-01", true));
        QVERIFY(app(1));
        QVERIFY(app(1, 2, 1, 0, 2));
        QVERIFY(doc(1));
        QVERIFY(doc(1, 2, true));
        QVERIFY(row(1, 1, 1, 1, 100, true));
        const QList<qint64> ids{rows(sql).toLongLong()};
        const std::vector<StandingEnrolment> on = detail == KindPriorSpec ? EnrolmentsOnApplications(Db(), ids)
                                                  : detail == KindSdDoc   ? EnrolmentsOnDocuments(Db(), ids)
                                                                          : EnrolmentsOnApplicants(Db(), ids);
        QCOMPARE(on.size(), stands ? size_t(1) : size_t(0));
    }

    // Deleting the application an applicant is enrolled on names him with his order and
    // asks with «Нет» the default; «Нет» keeps it all, «Да» takes the enrolment with it.
    void deleteEnrolledApplication_data()
    {
        QTest::addColumn<int>("detail");
        QTest::addColumn<bool>("yes");
        QTest::newRow("application, no") << int(KindPriorSpec) << false;
        QTest::newRow("application, yes") << int(KindPriorSpec) << true;
        QTest::newRow("document, no") << int(KindSdDoc) << false;
        QTest::newRow("document, yes") << int(KindSdDoc) << true;
    }
    void deleteEnrolledApplication()
    {
        QFETCH(int, detail);
        QFETCH(bool, yes);
        QVERIFY(run("INSERT INTO Spec (ID, Naim) VALUES (1, 'Информатика')"));
        QVERIFY(order(2));
        QVERIFY(run("UPDATE PrZach SET prikaz='2' WHERE ID=2"));
        QVERIFY(abit(1, 4.0, 12, "2026-07-01", true));
        QVERIFY(app(1));
        QVERIFY(doc(1));
        const qint64 r = row(1, 1, 2, 1, 100, true, {QStringLiteral("1:60")});
        QVERIFY(r);
        const qint64 what = rows(detail == KindPriorSpec ? QStringLiteral("SELECT ID FROM PriorSpec") : QStringLiteral("SELECT ID FROM SdDoc")).toLongLong();
        m_msgs->answer(yes ? MsgAnswer::Yes : MsgAnswer::No);
        const DeleteOutcome out = SprDelRows(KindAbitList, detail, {ShownRow{what, QStringLiteral("Информатика"), true}}, nameOf(1));
        QCOMPARE(m_msgs->count(), 1);
        const auto &q = m_msgs->shown().first();
        QCOMPARE(q.defaultButton, MsgAnswer::No);
        QVERIFY2(q.text.contains(nameOf(1) + QStringLiteral(" — приказ № 2 (Информатика, Очная)")), qPrintable(q.text));
        QVERIFY(q.text.contains(QStringLiteral("зачисление будет отменено")));
        QCOMPARE(out.deleted, yes ? 1 : 0);
        QCOMPARE(enrolledApplicants(), yes ? QString() : QStringLiteral("1"));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM SpZach")), yes ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM SPZACHBALLS")), yes ? QStringLiteral("0") : QStringLiteral("1"));
    }

    // An enrolled applicant is not deleted, one alone or among many: the refusal names his
    // order; the others go in the one transaction.
    void deleteEnrolledApplicant()
    {
        QVERIFY(order(1));
        QVERIFY(abit(1, 4.0, 12, "2026-07-01", true));
        QVERIFY(app(1));
        QVERIFY(doc(1));
        QVERIFY(row(1, 1, 1, 1, 100, true));
        QVERIFY(abit(2));
        QVERIFY(abit(3));
        m_msgs->answer(MsgAnswer::Yes); // the question
        m_msgs->answer(MsgAnswer::Yes); // the others go
        const DeleteOutcome out = SprDelRows(KindAbitList, 0,
                                             {ShownRow{1, nameOf(1), true}, ShownRow{2, nameOf(2), true}, ShownRow{3, nameOf(3), true}});
        QCOMPARE(out.deleted, 2);
        QVERIFY2(m_msgs->texts().join('\n').contains(nameOf(1) + QStringLiteral(" — приказ № 1")), qPrintable(m_msgs->texts().join('\n')));
        QCOMPARE(enrolledApplicants(), QStringLiteral("1"));
        QCOMPARE(rows(QStringLiteral("SELECT ID FROM Abit")), QStringLiteral("1"));
    }

    // One enrolled applicant alone is refused at once, in her sex: «абитуриентка зачислена
    // … удалите ее строку» of a woman, «абитуриент зачислен … его строку» of a man.
    void deleteEnrolledApplicantAlone_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("said");
        QTest::newRow("a woman") << "Анна Петровна"
                                 << "абитуриентка зачислена:\n%1 — приказ № 1 (Биология, Очная)\nСначала удалите ее строку из списка приказа.";
        QTest::newRow("a man") << "Иван Петрович"
                               << "абитуриент зачислен:\n%1 — приказ № 1 (Биология, Очная)\nСначала удалите его строку из списка приказа.";
    }
    void deleteEnrolledApplicantAlone()
    {
        QFETCH(QString, name);
        QFETCH(QString, said);
        QVERIFY(run("INSERT INTO Spec (ID, Naim) VALUES (1, 'Биология')"));
        QVERIFY(order(1));
        QVERIFY(abit(1, 4.0, 12, "2026-07-01", true));
        QVERIFY(run("UPDATE Abit SET Name=?, Otch=? WHERE ID=1", {name.section(' ', 0, 0), name.section(' ', 1)}));
        QVERIFY(app(1));
        QVERIFY(doc(1));
        QVERIFY(row(1, 1, 1, 1, 100, true));
        const QString shown = rows(QStringLiteral("SELECT Fam || ' ' || substr(Name, 1, 1) || '. ' || substr(Otch, 1, 1) || '. (' "
                                                  "|| RegN || ')' FROM Abit WHERE ID=1"));
        const DeleteOutcome out = SprDelRows(KindAbitList, 0, {ShownRow{1, shown, true}});
        QCOMPARE(out.deleted, 0);
        QCOMPARE(m_msgs->last(), QStringLiteral("Невозможно удалить строку \"") + shown + QStringLiteral("\": ") + said.arg(shown));
    }

    // An order deleted with its list names whom it enrolled; «Да» takes their enrolment with it.
    void deleteEnrolledOrder()
    {
        QVERIFY(order(1));
        QVERIFY(abit(1, 4.0, 12, "2026-07-01", true));
        QVERIFY(app(1));
        QVERIFY(doc(1));
        QVERIFY(row(1, 1, 1, 1, 100, true));
        m_msgs->answer(MsgAnswer::Yes); // the first question
        m_msgs->answer(MsgAnswer::Yes); // the rows go with it
        const DeleteOutcome out = SprDelRows(KindPrZach, 0, {ShownRow{1, QStringLiteral("1"), true}});
        QCOMPARE(out.deleted, 1);
        QCOMPARE(m_msgs->count(), 2);
        QCOMPARE(m_msgs->shown().at(1).defaultButton, MsgAnswer::No);
        QVERIFY2(m_msgs->shown().at(1).text.contains(nameOf(1) + QStringLiteral(" — приказ № 1")), qPrintable(m_msgs->shown().at(1).text));
        QCOMPARE(enrolledApplicants(), QString());
    }

    // A campaign whose applications all share their qualification and form of study, and
    // whose applicants all hold an original of the one education kind: the last 20 of 400
    // enrolled, so that a walk through the applications of their qualification is long.
    void manyShareAKey()
    {
        QVERIFY(run("INSERT INTO Spec (ID, Naim) VALUES (1, 'Биология'), (5, 'Химия'), (6, 'Физика')"));
        QVERIFY(order(1));
        QVERIFY(run("BEGIN"));
        for (qint64 id = 1; id <= 400; ++id) {
            QVERIFY(abit(id, 4.0, 12, "2026-07-01", id > 380));
            QVERIFY(app(id, 1, 1, 0, 1) && app(id, 2, 5, 0, 2) && app(id, 1, 6, 0, 3));
            QVERIFY(doc(id));
            if (id > 380)
                QVERIFY(row(id, 1, 1, id, 100, true));
        }
        QVERIFY(run("COMMIT"));
    }

    // The guard at the commit reads only the enrolled rows the writes can touch, each through
    // its applicant's rows: a kind of document no enrolment stands on costs nothing, and no
    // plan walks the applications of a qualification shared by all. A kind that stops being an
    // education document may name most of a year: its reading shows the progress, closed
    // before the question.
    void guardReadsWhatTheWritesTouch_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<int>("named");   // enrolments the question names; 0: nothing asked
        QTest::addColumn<bool>("listRows"); // whether the guard reads list rows at all
        QTest::addColumn<qint64>("steps"); // at most, as SQLite counts them
        QTest::addColumn<bool>("progress"); // shown while the guard reads
        QTest::newRow("a kind no enrolment stands on renamed")
            << "UPDATE Doc SET Naim='Справка о составе семьи' WHERE ID=3" << 0 << false << qint64(100) << false;
        QTest::newRow("a kind renamed and still an education document")
            << "UPDATE Doc SET Naim='Аттестат о среднем общем образовании' WHERE ID=2" << 0 << false << qint64(100) << false;
        QTest::newRow("a kind nobody enrolled holds deleted") << "DELETE FROM Doc WHERE ID=1" << 0 << true << qint64(200) << true;
        QTest::newRow("the education kind renamed") << "UPDATE Doc SET Naim='Свидетельство' WHERE ID=2" << 20 << true
                                                    << qint64(20000) << true;
        QTest::newRow("one enrolled original made a copy") << "UPDATE SdDoc SET Copy=1 WHERE idAb=390" << 1 << true << qint64(1000) << false;
        QTest::newRow("one enrolled application moved") << "UPDATE PriorSpec SET idFO=1 WHERE idAb=390 AND idSpec=1" << 1 << true
                                                        << qint64(1000) << false;
        QTest::newRow("applicants not enrolled written") << "UPDATE SdDoc SET Copy=1 WHERE idAb<100" << 0 << true << qint64(2000) << false;
    }
    void guardReadsWhatTheWritesTouch()
    {
        QFETCH(QString, write);
        QFETCH(int, named);
        QFETCH(bool, listRows);
        QFETCH(qint64, steps);
        QFETCH(bool, progress);
        manyShareAKey();
        const QString before = rows(QStringLiteral("SELECT ID FROM SpZach WHERE Abzach<>0 ORDER BY ID"));
        m_msgs->answer(MsgAnswer::No);
        bool committed = false;
        qint64 read = 0;
        bool readList = false;
        QStringList begun;
        {
            DbTransaction tx(Db());
            QVERIFY(run(write));
            const StepsRead guard;
            const ProgressSeen seen;
            committed = tx.commit();
            read = guard.steps;
            readList = guard.listRows;
            begun = seen.begun;
            QVERIFY(seen.messages.over.isEmpty());
        }
        QCOMPARE(begun.contains(QStringLiteral("Идет проверка, на чем держатся зачисления...")), progress);
        QVERIFY2(read <= steps, qPrintable(QStringLiteral("%1 steps").arg(read)));
        QCOMPARE(readList, listRows);
        QCOMPARE(m_msgs->count(), named > 0 ? 1 : 0);
        QCOMPARE(committed, named == 0);
        if (named > 0) {
            QCOMPARE(m_msgs->shown().first().defaultButton, MsgAnswer::No);
            QVERIFY2(m_msgs->last().startsWith(QStringLiteral("На изменяемом или удаляемом держится зачисление %1 человек(a).").arg(named)),
                     qPrintable(m_msgs->last()));
            QVERIFY(withReports(m_msgs->texts()).contains(nameOf(390) + QStringLiteral(" — приказ № 1")));
        }
        QCOMPARE(rows(QStringLiteral("SELECT ID FROM SpZach WHERE Abzach<>0 ORDER BY ID")), before);
    }

    // «Нет» to the guard leaves the file byte for byte as it was, its change counter too.
    void declinedLeavesTheFileAsItWas()
    {
        manyShareAKey();
        QFile file(m_db->path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        m_msgs->answer(MsgAnswer::No);
        {
            DbTransaction tx(Db());
            QVERIFY(run("DELETE FROM SdDoc WHERE idAb=385"));
            QVERIFY(!tx.commit());
        }
        QCOMPARE(m_msgs->count(), 1);
        QVERIFY(file.seek(0));
        QVERIFY(file.readAll() == before);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM SdDoc WHERE idAb=385")), QStringLiteral("1"));
    }

    // Generated histories: builds, checks and enrolments with header edits and deletions of
    // what the enrolled stand on between, every deletion answered «Да» or «Нет».
    void histories_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 12; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void histories()
    {
        QFETCH(quint32, seed);
        QRandomGenerator rnd(seed);
        setUp(rnd);
        for (qint64 o = 1; o <= Orders; ++o) {
            QCOMPARE(ZachListFill(Db(), o, ZachMode::Exams, false).outcome, FillResult::Built);
            ZachListEnrol(Db(), o, ZachMode::Exams);
        }
        holds({}, QStringLiteral("seed %1, first enrolment").arg(seed));
        for (int i = 0; i < 60; ++i) {
            const Step s = Step(rnd.bounded(int(StepCount)));
            std::map<qint64, QString> before = enrolledRows();
            m_msgs->clear();
            m_cardRow = 0;
            step(rnd, s);
            // The row card is the clerk's own word on that row's kind: it may move within its
            // order as long as it still stands (which holds() checks).
            before.erase(m_cardRow);
            const QString where = QStringLiteral("seed %1, step %2 (%3)").arg(seed).arg(i).arg(int(s));
            holds(before, where);
            if (QTest::currentTestFailed()) {
                qDebug().noquote() << m_msgs->texts().join(QStringLiteral("\n----\n"));
                return;
            }
            if (s >= DeleteApplication)
                namedWhoLost(before);
        }
    }
};

QTEST_GUILESS_MAIN(TestEnrolStands)
#include "tst_enrolstands.moc"
