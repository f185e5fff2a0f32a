/*
 * Checks ListFillItems and ListSource for every list kind against a TestDb that initTestCase
 * empties and seeds once. The rows are picked so that the expected lists show ordering without
 * regard to case, joins that drop or keep dangling ids, null handling and filters. Before each
 * test, init resets the handover state and the list filter globals. Each test then sets the Hand()
 * and ListGlobals() fields its list reads, calls ListFillItems, and compares the items rendered as
 * text=data. The state must be set before the call, because ListFillItems reads it when it runs.
 */
#include "common/testdb.h"
#include "db/database.h"
#include "base/globals.h"
#include "shell/listsource.h"

#include <QTest>

// The lists of every list kind against a small working file whose rows are chosen to
// show the orders (without regard to case), the joins, the null handling and the filters.
class TestListSource : public QObject
{
    Q_OBJECT

    TestDb *m_db = nullptr;

    // Runs a statement on Db() with bound parameters. On failure, QFAIL marks the current test
    // failed and reports the SQL together with the database error text.
    static void exec(const QString &sql, const QVariantList &params = {})
    {
        DbError err;
        if (!Exec(Db(), sql, params, &err))
            QFAIL(qPrintable(sql + QStringLiteral(": ") + err.description));
    }

    // Renders each item as text=data in fill order, so one comparison checks the text, the id and
    // the order together. For example, text Альфа with data 2 becomes "Альфа=2".
    static QStringList shown(const ListFill &fill)
    {
        QStringList out;
        for (const ListItem &item : fill.items)
            out << item.text + QLatin1Char('=') + QString::number(item.data);
        return out;
    }

private slots:
    void initTestCase()
    {
        m_db = new TestDb;
        QVERIFY(m_db->ok());
        // Emptying every table first keeps the expected lists and their order independent of
        // whatever the test database already held.
        for (const char *t : {"Fac", "Spec", "COURCE", "Predm", "Prepod", "Status", "Doc", "TipsEx", "BZ", "FO",
                              "Budget", "Priv", "InYaz", "ZachGr", "Profile", "Vedom", "Abit", "Step", "PrZach",
                              "OC", "PriorSpec", "Colm"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));

        // Plain reference books: the same three names in each, in a mixed case.
        for (const char *t : {"Status", "Doc", "TipsEx", "FO", "Priv", "InYaz", "Step"})
            exec(QStringLiteral("INSERT INTO %1 (ID, Naim) VALUES (1,'бета'),(2,'Альфа'),(3,'Гамма')")
                     .arg(QLatin1String(t)));
        // BZ and Budget get a fourth name, альфа, that differs from Альфа only in case. Kinds 8
        // and 10 then put альфа=4 (short name А) before Альфа=2 (short name б), so ties on the
        // name are settled by the short name.
        for (const char *t : {"BZ", "Budget"})
            exec(QStringLiteral("INSERT INTO %1 (ID, Naim, Sokr) VALUES (1,'бета','x'),(2,'Альфа','б'),"
                                "(3,'Гамма','x'),(4,'альфа','А')")
                     .arg(QLatin1String(t)));
        exec("INSERT INTO ZachGr (ID, Naim, sort) VALUES (1,'Вне конкурса',2),(2,'По конкурсу',3),(3,'Без испытаний',1)");
        exec("INSERT INTO Fac (ID, Naim, Sokr) VALUES (1,'Экономический','ЭФ'),(2,'Гуманитарный','гф')");
        exec("INSERT INTO COURCE (ID, CourNaim) VALUES (1,'Бакалавриат'),(2,'Магистратура')");
        // The directions cover a code that is present, empty and null, and a course that is
        // present, null and dangling (99). The spec list expects "Экономика  Магистратура" for the
        // empty code, "Филология - 45.03.01" for the null course and "История -" for the null code
        // with the dangling course.
        exec("INSERT INTO Spec (ID, Naim, Code, Sokr, idFac, idCource) VALUES "
             "(1,'Педагогическое образование','44.03.01','ПО',1,1),"
             "(2,'Экономика','','Эк',1,2),"
             "(3,'Филология','45.03.01','Фил',2,NULL),"
             "(4,'История',NULL,'ист',2,99)");
        // Zachet 1 adds " (зачетная система)" to the subject name; the null name and flag show up
        // as "=3".
        exec("INSERT INTO Predm (ID, Naim, zachet) VALUES (1,'Математика',0),(2,'Физкультура',1),(3,NULL,NULL)");
        // The lowercase surname sorts first. The null patronymic leaves a trailing space, giving
        // "авдеев Пётр =2".
        exec("INSERT INTO Prepod (ID, Fam, Name, Otch) VALUES (1,'Петров','Иван','Иванович'),(2,'авдеев','Пётр',NULL)");
        // Direction 1 has two profiles and direction 2 has one; direction 3 has none, which the
        // profiles test uses.
        exec("INSERT INTO Profile (ID, idSpec, Naim) VALUES (1,1,'Прикладная'),(2,1,'история'),(3,2,'Другой')");
        exec("INSERT INTO Status (ID, Naim) VALUES (4,'Основное')");
        exec("INSERT INTO TipsEx (ID, Naim) VALUES (4,'ЕГЭ')");
        // Sheet 3 points at missing subject 99 and sheet 4 at missing status 99; sheet 2 has no
        // exam type. Kind 19 drops both dangling sheets, while kind 37 keeps sheet 4 and drops
        // only sheet 3.
        exec("INSERT INTO Vedom (ID, nVedom, idPredm, idStatus, idTip) VALUES "
             "(1,'2',1,4,4),(2,'1',2,4,NULL),(3,'3',99,4,4),(4,'4',1,99,4)");
        // Applicant 2 has a lowercase surname, a null patronymic and a 2013 registration;
        // applicant 3 has no registration date.
        exec("INSERT INTO Abit (ID, Fam, Name, Otch, RegN, dReg, Obch, Zach) VALUES "
             "(1,'Иванов','Иван','Иванович','001','2014-07-01',1,0),"
             "(2,'алексеева','Анна',NULL,'002','2013-06-20',0,NULL),"
             "(3,'Борисов','Борис','Борисович','003',NULL,NULL,1)");
        exec("INSERT INTO PrZach (ID, prikaz) VALUES (1,'П-2'),(2,'п-1')");
        // isZ takes the values 1, 0 and null, so the ZachetFlag rows of kind 30 can show which of
        // them each flag selects.
        exec("INSERT INTO OC (ID, Naim, isZ) VALUES (1,'Зачет/незачет',1),(2,'Стобалльная',0),(3,'Пятибалльная',NULL)");
        // Applications for the order (direction 1, qualification 1, form 2, no profile,
        // 2014): applicant 1 twice (a null and a 0 profile), applicant 2 registered in
        // 2013, applicant 3 with a profile.
        exec("INSERT INTO PriorSpec (ID, idAb, idSpec, idStep, idFO, idProf) VALUES "
             "(1,1,1,1,2,NULL),(2,1,1,1,2,0),(3,2,1,1,2,0),(4,3,1,1,2,5),(5,1,2,1,2,0)");
        // In the plan rows, a profile of 0 and NULL count alike, as orderLists shows. Budget 99
        // has no name, row 4 is for 2013 and row 5 belongs to profile 5. Rows 6 and 7 carry a null
        // and a blank date and are counted in every year.
        exec("INSERT INTO Colm (ID, idSpec, idStep, idFO, idProf, idBudget, dateColm) VALUES "
             "(1,1,1,2,NULL,2,'2014-01-01'),(2,1,1,2,0,2,'2014-03-01'),(3,1,1,2,0,99,'2014-02-01'),"
             "(4,1,1,2,0,3,'2013-01-01'),(5,1,1,2,5,1,'2014-01-01'),"
             // Rows of every year: a Null date and a blank one.
             "(6,1,1,2,0,1,NULL),(7,1,1,2,NULL,4,'  ')");
    }

