// The rating sheet and the order's print against enrolment: the same competitions, the same
// order, the same sums, and whoever cannot be enrolled apart with the reason.

#include "common/scriptedmessages.h"
#include "enrolment/campaignfixture.h"
#include "enrolment/zachlist.h"
#include "platform/workbook.h"
#include "readback.h"
#include "reports/common/xlhelpers.h"
#include "reports/forms/printcommands.h"
#include "reports/sheets/listprints.h"
#include "reports/sheets/ratingsheet.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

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
        // above its first competition counted too.
        Workbook book;
        QVERIFY(book.Open(printout));
        Worksheet &ws = book.ActiveSheet();
        const double paper = ws.PageHeightPoints(ws.Page().landscape) * 100.0 / ws.PrintScale();
        QList<int> starts = sheet.breaks;
        starts.prepend(1);
        starts.append(ws.LastRow() + 1);
        for (int p = 0; p + 1 < starts.size(); ++p) {
            double used = 0;
            for (int r = starts[p]; r < starts[p + 1]; ++r)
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
