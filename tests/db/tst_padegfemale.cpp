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
        QTest::newRow("all empty") << "" << "" << "" << 1;
        QTest::newRow("all blank") << "  " << " " << "   " << 1;
    }
    void guess()
    {
        QFETCH(QString, fam);
        QFETCH(QString, name);
        QFETCH(QString, otch);
        QFETCH(int, female);
        QCOMPARE(PadegFemale(fam, name, otch), female);
    }
};

QTEST_GUILESS_MAIN(TestPadegFemale)
#include "tst_padegfemale.moc"
