/*
 * Checks that TextWidth gives the same pixel width as QFontMetrics for plain, bold, larger and
 * empty text. A second call, answered from the kept width, must give the same value.
 */
#include "shell/textwidth.h"

#include <QFont>
#include <QFontMetrics>
#include <QTest>

// Kept widths are the font's own, each font apart.
class TestTextWidth : public QObject
{
    Q_OBJECT

private slots:
    void sameAsTheFontsMetrics_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("text");
        QTest::newRow("caption") << false << 9 << QStringLiteral("Дата выдачи");
        QTest::newRow("bold heading") << true << 9 << QStringLiteral("Дата выдачи");
        QTest::newRow("larger") << false << 14 << QStringLiteral("Дата выдачи");
        QTest::newRow("empty") << false << 9 << QString();
    }
    void sameAsTheFontsMetrics()
    {
        QFETCH(bool, bold);
        QFETCH(int, points);
        QFETCH(QString, text);
        QFont font;
        font.setPointSize(points);
        font.setBold(bold);
        // The expected width is measured directly, with no help from TextWidth.
        const int expected = QFontMetrics(font).horizontalAdvance(text);
        QCOMPARE(TextWidth(font, text), expected);
        QCOMPARE(TextWidth(font, text), expected); // the kept one
    }
};

// QTEST_MAIN rather than the guiless form, since font metrics need a GUI application.
QTEST_MAIN(TestTextWidth)
#include "tst_textwidth.moc"
