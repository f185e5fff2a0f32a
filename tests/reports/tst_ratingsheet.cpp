// The rating sheet and the order's print against enrolment: the same competitions, the same
// order, the same sums, and whoever cannot be enrolled apart with the reason.

#include "common/progressseen.h"
#include "common/scriptedmessages.h"
#include "documents/docplan.h"
#include "documents/orderlist.h"
#include "enrolment/campaignfixture.h"
#include "enrolment/takeoff.h"
#include "enrolment/zachlist.h"
#include "db/database.h"
#include "platform/workbook.h"
#include "readback.h"
#include "reports/common/xlhelpers.h"
#include "reports/forms/printcommands.h"
#include "reports/sheets/listprints.h"
#include "reports/sheets/ratingsheet.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace Campaign;

class TestRatingSheet : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    std::optional<QTemporaryDir> m_dir;

    // Exams in sheets that count, or a certificate ("c") for Russian.
    static void applicant(qint64 id, QVariant maths, QVariant russian, QVariant foreign, qint64 priv = 12, qint64 budget = 1)
    {
        QVERIFY(abit(id, 4.0, priv));
        QVERIFY(app(id, budget));
        QVERIFY(doc(id));
        if (!maths.isNull())
            QVERIFY(exam(id, 1, maths));
        if (!russian.isNull())
            QVERIFY(cert(id, 2, russian));
        if (!foreign.isNull())
            QVERIFY(exam(id, 4, foreign));
    }

    // The applicants of a printout's table rows, by their names' numbers, from the row after
    // the heading that starts with text to the first row that does not start with a number;
    // the competition's title (the two rows above the heading) and the heading repeated atop
    // a page are passed over, another competition's title ends the table.
    static QList<qint64> listed(const ReadBack &rb, const QString &heading)
    {
        QList<qint64> out;
        bool in = false;
        bool repeated = false;
        QStringList title;
        for (auto it = rb.rows.cbegin(); it != rb.rows.cend(); ++it) {
            const QStringList &r = it.value();
            if (!in) {
                in = r.join(QLatin1Char('|')).contains(heading);
                title = rb.rows.value(it.key() - 2) + rb.rows.value(it.key() - 1);
                continue;
            }
            if (rb.breaks.contains(it.key())) {
                if (r + rb.rows.value(it.key() + 1) != title)
                    break;
                repeated = true;
            }
            if (repeated) {
                repeated = !r.join(QLatin1Char('|')).contains(heading);
                continue;
            }
            bool number = false;
            r.value(0).toInt(&number);
            if (!number)
                break;
            out << numbered(r);
        }
        return out;
    }

    // The applicants named in a row ("Фамилия<n> Имя").
    static QList<qint64> numbered(const QStringList &row)
    {
        QList<qint64> out;
        for (const QString &c : row)
            if (c.startsWith(QStringLiteral("Фамилия")) && c.size() > 7 && c.at(7).isDigit())
                out << c.mid(7).section(QLatin1Char(' '), 0, 0).toLongLong();
        return out;
    }

    // The page of each row: how many manual breaks lie at or above it.
    static int pageOf(const QList<int> &breaks, int row)
    {
        return int(std::count_if(breaks.begin(), breaks.end(), [row](int b) { return b <= row; }));
    }

    // The first row at or below `from` whose first cell is `text`, 0 when none.
    // The rows of the budget table of the first order on the recommended lists printed now.
    static QStringList budgetRows(int count)
    {
        const ReadBack lists = ReadBack::of(PrintZachList());
        const int budget = rowWith(lists, 1, QStringLiteral("Бюджет субъектов РФ — %1 чел.").arg(count));
        QStringList rows;
        for (int r = budget + 2; budget > 0 && r < budget + 2 + count; ++r)
            rows << lists.rows.value(r).join(QLatin1Char('|'));
        return rows;
    }

    static int rowWith(const ReadBack &rb, int from, const QString &text)
    {
        for (auto it = rb.rows.lowerBound(from); it != rb.rows.cend(); ++it)
            if (it.value().value(0) == text)
                return it.key();
        return 0;
    }

    static QList<qint64> applicantsOfRows(const std::vector<qint64> &rowIds)
    {
        QList<qint64> out;
        for (qint64 id : rowIds)
            out << rows(QStringLiteral("SELECT idAb FROM SpZach WHERE ID=?"), {id}).toLongLong();
        return out;
    }

