/*
 * Checks, through Qt data-driven tests, three functions that tell sex from a surname, given name
 * and patronymic. The rows expect PadegFemale to return 1 or 0, with a patronymic ending in
 * Cyrillic а (either case, trailing blanks ignored) giving 1 ahead of surname and given name.
 * SexOfName returns an optional that stays empty when only a surname, a Latin patronymic or a name
 * borne by either sex is given. NameOfEitherSex is checked against fixed lists of names.
 */
#include "common/sexnames.h"
#include "db/padegfemale.h"

#include <QTest>

class TestPadegFemale : public QObject
{
    Q_OBJECT
private slots:
    void guess_data()
    {
        QTest::addColumn<QString>("fam");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("otch");
        QTest::addColumn<int>("female");

        QTest::newRow("patronymic а") << "Иванов" << "Иван" << "Ивановна" << 1;
        // The surname ends in а, yet the patronymic's ending gives 0, so the patronymic is read
        // first.
        QTest::newRow("patronymic ч beats surname а") << "Петрова" << "Анна" << "Петрович" << 0;
        QTest::newRow("lower-case а counts") << "" << "" << "сергеевна" << 1;
        QTest::newRow("upper-case А counts") << "" << "" << "СЕРГЕЕВНА" << 1;
        QTest::newRow("Latin a does not") << "" << "" << "Sergeevna" << 0;
        QTest::newRow("Latin A does not") << "" << "" << "SERGEEVNA" << 0;
        QTest::newRow("trailing blanks") << "" << "" << "Ивановна   " << 1;
        QTest::newRow("surname decides а") << "Смирнова" << "Ольга" << "" << 1;
        QTest::newRow("surname decides в") << "Смирнов" << "Ольга" << "  " << 0;
        QTest::newRow("given name decides") << "" << "Мария" << "" << 0;
        QTest::newRow("given name а") << " " << "Анна" << " " << 1;
        QTest::newRow("Кызы") << "Алиева" << "Айгуль" << "Рашид кызы" << 0;
        // With nothing to read, the result is 1, not an error.
        QTest::newRow("all empty") << "" << "" << "" << 1;
        QTest::newRow("all blank") << "  " << " " << "   " << 1;
    }
    void guess()
    {
        QFETCH(QString, fam);
        QFETCH(QString, name);
        QFETCH(QString, otch);
        QFETCH(int, female);
        // The int result is compared with 1 or 0, so any other value fails the row.
        QCOMPARE(PadegFemale(fam, name, otch), female);
    }

    // The sex stored for a name: only what the name tells.
    void sexOfName_data()
    {
        // Each row here supplies four strings for the fam, name, otch and stored fields fetched
        // below, so SexOfNameRows must add those columns before these rows.
        SexOfNameRows();
        QTest::newRow("patronymic decides over the name") << "Петрова" << "Саша" << "Сергеевна" << "1";
        // The same names give 0 from PadegFemale in guess_data, but this row expects 1.
        QTest::newRow("Рашид кызы") << "Алиева" << "Айгуль" << "Рашид кызы" << "1";
        QTest::newRow("Ильинична") << "Фомина" << "" << "ИЛЬИНИЧНА " << "1";
        QTest::newRow("Ильич") << "" << "" << "Ильич" << "0";
        QTest::newRow("surname alone") << "Смирнова" << "" << "" << "-";
        QTest::newRow("ё as е, any case") << "" << "АЛЁНА" << "" << "1";
        QTest::newRow("double name") << "" << "Анна-Мария" << "" << "1";
        QTest::newRow("Latin patronymic tells nothing") << "Иванова" << "" << "Sergeevna" << "-";
        QTest::newRow("all blank") << " " << "  " << "" << "-";
        // Borne by women and men alike: the sex stored decides, nothing is read into them.
        QTest::newRow("Габриэль") << "Леруа" << "Габриэль" << "" << "-";
        QTest::newRow("Даниэль") << "Коэн" << "ДАНИЭЛЬ" << "" << "-";
        QTest::newRow("Ян") << "Ли" << "Ян" << "" << "-";
        // A name borne by either sex yields to a patronymic that tells the sex.
        QTest::newRow("Габриэль Андреевна") << "Леруа" << "Габриэль" << "Андреевна" << "1";
        QTest::newRow("Мигель") << "Леруа" << "Мигель" << "" << "0";
    }
    void nameOfEitherSex()
    {
        for (const char *name : {"Габриэль", "даниэль", "Ян", "Саша", "Женя", "Ника", "Адель", "Мишель", "Ариэль", "Валя"})
            QVERIFY2(NameOfEitherSex(QString::fromUtf8(name)), name);
        // The empty string does not count as a name of either sex.
        for (const char *name : {"Анна", "Иван", "Мигель", "Нинель", "Яна", "Ярослав", ""})
            QVERIFY2(!NameOfEitherSex(QString::fromUtf8(name)), name);
    }
    void sexOfName()
    {
        QFETCH(QString, fam);
        QFETCH(QString, name);
        QFETCH(QString, otch);
        QFETCH(QString, stored);
        const std::optional<bool> female = SexOfName(fam, name, otch);
        // Maps the optional to one string, so an empty result compares as "-", true as "1" and
        // false as "0".
        QCOMPARE(!female ? QStringLiteral("-") : *female ? QStringLiteral("1") : QStringLiteral("0"), stored);
    }
};

QTEST_GUILESS_MAIN(TestPadegFemale)
#include "tst_padegfemale.moc"