    void cleanupTestCase() { delete m_db; }

    // Runs before each test function and each data row, so settings left by one case never reach
    // the next.
    void init()
    {
        ResetHandOver();
        ListGlobals() = ListFilterGlobals{};
    }

    // selMode and tipSpr go to Hand(), zachetFlag and queryAttr to ListGlobals(), and filter is
    // the third argument of ListFillItems.
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("selMode");
        QTest::addColumn<int>("tipSpr");
        QTest::addColumn<int>("zachetFlag");
        QTest::addColumn<int>("queryAttr");
        QTest::addColumn<qint64>("filter");
        QTest::addColumn<QStringList>("expected");

        // Names sorted without regard to case: Альфа (2), бета (1), Гамма (3).
        const QStringList abc{"Альфа=2", "бета=1", "Гамма=3"};
        const QStringList abcSokr{"альфа=4", "Альфа=2", "бета=1", "Гамма=3"};
        const QString all = QStringLiteral("<ВСЕ>=0");
        const QStringList fac{"Гуманитарный=2", "Экономический=1"};
        // The directions are expected in id order 1–4, not by name.
        const QStringList spec{"Педагогическое образование - 44.03.01  Бакалавриат=1", "Экономика  Магистратура=2",
                               "Филология - 45.03.01=3", "История -=4"};
        const QStringList predm{"Математика=1", "Физкультура (зачетная система)=2", "=3"};