private slots:
    void init()
    {
        m_db.emplace();
        QVERIFY(m_db->ok());
        m_dir.emplace();
        QVERIFY(QDir().mkpath(QDir(m_dir->path()).filePath(QStringLiteral("Документы"))));
        SetPrintoutProgramDir(m_dir->path());
        SetTemplatesDir(QStringLiteral(TEMPLATES_DIR));
        SetWorkbookOpener([](const QString &) { return true; });
        QVERIFY(run(QStringLiteral("UPDATE Setting SET Name='Университет', FamIm='Петров', ImIm='Пётр', OthIm='Петрович',"
                                   " FamOtvet='Сидорова', ImOtvet='Анна', OthOtvet='Ильинична'")));
        QVERIFY(run(QStringLiteral("INSERT INTO Spec (ID, Naim, Code) VALUES (1, 'Экономика', '080100')")));
        QVERIFY(order());
        QVERIFY(test(1, 1));
        QVERIFY(test(2, 2));
        QVERIFY(test(4, 3));
        QVERIFY(plan(1, 3));
        QVERIFY(plan(2, 1));
        // 3 ranks first by the benefit's priority; 4 ties 1 on the sum and wins on maths; the
        // pass/fail test adds nothing to any sum.
        applicant(1, 80, 70, 1);
        applicant(2, 90, 75, 1);
        applicant(3, 60, 50, 1, 1);
        applicant(4, 85, 65, 1);
        applicant(5, 40, 70, 1);       // below the maths minimum of 55
        applicant(6, 70, {}, 1);       // no Russian
        applicant(7, 70, 60, 0);       // failed the pass/fail test
        applicant(8, 75, 75, 1, 12, 2); // another kind of financing
        QVERIFY(abit(9, 4.0, 0));      // no benefit at all
        QVERIFY(app(9));
        QVERIFY(exam(9, 1, 99));
        QVERIFY(cert(9, 2, 99));
        QVERIFY(exam(9, 4, 1));
    }
    void cleanup()
    {
        SetWorkbookOpener(nullptr);
        SetPrintoutProgramDir({});
        SetTemplatesDir({});
        m_db.reset();
        m_dir.reset();
    }

    // One competition per kind of financing; its ranking is enrolment's ranking of the list
    // built from the same applications; those the list leaves out stand apart with the reason.
    void rankedAsEnrolment()
    {
        bool ok = false;
        const std::vector<RatingGroup> groups = ReadRating(Db(), &ok);
        QVERIFY(ok);
        QCOMPARE(groups.size(), size_t(2));
        const RatingGroup &budget = groups[0];
        QCOMPARE(budget.budget, 1);
        QCOMPARE(groups[1].budget, 2);
        QList<qint64> ranked, apart;
        QStringList reasons;
        for (const RatingRow &r : budget.ranked)
            ranked << r.abitId;
        for (const RatingRow &r : budget.apart) {
            apart << r.abitId;
            reasons << r.reason;
        }
        QCOMPARE(ranked, (QList<qint64>{3, 2, 4, 1}));
        QCOMPARE(budget.ranked[3].total, 150.0);
        QCOMPARE(apart, (QList<qint64>{5, 6, 7, 9}));
        QCOMPARE(reasons, (QStringList{QStringLiteral("Математика: 40 ниже минимума 55"),
                                       QStringLiteral("Русский язык: нет результата"),
                                       QStringLiteral("Иностранный язык: незачет"),
                                       QStringLiteral("не указана льгота (основание зачисления)")}));

        ScriptedMessages msgs;
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        QCOMPARE(applicantsOfRows(ZachListOrder(Db(), 1, ZachMode::Exams, ListOrder::Enrolment)), (QList<qint64>{3, 2, 4, 1, 8}));
    }

    // Whether the sheet's applicants are few among many (sought by their IDs) or most of all
    // (read through), the sheet is the same; an ID far from the others is found too.
    void fewAmongMany()
    {
        auto summary = [] {
            bool ok = false;
            QStringList out;
            for (const RatingGroup &g : ReadRating(Db(), &ok)) {
                for (const RatingRow &r : g.ranked)
                    out << QStringLiteral("%1:%2:%3").arg(g.budget).arg(r.abitId).arg(r.total);
                for (const RatingRow &r : g.apart)
                    out << QStringLiteral("%1:%2:%3").arg(g.budget).arg(r.abitId).arg(r.reason);
            }
            return ok ? out : QStringList{QStringLiteral("not read")};
        };
        const QStringList most = summary();
        QCOMPARE(most.size(), 9);
        // Applicants of a direction without tests, and of a profile without them, with results.
        for (qint64 id = 100; id < 160; ++id) {
            QVERIFY(abit(id));
            QVERIFY(id % 2 ? app(id, 1, 2) : app(id, 1, 1, 5));
            QVERIFY(exam(id, 1, 90));
            QVERIFY(cert(id, 2, 90));
        }
        QCOMPARE(summary(), most);
        applicant(50000000, 95, 95, 1);
        QStringList far = most;
        far.insert(1, QStringLiteral("1:50000000:190")); // after 3, first by its benefit
        QCOMPARE(summary(), far);
    }

    // An application that names no profile where the direction's tests are set by profile has
    // no tests to be ranked by: it stands apart under its direction, the sheet saying why,
    // never left off. Where its direction has tests without a profile it is ranked there.
    // testProfiles: the profiles (0 for none) the direction has a test under, of testYear.
    void applicationsWithoutProfile_data()
    {
        QTest::addColumn<QList<qint64>>("testProfiles");
        QTest::addColumn<int>("testYear");
        QTest::addColumn<qint64>("profile");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("leftOff"); // what the sheet says of applications it leaves off
        const QString off = QStringLiteral("Не вошли в ведомость заявления на направления без вступительных испытаний в год "
                                           "поступления абитуриента: 1 (020100 Химия).");
        const QString ranked = QStringLiteral("1|30|Фамилия30 Имя|Зачисление на конкурсной основе|80|80");
        const QString apart = QStringLiteral("1|30|Фамилия30 Имя|не указан профиль");
        QTest::newRow("tests by profile, none named") << QList<qint64>{21, 22} << 2026 << qint64(0)
                                                      << QStringLiteral("020100 Химия, профиль не указан") << apart << QString();
        QTest::newRow("tests by profile, one named") << QList<qint64>{21, 22} << 2026 << qint64(21)
                                                     << QStringLiteral("020100 Химия, профиль «Органическая»") << ranked
                                                     << QString();
        QTest::newRow("direction without profiles") << QList<qint64>{0} << 2026 << qint64(0) << QStringLiteral("020100 Химия")
                                                    << ranked << QString();
        QTest::newRow("tests with and without profiles") << QList<qint64>{0, 21} << 2026 << qint64(0)
                                                         << QStringLiteral("020100 Химия") << ranked << QString();
        QTest::newRow("tests by profile of another year") << QList<qint64>{21} << 2025 << qint64(0) << QString() << QString()
                                                          << off;
        QTest::newRow("direction without tests") << QList<qint64>{} << 2026 << qint64(0) << QString() << QString() << off;
    }
    void applicationsWithoutProfile()
    {
        QFETCH(QList<qint64>, testProfiles);
        QFETCH(int, testYear);
        QFETCH(qint64, profile);
        QFETCH(QString, title);
        QFETCH(QString, row);
        QFETCH(QString, leftOff);
        QVERIFY(run(QStringLiteral("INSERT INTO Spec (ID, Naim, Code) VALUES (2, 'Химия', '020100')")));
        QVERIFY(run(QStringLiteral("INSERT INTO Profile (ID, idSpec, Naim) VALUES (21, 2, 'Органическая'), (22, 2, 'Неорганическая')")));
        for (qint64 p : testProfiles)
            QVERIFY(test(1, 1, {}, testYear, 2, p));
        QVERIFY(abit(30));
        QVERIFY(app(30, 1, 2, profile));
        QVERIFY(doc(30));
        QVERIFY(exam(30, 1, 80));

        bool ok = false;
        const std::vector<RatingGroup> groups = ReadRating(Db(), &ok);
        QVERIFY(ok);
        QStringList shown;
        for (const RatingGroup &g : groups)
            if (g.spec == 2)
                shown << g.direction;
        QCOMPARE(shown, title.isEmpty() ? QStringList() : QStringList{title});

        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        const ReadBack sheet = ReadBack::of(СводнВедомость());
        QVERIFY(sheet.ok);
        QString printed, under;
        for (auto it = sheet.rows.cbegin(); it != sheet.rows.cend(); ++it) {
            if (it.value().value(0).startsWith(QStringLiteral("0")))
                under = it.value().value(0);
            if (it.value().value(2) == QStringLiteral("Фамилия30 Имя")) {
                printed = it.value().join(QLatin1Char('|'));
                break;
            }
        }
        QCOMPARE(printed, row);
        if (!row.isEmpty())
            QCOMPARE(under, title);
        QString said;
        for (const QStringList &r : sheet.rows)
            if (r.value(0).startsWith(QStringLiteral("Не вошли в ведомость")))
                said = r.value(0);
        QCOMPARE(said, leftOff);
    }

    // The printouts read back: the rating sheet lists as enrolment ranks; the order lists the
    // enrolled only, in the order enrolment took them, under the operative words, signed.
    void printoutsAgreeWithEnrolment()
    {
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        const EnrolResult enrolled = ZachListEnrol(Db(), 1, ZachMode::Exams);
        QCOMPARE(enrolled.outcome, EnrolResult::Enrolled);
        QCOMPARE(marked(), QStringLiteral("2 3 4 8"));
        QList<qint64> taken;
        for (qint64 a : applicantsOfRows(ZachListOrder(Db(), 1, ZachMode::Exams, ListOrder::Enrolment)))
            if (a != 1)
                taken << a;

        msgs.answer(MsgAnswer::Yes);
        const ReadBack sheet = ReadBack::of(СводнВедомость());
        QVERIFY(sheet.ok);
        QCOMPARE(listed(sheet, QStringLiteral("Основание зачисления")), (QList<qint64>{3, 2, 4, 1}));
        QCOMPARE(listed(sheet, QStringLiteral("Причина")), (QList<qint64>{5, 6, 7, 9}));
        QString all;
        for (const QStringList &r : sheet.rows)
            all += r.join(QLatin1Char('|')) + QLatin1Char('\n');
        for (const char *c : {"080100 Экономика", "Бакалавр, очная форма обучения, Бюджет субъектов РФ",
                              "4|1|Фамилия1 Имя|Зачисление на конкурсной основе|150|80|70|зачет",
                              "3|7|Фамилия7 Имя|Иностранный язык: незачет|130|70|60|незачет"})
            QVERIFY2(all.contains(QString::fromUtf8(c)), c);

        const ReadBack order = ReadBack::of(PrintOrderForm(1));
        QVERIFY(order.ok);
        QString text;
        for (const QStringList &r : order.rows)
            text += r.join(QLatin1Char('|')) + QLatin1Char('\n');
        for (const char *c : {"Университет", "ПРИКАЗ № 1 от 01.08.2026", "О зачислении",
                              "ПРИКАЗЫВАЮ: зачислить в число студентов 1 курса", "следующих лиц:", "Ректор",
                              "П.П. Петров", "Ответственный секретарь приемной комиссии", "А.И. Сидорова"})
            QVERIFY2(text.contains(QString::fromUtf8(c)), c);
        QList<qint64> printed;
        for (const QStringList &r : order.rows)
            printed << numbered(r);
        QCOMPARE(printed, taken); // 3, 2, 4 of the budget, then 8 of the other kind
        QVERIFY(!text.contains(QStringLiteral("Фамилия1 ")));
    }

    // The order printed again after it lost enrolments names each it lost, with the day and
    // what became of her: moved to another order by a priority she prefers, or cancelled by
    // the office. A reprint never differs from the first print without saying so.
    void orderPrintoutNamesWhomItLost()
    {
        QVERIFY(run(QStringLiteral("INSERT INTO Spec (ID, Naim, Code) VALUES (2, 'Химия', '020100')")));
        QVERIFY(order(2, 2));
        QVERIFY(test(1, 1, {}, 2026, 2));
        QVERIFY(plan(1, 1, 2));
        ScriptedMessages msgs;
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        QCOMPARE(ZachListEnrol(Db(), 1, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        QCOMPARE(marked(), QStringLiteral("2 3 4 8"));
        QVERIFY(app(2, 1, 2, 0, 0)); // Химия, his first choice now
        QCOMPARE(ZachListFill(Db(), 2, ZachMode::Exams).outcome, FillResult::Built);
        QCOMPARE(ZachListEnrol(Db(), 2, ZachMode::Exams).outcome, EnrolResult::Enrolled); // the move, «Да» by default
        QCOMPARE(marked(2), QStringLiteral("2"));
        {
            DbTransaction t(Db());
            QVERIFY(TakeOff(Db(), EnrolledRows(Db(), {rows("SELECT ID FROM SpZach WHERE idPrz=1 AND idAb=8").toLongLong()}),
                            TakeOffWay::Keep, true));
            QVERIFY(t.commit());
        }
        const ReadBack order = ReadBack::of(PrintOrderForm(1));
        QVERIFY(order.ok);
        QString text;
        for (const QStringList &r : order.rows)
            text += r.join(QLatin1Char('|')) + QLatin1Char('\n');
        const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
        for (const QString &c : {QStringLiteral("Зачисление по приказу утратили после его издания (по состоянию на ") + today + QStringLiteral("):"),
                                 QStringLiteral("1. Фамилия2 Имя (рег. № 2), «Бюджет субъектов РФ» — ") + today
                                     + QStringLiteral(": переведен(а) по более высокому приоритету в приказ № 2 (Химия), «Бюджет субъектов РФ»."),
                                 QStringLiteral("2. Фамилия8 Имя (рег. № 8), «Оплата стоимости обучения» — ") + today
                                     + QStringLiteral(": зачисление отменено приемной комиссией.")})
            QVERIFY2(text.contains(c), qPrintable(c + QStringLiteral("\n---\n") + text));
    }

    // A mark lowered after the enrolment puts the applicant apart, still said to be enrolled.
    void enrolledApartAfterAMarkChanged()
    {
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        QCOMPARE(ZachListEnrol(Db(), 1, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        QVERIFY(run(QStringLiteral("UPDATE Exam SET zpoint = 40 WHERE idAb = 2 AND idVedom IN (SELECT ID FROM Vedom WHERE idPredm = 1)")));
        msgs.answer(MsgAnswer::Yes);
        const ReadBack sheet = ReadBack::of(СводнВедомость());
        QVERIFY(sheet.ok);
        QVERIFY(listed(sheet, QStringLiteral("Причина")).contains(2));
        QString line;
        for (const QStringList &r : sheet.rows)
            if (r.value(2) == QStringLiteral("Фамилия2 Имя"))
                line = r.value(3);
        QVERIFY2(line.endsWith(QStringLiteral("; зачислен(а)")), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("40")), qPrintable(line));
    }

    // An applicant who holds only a copy of the certificate stays in the ranking, marked with
    // the reason enrolment's check refuses him for, in the check's own words.
    void copyHoldersMarked()
    {
        QVERIFY(run(QStringLiteral("UPDATE SdDoc SET Copy=1 WHERE idAb=4")));
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        const ReadBack sheet = ReadBack::of(СводнВедомость());
        QVERIFY(sheet.ok);
        QCOMPARE(listed(sheet, QStringLiteral("Основание зачисления")), (QList<qint64>{3, 2, 4, 1}));
        const QString reason = QStringLiteral("не сдан оригинал документа об образовании");
        QStringList marked;
        for (const QStringList &r : sheet.rows)
            if (r.value(3).contains(reason))
                marked << r.value(2) + QLatin1Char('|') + r.value(3);
        QCOMPARE(marked, QStringList{QStringLiteral("Фамилия4 Имя|Зачисление на конкурсной основе; ") + reason});

        msgs.answer(MsgAnswer::Cancel); // the check's removal question: the list stays
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        const CheckResult check = ZachListCheck(Db(), 1, ZachMode::Exams, true);
        QCOMPARE(check.outcome, CheckResult::Reported);
        QVERIFY2(check.report.contains(reason), qPrintable(check.report));
    }

    // A competition with more tests than the paper's width continues to the right, its
    // right-hand part on the page after its left-hand part (over, then down); the sheet's
    // title and each competition's title take the first page across, not only the № and
    // name columns every page across repeats, and none is cut where the columns continue.
    void wideCompetitionOverThenDown()
    {
        int sort = 3;
        for (qint64 predm : {3, 5, 6, 7, 8, 9, 10, 11})
            QVERIFY(test(predm, ++sort));
        for (qint64 id = 1; id <= 4; ++id)
            for (qint64 predm : {3, 5, 6, 7, 8, 9, 10, 11})
                QVERIFY(cert(id, predm, 70));
        // One who failed an exam: his competition has a table of those who cannot be enrolled.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Exam SET zpoint = 10, Ocenka = '10' WHERE idAb = 4")));
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        const QString printout = СводнВедомость();
        const ReadBack rb = ReadBack::of(printout);
        QVERIFY(rb.ok);
        QCOMPARE(rb.page.value(4), QStringLiteral("overThenDown"));
        Workbook book;
        QVERIFY(book.Open(printout));
        Worksheet &ws = book.ActiveSheet();
        const QList<int> across = ws.ColumnBreaks();
        QVERIFY2(!across.isEmpty(), "the sheet fits the paper's width");
        QCOMPARE(ws.Page().lastTitleColumn, 3);
        int titles = 0;
        for (const CellRange &m : ws.MergedRanges())
            if (m.col1 <= 4) {
                ++titles;
                QVERIFY2(m.col2 == across.first() - 1, qPrintable(m.a1() + QLatin1Char(' ') + ws.Text(m.row1, m.col1)));
                // Centred over the page, a title stays clear of the № and name columns that
                // the next page across repeats, or it starts after them.
                const double keys = ws.ColumnWidth(1) + ws.ColumnWidth(2) + ws.ColumnWidth(3);
                double width = 0;
                for (int c = m.col1; c <= m.col2; ++c)
                    width += ws.ColumnWidth(c);
                QVERIFY2(m.col1 == 4 || (width - TextWidthUnits(ws.Text(m.row1, 1), 12, true)) / 2 >= keys,
                         qPrintable(m.a1() + QLatin1Char(' ') + ws.Text(m.row1, m.col1)));
            }
        QVERIFY(titles >= 4);
        // Every page across names its competition: the direction and the kind's lines of the
        // first page across stand on every further one, centred over its columns.
        int named = 0;
        for (int r = 1; r <= ws.LastRow(); ++r) {
            const QString direction = ws.Text(r, ws.MergeArea(r, 4).col1);
            if (direction != QStringLiteral("080100 Экономика"))
                continue;
            const QString kind = ws.Text(r + 1, ws.MergeArea(r + 1, 4).col1);
            QVERIFY(kind.startsWith(QStringLiteral("Бакалавр, очная форма обучения, ")));
            for (int b : across) {
                QCOMPARE(ws.Text(r, b), direction);
                QCOMPARE(ws.Text(r + 1, b), kind);
                QCOMPARE(ws.Format(r, b).horizontalAlignment, int(xlHAlignCenter));
                QVERIFY(ws.Format(r, b).bold);
            }
            ++named;
        }
        QVERIFY(named >= 2); // both kinds of financing
        // The lead-in of the table of those who cannot be enrolled stands on every page across too.
        int labels = 0;
        for (int r = 1; r <= ws.LastRow(); ++r) {
            if (ws.Text(r, ws.MergeArea(r, 4).col1) != QStringLiteral("Не могут быть зачислены:"))
                continue;
            for (int b : across) {
                QCOMPARE(ws.Text(r, b), QStringLiteral("Не могут быть зачислены:"));
                QVERIFY(ws.Format(r, b).bold);
            }
            ++labels;
        }
        QVERIFY(labels >= 1);
        // A row's number keeps a gap before its registration number.
        for (int r = 1; r <= ws.LastRow(); ++r)
            if (ws.Value(r, 1).kind == CellKind::Number)
                QCOMPARE(ws.Format(r, 1).numberFormat, QStringLiteral("0_)"));
        // The institution's name keeps its line.
        QVERIFY(ws.Text(1, 1) == QStringLiteral("Университет") || ws.Text(1, 4) == QStringLiteral("Университет"));
        QCOMPARE(ws.RowHeight(1), 0.0);
    }

    // A ground that fits its column on one line keeps its row one line high: no row of the
    // ranking is made taller than it needs, and a page a competition runs on from is full.
    void groundsOnOneLine()
    {
        QVERIFY(plan(1, 200));
        for (qint64 id = 10; id < 130; ++id)
            applicant(id, 60 + id % 40, 60 + id % 30, 1);
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        QCOMPARE(ZachListEnrol(Db(), 1, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        const QString printout = СводнВедомость();
        const ReadBack sheet = ReadBack::of(printout);
        QVERIFY(sheet.ok);
        Workbook book;
        QVERIFY(book.Open(printout));
        Worksheet &ws = book.ActiveSheet();
        int enrolled = 0;
        for (auto it = sheet.rows.cbegin(); it != sheet.rows.cend(); ++it)
            if (it.value().value(3) == QStringLiteral("Зачисление на конкурсной основе, зачислен(а)")) {
                ++enrolled;
                QVERIFY2(ws.RowHeight(it.key()) <= 15, qPrintable(QStringLiteral("row %1: %2 points").arg(it.key()).arg(ws.RowHeight(it.key()))));
            }
        QVERIFY(enrolled > 100);
        const double room = ws.PageHeightPoints(ws.Page().landscape) * 100.0 / ws.PrintScale() * 0.9;
        const QList<int> breaks = sheet.breaks;
        QVERIFY(breaks.size() >= 2);
        for (int p = 0; p + 1 < breaks.size(); ++p) {
            double used = 0;
            for (int r = p == 0 ? 1 : breaks[p - 1]; r < breaks[p]; ++r)
                used += ws.RowHeight(r) > 0 ? ws.RowHeight(r) : 15.0;
            if (sheet.cell(breaks[p] + 2, 1) == QStringLiteral("№") && sheet.cell(breaks[p] + 3, 1) != QStringLiteral("1"))
                QVERIFY2(used >= room * 0.75, qPrintable(QStringLiteral("page %1: %2 of %3 points").arg(p + 1).arg(used).arg(room)));
        }
    }

    // The recommended lists as the document window ranks them: each kind of financing under
    // its name, in the order enrolment takes the rows, the totals as numbers.
    void recommendedListsRanked()
    {
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        QCOMPARE(ZachListEnrol(Db(), 1, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        const QString printout = PrintZachList();
        const ReadBack lists = ReadBack::of(printout);
        QVERIFY(lists.ok);
        const int budget = rowWith(lists, 1, QStringLiteral("Бюджет субъектов РФ — 4 чел."));
        QVERIFY(budget > 0);
        QCOMPARE(lists.rows.value(budget + 1).join(QLatin1Char('|')),
                 QStringLiteral("№|Рег. №|Фамилия, имя, отчество|Сумма баллов|Основание зачисления|Отметка"));
        QStringList rows;
        for (int r = budget + 2; r <= budget + 5; ++r)
            rows << lists.rows.value(r).join(QLatin1Char('|'));
        QCOMPARE(rows, (QStringList{QStringLiteral("1|3|Фамилия3 Имя|110|Зачисление вне конкурса: Дети-сироты, дети без попечения родителей|зачислен(а)"),
                                    QStringLiteral("2|2|Фамилия2 Имя|165|Зачисление на конкурсной основе|зачислен(а)"),
                                    QStringLiteral("3|4|Фамилия4 Имя|150|Зачисление на конкурсной основе|зачислен(а)"),
                                    QStringLiteral("4|1|Фамилия1 Имя|150|Зачисление на конкурсной основе|не прошел(ла) по конкурсу")}));
        const int other = rowWith(lists, budget, QStringLiteral("Оплата стоимости обучения — 1 чел."));
        QCOMPARE(other, budget + 7);
        QCOMPARE(lists.rows.value(other + 2).join(QLatin1Char('|')), QStringLiteral("1|8|Фамилия8 Имя|150|Зачисление на конкурсной основе|зачислен(а)"));
        Workbook book;
        QVERIFY(book.Open(printout));
        Worksheet &ws = book.ActiveSheet();
        for (int r : {budget + 2, budget + 5, other + 2}) {
            QCOMPARE(ws.Value(r, 4).kind, CellKind::Number);
            QCOMPARE(ws.Format(r, 4).horizontalAlignment, int(xlHAlignRight));
        }
    }

    // A list keeps the points of its build: the printout names the day it was built (a list
    // from before the day was kept says it is not known), whatever day the marks are of.
    void recommendedListsNameTheirBuildDay()
    {
        ScriptedMessages msgs;
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        QVERIFY(run(QStringLiteral("UPDATE PrZach SET dSpis='2026-07-20' WHERE ID=1")));
        ReadBack lists = ReadBack::of(PrintZachList());
        QVERIFY(lists.ok);
        int at = rowWith(lists, 1, QStringLiteral("Список сформирован:"));
        QVERIFY(at > 0);
        QCOMPARE(lists.rows.value(at).value(2), QStringLiteral("20.07.2026, баллы — на этот день"));
        QVERIFY(run(QStringLiteral("UPDATE PrZach SET dSpis=NULL")));
        lists = ReadBack::of(PrintZachList());
        at = rowWith(lists, 1, QStringLiteral("Список сформирован:"));
        QVERIFY(at > 0);
        QCOMPARE(lists.rows.value(at).value(2), QStringLiteral("дата не записана"));
    }

    // A list the check calls out of date says so under its build day, with why; built anew it
    // says nothing more. The lists are made under a progress box the clerk sees, which is gone
    // before the printout is reported.
    void recommendedListsSayWhenOutOfDate()
    {
        ScriptedMessages msgs;
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        ReadBack lists = ReadBack::of(PrintZachList());
        QVERIFY(lists.ok);
        QCOMPARE(rowWith(lists, 1, QStringLiteral("Внимание:")), 0);
        QVERIFY(run(QStringLiteral("UPDATE Exam SET zpoint=95 WHERE idAb=1 AND idVedom IN (SELECT ID FROM Vedom WHERE idPredm=1)")));
        ProgressSeen seen;
        MessagesOverProgress over(seen.open);
        lists = ReadBack::of(PrintZachList());
        QVERIFY(seen.begun.contains(QStringLiteral("Идет создание списков рекомендованных к зачислению...")));
        QVERIFY2(over.over.isEmpty(), qPrintable(over.over.join('\n')));
        const int built = rowWith(lists, 1, QStringLiteral("Список сформирован:"));
        const int at = rowWith(lists, 1, QStringLiteral("Внимание:"));
        QCOMPARE(at, built + 1);
        QVERIFY2(lists.rows.value(at).value(2).startsWith(
                     QStringLiteral("Этот список устарел с его формирования — 1 человек(a) (Фамилия1 И.): изменились баллы "
                                    "или льготы. Сформируйте его заново (F6).")),
                 qPrintable(lists.rows.value(at).join('|')));
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        lists = ReadBack::of(PrintZachList());
        QCOMPARE(rowWith(lists, 1, QStringLiteral("Внимание:")), 0);
    }

    // Printed before any enrolment, the lists say what the placement of the year will do: the
    // applicant placed on his first choice elsewhere is not «рекомендован(а)» here, and the place
    // goes to the next, whose first choice this is.
    // A direction of two orders (two profiles) is named with the order's profile and form.
    void recommendedListsFollowPriorities_data()
    {
        QTest::addColumn<qint64>("profile");
        QTest::addColumn<QString>("named");
        QTest::newRow("one order") << qint64(0) << QStringLiteral("Химия");
        QTest::newRow("two orders") << qint64(1) << QStringLiteral("Химия, профиль «Органическая химия», очная форма обучения");
    }
    void recommendedListsFollowPriorities()
    {
        QFETCH(qint64, profile);
        QFETCH(QString, named);
        QVERIFY(run(QStringLiteral("INSERT INTO Spec (ID, Naim, Code) VALUES (2, 'Химия', '020100')")));
        QVERIFY(run(QStringLiteral("INSERT INTO Profile (ID, idSpec, Naim) VALUES (1, 2, 'Органическая химия'), (2, 2, 'Аналитическая химия')")));
        QVERIFY(order(2, 2, profile));
        if (profile) {
            QVERIFY(order(3, 2, 2));
            QVERIFY(plan(1, 1, 2, 2));
            QVERIFY(test(1, 1, {}, 2026, 2, 2));
        }
        QVERIFY(test(1, 1, {}, 2026, 2, profile));
        QVERIFY(plan(1, 1, 2, profile));
        QVERIFY(abit(11, 4.0, 12));
        QVERIFY(doc(11));
        QVERIFY(exam(11, 1, 95));
        QVERIFY(cert(11, 2, 95));
        QVERIFY(exam(11, 4, 1));
        QVERIFY(app(11, 1, 2, profile, 1)); // Химия first
        QVERIFY(app(11, 1, 1, 0, 3)); // this direction his third choice
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        QCOMPARE(ZachListFill(Db(), 2, ZachMode::Exams).outcome, FillResult::Built);
        QCOMPARE(budgetRows(5), (QStringList{QStringLiteral("1|3|Фамилия3 Имя|110|Зачисление вне конкурса: Дети-сироты, дети без попечения родителей|рекомендован(а)"),
                                    QStringLiteral("2|11|Фамилия11 Имя|190|Зачисление на конкурсной основе|проходит по приоритету 1: ") + named
                                        + QStringLiteral(", Бюджет субъектов РФ"),
                                    QStringLiteral("3|2|Фамилия2 Имя|165|Зачисление на конкурсной основе|рекомендован(а)"),
                                    QStringLiteral("4|4|Фамилия4 Имя|150|Зачисление на конкурсной основе|рекомендован(а)"),
                                    QStringLiteral("5|1|Фамилия1 Имя|150|Зачисление на конкурсной основе|не прошел(ла) по конкурсу")}));
    }

    // A row the enrolment passed over for its own reason says that reason, not
    // «рекомендован(а)», though it has more points than rows enrolled (and stands above them,
    // the list numbered by rank); a row left only for want of places says it did not pass
    // the competition.
    void recommendedListsSayWhyPassedOver()
    {
        QVERIFY(run(QStringLiteral("UPDATE SdDoc SET Copy=1 WHERE idAb=2"))); // a copy of the certificate only
        applicant(10, 60, 60, 1);
        ScriptedMessages msgs;
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        msgs.answer(MsgAnswer::Cancel); // the check's removal question: the row stays
        msgs.answer(MsgAnswer::Yes);
        QCOMPARE(ZachListEnrol(Db(), 1, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        QCOMPARE(budgetRows(5), (QStringList{QStringLiteral("1|3|Фамилия3 Имя|110|Зачисление вне конкурса: Дети-сироты, дети без попечения родителей|зачислен(а)"),
                                    QStringLiteral("2|2|Фамилия2 Имя|165|Зачисление на конкурсной основе|") + NoOriginalReason(),
                                    QStringLiteral("3|4|Фамилия4 Имя|150|Зачисление на конкурсной основе|зачислен(а)"),
                                    QStringLiteral("4|1|Фамилия1 Имя|150|Зачисление на конкурсной основе|зачислен(а)"),
                                    QStringLiteral("5|10|Фамилия10 Имя|120|Зачисление на конкурсной основе|не прошел(ла) по конкурсу")}));
    }

    // An appeal after the enrolment puts a turned-away applicant above an enrolled one: the
    // enrolled keep their places, and the list, numbered by rank, puts her row at her place
    // above them, saying the places are held by earlier enrolments, not that she failed.
    void recommendedListsSayPlacesHeldEarlier()
    {
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        QCOMPARE(ZachListEnrol(Db(), 1, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        QVERIFY(run(QStringLiteral("UPDATE Exam SET zpoint=99 WHERE idAb=1 AND idVedom IN (SELECT ID FROM Vedom WHERE idPredm=1)")));
        msgs.clear();
        msgs.answer(MsgAnswer::Yes); // built anew
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        QCOMPARE(budgetRows(4), (QStringList{QStringLiteral("1|3|Фамилия3 Имя|110|Зачисление вне конкурса: Дети-сироты, дети без попечения родителей|зачислен(а)"),
                                    QStringLiteral("2|1|Фамилия1 Имя|169|Зачисление на конкурсной основе|места заняты зачисленными ранее"),
                                    QStringLiteral("3|2|Фамилия2 Имя|165|Зачисление на конкурсной основе|зачислен(а)"),
                                    QStringLiteral("4|4|Фамилия4 Имя|150|Зачисление на конкурсной основе|зачислен(а)")}));
    }

    // An enrolled applicant whom the placement moves to a priority he prefers is said to move
    // in one sentence, naming where.
    void recommendedListsSayWhereTheEnrolledMove()
    {
        QVERIFY(run(QStringLiteral("INSERT INTO Spec (ID, Naim, Code) VALUES (2, 'Химия', '020100')")));
        QVERIFY(order(2, 2));
        QVERIFY(test(1, 1, {}, 2026, 2));
        QVERIFY(plan(1, 1, 2));
        QVERIFY(abit(11, 4.0, 12));
        QVERIFY(doc(11));
        QVERIFY(exam(11, 1, 95));
        QVERIFY(cert(11, 2, 95));
        QVERIFY(exam(11, 4, 1));
        QVERIFY(app(11, 1, 2, 0, 1)); // Химия first
        QVERIFY(app(11, 1, 1, 0, 3)); // this direction his third choice
        ScriptedMessages msgs;
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        msgs.answer(MsgAnswer::Ok); // enrol, though his first choice's list is not built yet
        msgs.answer(MsgAnswer::Yes);
        QCOMPARE(ZachListEnrol(Db(), 1, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        QCOMPARE(ZachListFill(Db(), 2, ZachMode::Exams).outcome, FillResult::Built);
        QCOMPARE(budgetRows(5).value(1), QStringLiteral("2|11|Фамилия11 Имя|190|Зачисление на конкурсной основе|"
                                                         "зачислен(а), переходит по приоритету 1: Химия, Бюджет субъектов РФ"));
    }

    // Every row's mark on the recommended lists is what enrolment does with it: only a row
    // within the plan of its kind reads «рекомендован(а)» or «зачислен(а)», exactly the rows
    // the order's window leaves ungrey; a row beyond the plan, or of a kind without places,
    // says so; a row passed over says why (no kind, a failed test).
    void recommendedListsMarkAsTheWindow_data()
    {
        QTest::addColumn<bool>("enrolled");
        QTest::newRow("list built") << false;
        QTest::newRow("list enrolled") << true;
    }
    void recommendedListsMarkAsTheWindow()
    {
        QFETCH(bool, enrolled);
        applicant(10, 99, 99, 1, 12, 3); // a kind the plan has no places for
        applicant(11, 98, 98, 1, 12, 0); // no kind of financing
        applicant(12, 97, 97, 1, 12, 2); // beyond the one place of its kind
        ScriptedMessages msgs;
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        QVERIFY(row(5, 1, 1, 9, 110, false, {QStringLiteral("1:40"), QStringLiteral("2:70"), QStringLiteral("4:1")})); // put in by hand
        if (enrolled) {
            msgs.answer(MsgAnswer::Cancel); // the check's removal questions (no kind, failed
            msgs.answer(MsgAnswer::Cancel); // tests): the rows stay
            msgs.answer(MsgAnswer::Yes);
            QCOMPARE(ZachListEnrol(Db(), 1, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        }
        const ReadBack lists = ReadBack::of(PrintZachList());
        QVERIFY(lists.ok);
        QHash<qint64, QString> marks;
        for (const QStringList &r : lists.rows)
            if (const QList<qint64> who = numbered(r); who.size() == 1 && r.size() >= 6)
                marks.insert(who.first(), r.value(5));
        const QString within = enrolled ? QStringLiteral("зачислен(а)") : QStringLiteral("рекомендован(а)");
        const QHash<qint64, QString> expected{
            {3, within}, {2, within}, {4, within},
            {1, QStringLiteral("не прошел(ла) по конкурсу")},
            {12, within},
            {8, QStringLiteral("не прошел(ла) по конкурсу")},
            {10, QStringLiteral("нет мест по виду финансирования")},
            {11, QStringLiteral("не указан вид финансирования")},
            {5, QStringLiteral("не прошел(ла) вступительные испытания")}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(marks.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(marks.value(it.key()))));

        // The window greys every row the enrolment will not take by the same turns.
        const OrderList list = ReadOrderList(1);
        QVERIFY(list.ok);
        const auto key = ReadOrderKey(Db(), 1);
        QVERIFY(key.has_value());
        const std::vector<bool> grey = OrderOverPlan(list, false, KindPlans({key->spec, key->step, key->fo, key->prof, key->year}),
                                                     EntranceTests(Db(), *key));
        int seen = 0;
        for (size_t i = 0; i < list.rows.size(); ++i) {
            const QString mark = marks.value(list.rows[i].abitId);
            const bool beyond = mark != QStringLiteral("зачислен(а)") && mark != QStringLiteral("рекомендован(а)")
                                && !mark.startsWith(QStringLiteral("зачислен(а), переходит"));
            QVERIFY2(grey[i] == beyond, qPrintable(QStringLiteral("%1: %2").arg(list.rows[i].abitId).arg(mark)));
            ++seen;
        }
        QCOMPARE(seen, marks.size());
    }

    // A list running onto a new page starts it with its order's title, its kind and its
    // headings; an order's title never stands at a page's foot away from its first rows.
    void recommendedListsOnPages()
    {
        for (qint64 id = 10; id < 130; ++id)
            applicant(id, 60 + id % 40, 60 + id % 30, 1);
        ScriptedMessages msgs;
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        // Short lists of other directions after it, so that some title falls near a page's foot.
        for (qint64 o = 2; o <= 12; ++o) {
            QVERIFY(run(QStringLiteral("INSERT INTO Spec (ID, Naim, Code) VALUES (?, ?, ?)"),
                        {o, QStringLiteral("Направление %1").arg(o), QStringLiteral("0801%1").arg(o, 2, 10, QLatin1Char('0'))}));
            QVERIFY(order(o, o));
            for (qint64 k = 0; k < o % 5 + 2; ++k)
                QVERIFY(row(10 + k, 1, o, k + 1, 150 - k));
        }
        const ReadBack lists = ReadBack::of(PrintZachList());
        QVERIFY(lists.ok);
        const QList<int> breaks = lists.breaks;
        QVERIFY(breaks.size() >= 3);
        int continued = 0;
        for (int b : breaks) {
            QVERIFY2(lists.cell(b, 1).startsWith(QStringLiteral("Приказ № ")), qPrintable(QString::number(b)));
            const int heading = rowWith(lists, b, QStringLiteral("№"));
            QVERIFY(heading > b && heading <= b + 6); // under the title, direction, form, the list's day and the kind
            if (lists.cell(heading + 1, 1) != QStringLiteral("1"))
                ++continued;
            QCOMPARE(pageOf(breaks, heading + 1), pageOf(breaks, b));
        }
        QVERIFY(continued >= 2);
        for (auto it = lists.rows.cbegin(); it != lists.rows.cend(); ++it)
            if (it.value().value(0).startsWith(QStringLiteral("Приказ № ")) && !breaks.contains(it.key())) {
                const int first = rowWith(lists, it.key(), QStringLiteral("1"));
                QVERIFY(first > it.key());
                QCOMPARE(pageOf(breaks, first), pageOf(breaks, it.key()));
            }
    }

    // An order over several pages: each page it runs onto starts with its kind of financing
    // and its column headings; a row enrolled on other grounds than the general competition
    // says so, with the benefit whose priority ranks it there.
    void orderOnPages()
    {
        QVERIFY(plan(1, 200));
        for (qint64 id = 10; id < 130; ++id)
            applicant(id, 60 + id % 40, 60 + id % 30, 1, id % 30 == 0 ? 9 : 12);
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        QCOMPARE(ZachListEnrol(Db(), 1, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        const ReadBack order = ReadBack::of(PrintOrderForm(1));
        QVERIFY(order.ok);
        QVERIFY(order.breaks.size() >= 2);
        const QString kind = QStringLiteral("Бюджет субъектов РФ — 124 чел.");
        const QStringList headings{QStringLiteral("№"), QStringLiteral("Фамилия, имя, отчество"), QStringLiteral("Рег. №"),
                                   QStringLiteral("Сумма баллов"), QStringLiteral("Основание зачисления")};
        QCOMPARE(rowWith(order, 1, kind) + 1, rowWith(order, 1, QStringLiteral("№")));
        for (int b : order.breaks) {
            QCOMPARE(order.cell(b, 1), kind);
            QCOMPARE(order.rows.value(b + 1), headings);
        }
        // Besides the general competition's, every row of which says it.
        QStringList grounds;
        for (const QStringList &r : order.rows)
            if (r.value(0) != headings.first() && !r.value(4).isEmpty() && r.value(4) != QStringLiteral("Зачисление на конкурсной основе"))
                grounds << r.value(1) + QLatin1Char('|') + r.value(4);
        const QString olympiad = QStringLiteral("|Зачисление без вступительных испытаний: Победитель/призер заключительного этапа "
                                                "всероссийской олимпиады школьников");
        QCOMPARE(grounds, (QStringList{QStringLiteral("Фамилия30 Имя") + olympiad, QStringLiteral("Фамилия60 Имя") + olympiad,
                                       QStringLiteral("Фамилия90 Имя") + olympiad, QStringLiteral("Фамилия120 Имя") + olympiad,
                                       QStringLiteral("Фамилия3 Имя|Зачисление вне конкурса: Дети-сироты, дети без попечения родителей")}));
    }

    // A competition longer than a page repeats its title and its heading row atop each page
    // (its tests are its own, so no sheet-wide print titles serve), and each competition
    // starts a page.
    void headingsOnEveryPage()
    {
        for (qint64 id = 10; id < 130; ++id)
            applicant(id, 60 + id % 40, 60 + id % 30, 1);
        bool ok = false;
        const std::vector<RatingGroup> groups = ReadRating(Db(), &ok);
        QVERIFY(ok);
        QList<qint64> ranked;
        for (const RatingRow &r : groups[0].ranked)
            ranked << r.abitId;

        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        const QString printout = СводнВедомость();
        const ReadBack sheet = ReadBack::of(printout);
        QVERIFY(sheet.ok);
        QVERIFY(sheet.breaks.size() >= 2);
        // Every page's rows fit its paper at the sheet's scale, the first page's own heading
        // above its first competition counted too; an empty row left at the foot of a page
        // (it begins none) prints nothing there.
        Workbook book;
        QVERIFY(book.Open(printout));
        Worksheet &ws = book.ActiveSheet();
        const double paper = ws.PageHeightPoints(ws.Page().landscape) * 100.0 / ws.PrintScale();
        QList<int> starts = sheet.breaks;
        starts.prepend(1);
        starts.append(ws.LastRow() + 1);
        for (int p = 0; p + 1 < starts.size(); ++p) {
            int end = starts[p + 1];
            while (end - 1 > starts[p] && ws.ValueColumns(end - 1).isEmpty())
                --end;
            double used = 0;
            for (int r = starts[p]; r < end; ++r)
                used += ws.RowHeight(r) > 0 ? ws.RowHeight(r) : 15.0;
            QVERIFY2(used <= paper * 0.9, qPrintable(QStringLiteral("page %1: %2 of %3 points").arg(p + 1).arg(used).arg(paper)));
        }
        QCOMPARE(listed(sheet, QStringLiteral("Основание зачисления")), ranked);
        // Every page starts with the competition's title and kind; a continued one with the
        // table's heading under them.
        const QString direction = QStringLiteral("080100 Экономика");
        const QString budget = QStringLiteral("Бакалавр, очная форма обучения, Бюджет субъектов РФ");
        int headings = 0, competitions = 0;
        for (int b : sheet.breaks) {
            QCOMPARE(sheet.cell(b, 1), direction);
            if (sheet.cell(b + 1, 1) == budget) {
                if (sheet.cell(b + 2, 1) != QStringLiteral("№")) {
                    QCOMPARE(sheet.cell(b + 2, 1), QStringLiteral("Не могут быть зачислены:"));
                    continue;
                }
                ++headings;
                QCOMPARE(sheet.cell(b + 2, 3), QStringLiteral("Фамилия, имя, отчество"));
                QCOMPARE(sheet.cell(b + 2, 6), QStringLiteral("Математика (мин. 55)"));
            } else {
                ++competitions;
            }
        }
        QVERIFY(headings >= 1);
        QCOMPARE(competitions, 1); // the second competition, the other kind of financing
    }
};

QTEST_GUILESS_MAIN(TestRatingSheet)
#include "tst_ratingsheet.moc"
