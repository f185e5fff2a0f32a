// Numbers as a person writes them, and the control characters that never reach the file.
#include "base/textvalues.h"

#include <QTest>

#include <algorithm>
#include <limits>

class TstTextValues : public QObject
{
    Q_OBJECT
private slots:
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("significant");
        QTest::addColumn<QString>("text");
        // At 15 significant digits, 4.1899999999999995 rounds to 4.19000000000000; trailing zeros
        // are dropped and the decimal point becomes a comma, giving "4,19".
        QTest::newRow("average of a float sum") << 4.1899999999999995 << 15 << "4,19";
        // 0.1 + 0.2 is 0.30000000000000004 in double; 15 digits cut the tail and leave "0,3".
        QTest::newRow("sum of tenths") << 0.1 + 0.2 << 15 << "0,3";
        QTest::newRow("half") << 70.5 << 15 << "70,5";
        QTest::newRow("whole") << 100.0 << 15 << "100";
        QTest::newRow("negative") << -2.25 << 15 << "-2,25";
        // Negative zero must print without a minus sign.
        QTest::newRow("negative zero") << -0.0 << 15 << "0";
        QTest::newRow("small, no exponent") << 0.00001 << 15 << "0,00001";
        // Large and small values are written out in full, never in exponent form.
        QTest::newRow("large, no exponent") << 1e16 << 15 << "10000000000000000";
        // 4.19f widened to double is 4.190000057220459; at 7 significant digits it rounds to
        // 4.190000, which prints as "4,19".
        QTest::newRow("single precision") << double(4.19f) << 7 << "4,19";
        // NaN gives empty text rather than a word.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 15 << "";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(int, significant);
        QFETCH(QString, text);
        QCOMPARE(NumberText(value, significant), text);
    }

    void values()
    {
        QCOMPARE(ValueText(QVariant(4.1899999999999995)), QStringLiteral("4,19"));
        // A QVariant holding a float must give "4,19"; at 15 digits it would print
        // 4,19000005722046, so floats are formatted with fewer digits.
        QCOMPARE(ValueText(QVariant(4.19f)), QStringLiteral("4,19"));
        QCOMPARE(ValueText(QVariant(qint64(12))), QStringLiteral("12"));
        // A string value is returned unchanged; its point is not turned into a comma.
        QCOMPARE(ValueText(QVariant(QStringLiteral("4.5"))), QStringLiteral("4.5")); // a text stays as typed
        QCOMPARE(ValueText(QVariant()), QString());
    }

    // A typed day that does not exist, or lies outside the years the office works with, is no date.
    void typedDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("plain") << "01.02.2016" << QDate(2016, 2, 1);
        // Blanks around the date are trimmed, and one-digit days and months are accepted.
        QTest::newRow("one-digit parts") << " 1.2.2016 " << QDate(2016, 2, 1);
        QTest::newRow("leap day") << "29.02.2024" << QDate(2024, 2, 29);
        QTest::newRow("no leap day") << "29.02.2023" << QDate();
        QTest::newRow("31st of February") << "31.02.2024" << QDate();
        QTest::newRow("month 13") << "01.13.2024" << QDate();
        QTest::newRow("day 0") << "00.01.2024" << QDate();
        // Only years 1900 to 2099 are accepted, as the first-year and last-year rows bound it.
        QTest::newRow("year 1") << "01.01.0001" << QDate();
        QTest::newRow("first year") << "01.01.1900" << QDate(1900, 1, 1);
        QTest::newRow("last year") << "31.12.2099" << QDate(2099, 12, 31);
        // A two-digit year is rejected, not expanded to a century.
        QTest::newRow("two-digit year") << "01.01.24" << QDate();
        // A blank inside the text is rejected, even though blanks at the ends are trimmed.
        QTest::newRow("blanks inside") << "01. 1.2024" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("empty parts") << "..2024" << QDate();
    }
    void typedDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(TypedDate(text), date);
    }

    void controlChars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain") << "Иванов" << "Иванов";
        QTest::newRow("NUL inside") << QStringLiteral("Ива") + QChar(0) + QStringLiteral("нов") << "Иванов";
        // ESC and BEL are dropped, while the printable "[1m" after ESC is kept.
        QTest::newRow("escape and bell") << "\x1b[1mА\x07" << "[1mА";
        // Tab, CR and LF are control characters but are kept.
        QTest::newRow("tab and line breaks stay") << "а\tб\r\nв\nг" << "а\tб\r\nв\nг";
        // DEL (0x7F) and the C1 character 0x85 are removed as well.
        QTest::newRow("delete and C1") << QStringLiteral("а\x7f") + QChar(0x85) + QStringLiteral("б") << "аб";
        QTest::newRow("only controls") << "\x01\x02" << "";
    }
    void controlChars()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QCOMPARE(StripControlChars(text), kept);
    }

    // Every character Unicode calls a space, the tab and the line breaks, and the zero-width
    // spaces, is a blank; nothing else is. The text compares with each as the ordinary space.
    void blanks()
    {
        // Checks every code in the Basic Multilingual Plane; a failure reports the code in hex.
        for (char32_t c = 0; c < 0x10000; ++c) {
            const QChar ch{char16_t(c)};
            // A blank is whatever QChar::isSpace accepts, plus U+200B and U+FEFF.
            const bool blank = ch.isSpace() || c == 0x200B || c == 0xFEFF;
            QVERIFY2(IsBlank(ch) == blank, qPrintable(QString::number(c, 16)));
        }
        // The test requires the table returned by BlankCodes to be in ascending order.
        QVERIFY(std::is_sorted(BlankCodes().begin(), BlankCodes().end()));
        // Blanks at the ends are dropped, and an inner narrow no-break space becomes one ordinary
        // space: "12 А".
        QCOMPARE(PlainBlanks(QString::fromUtf16(u"\u00A0\t12\u202FА\u200B\n")), QStringLiteral("12 А"));
        // Inner blanks are replaced one for one, not collapsed: two no-break spaces become two
        // spaces.
        QCOMPARE(PlainBlanks(QString::fromUtf16(u"Паспорт\u00A0\u00A0РФ")), QStringLiteral("Паспорт  РФ"));
        // TrimBlanks removes blanks only at the ends, leaving the inner no-break space as it is.
        QCOMPARE(TrimBlanks(QString::fromUtf16(u"\u3000Паспорт\u00A0РФ\uFEFF")), QString::fromUtf16(u"Паспорт\u00A0РФ"));
        QCOMPARE(TrimBlanks(QString::fromUtf16(u"\u2009\t")), QString());
    }

    void counts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // Russian plural: counts ending in 1 take the first form (1, 21, 1001), counts ending in
        // 2–4 take the second (2, 4, 22), and 0, 5 and up, 11–14 and 111 take the third.
        QTest::newRow("0") << qint64(0) << "0 абитуриентов";
        QTest::newRow("1") << qint64(1) << "1 абитуриент";
        QTest::newRow("2") << qint64(2) << "2 абитуриента";
        QTest::newRow("4") << qint64(4) << "4 абитуриента";
        QTest::newRow("5") << qint64(5) << "5 абитуриентов";
        QTest::newRow("11") << qint64(11) << "11 абитуриентов";
        QTest::newRow("12") << qint64(12) << "12 абитуриентов";
        QTest::newRow("14") << qint64(14) << "14 абитуриентов";
        QTest::newRow("21") << qint64(21) << "21 абитуриент";
        QTest::newRow("22") << qint64(22) << "22 абитуриента";
        QTest::newRow("111") << qint64(111) << "111 абитуриентов";
        QTest::newRow("1001") << qint64(1001) << "1001 абитуриент";
    }
    void counts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(CountText(count, QStringLiteral("абитуриент"), QStringLiteral("абитуриента"), QStringLiteral("абитуриентов")),
                 text);
    }
};

QTEST_MAIN(TstTextValues)
#include "tst_textvalues.moc"