        // Filters of a list window (SelMode 0) get "<ВСЕ>" on the kinds that have it.
        QTest::newRow("1 filter") << 1 << false << 0 << 0 << 0 << qint64(0) << (QStringList{all} + fac);
        QTest::newRow("1 editor") << 1 << true << 0 << 0 << 0 << qint64(0) << fac;
        QTest::newRow("1 choice dialog 33") << 1 << false << 33 << 0 << 0 << qint64(0) << fac;
        QTest::newRow("1 choice dialog 34") << 1 << false << 34 << 0 << 0 << qint64(0) << fac;
        QTest::newRow("2 filter") << 2 << false << 0 << 0 << 0 << qint64(0) << (QStringList{all} + spec);
        QTest::newRow("2 editor") << 2 << true << 0 << 0 << 0 << qint64(0) << spec;
        QTest::newRow("3 filter") << 3 << false << 0 << 0 << 0 << qint64(0) << (QStringList{all} + predm);
        QTest::newRow("3 editor") << 3 << true << 0 << 0 << 0 << qint64(0) << predm;
        QTest::newRow("4 examiners") << 4 << false << 0 << 0 << 0 << qint64(0)
                                     << QStringList{"авдеев Пётр =2", "Петров Иван Иванович=1"};
        // These kinds never add "<ВСЕ>". Kinds 5 and 7 also list row 4 that initTestCase adds to
        // Status and TipsEx, sorted after Гамма.
        for (int k : {5, 6, 7, 11, 12, 22})
            QTest::newRow(qPrintable(QStringLiteral("%1 no <ВСЕ>").arg(k)))
                << k << false << 0 << 0 << 0 << qint64(0) << (k == 5 || k == 7
                                                                  ? abc + QStringList{k == 5 ? "Основное=4" : "ЕГЭ=4"}
                                                                  : abc);
        QTest::newRow("8 by name then short name") << 8 << false << 0 << 0 << 0 << qint64(0) << abcSokr;
        QTest::newRow("10 by name then short name") << 10 << true << 0 << 0 << 0 << qint64(0) << abcSokr;
        QTest::newRow("9 filter") << 9 << false << 0 << 0 << 0 << qint64(0) << (QStringList{all} + abc);
        QTest::newRow("9 editor") << 9 << true << 0 << 0 << 0 << qint64(0) << abc;
        QTest::newRow("42 never <ВСЕ>") << 42 << false << 0 << 0 << 0 << qint64(0) << abc;
        // The filter argument is the faculty id. Faculty 2 lists its short names, ordered without
        // regard to case, and id 0 matches no direction.
        QTest::newRow("13 of faculty 2") << 13 << false << 0 << 0 << 0 << qint64(2) << QStringList{"ист=4", "Фил=3"};
        QTest::newRow("13 of no faculty") << 13 << false << 0 << 0 << 0 << qint64(0) << QStringList{};
        QTest::newRow("14 filter by sort") << 14 << false << 0 << 0 << 0 << qint64(0)
                                           << QStringList{all, "Без испытаний=3", "Вне конкурса=1", "По конкурсу=2"};
        QTest::newRow("19 exam sheets") << 19 << false << 0 << 0 << 0 << qint64(0)
                                        << QStringList{"1 Физкультура (зачетная система) - Основное - =2",
                                                       "2 Математика - Основное - ЕГЭ=1"};
        QTest::newRow("21 applicants") << 21 << false << 0 << 0 << 0 << qint64(0)
                                       << QStringList{"алексеева Анна  002=2", "Борисов Борис Борисович 003=3",
                                                      "Иванов Иван Иванович 001=1"};
        // The order numbers differ only in case, and п-1 comes first.
        QTest::newRow("26 orders") << 26 << false << 0 << 0 << 0 << qint64(0) << QStringList{"п-1=2", "П-2=1"};
        QTest::newRow("30 graded") << 30 << true << 0 << 0 << 0 << qint64(0)
                                   << QStringList{"Пятибалльная=3", "Стобалльная=2"};
        // ZachetFlag 0 keeps isZ 0 and null, 1 keeps only isZ 1, and 3 keeps 1 and 0 but not null.
        QTest::newRow("30 pass or fail") << 30 << true << 0 << 1 << 0 << qint64(0) << QStringList{"Зачет/незачет=1"};
        QTest::newRow("30 either, not null") << 30 << true << 0 << 3 << 0 << qint64(0)
                                             << QStringList{"Зачет/незачет=1", "Стобалльная=2"};
        // Fixed yes/no lists whose items all carry data 0.
        QTest::newRow("31 hostel") << 31 << false << 0 << 0 << 0 << qint64(0) << QStringList{"Да=0", "Нет=0"};
        QTest::newRow("32 enrolled") << 32 << false << 0 << 0 << 0 << qint64(0) << QStringList{"Да=0", "Нет=0"};
        QTest::newRow("36 courses") << 36 << false << 0 << 0 << 0 << qint64(0)
                                    << QStringList{"Бакалавриат=1", "Магистратура=2"};
        QTest::newRow("37 exam sheets short") << 37 << false << 0 << 0 << 0 << qint64(0)
                                              << QStringList{"1 Физкультура (зачетная система)=2", "2 Математика=1",
                                                             "4 Математика=4"};
        // Distinct plan years with the newest first, each item's data being the year itself; the
        // null and blank dates add no year.
        QTest::newRow("40 years newest first") << 40 << false << 0 << 0 << 0 << qint64(0)
                                               << QStringList{all, "2014=2014", "2013=2013"};
        QTest::newRow("41 enrolled filter") << 41 << false << 0 << 0 << 0 << qint64(0)
                                            << QStringList{all, "Зачислен=-1", "Не зачислен=0"};
        // Kind 50 changes its values by mode. As a filter, Мужской is 1 and Женский 0; in an
        // editor, Мужской is 0 and Женский 1. With QueryAttr 7 in SelMode, Женский becomes -1 and
        // Не указан=2 is added. Without SelMode, QueryAttr 7 keeps the editor values.
        QTest::newRow("50 applicants filter") << 50 << false << 0 << 0 << 0 << qint64(0)
                                              << QStringList{all, "Мужской=1", "Женский=0"};
        QTest::newRow("50 editor") << 50 << true << 0 << 0 << 0 << qint64(0) << QStringList{"Мужской=0", "Женский=1"};
        QTest::newRow("50 condition dialog sex") << 50 << true << 0 << 0 << 7 << qint64(0)
                                                 << QStringList{"Мужской=0", "Женский=-1", "Не указан=2"};
        QTest::newRow("50 attribute 7 without SelMode") << 50 << false << 33 << 0 << 7 << qint64(0)
                                                        << QStringList{"Мужской=0", "Женский=1"};
        QTest::newRow("51 pass or fail") << 51 << false << 0 << 0 << 0 << qint64(0)
                                         << QStringList{"Зачет=-1", "Незачет=0"};
        QTest::newRow("500 application forms")
            << 500 << true << 0 << 0 << 0 << qint64(0)
            << QStringList{"Заявление с выпиской из приказа о зачислении=-1", "Заявление (2013 г.)=0",
                           "Заявление (2010 г.)=1", "Заявление (2008 г.)=2"};
        // Kinds that list nothing give an empty fill.
        for (int k : {0, 15, 16, 18, 20, 23, 24, 25, 27, 28, 35, 38, 39, 99, -1})
            QTest::newRow(qPrintable(QStringLiteral("%1 nothing").arg(k)))
                << k << false << 0 << 0 << 0 << qint64(0) << QStringList{};
    }

    // Passes retain=false, so every fill from this table must also ask for the control to be
    // cleared.
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(bool, selMode);
        QFETCH(int, tipSpr);
        QFETCH(int, zachetFlag);
        QFETCH(int, queryAttr);
        QFETCH(qint64, filter);
        QFETCH(QStringList, expected);
        Hand().SelMode = selMode;
        Hand().TipSpr = tipSpr;
        ListGlobals().ZachetFlag = zachetFlag;
        ListGlobals().QueryAttr = queryAttr;
        const ListFill fill = ListFillItems(kind, false, filter);
        QCOMPARE(shown(fill), expected);
        QVERIFY(fill.clear);
    }

    // Kinds 17 and 29 both list the profiles of the direction held in ProfSpecId, sorted without
    // regard to case.
    void profiles_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("specId");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("17 of direction 1") << 17 << qint64(1) << QStringList{"история=2", "Прикладная=1"};
        QTest::newRow("29 as 17") << 29 << qint64(1) << QStringList{"история=2", "Прикладная=1"};
        QTest::newRow("no direction") << 17 << qint64(0) << QStringList{};
        QTest::newRow("direction without profiles") << 17 << qint64(3) << QStringList{};
    }
    void profiles()
    {
        QFETCH(int, kind);
        QFETCH(qint64, specId);
        QFETCH(QStringList, expected);
        Hand().SelMode = false; // never "<ВСЕ>", whatever the mode
        ListGlobals().ProfSpecId = specId;
        QCOMPARE(shown(ListFillItems(kind)), expected);
    }

    // Kinds 33 and 34 read direction, qualification, form, profile and year from the Order* and
    // AdmYear globals. Each block of checks changes those globals first and reads afterwards. For
    // kind 34 with profile 0 in 2014, the matching plan rows give budgets 2, 99, 1 and 4, listed
    // by id.
    void orderLists()
    {
        ListFilterGlobals &g = ListGlobals();
        g.OrderSpecId = 1;
        g.OrderStepId = 1;
        g.OrderFOId = 2;
        g.OrderProfId = 0;
        g.AdmYear = 2014;
        // One item per matching application: applicant 1 applied twice.
        QCOMPARE(shown(ListFillItems(33)),
                 (QStringList{"Иванов Иван Иванович 001=1", "Иванов Иван Иванович 001=1"}));
        // Distinct kinds of financing of the year's plan and of the plan of every year; a
        // missing one shows empty.
        QCOMPARE(shown(ListFillItems(34)), (QStringList{"бета=1", "Альфа=2", "альфа=4", "=99"}));

        // With profile 5 only plan row 5 (budget 1) matches; the NULL and 0 profile rows no longer
        // count.
        g.OrderProfId = 5;
        QCOMPARE(shown(ListFillItems(33)), QStringList{}); // applicant 3 has no registration date
        QCOMPARE(shown(ListFillItems(34)), QStringList{"бета=1"});
        g.OrderProfId = 0;
        // In 2013, plan row 4 (budget 3) and the undated rows 6 and 7 match, and among the
        // applications only applicant 2's 2013 one does.
        g.AdmYear = 2013;
        QCOMPARE(shown(ListFillItems(33)), QStringList{"алексеева Анна  002=2"});
        QCOMPARE(shown(ListFillItems(34)), (QStringList{"бета=1", "Гамма=3", "альфа=4"}));
    }

    // When retain is true, the fill never asks for the control to be cleared, whatever SelMode is.
    void retainKeepsTheControl()
    {
        Hand().SelMode = true;
        QVERIFY(!ListFillItems(9, true).clear);
        Hand().SelMode = false;
        QVERIFY(!ListFillItems(9, true).clear);
        QVERIFY(ListFillItems(9, false).clear);
    }

    // Hides Fac so that the list query fails. The table is renamed back before any comparison,
    // since a failed QCOMPARE returns at once and would leave Fac missing for later tests.
    void unreadableListStaysEmpty()
    {
        exec("ALTER TABLE Fac RENAME TO Fac_away");
        const ListFill filter = ListFillItems(1);
        Hand().SelMode = true;
        const ListFill editor = ListFillItems(1);
        exec("ALTER TABLE Fac_away RENAME TO Fac");
        // The filter still gets "<ВСЕ>", while the editor ends up empty.
        QCOMPARE(shown(filter), QStringList{"<ВСЕ>=0"});
        QCOMPARE(shown(editor), QStringList{});
    }

    void sourceNamesItsColumns()
    {
        // ListSource gives the SQL, its id and text columns, and the bound parameters for a kind.
        const ListSourceDef spec = ListSource(2);
        QCOMPARE(spec.idColumn, QStringLiteral("ID"));
        QCOMPARE(spec.textColumn, QStringLiteral("special"));
        // Kind 31 has no id column, and kind 50 has no SQL.
        const ListSourceDef obch = ListSource(31);
        QVERIFY(obch.idColumn.isEmpty());
        QVERIFY(ListSource(50).sql.isEmpty());
        // Values reach the query bound, never written into its text.
        const ListSourceDef ofFac = ListSource(13, 7);
        QCOMPARE(ofFac.params, QVariantList{qint64(7)});
        QVERIFY(!ofFac.sql.contains(QLatin1Char('7')));
    }
};

QTEST_GUILESS_MAIN(TestListSource)
#include "tst_listsource.moc"
