// The workbook layer: what it writes is read back by the layer and by openpyxl (an
// independent reader run with Debian's python), templates keep what they hold, .xls fixtures
// made by xlwt are read, and bad files get clear errors.

#include "platform/workbook.h"
#include "platform/workbook_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <csignal>

#include <malloc.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TestWorkbook : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir tmp;
    QString fixture(const QString &name) const { return QStringLiteral(FIXTURES_DIR "/") + name; }
    QString out(const QString &name) const { return tmp.filePath(name); }

    // What openpyxl sees in the file.
    QJsonObject dump(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(DUMP_SCRIPT), path});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            qWarning().noquote() << p.readAllStandardError();
            return QJsonObject();
        }
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }
    // A copy of a package with one part spoiled (workbook_mutate.py).
    static bool mutate(const QString &src, const QString &dst, const QString &kind, int seed = 0)
    {
        return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral(MUTATE_SCRIPT), src, dst, kind,
                                  QString::number(seed)})
               == 0;
    }
    static QJsonObject cell(const QJsonObject &d, const QString &a1)
    {
        return d[QStringLiteral("cells")].toObject()[a1].toObject();
    }
    static QStringList borders(const QJsonObject &d, const QString &a1)
    {
        QStringList s;
        for (const auto &v : cell(d, a1)[QStringLiteral("b")].toArray())
            s << v.toString();
        return s;
    }
    static QStringList strings(const QJsonValue &v)
    {
        QStringList s;
        for (const auto &x : v.toArray())
            s << x.toString();
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/python3")),
                 "Debian's python3 with python3-openpyxl is needed (scripts/setup.sh)");
        SetWorkbookOpener(nullptr);
    }
    void init() { Workbook::SetLimits(WorkbookLimits()); }

    void monthGen_data()
    {
        QTest::addColumn<QVariant>("month");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("1") << QVariant(1) << QVariant(QStringLiteral("января"));
        QTest::newRow("5") << QVariant(5) << QVariant(QStringLiteral("мая"));
        QTest::newRow("12") << QVariant(12) << QVariant(QStringLiteral("декабря"));
        QTest::newRow("0 stays") << QVariant(0) << QVariant(0);
        QTest::newRow("13 stays") << QVariant(13) << QVariant(13);
        QTest::newRow("text stays") << QVariant(QStringLiteral("x")) << QVariant(QStringLiteral("x"));
    }
    void monthGen()
    {
        QFETCH(QVariant, month);
        QFETCH(QVariant, expected);
        const QVariant got = MonthGen(month);
        QCOMPARE(got, expected);
        QCOMPARE(got.typeId(), expected.typeId()); // a number stays that number
    }

    void a1_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("a1");
        QTest::addColumn<int>("row1");
        QTest::addColumn<int>("col2");
        QTest::newRow("cell") << "B3" << "B3" << 3 << 2;
        QTest::newRow("absolute range") << "$A$1:$AB$10" << "A1:AB10" << 1 << 28;
        QTest::newRow("reversed") << "D5:B2" << "B2:D5" << 2 << 4;
        QTest::newRow("rows") << "3:5" << "3:5" << 3 << CellRange::MaxColumns;
        QTest::newRow("columns") << "C:E" << "C:E" << 1 << 5;
        QTest::newRow("sheet") << "'Лист 1'!C7" << "C7" << 7 << 3;
        QTest::newRow("last cell") << "XFD1048576" << "XFD1048576" << 1048576 << 16384;
        QTest::newRow("too far") << "XFE1" << "" << 0 << 0;
        QTest::newRow("row 0") << "A0" << "" << 0 << 0;
        QTest::newRow("garbage") << "Итого" << "" << 0 << 0;
    }
    void a1()
    {
        QFETCH(QString, text);
        QFETCH(QString, a1);
        QFETCH(int, row1);
        QFETCH(int, col2);
        const CellRange r = CellRange::A1(text);
        QCOMPARE(r.a1(), a1);
        QCOMPARE(r.isValid(), !a1.isEmpty());
        if (r.isValid()) {
            QCOMPARE(r.row1, row1);
            QCOMPARE(r.col2, col2);
        }
    }

    // References in formulas and names move with inserted and deleted rows and columns.
    void shiftReferences_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("unqualifiedIsOwn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("range from the row") << "SUM(D12:D13)" << true << 12 << 1 << true << "SUM(D13:D14)";
        QTest::newRow("range over the row") << "SUM(D10:D13)" << true << 12 << 1 << true << "SUM(D10:D14)";
        QTest::newRow("above stays") << "A1+B20" << true << 5 << 1 << true << "A1+B21";
        QTest::newRow("own sheet quoted") << "'Журнал'!$A$1:$F$40" << true << 12 << 1 << false
                                          << "'Журнал'!$A$1:$F$41";
        QTest::newRow("own sheet plain") << "Журнал!B20" << true << 5 << 1 << false << "Журнал!B21";
        QTest::newRow("other sheet") << "Справка!A20+A20" << true << 5 << 1 << true << "Справка!A20+A21";
        QTest::newRow("unqualified not own") << "A20" << true << 5 << 1 << false << "A20";
        QTest::newRow("string literal") << "\"A20\"&A20" << true << 5 << 1 << true << "\"A20\"&A21";
        QTest::newRow("function name") << "LOG10(A20)" << true << 5 << 1 << true << "LOG10(A21)";
        QTest::newRow("whole rows") << "'Журнал'!$5:$7" << true << 6 << 1 << false << "'Журнал'!$5:$8";
        QTest::newRow("whole columns, rows move") << "SUM(C:E)" << true << 1 << 1 << true << "SUM(C:E)";
        QTest::newRow("whole columns") << "SUM(C:E)" << false << 4 << 1 << true << "SUM(C:F)";
        QTest::newRow("column") << "$D$3*E3" << false << 4 << 1 << true << "$E$3*F3";
        QTest::newRow("deleted cell") << "A5*2" << true << 5 << -1 << true << "#REF!*2";
        QTest::newRow("deleted inside") << "SUM(A4:A6)" << true << 5 << -1 << true << "SUM(A4:A5)";
        QTest::newRow("deleted whole") << "SUM(A5:A5)" << true << 5 << -1 << true << "SUM(#REF!)";
        QTest::newRow("other workbook") << "[1]Журнал!A20" << true << 5 << 1 << true << "[1]Журнал!A20";
        QTest::newRow("clamped") << "A1:XFD1" << false << 3 << 1 << true << "A1:XFD1";
        QTest::newRow("name") << "Итого*2" << true << 1 << 1 << true << "Итого*2";
    }
    void shiftReferences()
    {
        QFETCH(QString, formula);
        QFETCH(bool, rows);
        QFETCH(int, at);
        QFETCH(int, count);
        QFETCH(bool, unqualifiedIsOwn);
        QFETCH(QString, expected);
        const std::string f = formula.toStdString();
        QCOMPARE(QString::fromStdString(wbk::ShiftReferences(f, rows, at, count,
                                                             QStringLiteral("Журнал"),
                                                             unqualifiedIsOwn)),
                 expected);
    }
    void relativeRowsAndRangeLists()
    {
        QCOMPARE(QString::fromStdString(wbk::OffsetRelativeRows("A5+$B$5+C$5+$D5", -1)),
                 QStringLiteral("A4+$B$5+C$5+$D4"));
        QCOMPARE(QString::fromStdString(wbk::ShiftSqref("A1:B2 D10", true, 5, 1)),
                 QStringLiteral("A1:B2 D11"));
        QCOMPARE(QString::fromStdString(wbk::ShiftSqref("A1:B2 D10", true, 10, -1)),
                 QStringLiteral("A1:B2"));
    }

    // A value written as typed is a number only when it is a figure as a person writes one;
    // a code keeps every character it has.
    void typedReading_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("number");
        QTest::newRow("integer") << "412" << "412" << true;
        QTest::newRow("decimal comma") << "-3,5" << "-3,5" << true;
        QTest::newRow("below one") << "0,75" << "0,75" << true;
        QTest::newRow("zero") << "0" << "0" << true;
        QTest::newRow("leading zero") << "0412" << "0412" << false;
        QTest::newRow("exponent") << "12E3" << "12E3" << false;
        QTest::newRow("small exponent") << "1.5e3" << "1.5e3" << false;
        QTest::newRow("sixteen digits") << "1234567890123456" << "1234567890123456" << false;
    }
    void typedReading()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, number);
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        ws.SetValue(1, 1, typed);
        QCOMPARE(ws.Value(1, 1).kind, number ? CellKind::Number : CellKind::Text);
        QCOMPARE(ws.Text(1, 1), shown);
    }

    // Values written are read back the same by the layer and by openpyxl, with their types.
    void valuesRoundTrip()
    {
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        ws.SetText(1, 1, QStringLiteral("=1+1"));
        ws.SetValue(1, 2, QStringLiteral("=A1*2"));
        ws.SetValue(1, 3, QStringLiteral("'0012"));
        ws.SetValue(1, 4, QStringLiteral("12,5"));
        ws.SetValue(1, 5, QStringLiteral("07.03.2012"));
        ws.SetValue(1, 6, QStringLiteral(" "));
        ws.SetValue(1, 7, QStringLiteral("12 яблок"));
        ws.SetNumber(2, 1, 0.1 + 0.2);
        ws.SetNumber(2, 2, -1234567.125);
        ws.SetDate(2, 3, QDate(1999, 12, 31));
        ws.SetDateTime(2, 4, QDateTime(QDate(2020, 1, 2), QTime(13, 45, 30)));
        ws.SetText(2, 5, QStringLiteral("<тег> & \"кавычки\"\nвторая строка"));
        ws.SetText(2, 6, QStringLiteral("_x0041_ и \x01 управляющий"));
        ws.SetText(2, 7, QStringLiteral("  края  "));
        ws.SetNumber(4, 9, 1e16);
        ws.SetNumber(3, 1, 0);
        ws.SetNumberFormat(CellRange(3, 1), QStringLiteral("dd.mm.yyyy"));
        QCOMPARE(ws.LastRow(), 4);
        QCOMPARE(ws.LastColumn(), 9);
        QVERIFY2(wb.SaveAs(out("values.xlsx")), qPrintable(wb.LastError().description));

        Workbook back;
        QVERIFY2(back.Open(out("values.xlsx")), qPrintable(back.LastError().description));
        QVERIFY(back.IsReadOnly());
        Worksheet &r = back.ActiveSheet();
        QCOMPARE(r.Text(1, 1), QStringLiteral("=1+1"));
        QCOMPARE(r.Value(1, 1).hasFormula, false);
        QCOMPARE(r.Text(1, 2), QStringLiteral("=A1*2"));
        QCOMPARE(r.Value(1, 3).kind, CellKind::Text);
        QCOMPARE(r.Text(1, 3), QStringLiteral("0012"));
        QCOMPARE(r.Value(1, 4).kind, CellKind::Number);
        QCOMPARE(r.Text(1, 4), QStringLiteral("12,5"));
        QCOMPARE(r.Value(1, 5).kind, CellKind::Date);
        QCOMPARE(r.Text(1, 5), QStringLiteral("07.03.2012"));
        QCOMPARE(r.Text(1, 6), QStringLiteral(" "));
        QCOMPARE(r.Text(1, 7), QStringLiteral("12 яблок"));
        QCOMPARE(r.Text(2, 1), QStringLiteral("0,3"));
        QCOMPARE(r.Text(2, 2), QStringLiteral("-1234567,125"));
        QCOMPARE(r.Text(2, 3), QStringLiteral("31.12.1999"));
        QCOMPARE(r.Text(2, 4), QStringLiteral("02.01.2020 13:45:30"));
        QCOMPARE(r.Text(2, 5), QStringLiteral("<тег> & \"кавычки\"\nвторая строка"));
        QCOMPARE(r.Text(2, 6), QStringLiteral("_x0041_ и \x01 управляющий"));
        QCOMPARE(r.Text(2, 7), QStringLiteral("  края  "));
        QCOMPARE(r.Text(4, 9), QStringLiteral("1E+16"));
        QCOMPARE(r.Text(3, 1), QStringLiteral("0:00:00")); // day zero: the time alone
        QCOMPARE(r.Text(3, 3), QString());

        const QJsonObject d = dump(out("values.xlsx"));
        QVERIFY(!d.isEmpty());
        QCOMPARE(cell(d, "A1")["v"].toString(), QStringLiteral("=1+1"));
        QCOMPARE(cell(d, "A1")["t"].toString(), QStringLiteral("s")); // text, not a formula
        QCOMPARE(cell(d, "B1")["t"].toString(), QStringLiteral("s"));
        QCOMPARE(cell(d, "C1")["v"].toString(), QStringLiteral("0012"));
        QCOMPARE(cell(d, "D1")["v"].toDouble(), 12.5);
        QCOMPARE(cell(d, "D1")["t"].toString(), QStringLiteral("n"));
        QCOMPARE(cell(d, "E1")["v"].toString(), QStringLiteral("2012-03-07T00:00:00"));
        QCOMPARE(cell(d, "F1")["v"].toString(), QStringLiteral(" "));
        QCOMPARE(cell(d, "C2")["v"].toString(), QStringLiteral("1999-12-31T00:00:00"));
        QCOMPARE(cell(d, "D2")["v"].toString(), QStringLiteral("2020-01-02T13:45:30"));
        QCOMPARE(cell(d, "E2")["v"].toString(),
                 QStringLiteral("<тег> & \"кавычки\"\nвторая строка"));
        QCOMPARE(cell(d, "G2")["v"].toString(), QStringLiteral("  края  "));
        QCOMPARE(cell(d, "B2")["v"].toDouble(), -1234567.125);
        QCOMPARE(d["sheets"].toArray().first().toString(), QStringLiteral("Лист1"));
        QCOMPARE(d["dimension"].toString(), QStringLiteral("A1:I4"));
    }

    // Formats: bold, size, alignment, orientation, wrap, widths, merges; one style per
    // distinct format whatever the number of cells.
    void formatsAndSharedStyles()
    {
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        for (int r = 1; r <= 300; ++r)
            for (int c = 1; c <= 10; ++c)
                ws.SetNumber(r, c, r * c);
        ws.SetBold(CellRange(1, 1, 300, 10));
        ws.SetHorizontalAlignment(CellRange(1, 1, 300, 10), xlCenter);
        ws.SetFontSize(CellRange::A1("A1:B2"), 11);
        ws.SetVerticalAlignment(CellRange::A1("C3"), xlCenter);
        ws.SetHorizontalAlignment(CellRange::A1("C3"), xlRight);
        ws.SetOrientation(CellRange::A1("D4"), 90);
        ws.SetWrapText(CellRange::A1("D4"));
        ws.SetColumnWidth(2, 5);
        ws.SetColumnWidth(CellRange::A1("E:F"), 20);
        ws.SetRowHeight(3, 40);
        ws.Merge(CellRange::A1("A10:C10"));
        ws.Merge(CellRange::A1("B10:D11")); // touches the first: both become one
        QCOMPARE(ws.MergedRanges().size(), 1);
        QCOMPARE(ws.MergeArea(12, 1).a1(), QStringLiteral("A12"));
        QCOMPARE(ws.MergeArea(11, 4).a1(), QStringLiteral("A10:D11"));
        QVERIFY(ws.MergeCells(10, 1));
        QVERIFY(!ws.MergeCells(12, 1));
        QCOMPARE(ws.Text(10, 2), QString()); // only the top-left value stays
        QCOMPARE(ws.Text(10, 1), QStringLiteral("10"));
        const WbCellFormat f = ws.Format(4, 4);
        QVERIFY(f.bold);
        QCOMPARE(f.orientation, 90);
        QVERIFY(f.wrapText);
        QCOMPARE(ws.ColumnWidth(2), 5.0);
        QCOMPARE(ws.RowHeight(3), 40.0);
        QVERIFY(wb.SaveAs(out("formats.xlsx")));

        const QJsonObject d = dump(out("formats.xlsx"));
        QVERIFY(!d.isEmpty());
        QVERIFY(cell(d, "J300")["bold"].toBool());
        QCOMPARE(cell(d, "J300")["h"].toString(), QStringLiteral("center"));
        QCOMPARE(cell(d, "A1")["size"].toDouble(), 11.0);
        QCOMPARE(cell(d, "C3")["h"].toString(), QStringLiteral("right"));
        QCOMPARE(cell(d, "C3")["va"].toString(), QStringLiteral("center"));
        QCOMPARE(cell(d, "D4")["rot"].toInt(), 90);
        QVERIFY(cell(d, "D4")["wrap"].toBool());
        QCOMPARE(d["widths"].toObject()["B"].toDouble(), 5.0);
        QCOMPARE(d["widths"].toObject()["E"].toDouble(), 20.0);
        QCOMPARE(d["heights"].toObject()["3"].toDouble(), 40.0);
        QCOMPARE(strings(d["merges"]), QStringList{QStringLiteral("A10:D11")});
        // 3000 formatted cells, a handful of distinct formats.
        QVERIFY2(d["cellXfs"].toInt() <= 10, qPrintable(QString::number(d["cellXfs"].toInt())));
        QVERIFY(d["fonts"].toInt() <= 4);
    }

    // A body row's format copied down: every row of the range takes it, cells already written
    // keep their values, columns right of the body row take its last cell's format, and the
    // sheet's extent grows to the rows formatted.
    void formatCopiedDown()
    {
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        ws.SetText(3, 1, QStringLiteral("образец"));
        ws.SetNumber(3, 2, 1);
        ws.SetBold(CellRange(3, 1, 3, 1));
        ws.SetHorizontalAlignment(CellRange(3, 2, 3, 2), xlRight);
        ws.SetNumber(5, 2, 7); // a row with a cell before the copy
        ws.CopyFormatDown(CellRange(3, 1, 400, 4));
        QCOMPARE(ws.LastRow(), 400);
        QCOMPARE(ws.LastColumn(), 4);
        QCOMPARE(ws.Text(5, 2), QStringLiteral("7"));
        for (const int r : {4, 5, 6, 400}) {
            QVERIFY2(ws.Format(r, 1).bold, qPrintable(QString::number(r)));
            QCOMPARE(ws.Format(r, 2).horizontalAlignment, int(xlRight));
            QCOMPARE(ws.Format(r, 4).horizontalAlignment, int(xlRight));
            QVERIFY(!ws.Format(r, 2).bold);
        }
        QVERIFY(!ws.Format(401, 1).bold);
        ws.SetText(6, 3, QStringLiteral("после"));
        QCOMPARE(ws.Text(6, 3), QStringLiteral("после"));
        QCOMPARE(ws.Format(6, 3).horizontalAlignment, int(xlRight));
        QVERIFY(wb.SaveAs(out("copydown.xlsx")));
        const QJsonObject d = dump(out("copydown.xlsx"));
        QVERIFY(!d.isEmpty());
        QVERIFY(cell(d, "A400")["bold"].toBool());
        QCOMPARE(cell(d, "D400")["h"].toString(), QStringLiteral("right"));
        QCOMPARE(cell(d, "C6")["v"].toString(), QStringLiteral("после"));
    }

    void borders_data()
    {
        QTest::addColumn<bool>("medium");
        QTest::newRow("XlBordersMedium") << true;
        QTest::newRow("XlBordersThin") << false;
    }
    void borders()
    {
        QFETCH(bool, medium);
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        ws.SetBorder(CellRange::A1("B2:D4"), xlDiagonalUp, xlContinuous, xlThin);
        ws.SetBorder(CellRange::A1("B2:D4"), xlDiagonalDown, xlContinuous, xlThin);
        ws.Select(CellRange::A1("B2:D4"));
        medium ? XlBordersMedium(ws, false) : XlBordersThin(ws, false);
        ws.Select(CellRange::A1("F2"));
        medium ? XlBordersMedium(ws, false) : XlBordersThin(ws, false); // a single cell
        ws.Select(CellRange::A1("H2:H4"));
        medium ? XlBordersMedium(ws, false) : XlBordersThin(ws, false); // a single column
        // skipInside: the inside lines drawn before stay as they were.
        ws.SetBorder(CellRange::A1("J2:K3"), xlInsideVertical, xlContinuous, xlMedium);
        ws.SetBorder(CellRange::A1("J2:K3"), xlInsideHorizontal, xlDash, xlThin);
        ws.Select(CellRange::A1("J2:K3"));
        medium ? XlBordersMedium(ws, true) : XlBordersThin(ws, true);
        QVERIFY(wb.SaveAs(out("borders.xlsx")));

        const QString o = medium ? QStringLiteral("medium") : QStringLiteral("thin");
        const QString t = QStringLiteral("thin");
        const QJsonObject d = dump(out("borders.xlsx"));
        QVERIFY(!d.isEmpty());
        // left, right, top, bottom
        QCOMPARE(borders(d, "B2"), (QStringList{o, t, o, t}));
        QCOMPARE(borders(d, "C3"), (QStringList{t, t, t, t}));
        QCOMPARE(borders(d, "D4"), (QStringList{t, o, t, o}));
        QCOMPARE(borders(d, "C4"), (QStringList{t, t, t, o}));
        for (const char *a1 : {"B2", "C3", "D4"}) {
            const QJsonArray diag = cell(d, a1)["diag"].toArray();
            QVERIFY2(!diag[0].toBool() && !diag[1].toBool(), a1);
        }
        QCOMPARE(borders(d, "F2"), (QStringList{o, o, o, o}));
        QCOMPARE(borders(d, "H2"), (QStringList{o, o, o, t}));
        QCOMPARE(borders(d, "H3"), (QStringList{o, o, t, t}));
        QCOMPARE(borders(d, "J2"), (QStringList{o, QStringLiteral("medium"), o, QStringLiteral("dashed")}));
        QCOMPARE(borders(d, "K3"), (QStringList{QStringLiteral("medium"), o, QStringLiteral("dashed"), o}));
        // The layer reads back what it drew.
        QCOMPARE(ws.Format(2, 2).borderLeft, o);
        QCOMPARE(ws.Format(3, 3).borderTop, t);
        QVERIFY(!ws.Format(3, 3).diagonalUp);
    }

    // A template keeps its page setup, print area, merges, widths, heights, footer and other
    // sheets; rows copied, deleted and a column inserted move what hangs on them.
    void templateEdits()
    {
        Workbook wb;
        QVERIFY2(wb.Add(fixture("template.xltx")), qPrintable(wb.LastError().description));
        QVERIFY(!wb.IsReadOnly());
        Worksheet &ws = wb.ActiveSheet();
        QCOMPARE(ws.Name(), QStringLiteral("Журнал"));
        QCOMPARE(ws.Text(2, 1), QStringLiteral("<КОМУ>"));
        QVERIFY(ws.MergeCells(1, 3));
        QVERIFY(ws.MergeCells(12, 3));
        QCOMPARE(ws.LastRow(), 14);
        QCOMPARE(ws.LastColumn(), 6);

        ws.SetText(2, 1, QStringLiteral("Ректору университета"));
        // Three certificates over the template row 12, then the template row goes.
        int row = 12;
        for (const char *subject : {"Математика", "Физика", "Химия"}) {
            ws.CopyInsertRow(row);
            ws.SetText(row, 1, QString::fromUtf8(subject));
            ws.SetNumber(row, 4, 70 + row);
            ++row;
        }
        ws.DeleteRow(row);
        // A column in front of D: the scores move to E.
        ws.InsertColumn(4);
        ws.SetText(11, 4, QStringLiteral("Новый"));
        ws.Select(1, 1);
        ws.SmallScroll(5);
        QVERIFY2(wb.SaveAs(out("journal.xlsx")), qPrintable(wb.LastError().description));

        const QJsonObject d = dump(out("journal.xlsx"));
        QVERIFY(!d.isEmpty());
        QCOMPARE(d["main_type"].toString(),
                 QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"));
        QCOMPARE(d["active"].toString(), QStringLiteral("Журнал"));
        QCOMPARE(d["orientation"].toString(), QStringLiteral("landscape"));
        QCOMPARE(d["fit_width"].toInt(), 1);
        QCOMPARE(d["margin_left"].toDouble(), 0.4);
        QCOMPARE(d["footer"].toString(), QStringLiteral("Страница &P"));
        QCOMPARE(d["others"].toObject()["Справка"].toObject()["B2"].toInt(), 42);
        // Rows 12..14 are the copies; row 14 "Итого" moved to 16; the print area grew by
        // two rows and one column; the print titles stayed.
        QCOMPARE(cell(d, "A12")["v"].toString(), QStringLiteral("Математика"));
        QCOMPARE(cell(d, "A14")["v"].toString(), QStringLiteral("Химия"));
        QCOMPARE(cell(d, "E13")["v"].toDouble(), 83.0);
        QCOMPARE(cell(d, "A16")["v"].toString(), QStringLiteral("Итого"));
        QCOMPARE(d["print_area"].toString(), QStringLiteral("$A$1:$G$42"));
        QCOMPARE(d["print_titles"].toString(), QStringLiteral("10:11"));
        // Formats and heights of the template row went with the copies.
        QCOMPARE(d["heights"].toObject()["13"].toDouble(), 30.0);
        QCOMPARE(d["heights"].toObject()["16"].toDouble(), 22.0);
        QCOMPARE(borders(d, "A14")[0], QStringLiteral("thin"));
        QCOMPARE(borders(d, "F13")[0], QStringLiteral("thin")); // was E, shifted right
        // Merges: the row's own merge copied, the others moved.
        const QStringList merges = strings(d["merges"]);
        QVERIFY2(merges.contains("B12:C12") && merges.contains("B13:C13")
                     && merges.contains("B14:C14") && !merges.contains("B15:C15"),
                 qPrintable(merges.join(' ')));
        QVERIFY(merges.contains("A1:F1")); // A1:E1 grew over the new column
        QVERIFY(merges.contains("B10:C10") && merges.contains("A10:A11"));
        // Widths moved right; the new column took the width of the one on its left.
        const QJsonObject w = d["widths"].toObject();
        QCOMPARE(w["B"].toDouble(), 30.0);
        QCOMPARE(w["C"].toDouble(), 7.0);
        QCOMPARE(w["D"].toDouble(), 7.0);
        QCOMPARE(w["E"].toDouble(), 9.0);
        // Formulas follow their cells.
        QCOMPARE(cell(d, "G13")["v"].toString(), QStringLiteral("=SUM(E13:F13)"));
        // As in the spreadsheet program, a range whose first row is where rows go in moves
        // down whole (D12:D13 -> D15:D16), and loses the deleted row.
        QCOMPARE(cell(d, "E16")["v"].toString(), QStringLiteral("=SUM(E15:E15)"));
        QCOMPARE(d["top_left"].toString(), QStringLiteral("A6"));
        QCOMPARE(strings(d["selection"]), (QStringList{"A1", "A1"}));
        QVERIFY(!strings(d["parts"]).join(' ').contains(".tmp"));
        // The template file itself is untouched.
        const QJsonObject t = dump(fixture("template.xltx"));
        QCOMPARE(cell(t, "A12")["v"].toString(), QStringLiteral("<ПРЕДМ>"));
    }

    // Parts written with a namespace prefix ("x:row") are edited in their own terms.
    void prefixedTemplate()
    {
        QVERIFY(mutate(fixture("template.xltx"), out("prefixed.xltx"), QStringLiteral("prefix")));
        Workbook wb;
        QVERIFY2(wb.Add(out("prefixed.xltx")), qPrintable(wb.LastError().description));
        Worksheet &ws = wb.ActiveSheet();
        QCOMPARE(ws.Text(12, 4), QStringLiteral("<БАЛЛ>"));
        QVERIFY(ws.MergeCells(12, 2));
        ws.CopyInsertRow(12);
        ws.SetNumber(12, 4, 95);
        ws.SetBold(CellRange(12, 1));
        ws.Select(CellRange::A1("A12:E12"));
        XlBordersMedium(ws, false);
        QVERIFY(wb.SaveAs(out("prefixed.xlsx")));
        const QJsonObject d = dump(out("prefixed.xlsx"));
        QVERIFY(!d.isEmpty());
        QCOMPARE(cell(d, "D12")["v"].toDouble(), 95.0);
        QCOMPARE(cell(d, "D13")["v"].toString(), QStringLiteral("<БАЛЛ>"));
        QVERIFY(cell(d, "A12")["bold"].toBool());
        QCOMPARE(borders(d, "A12")[0], QStringLiteral("medium"));
        QVERIFY(strings(d["merges"]).contains(QStringLiteral("B13:C13")));
    }

    // The admission-plan header: kinds written into column 8 and pushed right by inserted
    // columns end up after "Всего" in the order written last to first.
    void insertColumnsLikeThePlanHeader()
    {
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        ws.SetText(12, 7, QStringLiteral("профиль"));
        ws.SetText(12, 8, QStringLiteral("данные"));
        const QStringList kinds{QStringLiteral("Внебюджет"), QStringLiteral("Бюджет")};
        int k = 0;
        for (const QString &kind : kinds) {
            ws.SetText(11, 8, kind);
            ws.Select(11, 8);
            ws.SetColumnWidth(8, 5);
            ws.SetWrapText(ws.Selection());
            ws.SetOrientation(ws.Selection(), 90);
            ++k;
            if (k != kinds.size() + 1)
                ws.InsertColumn(8);
        }
        ws.SetText(11, 8, QStringLiteral("Всего"));
        ws.Select(CellRange(11, 8, 11, 8 + k));
        XlBordersThin(ws, false);
        ws.Merge(CellRange(10, 8, 10, 8 + k));
        QCOMPARE(ws.Text(11, 8), QStringLiteral("Всего"));
        QCOMPARE(ws.Text(11, 9), QStringLiteral("Бюджет"));
        QCOMPARE(ws.Text(11, 10), QStringLiteral("Внебюджет"));
        QCOMPARE(ws.Text(12, 10), QStringLiteral("данные"));
        QCOMPARE(ws.Text(12, 7), QStringLiteral("профиль"));
        QCOMPARE(ws.ColumnWidth(10), 5.0);
        QCOMPARE(ws.Format(11, 10).orientation, 90);
        QVERIFY(wb.SaveAs(out("plan.xlsx")));
        // Scrolled down, then the first cell selected: the sheet shows from its top.
        ws.SmallScroll(40);
        QCOMPARE(ws.ScrollRow(), 41);
        ws.Select(1, 1);
        QCOMPARE(ws.ScrollRow(), 1);
        QVERIFY(wb.SaveAs(out("plan.xlsx")));
        const QJsonObject d = dump(out("plan.xlsx"));
        QVERIFY(d["top_left"].toString().isEmpty() || d["top_left"].toString() == "A1");
        QCOMPARE(cell(d, "J11")["v"].toString(), QStringLiteral("Внебюджет"));
        QCOMPARE(strings(d["merges"]), QStringList{QStringLiteral("H10:J10")});
        QCOMPARE(borders(d, "J11")[1], QStringLiteral("thin"));
    }

    // A column inserted inside a merged range widens it, one at its first column moves it.
    void insertColumnAndMerges_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("merge");
        QTest::newRow("inside") << 9 << "H10:K10";
        QTest::newRow("at its last column") << 10 << "H10:K10";
        QTest::newRow("at its first column") << 8 << "I10:K10";
        QTest::newRow("after it") << 11 << "H10:J10";
    }
    void insertColumnAndMerges()
    {
        QFETCH(int, at);
        QFETCH(QString, merge);
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        ws.Merge(CellRange::A1("H10:J10"));
        ws.SetText(10, 8, QStringLiteral("Количество мест"));
        ws.InsertColumn(at);
        QCOMPARE(ws.MergeArea(10, 10).a1(), merge);
        const CellRange m = CellRange::A1(merge);
        QCOMPARE(ws.Text(m.row1, m.col1), QStringLiteral("Количество мест"));
    }

    // The paper: portrait while the columns fit, landscape beyond, never below the legible
    // scale; the print titles and the page set-up read back from the saved file.
    void legibleOnPaper_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("fitted");
        QTest::newRow("narrow") << 5 << false << true;
        QTest::newRow("wider than portrait") << 12 << true << true;
        QTest::newRow("wider than landscape at 70 %") << 40 << true << false;
    }
    void legibleOnPaper()
    {
        QFETCH(int, columns);
        QFETCH(bool, landscape);
        QFETCH(bool, fitted);
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        for (int c = 1; c <= columns; ++c) {
            ws.SetColumnWidth(c, 12);
            ws.SetText(3, c, QStringLiteral("Заголовок %1").arg(c));
        }
        for (int r = 4; r < 200; ++r)
            ws.SetNumber(r, 1, r);
        ws.SetPrintTitles(3, 3, 1, 2);
        ws.MakeLegible();
        QVERIFY(wb.SaveAs(out("legible.xlsx")));
        Workbook back;
        QVERIFY(back.Open(out("legible.xlsx")));
        const PageLayout p = back.ActiveSheet().Page();
        QCOMPARE(p.landscape, landscape);
        QCOMPARE(p.fitToWidth, fitted);
        QVERIFY(back.ActiveSheet().PrintScale() >= LegibleScale);
        QCOMPARE(p.firstTitleRow, 3);
        QCOMPARE(p.lastTitleRow, 3);
        QCOMPARE(p.firstTitleColumn, 1);
        QCOMPARE(p.lastTitleColumn, 2);
        const QJsonObject d = dump(out("legible.xlsx"));
        QCOMPARE(d["print_titles"].toString(), QStringLiteral("$3:$3"));
        QCOMPARE(d["print_title_cols"].toString(), QStringLiteral("$A:$B"));
        QCOMPARE(d["orientation"].toString(), landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        QCOMPARE(d["fit_to_page"].toBool(), fitted);
        if (!fitted)
            QCOMPARE(d["scale"].toInt(), LegibleScale);
        // A sheet continuing to the right prints a row of pages across before the next.
        QCOMPARE(p.overThenDown, !fitted);
        QCOMPARE(d["page_order"].toString(), fitted ? QStringLiteral("downThenOver") : QStringLiteral("overThenDown"));
    }

    // A label wider than its cell wraps, its column holds its longest word, its row its lines;
    // a text with room beside it is left to run over.
    void legibleTexts()
    {
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        ws.SetColumnWidth(1, 5);
        ws.SetColumnWidth(2, 5);
        ws.SetColumnWidth(3, 20);
        ws.SetText(1, 1, QStringLiteral("Квалификация, форма:"));
        ws.Merge(CellRange::A1("A1:B1"));
        ws.SetText(1, 3, QStringLiteral("Бакалавр, очная"));
        ws.SetColumnWidth(4, 6);
        ws.SetText(2, 4, QStringLiteral("Регистрационный номер"));
        ws.SetText(2, 5, QStringLiteral("7"));
        ws.SetText(4, 1, QStringLiteral("Текст, что ничто не мешает"));
        ws.MakeLegible();
        QVERIFY(ws.Format(1, 1).wrapText);
        QVERIFY(ws.ColumnWidth(1) + ws.ColumnWidth(2) >= 12);
        QVERIFY(ws.RowHeight(1) >= 24);
        QVERIFY(ws.Format(2, 4).wrapText);
        QVERIFY(ws.ColumnWidth(4) >= 12); // "Регистрационный"
        QVERIFY(ws.RowHeight(2) >= 24);
        QVERIFY(!ws.Format(4, 1).wrapText);
        QCOMPARE(ws.RowHeight(4), 0.0);
    }

    // A sheet continuing to the right at the legible scale, whose last page across would hold
    // one column alone: its columns of texts give up what only their few long texts need
    // (those wrap, the others keep one line), and that page goes. Its title above the
    // headings stays within the first page across, not squeezed into the repeated columns
    // nor shown cut in them on the next page across.
    void noColumnAloneOnItsPages()
    {
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        // Repeated columns 10 + 29 wide, eleven columns of 29: five a page across, one over.
        ws.SetColumnWidth(1, 10);
        ws.SetColumnWidth(2, 29);
        const QString institution = QStringLiteral("Федеральное государственное бюджетное образовательное учреждение высшего "
                                                   "образования «Тверской государственный университет»");
        ws.SetText(1, 1, institution);
        ws.Merge(CellRange(1, 1, 1, 13));
        ws.SetText(2, 1, QStringLiteral("Список"));
        ws.Merge(CellRange(2, 1, 2, 13));
        ws.SetText(3, 1, QStringLiteral("№"));
        ws.SetText(3, 2, QStringLiteral("Фамилия"));
        for (int c = 3; c <= 13; ++c) {
            ws.SetColumnWidth(c, 29);
            ws.SetText(3, c, QStringLiteral("Графа %1").arg(c));
        }
        const QString shortText = QStringLiteral("аааааааааа"), longText = QStringLiteral("аааааа аааааа аааааа аааааа аааааа");
        for (int r = 4; r < 24; ++r) {
            ws.SetNumber(r, 1, r);
            ws.SetText(r, 2, QStringLiteral("Иванов"));
            for (int c = 3; c <= 13; ++c)
                ws.SetText(r, c, r == 10 ? longText : shortText);
        }
        ws.SetBold(CellRange(3, 1, 3, 13));
        ws.SetPrintTitles(3, 3, 1, 2);
        ws.MakeLegible();
        QVERIFY(!ws.Page().fitToWidth);
        const QList<int> breaks = ws.ColumnBreaks();
        QCOMPARE(breaks.size(), 1);
        QVERIFY2(breaks.last() < 13, qPrintable(QString::number(breaks.last())));
        QVERIFY(ws.ColumnWidth(13) < 29);
        QCOMPARE(ws.RowHeight(4), 0.0);
        QVERIFY(ws.RowHeight(10) > 15);
        // The title is kept within the first page across, on one line there; centred over it
        // it would reach into the repeated columns and show cut on the next page across, so
        // it starts after them.
        QCOMPARE(ws.MergeArea(1, 3), CellRange(1, 3, 1, breaks.first() - 1));
        QCOMPARE(ws.Text(1, 3), institution);
        QCOMPARE(ws.Text(1, 1), QString());
        QVERIFY(!ws.Format(1, 3).wrapText);
        // A short one under it is centred on the same span, not on the whole page.
        QCOMPARE(ws.MergeArea(2, 3), CellRange(2, 3, 2, breaks.first() - 1));
        QCOMPARE(ws.Text(2, 3), QStringLiteral("Список"));
    }

    // A title above the headings of a sheet continuing to the right, as the saved file has it:
    // within the first page across as LibreOffice draws the columns too (a unit the width of
    // its Calibri 11 digit, 7.44 pixels, a little wider than Excel's for a wide column), not in
    // the repeated key columns, wrapped onto the lines it needs where that page is narrower
    // than the title, a short one on its one line.
    void titleWithinFirstPageAcross_data()
    {
        QTest::addColumn<QList<double>>("widths"); // the first three are the repeated key columns
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("lines");
        const QString institution = QStringLiteral("Федеральное государственное бюджетное образовательное учреждение высшего "
                                                   "образования \"Тверской государственный университет\"");
        const QList<double> ratingSheet{5, 10, 27, 49, 9, 18.8, 18.8, 18.8, 18.8, 18.8, 18.8, 18.8, 18.8, 18.8, 18.8};
        // Excel's widths put the tenth column on the first page, LibreOffice's do not.
        QTest::newRow("page edge where the readers differ") << ratingSheet << institution << 1;
        QTest::newRow("first page narrower than the title") << QList<double>{5, 10, 32, 30, 30, 30, 30, 30, 30, 30} << institution
                                                            << 2;
        QTest::newRow("short title") << ratingSheet << QStringLiteral("Рейтинговая ведомость") << 1;
    }
    void titleWithinFirstPageAcross()
    {
        QFETCH(QList<double>, widths);
        QFETCH(QString, title);
        QFETCH(int, lines);
        const int last = int(widths.size());
        {
            Workbook wb;
            wb.AddBlank();
            Worksheet &ws = wb.ActiveSheet();
            for (int c = 1; c <= last; ++c)
                ws.SetColumnWidth(c, widths[c - 1]);
            ws.SetText(1, 1, title);
            ws.Merge(CellRange(1, 1, 1, last));
            ws.SetBold(CellRange(1, 1, 1, last));
            ws.SetWrapText(CellRange(1, 1, 1, last));
            ws.SetHorizontalAlignment(CellRange(1, 1, 1, last), xlCenter);
            ws.SetText(3, 1, QStringLiteral("№"));
            for (int c = 2; c <= last; ++c)
                ws.SetText(3, c, QStringLiteral("Графа %1").arg(c));
            for (int r = 4; r < 40; ++r)
                for (int c = 1; c <= last; ++c)
                    ws.SetNumber(r, c, r * c);
            ws.SetPrintTitles(3, 3, 1, 3);
            ws.MakeLegible();
            QVERIFY(wb.SaveAs(out("title.xlsx")));
        }
        Workbook back;
        QVERIFY(back.Open(out("title.xlsx")));
        Worksheet &ws = back.ActiveSheet();
        QVERIFY(!ws.Page().fitToWidth);
        const QList<int> across = ws.ColumnBreaks();
        QVERIFY(!across.isEmpty());
        int at = 1;
        while (at <= last && ws.Text(1, at).isEmpty())
            ++at;
        QCOMPARE(ws.Text(1, at), title);
        const CellRange m = ws.MergeArea(1, at);
        QVERIFY2(at == 1 || at == 4, qPrintable(m.a1()));
        QVERIFY2(m.col2 < across.first(), qPrintable(m.a1()));
        const double page = ws.PageWidthPoints(ws.Page().landscape) * 100.0 / ws.PrintScale();
        double readerPoints = 0;
        for (int c = 1; c <= m.col2; ++c)
            readerPoints += ws.ColumnWidth(c) * 7.44 * 0.75;
        QVERIFY2(readerPoints <= page, qPrintable(QStringLiteral("%1: %2 of %3 points").arg(m.a1()).arg(readerPoints).arg(page)));
        double units = 0;
        for (int c = m.col1; c <= m.col2; ++c)
            units += ws.ColumnWidth(c);
        QCOMPARE(TextWidthUnits(title, 11, true) > units, lines > 1);
        if (lines > 1) {
            QVERIFY(ws.Format(1, at).wrapText);
            QVERIFY2(ws.RowHeight(1) >= lines * 11 * 1.2, qPrintable(QString::number(ws.RowHeight(1))));
        } else {
            QCOMPARE(ws.RowHeight(1), 0.0);
        }
    }

    // A wrapped text's row is as high as the lines the text takes in its (merged) cell as the
    // reader draws it: one line keeps the one line's height.
    void rowsAsHighAsTheirLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QList<double>>("columns"); // the widths of the columns merged
        QTest::addColumn<int>("lines");
        const QString reason = QStringLiteral("Собеседование по иностранному языку: нет результата; Химия: нет результата; "
                                              "Биология: нет результата; Обществознание: нет результата");
        QTest::newRow("a ground as wide as its column") << QStringLiteral("Зачисление на конкурсной основе") << false << QList<double>{31} << 1;
        QTest::newRow("a mark just inside its column") << QStringLiteral("зачислен(а) в другом конкурсе") << false << QList<double>{28} << 1;
        QTest::newRow("a mark of two lines") << QStringLiteral("не сдан оригинал документа об образовании") << false << QList<double>{27} << 2;
        QTest::newRow("a certificate over three columns") << QStringLiteral("номер: 77-00123451 дата выдачи: 15.06.2026") << false
                                                          << QList<double>{15, 12, 14} << 1;
        QTest::newRow("phones and an e-mail over five columns")
            << QStringLiteral("+7 (912) 345-67-89, +7 (4822) 34-24-52 (дом.), abit1@example.ru") << false
            << QList<double>{12, 12, 15, 12, 13.5} << 1;
        QTest::newRow("a bold heading") << QStringLiteral("Направление (специальность)") << true
                                        << QList<double>{14, 14, 12} << 1;
        // The reader breaks a line after a hyphen too, which leaves the ends of lines short.
        const QString hyphenated = QStringLiteral("Константинопольская-Переяславская-Христорождественская Александра-Мария Вячеславовна");
        QTest::newRow("a hyphenated name in 26") << hyphenated << false << QList<double>{26} << 5;
        QTest::newRow("a hyphenated name in 35") << hyphenated << false << QList<double>{35} << 3;
        QTest::newRow("a hyphenated name in 44") << hyphenated << false << QList<double>{44} << 3;
        QTest::newRow("a hyphenated name in 50") << hyphenated << false << QList<double>{50} << 2;
        // Names at their column's edge, one line or two as LibreOffice draws them: its letters
        // at their own widths, no pair kerned, in the room it gives a cell's text.
        QTest::newRow("a name of one line") << QStringLiteral("Новиков Матвей Алексеевич") << false << QList<double>{25} << 1;
        QTest::newRow("a name with «Та» of one line") << QStringLiteral("Волкова Татьяна Николаевна") << false << QList<double>{25.25} << 1;
        QTest::newRow("a name with «ё» just inside") << QStringLiteral("Соловьёва Ксения Сергеевна") << false << QList<double>{25} << 1;
        QTest::newRow("a name just inside") << QStringLiteral("Зайцева Виктория Сергеевна") << false << QList<double>{25} << 1;
        QTest::newRow("a name at the edge, inside") << QStringLiteral("Тимофеева Юлия Андреевна") << false << QList<double>{25} << 1;
        QTest::newRow("a name at the edge, over") << QStringLiteral("Никифорова Дарья Игоревна") << false << QList<double>{25} << 2;
        QTest::newRow("a name just over") << QStringLiteral("Дмитриева Юлия Евгеньевна") << false << QList<double>{25} << 2;
        QTest::newRow("a reason of three lines") << reason << false << QList<double>{50} << 3;
        QTest::newRow("the reason over two columns") << reason << false << QList<double>{35, 35} << 2;
    }
    void rowsAsHighAsTheirLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(QList<double>, columns);
        QFETCH(int, lines);
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        for (int c = 0; c < columns.size(); ++c)
            ws.SetColumnWidth(c + 1, columns.at(c));
        ws.SetText(2, 1, text);
        const CellRange cell(2, 1, 2, int(columns.size()));
        if (cell.col2 > 1)
            ws.Merge(cell);
        ws.SetWrapText(cell);
        ws.SetBold(cell, bold);
        ws.MakeLegible();
        for (int c = 0; c < columns.size(); ++c)
            QCOMPARE(ws.ColumnWidth(c + 1), columns.at(c)); // no word longer than its cell
        if (lines == 1) {
            QCOMPARE(ws.RowHeight(2), 0.0);
        } else {
            QVERIFY2(ws.RowHeight(2) >= lines * 11 * 1.15 && ws.RowHeight(2) <= lines * 11 * 1.25 + 4,
                     qPrintable(QString::number(ws.RowHeight(2))));
        }
    }

    // The check of rows against the reader's fonts decides a text's lines as the layer does,
    // with no tolerance either way: a text a few tenths of a pixel inside the reader's room
    // in a row of two lines is a line too tall, one a few tenths over in a row of one is cut.
    void rowsOffTheirTextAtTheEdge_data()
    {
        QTest::addColumn<double>("pixels"); // the text's width less the reader's room
        QTest::addColumn<int>("rowLines");
        QTest::addColumn<QString>("found");
        for (double px : {-0.45, -0.2, -0.05}) {
            QTest::addRow("%.2f px inside, one line", px) << px << 1 << QString();
            QTest::addRow("%.2f px inside, two lines", px) << px << 2 << QStringLiteral("too tall");
        }
        for (double px : {0.05, 0.2, 0.45}) {
            QTest::addRow("%.2f px over, one line", px) << px << 1 << QStringLiteral("cut");
            QTest::addRow("%.2f px over, two lines", px) << px << 2 << QString();
        }
    }
    void rowsOffTheirTextAtTheEdge()
    {
        QFETCH(double, pixels);
        QFETCH(int, rowLines);
        QFETCH(QString, found);
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        ws.SetColumnWidth(1, 25);
        const CellRange cell(2, 1, 2, 1);
        ws.SetText(2, 1, QStringLiteral("Имя Фамилия"));
        ws.SetWrapText(cell);
        ws.SetBorders(cell, {{xlEdgeLeft, xlContinuous}, {xlEdgeRight, xlContinuous}});
        ws.SetRowHeight(2, std::ceil(rowLines * 11 * 1.15 + 3));
        // The reader's room in a column of 25 units, as its pages show it: 7.386 pixels a unit
        // less 2.7, and the 0.1 the layer keeps clear.
        const double room = 25 * 7.386 - 2.7 - 0.1;
        const Worksheet::WordPoints measure = [&](const QString &word, double, bool, const QString &) {
            const double px = word == QStringLiteral(" ") ? 4 : word == QStringLiteral("Имя") ? 60 : room + pixels - 64;
            return px * 0.75;
        };
        const std::vector<RowOffItsText> off = ws.RowsOffTheirText(measure);
        QStringList said;
        for (const RowOffItsText &r : off)
            said << (r.cut ? QStringLiteral("cut") : QStringLiteral("too tall"));
        QCOMPARE(said.join(QLatin1Char(',')), found);
    }

    // A merged label that a manual page break crosses is split there, its value on each page.
    void mergesSplitAtPageBreaks()
    {
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        ws.SetText(2, 1, QStringLiteral("Бакалавр"));
        ws.Merge(CellRange(2, 1, 20, 1));
        ws.SetText(2, 2, QStringLiteral("Факультет"));
        ws.Merge(CellRange(2, 2, 9, 3));
        ws.SetNumber(10, 2, 7);
        ws.Merge(CellRange(10, 2, 12, 3));
        ws.AddPageBreaks({8, 16});
        ws.SplitMergesAtPageBreaks();
        QStringList merges;
        for (const CellRange &m : ws.MergedRanges())
            merges << m.a1() + QLatin1Char('=') + ws.Text(m.row1, m.col1);
        merges.sort();
        QCOMPARE(merges, (QStringList{"A16:A20=Бакалавр", "A2:A7=Бакалавр", "A8:A15=Бакалавр", "B10:C12=7", "B2:C7=Факультет",
                                      "B8:C9=Факультет"}));
    }

    void deleteRowMovesMergesAndHeights()
    {
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        for (int r = 1; r <= 6; ++r)
            ws.SetNumber(r, 1, r);
        ws.SetRowHeight(5, 33);
        ws.Merge(CellRange::A1("B2:C4")); // spans the deleted row: shrinks
        ws.Merge(CellRange::A1("E3:F3")); // within the deleted row: goes
        ws.Merge(CellRange::A1("B5:C6")); // below: moves up
        ws.DeleteRow(3);
        QCOMPARE(ws.Text(3, 1), QStringLiteral("4"));
        QCOMPARE(ws.RowHeight(4), 33.0);
        QStringList merges;
        for (const CellRange &m : ws.MergedRanges())
            merges << m.a1();
        merges.sort();
        QCOMPARE(merges, (QStringList{"B2:C3", "B4:C5"})); // E3:F3 went with its row
    }

    // A value written under a merge is never seen: the write is refused and reported; the
    // merge's own cell and the cells around it take values as before.
    void coveredCellsRefuseWrites()
    {
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        ws.Merge(CellRange::A1("B2:D3"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("C2.*B2:D3")));
        ws.SetText(2, 3, QStringLiteral("скрыто"));
        QCOMPARE(wb.LastError().number, 1004);
        QVERIFY(wb.LastError().description.contains(QStringLiteral("C2")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("B3")));
        ws.SetNumber(3, 2, 5);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("D3")));
        ws.SetDate(3, 4, QDate(2025, 6, 9));
        QCOMPARE(ws.Value(2, 3).kind, CellKind::Empty);
        QCOMPARE(ws.Value(3, 2).kind, CellKind::Empty);
        QCOMPARE(ws.Value(3, 4).kind, CellKind::Empty);
        ws.SetText(2, 2, QStringLiteral("видно"));
        ws.SetValue(4, 3, QStringLiteral("12"));
        QCOMPARE(ws.Text(2, 2), QStringLiteral("видно"));
        QCOMPARE(ws.Text(4, 3), QStringLiteral("12"));
        // Merges that move with inserted rows are found where they went.
        ws.CopyInsertRow(1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("C3")));
        ws.SetText(3, 3, QStringLiteral("скрыто"));
        QCOMPARE(ws.Value(3, 3).kind, CellKind::Empty);
        ws.SetText(2, 3, QStringLiteral("над объединением"));
        QCOMPARE(ws.Text(2, 3), QStringLiteral("над объединением"));
    }

    // Rows(from).Copy + Rows(at).Insert: values, height and the row's merges go to the new
    // place, from above or below it.
    void copyInsertRowElsewhere()
    {
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        for (int r = 1; r <= 4; ++r)
            ws.SetNumber(r, 1, r);
        ws.SetRowHeight(2, 4);
        ws.Merge(CellRange::A1("B2:C2"));
        ws.CopyInsertRow(2, 4); // 1 2 3 2' 4
        QCOMPARE(ws.Text(4, 1), QStringLiteral("2"));
        QCOMPARE(ws.Text(5, 1), QStringLiteral("4"));
        QCOMPARE(ws.RowHeight(4), 4.0);
        QVERIFY(ws.MergeCells(4, 3));
        ws.CopyInsertRow(5, 1); // 4' 1 2 3 2' 4
        QCOMPARE(ws.Text(1, 1), QStringLiteral("4"));
        QCOMPARE(ws.Text(6, 1), QStringLiteral("4"));
        QCOMPARE(ws.MergeArea(5, 2), CellRange::A1("B5:C5"));
        ws.CopyInsertRow(3, 9); // beyond the last row
        QCOMPARE(ws.Text(9, 1), QStringLiteral("2"));
        QCOMPARE(ws.RowHeight(9), 4.0);
    }

    // Copies put in at once land where copies put in one by one from the bottom up land,
    // each named by its row before any went in: values, formulas, heights and merges.
    void copyInsertRowsAtOnce_data()
    {
        QTest::addColumn<bool>("fromTemplate");
        QTest::addColumn<QList<QPoint>>("copies"); // x: from, y: at
        QList<QPoint> pages;
        for (int at = 40; at <= 680; at += 40)
            pages << QPoint(2, at);
        QTest::newRow("a heading before every page") << false << pages;
        QTest::newRow("two at one place, in the order given") << false << QList<QPoint>{{3, 10}, {5, 10}, {4, 10}};
        QTest::newRow("rows from below, given out of order") << false << QList<QPoint>{{300, 5}, {20, 600}, {650, 260}};
        QTest::newRow("beyond the last row") << false << QList<QPoint>{{2, 900}, {7, 800}, {9, 3}};
        QTest::newRow("formulas and the row's merges") << true << QList<QPoint>{{12, 14}, {12, 12}, {10, 13}};
        QTest::newRow("into a merge of several rows, above and below it")
            << false << QList<QPoint>{{103, 102}, {53, 100}, {2, 105}, {153, 106}};
    }
    void copyInsertRowsAtOnce()
    {
        QFETCH(bool, fromTemplate);
        QFETCH(QList<QPoint>, copies);
        auto make = [&](Workbook &wb) {
            if (fromTemplate) {
                QVERIFY(wb.Add(fixture("template.xltx")));
                return;
            }
            wb.AddBlank();
            Worksheet &ws = wb.ActiveSheet();
            for (int r = 1; r <= 700; ++r) {
                ws.SetNumber(r, 1, r);
                ws.SetText(r, 2, QStringLiteral("строка %1").arg(r));
                if (r % 7 == 0)
                    ws.SetRowHeight(r, 20 + r % 5);
                if (r % 50 == 3)
                    ws.Merge(CellRange(r, 2, r, 3));
            }
            ws.Merge(CellRange(100, 4, 104, 5));
        };
        Workbook one, many;
        make(one);
        make(many);
        std::vector<QPoint> order(copies.begin(), copies.end());
        std::stable_sort(order.begin(), order.end(), [](QPoint a, QPoint b) { return a.y() < b.y(); });
        for (std::size_t n = order.size(); n-- > 0;) {
            int from = order[n].x();
            for (std::size_t done = n + 1; done < order.size(); ++done)
                from += order[done].y() <= order[n].x();
            one.ActiveSheet().CopyInsertRow(from, order[n].y());
        }
        std::vector<Worksheet::RowCopy> batch;
        for (const QPoint &c : copies)
            batch.push_back({c.x(), c.y()});
        many.ActiveSheet().CopyInsertRows(batch);
        QVERIFY(one.SaveAs(out("one.xlsx")));
        QVERIFY(many.SaveAs(out("many.xlsx")));
        const QJsonObject a = dump(out("one.xlsx")), b = dump(out("many.xlsx"));
        QVERIFY(!a.isEmpty());
        QCOMPARE(b, a);
        QVERIFY(a["cells"].toObject().size() > 20);
        if (!fromTemplate) {
            // A merge grows by the copies put in inside it and moves by those above it; a
            // copy of a row takes the merges within that row.
            QStringList merges;
            for (const CellRange &m : many.ActiveSheet().MergedRanges())
                if (m.col1 == 4 || m.row1 == m.row2)
                    merges << m.a1();
            if (copies.size() == 4)
                for (const char *m : {"D101:E106", "B100:C100" /* the copy of 53 */, "B103:C103" /* of 103 */,
                                      "B105:C105" /* 103 itself */, "B109:C109" /* the copy of 153 */})
                    QVERIFY2(merges.contains(QString::fromLatin1(m)), qPrintable(merges.join(u' ')));
        }
    }

    // Page breaks go in once each, by ones or many at once, and the file counts them right.
    void pageBreaks()
    {
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        for (int r = 1; r <= 60; ++r)
            ws.SetNumber(r, 1, r);
        ws.AddPageBreak(5);
        ws.AddPageBreak(5);
        ws.AddPageBreaks({30, 10, 5, 1, 0, 30, 45});
        QCOMPARE(ws.RowBreaks(), (QList<int>{5, 10, 30, 45}));
        QVERIFY(wb.SaveAs(out("breaks.xlsx")));
        const QJsonObject d = dump(out("breaks.xlsx"));
        QVERIFY(!d.isEmpty());
        QCOMPARE(d["row_breaks"].toVariant().toList(), (QVariantList{4, 9, 29, 44}));
        QCOMPARE(d["row_breaks_count"].toInt(), 4);
        Workbook read;
        QVERIFY(read.Open(out("breaks.xlsx")));
        read.ActiveSheet().AddPageBreaks({45, 50});
        QCOMPARE(read.ActiveSheet().RowBreaks(), (QList<int>{5, 10, 30, 45, 50}));
    }

    // Dates carry a format of their own: the built-in short date follows the reader's
    // desktop, so neither a written date nor a template's date keeps it.
    void datesCarryTheirOwnFormat()
    {
        Workbook wb;
        wb.AddBlank();
        Worksheet &ws = wb.ActiveSheet();
        ws.SetDate(1, 1, QDate(2025, 6, 9));
        ws.SetDateTime(1, 2, QDateTime(QDate(2025, 6, 9), QTime(9, 30)));
        ws.SetNumber(1, 3, 45817);
        ws.SetNumberFormat(CellRange(1, 3), QStringLiteral("dd.mm.yyyy"));
        QVERIFY(wb.SaveAs(out("dates.xlsx")));
        const QJsonObject d = dump(out("dates.xlsx"));
        QVERIFY(!d.isEmpty());
        QCOMPARE(cell(d, "A1")["fmt"].toString(), QStringLiteral("dd.mm.yyyy"));
        QCOMPARE(cell(d, "C1")["fmt"].toString(), QStringLiteral("dd.mm.yyyy"));
        QVERIFY(cell(d, "B1")["fmt"].toString().startsWith(QLatin1String("dd.mm.yyyy ")));

        // A template whose date cell has the built-in format 14 (openpyxl's "mm-dd-yy").
        QVERIFY(QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("import openpyxl,datetime,sys\n"
                                                  "wb=openpyxl.Workbook();ws=wb.active\n"
                                                  "ws['A1']=datetime.date(2025,6,9);ws['A1'].number_format='mm-dd-yy'\n"
                                                  "wb.save(sys.argv[1])"),
                                   out("builtin.xlsx")})
                == 0);
        Workbook t;
        QVERIFY(t.Add(out("builtin.xlsx")));
        t.ActiveSheet().SetText(2, 1, QStringLiteral("дата выше"));
        QVERIFY(t.SaveAs(out("builtin_saved.xlsx")));
        const QJsonObject b = dump(out("builtin_saved.xlsx"));
        QCOMPARE(cell(b, "A1")["fmt"].toString(), QStringLiteral("dd.mm.yyyy"));
        Workbook back;
        QVERIFY(back.Open(out("builtin_saved.xlsx")));
        QCOMPARE(back.ActiveSheet().Text(1, 1), QStringLiteral("09.06.2025"));
        QCOMPARE(back.ActiveSheet().Format(1, 1).numberFormat, QStringLiteral("dd.mm.yyyy"));
    }

    void readXlsxFixture()
    {
        Workbook wb;
        QVERIFY2(wb.Open(fixture("import.xlsx")), qPrintable(wb.LastError().description));
        Worksheet &ws = wb.ActiveSheet();
        QCOMPARE(ws.Name(), QStringLiteral("Список")); // the active sheet, not the first
        QCOMPARE(wb.SheetNames(), (QStringList{"Обложка", "Список"}));
        QCOMPARE(ws.LastRow(), 9);
        QCOMPARE(ws.LastColumn(), 7);
        QCOMPARE(ws.Text(3, 1), QStringLiteral("  Фамилия  "));
        QCOMPARE(ws.Text(4, 2), QStringLiteral("15.07.2002"));
        QCOMPARE(ws.Text(5, 2), QStringLiteral("03.02.2001"));
        QCOMPARE(ws.Text(4, 3), QStringLiteral("4,25"));
        QCOMPARE(ws.Text(4, 4), QStringLiteral("ИСТИНА"));
        QCOMPARE(ws.Text(4, 6), QStringLiteral("02.01.2020 13:45:30"));
        QCOMPARE(ws.Text(5, 3), QStringLiteral("1,23456789012346E+19"));
        QCOMPARE(ws.Text(5, 4), QStringLiteral("0,1"));
        // openpyxl leaves "_x0041_" as it is, so the file says "A", as the format reads it.
        QCOMPARE(ws.Text(6, 1), QStringLiteral("A остаётся"));
        QCOMPARE(ws.Text(6, 2), QStringLiteral("1E-07"));
        QVERIFY(ws.MergeCells(8, 4));
        QVERIFY(!ws.MergeCells(9, 4));
        QString text;
        WorkbookError err;
        QVERIFY(!ws.Text(4, 5, &text, &err)); // #N/A cannot become text
        QCOMPARE(err.number, 13);
        QVERIFY(err.description.contains(QStringLiteral("E4")));
        QCOMPARE(ws.Value(4, 5).kind, CellKind::Error);
    }

    void readXlsFixture()
    {
        Workbook wb;
        QVERIFY2(wb.Open(fixture("import.xls")), qPrintable(wb.LastError().description));
        Worksheet &ws = wb.ActiveSheet();
        QCOMPARE(ws.Name(), QStringLiteral("Данные"));
        QCOMPARE(wb.SheetNames(), (QStringList{"Титул", "Данные"}));
        QCOMPARE(ws.Text(1, 1), QStringLiteral("Список абитуриентов"));
        QVERIFY(ws.MergeCells(1, 3));
        QVERIFY(ws.MergeCells(9, 4));
        QVERIFY(!ws.MergeCells(2, 1));
        QCOMPARE(ws.Text(3, 3), QStringLiteral("Дата рождения"));
        QCOMPARE(ws.Text(4, 1), QStringLiteral("Иванов"));
        QCOMPARE(ws.Text(4, 2), QStringLiteral("Пётр"));
        QCOMPARE(ws.Text(4, 3), QStringLiteral("09.03.2001"));
        QCOMPARE(ws.Text(5, 3), QStringLiteral("31.12.2000"));
        QCOMPARE(ws.Text(4, 4), QStringLiteral("4,5"));
        QCOMPARE(ws.Text(5, 4), QStringLiteral("3,75"));
        QCOMPARE(ws.Text(4, 5), QStringLiteral("2018"));
        QCOMPARE(ws.Text(4, 6), QStringLiteral("  12  "));
        QCOMPARE(ws.Text(5, 6), QStringLiteral("=1+1"));
        QCOMPARE(ws.Text(6, 2), QString());
        QCOMPARE(ws.Text(10, 1), QStringLiteral("1234567,125"));
        QCOMPARE(ws.Text(10, 2), QStringLiteral("0,3"));
        QCOMPARE(ws.LastRow(), 10);
        QCOMPARE(ws.LastColumn(), 6);
        // What was read can be saved as .xlsx.
        QVERIFY(wb.SaveAs(out("from-xls.xlsx")));
        const QJsonObject d = dump(out("from-xls.xlsx"));
        QCOMPARE(cell(d, "C4")["v"].toString(), QStringLiteral("2001-03-09T00:00:00"));
        QCOMPARE(d["active"].toString(), QStringLiteral("Данные"));
    }

    // Formula cells give the result they were saved with, the same from .xls as from .xlsx
    // (both saved by LibreOffice from one book, see fixtures/make_fixtures.py).
    void readFormulaResults_data()
    {
        QTest::addColumn<QString>("a1");
        QTest::addColumn<QString>("text"); // "!" + code: an error value
        QTest::newRow("joined name") << "B2" << QStringLiteral("Пётр");
        QTest::newRow("sum") << "C2" << "2";
        QTest::newRow("product") << "C3" << "5";
        QTest::newRow("text") << "D2" << "ab";
        QTest::newRow("empty text") << "D3" << "";
        QTest::newRow("true") << "E2" << QStringLiteral("ИСТИНА");
        QTest::newRow("false") << "E3" << QStringLiteral("ЛОЖЬ");
        QTest::newRow("n/a") << "F2" << "!#N/A";
        QTest::newRow("div/0") << "F3" << "!#DIV/0!";
        QTest::newRow("date") << "G2" << "09.03.2001";
        QTest::newRow("long text") << "H2" << QStringLiteral("ёж").repeated(300);
        QTest::newRow("continued text") << "H3" << QStringLiteral("x").repeated(9000);
    }

    void readFormulaResults()
    {
        QFETCH(QString, a1);
        QFETCH(QString, text);
        const CellRange at = CellRange::A1(a1);
        for (const char *name : {"formulas.xls", "formulas.xlsx"}) {
            Workbook wb;
            QVERIFY2(wb.Open(fixture(QString::fromLatin1(name))), qPrintable(wb.LastError().description));
            QString got;
            WorkbookError err;
            const bool ok = wb.ActiveSheet().Text(at.row1, at.col1, &got, &err);
            if (text.startsWith(QLatin1Char('!'))) {
                QVERIFY2(!ok, name);
                QCOMPARE(err.description, QStringLiteral("Несоответствие типа: в ячейке %1 ошибка %2")
                                              .arg(a1, text.mid(1)));
            } else {
                QVERIFY2(ok, name);
                QCOMPARE(got, text);
            }
        }
    }

    void addFallsBackToBlank()
    {
        Workbook wb;
        QVERIFY(!wb.Add(out("нет такого.xltx")));
        QCOMPARE(wb.LastError().number, 1004);
        QVERIFY(wb.LastError().description.contains(QStringLiteral("не найден")));
        QVERIFY(wb.IsOpen());
        wb.ActiveSheet().SetText(1, 1, QStringLiteral("без шаблона"));
        QVERIFY(wb.SaveAs(out("blank.xlsx")));
        QFile bad(out("bad.xltx"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("<html>это не книга</html>");
        bad.close();
        Workbook wb2;
        QVERIFY(!wb2.Add(out("bad.xltx")));
        QVERIFY(wb2.IsOpen());
        QCOMPARE(wb2.ActiveSheet().Name(), QStringLiteral("Лист1"));
    }

    void saveIsAtomic()
    {
        Workbook wb;
        wb.AddBlank();
        wb.ActiveSheet().SetText(1, 1, QStringLiteral("первая"));
        const QString path = out("atomic.xlsx");
        QVERIFY(wb.SaveAs(path));
        wb.ActiveSheet().SetText(1, 1, QStringLiteral("вторая"));
        QVERIFY(wb.SaveAs(path)); // replaces the file
        Workbook back;
        QVERIFY(back.Open(path));
        QCOMPARE(back.ActiveSheet().Text(1, 1), QStringLiteral("вторая"));
        // Failures leave nothing behind and say why.
        QVERIFY(!wb.SaveAs(out("нет папки/x.xlsx")));
        QCOMPARE(wb.LastError().number, 1004);
        QVERIFY(wb.LastError().description.contains(QStringLiteral("не найдена")));
        QDir().mkpath(out("папка.xlsx"));
        QVERIFY(!wb.SaveAs(out("папка.xlsx")));
        // A pipe under the name stays a pipe.
        const QString fifo = out("канал.xlsx");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(!wb.SaveAs(fifo));
        QVERIFY(wb.LastError().description.contains(QStringLiteral("не обычный файл")));
        QVERIFY(!QFileInfo(fifo).isFile());
        // A folder where nothing can be made: the reason is given in Russian.
        QVERIFY(!wb.SaveAs(QStringLiteral("/proc/журнал.xlsx")));
        QString words = wb.LastError().description;
        words.remove(QRegularExpression(QStringLiteral("«[^»]*»"))); // names of files and folders
        QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))),
                 qPrintable(wb.LastError().description));
        const QStringList leftovers = QDir(tmp.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden);
        QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(' ')));
    }

    void showGoesThroughTheOpener()
    {
        QVERIFY(!ShowWorkbook(out("x.xlsx")));
        QString shown;
        SetWorkbookOpener([&](const QString &p) {
            shown = p;
            return true;
        });
        QVERIFY(ShowWorkbook(out("x.xlsx")));
        QCOMPARE(shown, out("x.xlsx"));
        SetWorkbookOpener(nullptr);
    }

    void badFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("contains");
        QTest::newRow("missing") << "нет.xlsx" << "не найден";
        QTest::newRow("encrypted xlsx") << "@encrypted.xlsx" << "защищён паролем";
        QTest::newRow("encrypted xls") << "@encrypted.xls" << "защищён паролем";
        QTest::newRow("empty") << "=empty.xls" << "не является книгой";
        QTest::newRow("text") << "=text.xls" << "не является книгой";
    }
    void badFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, contains);
        QString path;
        if (file.startsWith('@')) {
            path = fixture(file.mid(1));
        } else if (file.startsWith('=')) {
            path = out(file.mid(1));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (file.contains("text"))
                f.write("Фамилия;Имя\nИванов;Иван\n");
        } else {
            path = out(file);
        }
        Workbook wb;
        QVERIFY(!wb.Open(path));
        QVERIFY(!wb.IsOpen());
        QCOMPARE(wb.LastError().number, 1004);
        QVERIFY2(wb.LastError().description.contains(contains),
                 qPrintable(wb.LastError().description));
    }

    // A package whose table of contents lies about a part's size (larger or smaller than the
    // part unpacks to) is refused as damaged in plain words, never with a bare error number.
    void lyingPartSizeIsDamage_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("said larger") << 100;
        QTest::newRow("said smaller") << -20;
    }
    void lyingPartSizeIsDamage()
    {
        QFETCH(int, change);
        Workbook book;
        book.AddBlank();
        for (int r = 1; r <= 50; ++r)
            book.ActiveSheet().SetText(r, 1, QStringLiteral("Иванов %1").arg(r));
        QVERIFY(book.SaveAs(out("sized.xlsx")));
        QFile f(out("sized.xlsx"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray zip = f.readAll();
        f.close();
        // The uncompressed size of the sheet, in its local header and in the central directory.
        const QByteArray name("xl/worksheets/sheet1.xml");
        int patched = 0;
        const auto le32 = [&](qsizetype at) {
            return quint32(uchar(zip[at])) | quint32(uchar(zip[at + 1])) << 8 | quint32(uchar(zip[at + 2])) << 16
                   | quint32(uchar(zip[at + 3])) << 24;
        };
        const auto put32 = [&](qsizetype at, quint32 v) {
            for (int b = 0; b < 4; ++b)
                zip[at + b] = char((v >> (8 * b)) & 0xff);
        };
        for (qsizetype at = 0; (at = zip.indexOf(name, at)) >= 0; at += name.size()) {
            if (at >= 30 && zip.mid(at - 30, 4) == QByteArray::fromHex("504b0304")) {
                put32(at - 30 + 22, le32(at - 30 + 22) + quint32(change));
                ++patched;
            } else if (at >= 46 && zip.mid(at - 46, 4) == QByteArray::fromHex("504b0102")) {
                put32(at - 46 + 24, le32(at - 46 + 24) + quint32(change));
                ++patched;
            }
        }
        QCOMPARE(patched, 2);
        QFile w(out("lying.xlsx"));
        QVERIFY(w.open(QIODevice::WriteOnly) && w.write(zip) == zip.size());
        w.close();
        Workbook lying;
        QVERIFY(!lying.Open(out("lying.xlsx")));
        QCOMPARE(lying.LastError().number, 1004);
        const QString said = lying.LastError().description;
        QVERIFY2(said.startsWith(QStringLiteral("Файл «lying.xlsx» не является книгой Excel или повреждён: ")), qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("ошибка архива")), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("не совпадает с указанным в оглавлении архива"))
                     || said.contains(QStringLiteral("контрольная сумма не сходится")),
                 qPrintable(said));
    }

    // A text holding an entity no part defines ("&xxe;") is no text of the book: the book is
    // refused as damaged, wherever the text is kept, never read as "&xxe;".
    void undefinedEntityIsDamage()
    {
        Workbook named;
        named.AddBlank();
        named.ActiveSheet().SetText(1, 1, QStringLiteral("Иванов"));
        named.ActiveSheet().SetText(2, 1, QStringLiteral("Сидоров & сын; <Иванов>"));
        QVERIFY(named.SaveAs(out("named.xlsx")));
        QVERIFY(mutate(out("named.xlsx"), out("undeclared.xlsx"), QStringLiteral("undeclared")));
        Workbook undeclared;
        QVERIFY(!undeclared.Open(out("undeclared.xlsx")));
        QCOMPARE(undeclared.LastError().number, 1004);
        QVERIFY2(undeclared.LastError().description.startsWith(
                     QStringLiteral("Файл «undeclared.xlsx» не является книгой Excel или повреждён: "))
                     && undeclared.LastError().description.contains(QStringLiteral("«&xxe;»")),
                 qPrintable(undeclared.LastError().description));
        // The text is kept in the book's table of strings: that part is the one named.
        QVERIFY2(undeclared.LastError().description.contains(QStringLiteral("повреждён: таблица строк: "))
                     && !undeclared.LastError().description.contains(QStringLiteral("данные листа")),
                 qPrintable(undeclared.LastError().description));
        // What the text itself holds ("&", ";", "<") is read as it is.
        Workbook same;
        QVERIFY2(same.Open(out("named.xlsx")), qPrintable(same.LastError().description));
        QCOMPARE(same.ActiveSheet().Text(2, 1), QStringLiteral("Сидоров & сын; <Иванов>"));
    }

    // A zip bomb, a sheet with too many cells, malformed XML, an external entity and a document
    // type declaration.
    void hostilePackages()
    {
        Workbook wb;
        wb.AddBlank();
        for (int r = 1; r <= 40; ++r)
            for (int c = 1; c <= 50; ++c)
                wb.ActiveSheet().SetNumber(r, c, 1);
        QVERIFY(wb.SaveAs(out("base.xlsx")));
        struct Case { const char *kind; const char *contains; };
        for (const Case &c : {Case{"bomb", "слишком велик"}, Case{"malformed", "повреждён"},
                              Case{"entity", "«&e;»"}, Case{"doctype", "DOCTYPE"}}) {
            const QString dst = out(QStringLiteral("%1.xlsx").arg(c.kind));
            QVERIFY(mutate(out("base.xlsx"), dst, QString::fromUtf8(c.kind)));
            Workbook bad;
            QVERIFY2(!bad.Open(dst), c.kind);
            QVERIFY2(bad.LastError().description.contains(QString::fromUtf8(c.contains)),
                     qPrintable(bad.LastError().description));
        }
        // A cell of row 1 that names row 900000: the reader keeps its rows straight, and a
        // reader going by the rows that hold values finds it right after row 40.
        QVERIFY(mutate(out("base.xlsx"), out("stray.xlsx"), QStringLiteral("stray")));
        Workbook far;
        QVERIFY2(far.Open(out("stray.xlsx")), qPrintable(far.LastError().description));
        QCOMPARE(far.ActiveSheet().Text(900000, 2), QStringLiteral("1"));
        QCOMPARE(far.ActiveSheet().Text(1, 3), QStringLiteral("1"));
        QCOMPARE(far.ActiveSheet().NextValueRow(40), 900000);
        QCOMPARE(far.ActiveSheet().NextValueRow(900000), 0);
        QCOMPARE(far.ActiveSheet().ValueColumns(900000), QList<int>{2});

        // Markup that would swell the parsed tree is refused before parsing.
        Workbook small;
        small.AddBlank();
        small.ActiveSheet().SetNumber(1, 1, 1);
        QVERIFY(small.SaveAs(out("small.xlsx")));
        QVERIFY(mutate(out("small.xlsx"), out("elements.xlsx"), QStringLiteral("elements")));
        QVERIFY(Workbook().Open(out("elements.xlsx"))); // within the default bounds

        WorkbookLimits limits;
        limits.maxCells = 1000;
        Workbook::SetLimits(limits);
        Workbook swollen;
        QVERIFY(!swollen.Open(out("elements.xlsx")));
        QVERIFY2(swollen.LastError().description.contains(QStringLiteral("слишком много элементов")),
                 qPrintable(swollen.LastError().description));
        Workbook big;
        QVERIFY(!big.Open(out("base.xlsx"))); // 2000 cells
        QVERIFY2(big.LastError().description.contains(QStringLiteral("1000 ячеек")),
                 qPrintable(big.LastError().description));
    }

    // A legacy file whose directory chain loops through an allocation table of 2.5 million
    // entries: refused without growing towards gigabytes (the reader runs in a child process
    // with its address space capped, so that a runaway allocation ends the child).
    // A sheet read costs memory for the cells that hold something, not for every row above
    // the last one: stray cells in the last row and column of the sheet add next to nothing.
    void strayCellsFarAwayCostLittle()
    {
        Workbook wb;
        wb.AddBlank();
        for (int r = 1; r <= 50; ++r)
            for (int c = 1; c <= 30; ++c)
                wb.ActiveSheet().SetText(r, c, QStringLiteral("Иванов"));
        wb.ActiveSheet().SetText(CellRange::MaxRows, CellRange::MaxColumns, QStringLiteral("x"));
        wb.ActiveSheet().SetBold(CellRange(CellRange::MaxRows - 1, 1));
        QVERIFY(wb.SaveAs(out("far.xlsx")));

        const std::size_t before = mallinfo2().uordblks;
        Workbook read;
        QVERIFY2(read.Open(out("far.xlsx")), qPrintable(read.LastError().description));
        const std::size_t used = mallinfo2().uordblks - before;
        QVERIFY2(used < (4u << 20), qPrintable(QString::number(used)));
        Worksheet &ws = read.ActiveSheet();
        QCOMPARE(ws.LastRow(), CellRange::MaxRows);
        QCOMPARE(ws.NextValueRow(50), CellRange::MaxRows); // the formatted row holds no value
        QCOMPARE(ws.ValueColumns(CellRange::MaxRows), QList<int>{CellRange::MaxColumns});
        QCOMPARE(ws.Text(CellRange::MaxRows, CellRange::MaxColumns), QStringLiteral("x"));

        // Saved again, it stays small too, and rows going in above move the far cells down
        // off the sheet's end without bringing the blank rows to life.
        ws.CopyInsertRow(2, 3);
        QCOMPARE(ws.Text(CellRange::MaxRows, CellRange::MaxColumns), QString());
        QCOMPARE(ws.Text(51, 30), QStringLiteral("Иванов"));
        QVERIFY(read.SaveAs(out("far2.xlsx")));
        QVERIFY(QFileInfo(out("far2.xlsx")).size() < 64 * 1024);
    }

    // The row table keeps only blocks of rows that were written; inserting and deleting rows
    // across blocks and gaps must move rows exactly as a plain list does.
    void rowTableMovesLikeAList()
    {
        QRandomGenerator rnd(20261214);
        wbk::RowTable table;
        std::vector<int> model; // one marker per row, 0 for a blank row
        auto mark = [](const wbk::Row &r) { return r.cells.empty() ? 0 : r.cells.front().col; };
        int next = 1;
        for (int step = 0; step < 4000; ++step) {
            const int op = int(rnd.bounded(4));
            const std::size_t at = rnd.bounded(quint32(model.size() + 700));
            if (op == 0) { // write a row
                wbk::Row &r = table.edit(at);
                r.cells.assign(1, wbk::Cell());
                r.cells[0].col = next;
                if (at >= model.size())
                    model.resize(at + 1, 0);
                model[at] = next++;
            } else if (op == 1) { // a row goes in
                wbk::Row r;
                if (rnd.bounded(2)) {
                    r.cells.assign(1, wbk::Cell());
                    r.cells[0].col = next;
                }
                const int m = mark(r);
                next += m != 0;
                table.insert(at, std::move(r));
                if (at > model.size())
                    model.resize(at, 0);
                model.insert(model.begin() + std::ptrdiff_t(at), m);
            } else if (op == 2) { // a row goes out
                table.erase(at);
                if (at < model.size())
                    model.erase(model.begin() + std::ptrdiff_t(at));
            } else if (rnd.bounded(8) == 0) { // the table is cut short
                const std::size_t n = at / 2;
                table.resize(n);
                model.resize(n, 0);
            }
            QCOMPARE(table.size(), model.size());
            if (step % 50 == 0 || step > 3950)
                for (std::size_t i = 0; i < model.size(); ++i)
                    QCOMPARE(mark(table.at(i)), model[i]);
        }
        std::size_t visited = 0;
        table.forEach([&](std::size_t i, const wbk::Row &r) { visited += mark(r) == model[i]; });
        QVERIFY(visited > 0);
    }

    void compoundFileLoop()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("an address-space cap leaves no room for the address sanitizer's shadow memory");
