/*
 * Data-driven Qt tests pin down two numeric helpers from the shell header: ValR, which reads a
 * leading number out of a QVariant, and IsNum, which decides whether text is a number under a
 * mode. Each *_data slot adds named columns and rows; QtTest then runs the matching slot once per
 * row, fetching those columns by name. A third slot checks that parsing ignores the process
 * numeric locale.
 */
#include "shell/valuehelpers.h"

#include <QTest>

class TestValueHelpers : public QObject
{
    Q_OBJECT
private slots:
    void valR_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("expected");
        // The rows expect a capital R to be dropped anywhere, blanks to be skipped, E or D to mark
        // an exponent, and reading to stop at a sign, a lower-case r, another letter or a comma,
        // with overflow giving 0.
        QTest::newRow("row key") << QVariant("R15") << 15.0;
        QTest::newRow("R inside") << QVariant("12R3") << 123.0;
        QTest::newRow("empty") << QVariant("") << 0.0;
        QTest::newRow("null") << QVariant() << 0.0;
        QTest::newRow("sign ends the number") << QVariant("-5") << 0.0;
        QTest::newRow("lower-case r is not removed") << QVariant("r15") << 0.0;
        QTest::newRow("fraction") << QVariant("1.5") << 1.5;
        QTest::newRow("leading blank") << QVariant(" 7") << 7.0;
        QTest::newRow("blanks inside are skipped") << QVariant("1 2\t3") << 123.0;
        QTest::newRow("stops at a letter") << QVariant("R42abc") << 42.0;
        QTest::newRow("exponent") << QVariant("1E3") << 1000.0;
        QTest::newRow("D exponent") << QVariant("2D2") << 200.0;
        QTest::newRow("comma ends it") << QVariant("4,5") << 4.0;
        QTest::newRow("a number") << QVariant(27) << 27.0;
        QTest::newRow("overflow reads 0") << QVariant("1E999") << 0.0;
    }
    void valR()
    {
        QFETCH(QVariant, value);
        QFETCH(double, expected);
        QCOMPARE(ValR(value), expected);
    }

    void isNum_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("expected");
        // Mode 0 accepts a point or a comma as the separator, one leading minus, surrounding
        // blanks and up to 15 digits.
        const QList<const char *> numbers{"85", "4.5", "4,5", "007", "0.5", ".5", "5.", "5.00", "007.50", "-5",
                                          " 12 ", "-0.25", "0", "123456789012345"};
        for (const char *t : numbers)
            QTest::newRow(qPrintable(QStringLiteral("any: %1").arg(QLatin1String(t)))) << QString::fromLatin1(t) << 0 << true;
        // Rejected: a plus sign, a zero right after the minus (though "007" passes), inner blanks,
        // exponents, two points, and 16 digits.
        const QList<const char *> nonNumbers{"", " ", "+5", "-05", "5x", "1 000", "1e3", "1.2.3", "1234567890123456",
                                             "abc", "5-", "..5", "0x10"};
        for (const char *t : nonNumbers)
            QTest::newRow(qPrintable(QStringLiteral("not: '%1'").arg(QLatin1String(t)))) << QString::fromLatin1(t) << 0 << false;

        // Mode 1 wants an integer, mode 2 rejects negatives, mode 3 wants above zero, and unknown
        // mode 7 behaves like mode 0.
        QTest::newRow("int 5") << "5" << 1 << true;
        QTest::newRow("int -5") << "-5" << 1 << true;
        QTest::newRow("int 5.0") << "5.0" << 1 << false;
        QTest::newRow("int 5,0") << "5,0" << 1 << false;
        QTest::newRow("int 5.") << "5." << 1 << false;
        QTest::newRow("int 4.5") << "4.5" << 1 << false;
        QTest::newRow("int 007") << "007" << 1 << true;
        QTest::newRow("not below 0: 0") << "0" << 2 << true;
        QTest::newRow("not below 0: 5") << "5" << 2 << true;
        QTest::newRow("not below 0: -5") << "-5" << 2 << false;
        QTest::newRow("above 0: 5") << "5" << 3 << true;
        QTest::newRow("above 0: 0") << "0" << 3 << false;
        QTest::newRow("above 0: -5") << "-5" << 3 << false;
        QTest::newRow("other mode is any number") << "4.5" << 7 << true;
    }
    void isNum()
    {
        QFETCH(QString, text);
        QFETCH(int, mode);
        QFETCH(bool, expected);
        QCOMPARE(IsNum(text, mode), expected);
    }

    // The point is read as a point whatever the process locale says.
    void notLocaleBound()
    {
        const char *old = setlocale(LC_NUMERIC, nullptr);
        // The name is copied because a later setlocale call may overwrite the returned buffer.
        const QByteArray saved = old ? QByteArray(old) : QByteArray("C");
        if (!setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
            QSKIP("no Russian locale here");
        const double v = ValText(u"2.5");
        const bool n = IsNum(QStringLiteral("2,5"));
        // Restored before the checks, since a failing QCOMPARE returns from the slot and would
        // leave the locale changed.
        setlocale(LC_NUMERIC, saved.constData());
        QCOMPARE(v, 2.5);
        QVERIFY(n);
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestValueHelpers)
#include "tst_valuehelpers.moc"
