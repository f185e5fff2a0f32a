/*
 * Tests SortKeyMaker, which turns a cell text into a text key for one sort kind (text, number,
 * date, weekday or registration number), and SortOrder, which orders row indexes by such keys. The
 * sorted helper builds keys for a column the way the lists do, with one row marked as totals, and
 * maps the index order back to the cells. Further tests pin the exact key formats for numbers and
 * dates, check that number cells are read as QLocale reads them and check the totals text. They
 * also check that RuSortKey orders words exactly as the RuCompare collation does.
 */
#include "db/sqlfunctions.h"
#include "shell/sortkeys.h"

#include <QTest>

#include <algorithm>

// Keys are compared as plain texts by the lists, so each test sorts the keys that way.
class TestSortKeys : public QObject
{
    Q_OBJECT

    static QStringList sorted(const QStringList &cells, SortKind kind, bool descending, int totalsRow = -1)
    {
        // The Russian locale makes the comma the decimal separator for number cells.
        const SortKeyMaker maker(kind, descending, QLocale(QLocale::Russian, QLocale::Russia));
        std::vector<QString> keys;
        for (int i = 0; i < cells.size(); ++i)
            keys.push_back(maker.key(cells[i], i == totalsRow).value_or(QStringLiteral(" ")));
        QStringList out;
        // SortOrder is told the direction as well, since the keys themselves are built for it; it
        // returns cell indexes.
        for (int i : SortOrder(keys, descending))
            out << cells[i];
        return out;
    }

private slots:
    void order_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("expected");
        const int text = int(SortKind::Text), number = int(SortKind::Number), date = int(SortKind::Date);