#endif
        const int fatSectors = 20000, perDifat = 127;
        const int difatSectors = (fatSectors - 109 + perDifat - 1) / perDifat;
        QByteArray file(512, '\0');
        auto put32 = [](QByteArray &b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
        const char sig[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        file.replace(0, 8, QByteArray(sig, 8));
        qToLittleEndian<quint16>(0x3E, file.data() + 24);
        qToLittleEndian<quint16>(3, file.data() + 26);
        qToLittleEndian<quint16>(0xFFFE, file.data() + 28);
        qToLittleEndian<quint16>(9, file.data() + 30);
        qToLittleEndian<quint16>(6, file.data() + 32);
        put32(file, 44, fatSectors);
        put32(file, 48, 0); // the directory: sector 0, which the table sends back to itself
        put32(file, 56, 4096);
        put32(file, 60, 0xFFFFFFFE);
        put32(file, 68, fatSectors + 1);
        put32(file, 72, difatSectors);
        for (int i = 0; i < 109; ++i)
            put32(file, 76 + 4 * i, 1 + i);
        file.append(QByteArray(512 * (1 + fatSectors), '\0')); // every table entry says 0
        for (int d = 0, next = 110; d < difatSectors; ++d) {
            QByteArray sector(512, '\xFF');
            for (int j = 0; j < perDifat && next <= fatSectors; ++j)
                put32(sector, 4 * j, quint32(next++));
            put32(sector, 508, d + 1 < difatSectors ? quint32(fatSectors + 2 + d) : 0xFFFFFFFE);
            file.append(sector);
        }
        const QString path = out("loop.xls");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();

        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            // A failure must end this child at once, not run the test framework's handlers.
            for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE})
                ::signal(sig, SIG_DFL);
            const rlimit cap{768ull << 20, 768ull << 20};
            ::setrlimit(RLIMIT_AS, &cap);
            try {
                Workbook wb;
                const bool refused =
                    !wb.Open(path) && wb.LastError().description.contains(QStringLiteral("повреждён"));
                ::_exit(refused ? 0 : 1);
            } catch (...) {
                ::_exit(2); // out of memory
            }
        }
        int status = 0;
        pid_t done = 0;
        for (int i = 0; i < 600 && (done = ::waitpid(pid, &status, WNOHANG)) == 0; ++i)
            QTest::qSleep(100);
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        QVERIFY2(done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0,
                 "the reader did not refuse the file within bounded memory");
    }

    // Truncated and corrupted files never crash or hang the reader: they open or fail with
    // a message.
    void fuzzReader_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << "import.xlsx";
        QTest::newRow("xltx") << "template.xltx";
        QTest::newRow("xls") << "import.xls";
    }
    void fuzzReader()
    {
        QFETCH(QString, file);
        QFile f(fixture(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray original = f.readAll();
        QRandomGenerator rng(20240611u + uint(file.size()));
        const QString path = out("fuzz-" + file);
        int opened = 0, refused = 0;
        auto attempt = [&](const QByteArray &bytes) {
            QFile w(path);
            QVERIFY(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
            w.write(bytes);
            w.close();
            Workbook wb;
            if (wb.Open(path)) {
                ++opened;
                Worksheet &ws = wb.ActiveSheet();
                const int rows = std::min(ws.LastRow(), 200), cols = std::min(ws.LastColumn(), 50);
                for (int r = 1; r <= rows; ++r)
                    for (int c = 1; c <= cols; ++c) {
                        QString t;
                        ws.Text(r, c, &t);
                        ws.MergeCells(r, c);
                    }
            } else {
                ++refused;
                QCOMPARE(wb.LastError().number, 1004);
                QVERIFY(!wb.LastError().description.isEmpty());
            }
        };
        for (int i = 0; i < 60; ++i) // truncations
            attempt(original.left(int(qint64(original.size()) * i / 60)));
        for (int i = 0; i < 300; ++i) { // scattered corruption
            QByteArray bytes = original;
            const int n = 1 + int(rng.bounded(8));
            for (int k = 0; k < n; ++k)
                bytes[int(rng.bounded(uint(bytes.size())))] = char(rng.bounded(256));
            attempt(bytes);
        }
        for (int i = 0; i < 100; ++i) { // runs of 0x00 or 0xFF over headers and tables
            QByteArray bytes = original;
            const int at = int(rng.bounded(uint(bytes.size())));
            const int len = 1 + int(rng.bounded(64));
            for (int k = at; k < std::min<int>(bytes.size(), at + len); ++k)
                bytes[k] = (i & 1) ? char(0xFF) : char(0);
            attempt(bytes);
        }
        QVERIFY(refused > 0);
        qInfo() << file << "opened" << opened << "refused" << refused;
    }

    // Inside a valid package: corrupted XML (the parser sees the damage, not the zip checks),
    // and well-formed sheets with hostile addresses, rows, styles, types and merges.
    void fuzzSheetXml_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("corrupted XML") << QStringLiteral("fuzz");
        QTest::newRow("hostile cells") << QStringLiteral("cells");
    }
    void fuzzSheetXml()
    {
        QFETCH(QString, kind);
        Workbook wb;
        QVERIFY(wb.Add(fixture("template.xltx")));
        for (int r = 15; r <= 40; ++r)
            for (int c = 1; c <= 12; ++c)
                wb.ActiveSheet().SetNumber(r, c, r * c);
        QVERIFY(wb.SaveAs(out("xmlbase.xlsx")));
        int opened = 0, refused = 0;
        for (int seed = 0; seed < 60; ++seed) {
            const QString dst = out(QStringLiteral("xmlfuzz.xlsx"));
            QVERIFY(mutate(out("xmlbase.xlsx"), dst, kind, seed));
            Workbook bad;
            if (bad.Open(dst)) {
                ++opened;
                Worksheet &ws = bad.ActiveSheet();
                for (int r = 1; r <= std::min(ws.LastRow(), 100); ++r)
                    for (int c = 1; c <= std::min(ws.LastColumn(), 20); ++c)
                        ws.Text(r, c);
            } else {
                ++refused;
                QVERIFY(!bad.LastError().description.isEmpty());
            }
            // Edited and saved, whatever was read stays a valid workbook for another reader.
            Workbook edit;
            if (edit.Add(dst)) {
                Worksheet &ws = edit.ActiveSheet();
                ws.CopyInsertRow(3);
                ws.InsertColumn(2);
                ws.DeleteRow(5);
                ws.Merge(CellRange(1, 1, 2, 3));
                ws.Select(CellRange(2, 2, 6, 6));
                XlBordersMedium(ws, false);
                QVERIFY(edit.SaveAs(out("xmlfuzz-saved.xlsx")));
                Workbook again;
                QVERIFY2(again.Add(out("xmlfuzz-saved.xlsx")),
                         qPrintable(again.LastError().description));
            }
        }
        // Cells far away are read, not refused: only the corrupted XML must be.
        QVERIFY(refused > 0 || kind == QLatin1String("cells"));
        QVERIFY(opened > 0 || kind == QLatin1String("fuzz"));
        qInfo() << kind << "opened" << opened << "refused" << refused;
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
