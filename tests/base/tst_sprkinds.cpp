/*
 * Checks the per-kind lookup functions of base/sprkinds.h. For an integer kind they give a
 * caption, an editor caption, a table, a key field, a number field, a filter kind and a title
 * field. Outside their tables they give an empty string or 0. List kinds and row kinds that share
 * a caption are checked in pairs, and the captions of the kinds the menus open must be distinct.
 * Several tests sweep a whole range of kinds, so adding or moving an entry changes the expected
 * counts.
 */
#include "base/sprkinds.h"

#include <QSet>
#include <QTest>

class TestSprKinds : public QObject
{
    Q_OBJECT

private slots:
    void sharedCaptions_data()
    {
        QTest::addColumn<int>("listKind");
        QTest::addColumn<int>("rowKind");
        QTest::addColumn<QString>("caption");
        // List kind 0 and row kind 21 must return the same caption, and so must the other pairs in
        // these rows.
        QTest::newRow("applicants") << 0 << 21 << "Абитуриенты";
        QTest::newRow("languages") << 12 << 24 << "Иностранные языки";
        QTest::newRow("exam sheets") << 19 << 20 << "Экзаменационные ведомости";
        QTest::newRow("orders") << 26 << 27 << "Зачисление";
    }
    void sharedCaptions()
    {
        QFETCH(int, listKind);
        QFETCH(int, rowKind);
        QFETCH(QString, caption);
        QCOMPARE(SprCaption(listKind), caption);
        QCOMPARE(SprCaption(rowKind), caption);
    }

    // The captions of the windows the menus open tell their kinds apart.
    void menuKindsHaveDistinctCaptions()
    {
        // The kinds the menus open; each must have a non-empty caption that no earlier kind in
        // this list uses, and the failure message names the kind or caption.
        const QList<int> opened{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 19, 22, 26, 28, 29, 30, 34, 38};
        QSet<QString> seen;
        for (int kind : opened) {
            const QString c = SprCaption(kind);
            QVERIFY2(!c.isEmpty(), qPrintable(QString::number(kind)));
            QVERIFY2(!seen.contains(c), qPrintable(c));
            seen.insert(c);
        }
        // The two register captions must not be among the captions of the menu kinds.
        QVERIFY(!seen.contains(QStringLiteral("Журнал регистрации")));
        QVERIFY(!seen.contains(QStringLiteral("Журнал учета документов")));
    }

    void declension()
    {
        // Kinds 34 and 35 split their captions: 34 has only a list caption and 35 only an editor
        // caption.
        QCOMPARE(SprCaption(34), QStringLiteral("Склонение ФИО абитуриентов"));
        QCOMPARE(SprEdCaption(34), QString());
        QCOMPARE(SprCaption(35), QString());
        QCOMPARE(SprEdCaption(35), QStringLiteral("Склонение ФИО абитуриента"));
        QCOMPARE(SprEdCaption(20), QString());
        QCOMPARE(SprTable(35), QStringLiteral("Padeg"));
    }

    void keyFields()
    {
        // Every kind below SprKindCount has the key "ID", except kind 25 ("IDU") and kind 31
        // (none).
        for (int kind = 0; kind < SprKindCount; ++kind) {
            const QString expected = kind == 25 ? QStringLiteral("IDU") : kind == 31 ? QString() : QStringLiteral("ID");
            QCOMPARE(SprIdField(kind), expected);
        }
        // The key table reaches kind 39, in lower-case "id", where the other tables already return
        // empty (see outsideTheTables); it ends before 40.
        QCOMPARE(SprIdField(39), QStringLiteral("id"));
    }

    void numberFields()
    {
        QCOMPARE(SprNumField(19), QStringLiteral("nVedom"));
        QCOMPARE(SprNumField(21), QStringLiteral("RegN"));
        // Index 22 holds the second number field of kind 21, so SprNumField is indexed by slot,
        // and kind 22 itself has no number of its own.
        QCOMPARE(SprNumField(21 + 1), QStringLiteral("nExlist")); // the second number of kind 21
        QCOMPARE(SprNumField(26), QStringLiteral("prikaz"));
        int filled = 0;
        for (int i = 0; i <= 42; ++i)
            filled += SprNumField(i).isEmpty() ? 0 : 1;
        // Over 0..42, exactly the four fields above (19, 21, 22, 26) are non-empty.
        QCOMPARE(filled, 4);
    }

    void filters()
    {
        // Kinds missing from the hash are expected to have filter kind 0, through value()'s
        // default.
        const QHash<int, int> expected{{0, 2}, {2, 1}, {11, 14}, {16, 2}, {19, 3}, {21, 2}, {26, 2}, {28, 9}, {29, 2}, {32, 2}};
        for (int kind = 0; kind <= 41; ++kind)
            QCOMPARE(SprFilterKind(kind), expected.value(kind, 0));
        QCOMPARE(SprTitleFld(2), 1);
        QCOMPARE(SprTitleFld(18), 1);
    }

    void outsideTheTables()
    {
        // -1, 39 and 43 are the edges just outside the tables, and 1000 lies far outside.
        for (int i : {-1, 39, 43, 1000}) {
            QCOMPARE(SprTable(i), QString());
            QCOMPARE(SprCaption(i), QString());
            QCOMPARE(SprEdCaption(i), QString());
            QCOMPARE(SprNumField(i), QString());
            QCOMPARE(SprFilterKind(i), 0);
            QCOMPARE(SprTitleFld(i), 0);
        }
        QCOMPARE(SprIdField(-1), QString());
        QCOMPARE(SprIdField(40), QString());
    }

    void tablesOfTheKinds()
    {
        // Kind 0's table is the detail list, although its caption is the one it shares with the
        // Abit row kind 21.
        QCOMPARE(SprTable(0), QStringLiteral("SdDoc")); // the applicants window's first detail list
        QCOMPARE(SprTable(21), QStringLiteral("Abit"));
        QCOMPARE(SprTable(38), QStringLiteral("cource"));
        QCOMPARE(SprTable(36), QStringLiteral("Vedom"));
        // These kinds have no table of their own.
        for (int kind : {31, 32, 33, 34, 37})
            QCOMPARE(SprTable(kind), QString());
    }
};

QTEST_GUILESS_MAIN(TestSprKinds)
#include "tst_sprkinds.moc"