        // Case is ignored: "алексеев" falls between "Абрамов" and "Борисов", and "елкин" and
        // "Ёлкин" sit side by side.
        QTest::newRow("Russian text without regard to case")
            << text << false << QStringList{"яблоко", "Борисов", "алексеев", "Ёлкин", "елкин", "Абрамов"}
            << QStringList{"Абрамов", "алексеев", "Борисов", "елкин", "Ёлкин", "яблоко"};
        QTest::newRow("text descending") << text << true << QStringList{"б", "А", "в"} << QStringList{"в", "б", "А"};
        // A prefix sorts before the longer word: "Иван" < "иванов" < "Иванова".
        QTest::newRow("shorter text first") << text << false << QStringList{"Иванова", "иванов", "Иван"}
                                            << QStringList{"Иван", "иванов", "Иванова"};
        // A leading blank is not trimmed, so " в" sorts before "б".
        QTest::newRow("leading blanks count") << text << false << QStringList{"б", " в"} << QStringList{" в", "б"};
        QTest::newRow("numbers by value") << number << false << QStringList{"10", "9", "-1"}
                                          << QStringList{"-1", "9", "10"};
        QTest::newRow("decimal comma") << number << false << QStringList{"12,5", "3", "-3,5", "100"}
                                       << QStringList{"-3,5", "3", "12,5", "100"};
        // Comma and point are both decimal separators: "1,5" is 1.5, "1.25" is 1.25 and "2,0" is
        // 2, not 20.
        QTest::newRow("comma or point, never thousands") << number << false << QStringList{"12", "1,5", "1.25", "2,0"}
                                                        << QStringList{"1.25", "1,5", "2,0", "12"};
        // An empty number cell counts as 0, so it lands between -2 and 5.
        QTest::newRow("empty is 0") << number << false << QStringList{"5", "", "-2"} << QStringList{"-2", "", "5"};
        QTest::newRow("numbers descending") << number << true << QStringList{"2", "10", "1"}
                                            << QStringList{"10", "2", "1"};
        // An empty date sorts first when ascending and last when descending.
        QTest::newRow("dates") << date << false << QStringList{"01.02.2012", "31.01.2012", "", "15.06.2011"}
                               << QStringList{"", "15.06.2011", "31.01.2012", "01.02.2012"};
        QTest::newRow("dates descending, empty last") << date << true << QStringList{"", "01.02.2012", "31.01.2012"}
                                                      << QStringList{"01.02.2012", "31.01.2012", ""};
        // Weekday abbreviations sort Monday first and Sunday last, not alphabetically.
        QTest::newRow("weekdays") << int(SortKind::Weekday) << false << QStringList{"Ср", "Пн", "Вс", "Вт"}
                                  << QStringList{"Пн", "Вт", "Ср", "Вс"};
        const int regN = int(SortKind::RegNumber);
        // As text "199989" would precede "19999"; by value 19999 comes first.
        QTest::newRow("registration numbers by value") << regN << false << QStringList{"199990", "19999", "199989"}
                                                       << QStringList{"19999", "199989", "199990"};
        // Numbers come first ("007" and "7" are equal in value, so their text decides), then the
        // empty cell, then texts.
        QTest::newRow("registration numbers, then text") << regN << false << QStringList{"б-1", "007", "А2", "7", "", "12"}
                                                         << QStringList{"007", "7", "12", "", "А2", "б-1"};
        // Descending reverses the whole order, so text cells come before numbers.
        QTest::newRow("registration numbers descending") << regN << true << QStringList{"9", "а", "10"}
                                                         << QStringList{"а", "10", "9"};
    }
    void order()
    {
        QFETCH(int, kind);
        QFETCH(bool, descending);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, expected);
        QCOMPARE(sorted(cells, SortKind(kind), descending), expected);
    }

    void totalsStayLast_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("cells");
        // Each kind is tried in both directions, with index 2 marked as the totals row.
        for (bool d : {false, true}) {
            const char *dir = d ? " descending" : "";
            QTest::newRow(qPrintable(QStringLiteral("text%1").arg(QLatin1String(dir))))
                << int(SortKind::Text) << d << QStringList{"яяя", "№ 5", "ёж", "Итого:", "\u2014"};
            QTest::newRow(qPrintable(QStringLiteral("number%1").arg(QLatin1String(dir))))
                << int(SortKind::Number) << d << QStringList{"999999999998", "1", "-5", "12"};
            QTest::newRow(qPrintable(QStringLiteral("date%1").arg(QLatin1String(dir))))
                << int(SortKind::Date) << d << QStringList{"31.12.9999", "", "01.01.2000", "ИТОГО:"};
        }
    }
    void totalsStayLast()
    {
        QFETCH(int, kind);
        QFETCH(bool, descending);
        QFETCH(QStringList, cells);
        const QStringList out = sorted(cells, SortKind(kind), descending, 2);
        QCOMPARE(out.last(), cells[2]);
    }

    // Totals text is "Итого:" with its colon, in any case and with no leading blank.
    void totalsText()
    {
        QVERIFY(IsTotalsText(QStringLiteral("ИТОГО:")));
        QVERIFY(IsTotalsText(QStringLiteral("Итого:")));
        QVERIFY(IsTotalsText(QStringLiteral("иТоГо:")));
        QVERIFY(!IsTotalsText(QStringLiteral("Итого")));
        QVERIFY(!IsTotalsText(QStringLiteral(" Итого:")));
    }

    void keys()
    {
        const SortKeyMaker number(SortKind::Number, false, QLocale(QLocale::Russian, QLocale::Russia));
        // mid(1) drops the key's first character. The rest is value plus 100000000000, padded to
        // 15 digits with three decimals: 5 gives 100000000005, and -3.5 gives 99999999996.5.
        // Negatives therefore stay non-negative and text order matches numeric order.
        QCOMPARE(number.key(QStringLiteral("5"), false).value().mid(1), QStringLiteral("000100000000005.000"));
        QCOMPARE(number.key(QStringLiteral("-3,5"), false).value().mid(1), QStringLiteral("000099999999996.500"));
        QCOMPARE(number.key(QStringLiteral("12,5"), false), number.key(QStringLiteral("12,50"), false));
        QCOMPARE(number.key(QStringLiteral("12.5"), false), number.key(QStringLiteral("12,5"), false));
        // A blank number cell keys the same as 0.
        QCOMPARE(number.key(QStringLiteral("  "), false), number.key(QStringLiteral("0"), false));
        QVERIFY(!number.key(QStringLiteral("много"), false)); // keeps the previous key

        const SortKeyMaker date(SortKind::Date, false);
        // After the first character a date key is year, month and day as yyyyMMdd.
        QCOMPARE(date.key(QStringLiteral("15.06.2012"), false).value().mid(1), QStringLiteral("20120615"));
        // The ISO form, a leading blank with a time, and unpadded day and month all give the same
        // key as the plain date.
        QCOMPARE(date.key(QStringLiteral("2012-06-15"), false), date.key(QStringLiteral("15.06.2012"), false));
        QCOMPARE(date.key(QStringLiteral(" 15.06.2012 9:30:00"), false), date.key(QStringLiteral("15.06.2012"), false));
        QCOMPARE(date.key(QStringLiteral("5.6.2012 0:00"), false), date.key(QStringLiteral("05.06.2012"), false));
        // The year is padded to four digits and month and day to two: 7, 1, 2 gives "00070102".
        QCOMPARE(DateSortKey(7, 1, 2), QStringLiteral("00070102"));
        // A text that is not a date is keyed by its own text after the first character.
        QCOMPARE(date.key(QStringLiteral("Неделя 3"), false).value().mid(1), QStringLiteral("Неделя 3"));
        // An impossible date gives no key rather than a text key.
        QVERIFY(!date.key(QStringLiteral("31.02.2012"), false));

        const SortKeyMaker day(SortKind::Weekday, false);
        // Only the short weekday forms are read; a full name gives no key.
        QVERIFY(!day.key(QStringLiteral("Понедельник"), false));

        // A number of registration: its value's length and digits, then its text's own key.
        const SortKeyMaker regN(SortKind::RegNumber, false);
        for (const char *cell : {"0", "007", "5", "100000", "0123456789"}) {
            const QString text = QString::fromLatin1(cell);
            QString value = text;
            while (value.startsWith(QLatin1Char('0')))
                value.remove(0, 1);
            // For "007" the value is "7", so the key is "10" + "0001" + "7" + " " +
            // RuSortKey("007"). For "0" the value is empty and its length is "0000". The length
            // before the digits makes shorter values sort first.
            QCOMPARE(regN.key(text, false).value(), QStringLiteral("10%1%2 ").arg(value.size(), 4, 10, QLatin1Char('0')).arg(value)
                                                        + RuSortKey(text));
        }
    }

    // A number cell is read whenever the C form or the locale reads it, and is none otherwise
    // (a telephone with its brackets), whatever characters it holds.
    void numberCellsReadAsTheLocaleReadsThem()
    {
        // Cells with group separators, brackets, an exponent, signs, a Unicode minus, an
        // Arabic-Indic digit, a percent sign and an apostrophe.
        const QStringList cells{"1 234", "1\u00A0234", "12 3", "+7 9770950131", "+7 (900) 123-45-67", "(5)", "1e3",
                                "-2", "+5", "1.234,5", "1 234,5", "inf", "−3", "٣", "12%", "1'000"};
        for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia), QLocale(QLocale::English),
                                      QLocale(QLocale::French, QLocale::France), QLocale(QLocale::German, QLocale::Switzerland)}) {
            const SortKeyMaker number(SortKind::Number, false, locale);
            for (const QString &cell : cells) {
                QLocale plain = QLocale::c();
                plain.setNumberOptions(QLocale::RejectGroupSeparator);
                bool ok = false;
                double v = plain.toDouble(QString(cell).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
                if (!ok)
                    v = locale.toDouble(cell, &ok);
                const std::optional<QString> key = number.key(cell, false);
                QVERIFY2(key.has_value() == ok, qPrintable(locale.name() + u' ' + cell));
                if (ok)
                    QCOMPARE(key->mid(1), NumberSortKey(v));
            }
        }
    }

    // The text keys order as the database's RU_NOCASE does.
    void textKeysFollowTheCollation()
    {
        // Words covering Ё and Е, Latin letters, the empty text, a digit, a hyphen, hard and soft
        // signs, a Ukrainian letter and the numero sign.
        const QStringList words{"Ёж", "ель", "Елка", "ёлка", "abc", "ABD", "Яр", "я", "", "1", "а-б", "аб", "Ъ",
                                "Ь", "ь", "Ы", "Іван", "№"};
        for (const QString &a : words) {
            for (const QString &b : words) {
                const int byKey = RuSortKey(a).compare(RuSortKey(b));
                const int byCollation = RuCompare(a, b);
                // Only the signs of the two comparisons must agree, not their sizes.
                QVERIFY2((byKey < 0) == (byCollation < 0) && (byKey == 0) == (byCollation == 0),
                         qPrintable(a + QStringLiteral(" / ") + b));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSortKeys)
#include "tst_sortkeys.moc"
