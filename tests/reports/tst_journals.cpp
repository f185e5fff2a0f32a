// The journals window on a hand-counted fixture: both journals' rows and pivots, the
// filters, sorting, the brief/detailed switch, the empty-journal warning, tool tips, and
// the printouts read back by openpyxl with their names and messages.

#include "app/wiring.h"
#include "base/globals.h"
#include "common/hiddenwrites.h"
#include "common/progressseen.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "cuttexts.h"
#include "editor/layout/frmsd1.h"
#include "journalfixture.h"
#include "platform/status.h"
#include "platform/workbook.h"
#include "printoutsandbox.h"
#include "readback.h"
#include "reports/common/reportseams.h"
#include "reports/common/xlhelpers.h"
#include "reports/journals/frmpfm.h"
#include "reports/journals/journalprint.h"
#include "reports/journals/journals.h"
#include "shell/settings.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <tuple>

static TempSettings tempSettings;

namespace {

QStringList rowOf(const JournalData &d, int r) { return d.rows.at(size_t(r)); }

QStringList captions(const LvColumnSet &set)
{
    QStringList out;
    for (const LvEntry &e : set.flattened())
        out << e.caption;
    return out;
}

// The journal list's rows as a user sees them (the journal model and the workbook layer
// cannot share one source file: both name a type ListCellFormat).
QStringList modelRow(const QAbstractItemModel *m, int row)
{
    QStringList out;
    for (int c = 1; c < m->columnCount(); ++c)
        out << m->index(row, c).data().toString();
    return out;
}

} // namespace

class TestJournals : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FailOnHiddenCellWrites();
        QVERIFY(m_db.emplace().ok());
        QVERIFY(JournalFixture::load());
        QVERIFY(m_out.emplace().ok());
        TempSettings::clear();
        Modes().JurnBrief = 0;
    }
    void cleanup()
    {
        m_out.reset();
        m_db.reset();
    }

    // Applications, not applicants, per date and kind of financing; two kinds of one name
    // are one column.
    void registrationJournal()
    {
        JournalFilter f;
        f.foId = 2; // seeded: Заочная 1, Очная 2, Очно-заочная 3
        QCOMPARE(TestSql::count(QStringLiteral("SELECT ID FROM FO WHERE ID = 2 AND Naim = 'Очная'")), 1);
        JournalData d = BuildJournal(f);
        QVERIFY(d.ok);
        QCOMPARE(captions(d.set), (QStringList{"", "Дата", "Дата", "Бюджет субъектов РФ", "Оплата стоимости обучения"}));
        QCOMPARE(int(d.rows.size()), 2);
        QCOMPARE(rowOf(d, 0), (QStringList{"01.07.2011", "01.07.2011", "1", " "}));
        QCOMPARE(rowOf(d, 1), (QStringList{"20.06.2012", "20.06.2012", "2", "1"}));

        f.year = 2012;
        d = BuildJournal(f);
        QCOMPARE(int(d.rows.size()), 1);
        QCOMPARE(rowOf(d, 0), (QStringList{"20.06.2012", "20.06.2012", "2", "1"}));

        f.foId = 1;
        d = BuildJournal(f);
        QCOMPARE(captions(d.set), (QStringList{"", "Дата", "Дата", "Бюджет субъектов РФ"}));
        QCOMPARE(rowOf(d, 0), (QStringList{"21.06.2012", "21.06.2012", "1"}));
    }

    void documentCells_data()
    {
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("text");
        QTest::newRow("series and number") << "45 01" << "123456" << false << "45 01 123456";
        QTest::newRow("copy") << "" << "777" << true << "777, копия";
        QTest::newRow("neither") << "  " << "" << false << "+";
        QTest::newRow("neither, copy") << "" << " " << true << "+копия";
    }
    void documentCells()
    {
        QFETCH(QString, series);
        QFETCH(QString, number);
        QFETCH(bool, copy);
        QFETCH(QString, text);
        QCOMPARE(DocumentCellText(series, number, copy), text);
    }

    // One row per applicant with documents, ordered by number; of two passports the lower ID.
    void documentJournal()
    {
        JournalFilter f;
        f.kind = DocumentJournal;
        JournalData d = BuildJournal(f);
        QVERIFY(d.ok);
        QCOMPARE(captions(d.set), (QStringList{"", "Регистрационный номер", "Фамилия", "Имя", "Отчество", "Аттестат об образовании",
                                               "Паспорт", "Фотография 3х4", "Зачислен"}));
        QCOMPARE(d.ids, (std::vector<qint64>{1, 2, 3, 4}));
        QCOMPARE(rowOf(d, 0), (QStringList{"1", "Иванов", "Иван", "Иванович", "+копия", "45 01 123456", " ", "Да"}));
        QCOMPARE(rowOf(d, 1), (QStringList{"2", "Петрова", "Анна", "Сергеевна", " ", "777, копия", "+", "Нет"}));
        QCOMPARE(rowOf(d, 2), (QStringList{"3", "Сидоров", "Пётр", " ", "A 1", " ", " ", "Нет"}));

        // Two kinds of one name are one column: the kind of a document is its name.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Doc (ID, Naim) VALUES (900, 'Фотография 3х4')")));
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO SdDoc (ID, idAb, idDoc, sDoc, nDoc, Copy) VALUES (30, 3, 900, NULL, NULL, 1)")));
        d = BuildJournal(f);
        QCOMPARE(captions(d.set).size(), 9);
        QCOMPARE(rowOf(d, 2), (QStringList{"3", "Сидоров", "Пётр", " ", "A 1", " ", "+копия", "Нет"}));

        f.enrolled = 1;
        QCOMPARE(BuildJournal(f).ids, (std::vector<qint64>{1}));
        f.enrolled = 2;
        f.year = 2012;
        d = BuildJournal(f);
        QCOMPARE(d.ids, (std::vector<qint64>{2, 3}));
        // Kinds that only other applicants hold are not columns.
        QCOMPARE(captions(d.set).mid(5, 3), (QStringList{"Аттестат об образовании", "Паспорт", "Фотография 3х4"}));
    }

    // The detailed set: personal data, the addresses with the phone (empty without an
    // address), the highest state-exam point per subject, halves to the even neighbour.
    void detailedDocumentJournal()
    {
        JournalFilter f;
        f.kind = DocumentJournal;
        f.detailed = true;
        const JournalData d = BuildJournal(f);
        const QStringList c = captions(d.set);
        QCOMPARE(c.size(), 1 + 4 + 3 + 13 + 2);
        QCOMPARE(c.mid(c.size() - 2), (QStringList{"Математика", "Русский язык"}));
        const QStringList ivanov = rowOf(d, 0);
        QCOMPARE(ivanov.mid(7), (QStringList{"Да", "20.06.2012", "05.03.1994", "Мужской", " ", " ", "г. Орёл, т. 123", " ", " ",
                                             "4,5", " ", "", " ", "74", "72"}));
        const QStringList petrova = rowOf(d, 1);
        QCOMPARE(petrova.at(10), QStringLiteral("Женский"));
        QCOMPARE(petrova.at(13), QStringLiteral(" "));
        QCOMPARE(petrova.at(14), QStringLiteral("ул. Мира, т. 5"));
        QCOMPARE(petrova.mid(petrova.size() - 2), (QStringList{"", ""}));
        // An average as a person writes it.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET SrBall = 4.1899999999999995 WHERE ID = 2")));
        QCOMPARE(rowOf(BuildJournal(f), 1).at(16), QStringLiteral("4,19"));
        QCOMPARE(ExamPointText(72.5), QStringLiteral("72"));
        QCOMPARE(ExamPointText(73.5), QStringLiteral("74"));
    }

    // The state-exam subjects stand in the program's Russian order: case aside, ё beside е.
    void stateExamSubjectsInRussianOrder()
    {
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Predm (Naim) VALUES ('Ёжиковедение'), ('обществоведение')")));
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Svid (idAb, idPredm, idTip, point) VALUES (1, ")
                             + JournalFixture::predm("Ёжиковедение") + QStringLiteral(", 1, 60), (1, ")
                             + JournalFixture::predm("обществоведение") + QStringLiteral(", 1, 61), (2, ")
                             + JournalFixture::predm("Биология") + QStringLiteral(", 1, 62)")));
        JournalFilter f;
        f.kind = DocumentJournal;
        f.detailed = true;
        const QStringList c = captions(BuildJournal(f).set);
        QCOMPARE(c.mid(c.size() - 5), (QStringList{"Биология", "Ёжиковедение", "Математика", "обществоведение", "Русский язык"}));
    }

    // The rows, their order and the pivots' columns, on cases a campaign's file may hold:
    // a number missing, numbers that compare as texts, one number twice, a document of a
    // kind not in the book, documents of no applicant, a subject twice in the book, a
    // certificate without a point, one of a subject not in the book, texts with line breaks.
    void documentJournalRowsAndOrder_data()
    {
        QTest::addColumn<bool>("detailed");
        QTest::addColumn<int>("enrolled");
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("brief") << false << 0 << 0
            << QStringList{"", "Регистрационный номер", "Фамилия", "Имя", "Отчество", "Аттестат об образовании", "Паспорт", "Справка", "Фотография 3х4", "Зачислен"}
            << QList<QStringList>{
                {"6", " ", "Ким", "Ли На", " ", " ", "11   22, копия", " ", " ", "Нет"},
                {"1", "1", "Иванов", "Иван", "Иванович", "+копия", "45 01 123456", " ", " ", "Да"},
                {"7", "10", "Белов", "Борис", "Борисович", " ", " ", "5", " ", "Да"},
                {"2", "2", "Петрова", "Анна", "Сергеевна", " ", "777, копия", " ", "+", "Нет"},
                {"3", "3", "Сидоров", "Пётр", " ", "A 1", " ", " ", " ", "Нет"},
                {"8", "3", "Акулов", "Антон", " ", " ", "X Y, копия", " ", " ", "Нет"},
                {"4", "4", "Орлов", "Олег", "Олегович", " ", "12 34", " ", " ", "Нет"},
            };
        QTest::newRow("detailed") << true << 0 << 0
            << QStringList{"", "Регистрационный номер", "Фамилия", "Имя", "Отчество", "Аттестат об образовании", "Паспорт", "Справка", "Фотография 3х4", "Зачислен", "Дата приёма", "Дата рождения", "Пол", "Гражданство", "Национальность", "Регистрация по месту жительства. Телефон", "Фактический адрес проживания. Телефон", "Дополнительные документы на льготы", "Средний балл по аттестату", "№ экз. листа", "Дата возврата документов", "Примечание", "Математика", "Русский язык", "Физика", "Химия"}
            << QList<QStringList>{
                {"6", " ", "Ким", "Ли На", " ", " ", "11   22, копия", " ", " ", "Нет", "22.06.2012", "31.12.1995", " ", " ", " ", " ", " ", " ", "3,25", " ", "", "без копий", "90", "", "", ""},
                {"1", "1", "Иванов", "Иван", "Иванович", "+копия", "45 01 123456", " ", " ", "Да", "20.06.2012", "05.03.1994", "Мужской", " ", " ", "г. Орёл, т. 123", " ", " ", "4,5", " ", "", " ", "74", "72", "", ""},
                {"7", "10", "Белов", "Борис", "Борисович", " ", " ", "5", " ", "Да", "22.06.2012", " ", "Мужской", " ", " ", " ", " ", " ", "4", " ", "", " ", "", "", "", ""},
                {"2", "2", "Петрова", "Анна", "Сергеевна", " ", "777, копия", " ", "+", "Нет", "20.06.2012", " ", "Женский", " ", " ", " ", "ул. Мира, т. 5", " ", " ", " ", "", " ", "", "", "", ""},
                {"3", "3", "Сидоров", "Пётр", " ", "A 1", " ", " ", " ", "Нет", "21.06.2012", " ", "Мужской", " ", " ", " ", " ", " ", " ", " ", "", " ", "", "", "", ""},
                {"8", "3", "Акулов", "Антон", " ", " ", "X Y, копия", " ", " ", "Нет", "22.06.2011", " ", "Мужской", " ", " ", " ", " ", " ", " ", " ", "", " ", "", "", "", ""},
                {"4", "4", "Орлов", "Олег", "Олегович", " ", "12 34", " ", " ", "Нет", "01.07.2011", " ", "Мужской", " ", " ", " ", " ", " ", " ", " ", "", " ", "", "", "", ""},
            };
        QTest::newRow("not enrolled, 2012, detailed") << true << 2 << 2012
            << QStringList{"", "Регистрационный номер", "Фамилия", "Имя", "Отчество", "Аттестат об образовании", "Паспорт", "Фотография 3х4", "Зачислен", "Дата приёма", "Дата рождения", "Пол", "Гражданство", "Национальность", "Регистрация по месту жительства. Телефон", "Фактический адрес проживания. Телефон", "Дополнительные документы на льготы", "Средний балл по аттестату", "№ экз. листа", "Дата возврата документов", "Примечание", "Математика", "Русский язык", "Физика", "Химия"}
            << QList<QStringList>{
                {"6", " ", "Ким", "Ли На", " ", " ", "11   22, копия", " ", "Нет", "22.06.2012", "31.12.1995", " ", " ", " ", " ", " ", " ", "3,25", " ", "", "без копий", "90", "", "", ""},
                {"2", "2", "Петрова", "Анна", "Сергеевна", " ", "777, копия", "+", "Нет", "20.06.2012", " ", "Женский", " ", " ", " ", "ул. Мира, т. 5", " ", " ", " ", "", " ", "", "", "", ""},
                {"3", "3", "Сидоров", "Пётр", " ", "A 1", " ", " ", "Нет", "21.06.2012", " ", "Мужской", " ", " ", " ", " ", " ", " ", " ", "", " ", "", "", "", ""},
            };
        QTest::newRow("enrolled, brief") << false << 1 << 0
            << QStringList{"", "Регистрационный номер", "Фамилия", "Имя", "Отчество", "Аттестат об образовании", "Паспорт", "Справка", "Зачислен"}
            << QList<QStringList>{
                {"1", "1", "Иванов", "Иван", "Иванович", "+копия", "45 01 123456", " ", "Да"},
                {"7", "10", "Белов", "Борис", "Борисович", " ", " ", "5", "Да"},
            };
    }
    void documentJournalRowsAndOrder()
    {
        QFETCH(bool, detailed);
        QFETCH(int, enrolled);
        QFETCH(int, year);
        QFETCH(QStringList, columns);
        QFETCH(QList<QStringList>, rows);
        const QStringList more{
            "INSERT INTO Doc (ID, Naim) VALUES (901, 'Военный билет Х'), (902, 'Справка')",
            "INSERT INTO Abit (ID, RegN, dReg, Fam, Name, Otch, Zach, pol, AdrReg, Adr, Tel, SrBall, dBirth, Prim) VALUES "
            "(6, NULL, '2012-06-22', 'Ким', 'Ли' || char(13) || char(10) || 'На', NULL, 0, NULL, 'ул. Лесная', NULL, NULL, 3.25, '1995-12-31', 'без' || char(10) || 'копий'),"
            "(7, '10', '2012-06-22', 'Белов', 'Борис', 'Борисович', 1, 0, NULL, NULL, '7', 4, NULL, NULL),"
            "(8, '3', '2011-06-22', 'Акулов', 'Антон', '  ', 0, 0, NULL, NULL, NULL, NULL, NULL, NULL),"
            "(9, '0', '2012-06-22', 'Безкнижный', 'Вадим', 'Вадимович', 0, 0, NULL, NULL, NULL, NULL, NULL, NULL)",
            "INSERT INTO SdDoc (ID, idAb, idDoc, sDoc, nDoc, Copy) VALUES "
            "(40, 6, " + JournalFixture::doc("Паспорт") + ", ' 11 ', ' 22 ', 1), (41, 7, 999, '1', '2', 0), (42, 7, 902, NULL, '5', 0),"
            "(43, 8, " + JournalFixture::doc("Паспорт") + ", '', '', 0), (44, 9, 999, '3', '4', 0), (45, 99, 901, '5', '6', 0),"
            "(39, 8, " + JournalFixture::doc("Паспорт") + ", 'X', 'Y', 1)",
            "INSERT INTO Predm (ID, Naim) VALUES (900, 'Математика')",
            "INSERT INTO Svid (idAb, idPredm, idTip, point) VALUES (6, 900, 1, 90), (6, " + JournalFixture::predm("Математика")
                + ", 1, 80.5), (6, " + JournalFixture::predm("Физика") + ", 1, NULL), (7, 999, 1, 50), (9, "
                + JournalFixture::predm("Химия") + ", 1, 55), (7, " + JournalFixture::predm("Биология") + ", 2, 70)",
        };
        for (const QString &sql : more)
            QVERIFY2(TestSql::run(sql), qPrintable(sql));
        JournalFilter f;
        f.kind = DocumentJournal;
        f.detailed = detailed;
        f.enrolled = enrolled;
        f.year = year;
        for (const bool compact : {false, true}) {
            f.compact = compact;
            const JournalData d = BuildJournal(f);
            QVERIFY(d.ok);
            QList<QStringList> got;
            for (size_t r = 0; r < d.ids.size(); ++r) {
                QStringList row{QString::number(d.ids[r])};
                if (compact) {
                    for (int c = 0; c < d.cellsPerRow; ++c) {
                        const size_t i = r * size_t(d.cellsPerRow) + size_t(c);
                        row << d.text.mid(d.start[i], d.length[i]);
                    }
                } else {
                    row << d.rows[r];
                }
                got << row;
            }
            QCOMPARE(captions(d.set), columns);
            QCOMPARE(got, rows);
        }
    }

    // The detailed journal's printout: dates are dates (day first), the average and the points
    // numbers, right-aligned, the average with two decimals; each keeps a gap before the next
    // column's text ("_)"); a phone number in an address cell never breaks inside itself. The
    // title's lines are centred on one span.
    void printedNumbersAndDates()
    {
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET Tel = '+7 (4822) 34-24-52' WHERE ID = 1")));
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        JournalPrint({2, 0, 0, {}, 0, true});
        Workbook book;
        QVERIFY(book.Open(m_out->shown().value(0)));
        Worksheet &ws = book.ActiveSheet();
        auto column = [&ws](const QString &caption) {
            for (int c = 1; c <= ws.LastColumn(); ++c)
                if (ws.Text(7, c) == caption)
                    return c;
            return 0;
        };
        QCOMPARE(ws.Text(8, 3), QStringLiteral("Иванов"));
        for (const char *caption : {"Дата приёма", "Дата рождения"}) {
            const int c = column(QString::fromUtf8(caption));
            QVERIFY2(c > 0, caption);
            QCOMPARE(ws.Value(8, c).kind, CellKind::Date);
            QCOMPARE(ws.Format(8, c).numberFormat, QStringLiteral("dd.mm.yyyy_)"));
            QCOMPARE(ws.Format(8, c).horizontalAlignment, int(xlHAlignRight));
        }
        QCOMPARE(ws.Text(8, column(QStringLiteral("Дата приёма"))), QStringLiteral("20.06.2012"));
        for (const auto &[caption, value, format] : {std::tuple{"Средний балл по аттестату", 4.5, "0.00_)"},
                                                     std::tuple{"Математика", 74.0, "0_)"}, std::tuple{"Русский язык", 72.0, "0_)"}}) {
            const int c = column(QString::fromUtf8(caption));
            QVERIFY2(c > 0, caption);
            QCOMPARE(ws.Value(8, c).kind, CellKind::Number);
            QCOMPARE(ws.Value(8, c).number, value);
            QCOMPARE(ws.Format(8, c).horizontalAlignment, int(xlHAlignRight));
            for (int r = 8; r <= ws.LastRow(); ++r)
                if (ws.Value(r, c).kind == CellKind::Number)
                    QCOMPARE(ws.Format(r, c).numberFormat, QString::fromUtf8(format));
        }
        QCOMPARE(ws.Format(8, 1).numberFormat, QStringLiteral("0_)"));
        QList<QPair<int, int>> spans;
        for (const CellRange &m : ws.MergedRanges())
            if (m.row1 >= 2 && m.row1 <= 5)
                spans << qMakePair(m.col1, m.col2);
        QCOMPARE(spans.size(), 4);
        for (const auto &span : spans)
            QCOMPARE(span, spans.first());
        QCOMPARE(ws.Text(8, column(QStringLiteral("Регистрация по месту жительства. Телефон"))),
                 QStringLiteral("г. Орёл\nт. +7 (4822) 34-24-52"));
    }

    // Phones too many for a line of their address column go on lines of their own, each
    // number whole and each line within the column: the reader breaks none of them at a
    // hyphen or a blank ("34-24-" above "52").
    void printedPhonesWhole()
    {
        const QString phones = QStringLiteral("+7 (912) 345-67-89, +7 (4822) 34-24-52 (дом.), +7 (920) 158-44-07 (раб.)");
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET Tel = ? WHERE ID = 1"), {phones}));
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        JournalPrint({2, 0, 0, {}, 0, true});
        Workbook book;
        QVERIFY(book.Open(m_out->shown().value(0)));
        const Worksheet &ws = book.ActiveSheet();
        int col = 0;
        for (int c = 1; c <= ws.LastColumn(); ++c)
            if (ws.Text(7, c) == QStringLiteral("Регистрация по месту жительства. Телефон"))
                col = c;
        QVERIFY(col > 0);
        QStringList lines = ws.Text(8, col).split(QLatin1Char('\n'));
        QCOMPARE(lines.takeFirst(), QStringLiteral("г. Орёл"));
        QVERIFY2(lines.size() > 1, qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(lines.join(QLatin1Char(' ')), QStringLiteral("т. ") + phones);
        const WbCellFormat f = ws.Format(8, col);
        for (const QString &line : std::as_const(lines)) {
            QVERIFY2(line.endsWith(QLatin1Char(',')) || line == lines.last(), qPrintable(line));
            QVERIFY2(TextWidthUnits(line, f.fontSize > 0 ? f.fontSize : 11, f.bold, f.fontName) <= ws.ColumnWidth(col) - 1,
                     qPrintable(line));
        }
        QVERIFY(ws.RowsOffTheirText().empty());
    }

    // The window's compact form holds the very texts of the rows, cell for cell.
    void compactFormMatchesRows_data()
    {
        QTest::addColumn<bool>("detailed");
        QTest::addColumn<int>("enrolled");
        QTest::newRow("brief") << false << 0;
        QTest::newRow("detailed") << true << 0;
        QTest::newRow("not enrolled, detailed") << true << 2;
    }
    void compactFormMatchesRows()
    {
        QFETCH(bool, detailed);
        QFETCH(int, enrolled);
        JournalFilter f;
        f.kind = DocumentJournal;
        f.detailed = detailed;
        f.enrolled = enrolled;
        const JournalData rows = BuildJournal(f);
        f.compact = true;
        const JournalData compact = BuildJournal(f);
        QVERIFY(compact.compact);
        QVERIFY(compact.rows.empty());
        QCOMPARE(compact.ids, rows.ids);
        QCOMPARE(captions(compact.set), captions(rows.set));
        QVERIFY(!rows.rows.empty());
        const int cells = int(rows.rows.front().size());
        QCOMPARE(compact.cellsPerRow, cells);
        QCOMPARE(compact.start.size(), rows.rows.size() * size_t(cells));
        for (size_t r = 0; r < rows.rows.size(); ++r)
            for (int c = 0; c < cells; ++c) {
                const size_t i = r * size_t(cells) + size_t(c);
                QCOMPARE(compact.text.mid(compact.start[i], compact.length[i]), rows.rows[r].at(c));
            }
    }

    // The window opens on the saved form of study, refreshes on a filter choice, sorts by
    // header clicks, and switches the document journal's column set with "Подробно".
    void windowLists()
    {
        SaveSetting(QStringLiteral("User"), QStringLiteral("ListIndexPFM"), QStringLiteral("1"));
        Modes().JurnKind = 1;
        frmPFM w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Журнал регистрации"));
        QVERIFY(!w.Check1()->isVisible());
        QCOMPARE(w.Cm1(0)->currentText(), QStringLiteral("Заочная"));
        QCOMPARE(w.list()->model()->rowCount(), 1);
        QCOMPARE(w.Cm1(2)->itemText(0), QStringLiteral("<ВСЕ>"));
        QCOMPARE(w.Cm1(2)->itemText(1), QStringLiteral("2012"));

        // A user picks "Очная" from the list.
        w.Cm1(0)->setFocus();
        const int ochnaya = w.Cm1(0)->findText(QStringLiteral("Очная"));
        w.Cm1(0)->setCurrentIndex(ochnaya);
        emit w.Cm1(0)->activated(ochnaya);
        QCOMPARE(w.list()->model()->rowCount(), 2);
        QCOMPARE(modelRow(w.list()->model(), 0).at(1), QStringLiteral("01.07.2011"));
        // The status line tells what the journal holds now, not a bare "Готово.".
        QCOMPARE(CurrentStatusText(), QStringLiteral("Всего строк: 2."));
        QVERIFY(w.list()->isColumnHidden(0));
        QVERIFY(w.list()->isColumnHidden(1));
        // A click on a row names it; F5 reads the journal again and says so as well.
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {},
                          w.list()->visualRect(w.list()->model()->index(1, 2)).center());
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 2. Всего строк: 2. "));
        SetStatusText(QStringLiteral("-"));
        w.Ref();
        QVERIFY2(CurrentStatusText().contains(QStringLiteral("Всего строк: 2.")), qPrintable(CurrentStatusText()));

        // Header clicks: the first click on the date sorts it descending, the next ascending;
        // the row the clerk is on is named at its new place.
        w.list()->setCurrentIndex(w.list()->model()->index(0, 2));
        QHeaderView *header = w.list()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
        QCOMPARE(modelRow(w.list()->model(), 0).at(1), QStringLiteral("01.07.2011"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
        QCOMPARE(modelRow(w.list()->model(), 0).at(1), QStringLiteral("20.06.2012"));
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 2. Всего строк: 2. "));

        // Leaving the window keeps the form of study.
        w.Form_Deactivate();
        QCOMPARE(GetSetting(QStringLiteral("User"), QStringLiteral("ListIndexPFM")), QStringLiteral("2"));

        Modes().JurnKind = 2;
        frmPFM docs;
        docs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&docs));
        QCOMPARE(Modes().PfmKind, 2);
        QVERIFY(docs.Check1()->isChecked());
        QCOMPARE(docs.list()->model()->columnCount(), 1 + 4 + 3 + 13 + 2);
        QTest::mouseClick(docs.Check1(), Qt::LeftButton);
        QCOMPARE(Modes().JurnBrief, 1);
        QCOMPARE(docs.list()->model()->columnCount(), 9);
        QCOMPARE(docs.list()->model()->rowCount(), 4);
        // A passport cell names its holder and kind; an empty cell has no tip.
        QCOMPARE(docs.list()->model()->data(docs.list()->model()->index(0, 6), Qt::ToolTipRole).toString(),
                 QStringLiteral("Иванов Иван Иванович, Паспорт"));
        QVERIFY(docs.list()->model()->data(docs.list()->model()->index(0, 7), Qt::ToolTipRole).isNull());

        // Enrolled only.
        const int zach = docs.Cm1(0)->findText(QStringLiteral("Зачислен"));
        docs.Cm1(0)->setCurrentIndex(zach);
        emit docs.Cm1(0)->activated(zach);
        QCOMPARE(docs.list()->model()->rowCount(), 1);

        // Reopened, the brief set stays.
        frmPFM again;
        again.show();
        QVERIFY(!again.Check1()->isChecked());
        QCOMPARE(again.list()->model()->columnCount(), 9);

        QVERIFY(w.grab().save(QDir(QStringLiteral(PNG_DIR)).filePath(QStringLiteral("frmPFM_registration.png"))));
        docs.resize(1000, 500);
        QVERIFY(docs.grab().save(QDir(QStringLiteral(PNG_DIR)).filePath(QStringLiteral("frmPFM_documents.png"))));
    }

    // Enter on an empty journal warns and prints nothing.
    // The documents journal filled, printed and saved, each behind a progress (a large
    // campaign's take seconds) closed before any question or message.
    void longStepsShowProgress()
    {
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        const ProgressSeen progress;
        Modes().JurnKind = 2;
        frmPFM docs;
        docs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&docs));
        QCOMPARE(progress.begun, QStringList({QStringLiteral("Идет заполнение журнала...")}));
        JournalPrint({2, 0, 0, {}, 0, true});
        QCOMPARE(m_out->shown().size(), 1);
        QCOMPARE(progress.begun, QStringList({QStringLiteral("Идет заполнение журнала..."),
                                              QStringLiteral("Идет создание печатной формы журнала..."),
                                              QStringLiteral("Идет сохранение печатной формы...")}));
        QVERIFY(progress.told > 0);
        QCOMPARE(progress.messages.over, QStringList());
        QCOMPARE(progress.open, 0);
    }

    // A journal that takes over a second to fill (a large campaign's) is filled once when the
    // window opens, not again by the activation that follows its showing.
    void slowFillOnceAtOpening()
    {
        class SlowProgress final : public ProgressSink
        {
        public:
            SlowProgress() { SetProgressSink(this); }
            ~SlowProgress() override { SetProgressSink(nullptr); }
            void begin(const QString &, int) override
            {
                ++begun;
                QThread::msleep(1100);
            }
            void relabel(const QString &) override {}
            void advance(int) override {}
            void end() override {}
            int begun = 0;
        } progress;
        Modes().JurnKind = 2;
        frmPFM docs;
        docs.show();
        QVERIFY(QTest::qWaitForWindowActive(&docs));
        QCoreApplication::processEvents();
        QCOMPARE(progress.begun, 1);
    }

    void emptyJournalWarns()
    {
        QVERIFY(TestSql::run(QStringLiteral("DELETE FROM SdDoc")));
        Modes().JurnKind = 2;
        frmPFM w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ScriptedMessages msgs;
        w.list()->setFocus();
        QTest::keyClick(w.list(), Qt::Key_Return);
        QCOMPARE(msgs.count(), 1);
        QVERIFY(msgs.last().startsWith(QStringLiteral("Журнал учета документов пуст.")));
        QVERIFY(m_out->shown().isEmpty());
    }

    // All directions: rows from 11, five columns, newest first; year and form of study in
    // C6 and C7; the institution on one line.
    void printRegistrationAllDirections()
    {
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        ReportDialogs().chooseDirection = [] { Hand().DlgSpecId = 0; return true; };
        JournalPrint({1, 2012, 2, QStringLiteral("Очная"), 0, false});
        QCOMPARE(msgs.texts().first(), QStringLiteral("Печатать Журнал регистрации в Excel?"));
        QCOMPARE(msgs.last(), QStringLiteral("Печатная форма Журнала регистрации выполнена и сохранена в файле "
                                             "\"Журнал регистрации в 2012 - 2013 учебном году.xlsx\" в папке \"")
                                 + QDir::toNativeSeparators(PrintoutDir()) + QStringLiteral("\"."));
        QCOMPARE(m_out->shown().size(), 1);
        QCOMPARE(Modes().PrintYear, QStringLiteral("2012"));
        const ReadBack rb = ReadBack::of(m_out->shown().first());
        QVERIFY(rb.ok);
        QCOMPARE(rb.cell(2, 1), QStringLiteral("ГОУ ВПО \"Университет\""));
        QCOMPARE(rb.cell(6, 3), QStringLiteral("2012"));
        QCOMPARE(rb.cell(7, 3), QStringLiteral("Очная"));
        QCOMPARE(rb.cell(9, 3), QStringLiteral("Фамилия"));
        // Applicant 1 twice (two applications), then 2; 3 studies elsewhere.
        QCOMPARE(rb.rows.value(11).mid(1), (QStringList{"Экономика", "Иванов", "Иван", "Иванович"}));
        QCOMPARE(rb.rows.value(12).mid(1), (QStringList{"Юриспруденция", "Иванов", "Иван", "Иванович"}));
        QCOMPARE(rb.rows.value(13).mid(1), (QStringList{"Экономика", "Петрова", "Анна", "Сергеевна"}));
        QVERIFY(rb.rows.value(11).first().startsWith(QStringLiteral("2012-06-20")));
        QVERIFY(!rb.rows.contains(14));
        QCOMPARE(rb.titles, QStringLiteral("9:10"));

        // The next printout of the same year takes the next free name.
        msgs.answer(MsgAnswer::Yes);
        JournalPrint({1, 2012, 2, QStringLiteral("Очная"), 0, false});
        QVERIFY(msgs.last().contains(QStringLiteral("\"Журнал регистрации в 2012 - 2013 учебном году (1).xlsx\"")));
    }

    // One direction over all years: rows from 12, the title in B8, "<ВСЕ>" in B6, no year
    // in the name.
    void printRegistrationOneDirection()
    {
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        ReportDialogs().chooseDirection = [] { Hand().DlgSpecId = 1; return true; };
        JournalPrint({1, 0, 2, QStringLiteral("Очная"), 0, false});
        QCOMPARE(m_out->shown().size(), 1);
        QCOMPARE(QFileInfo(m_out->shown().first()).fileName(), QStringLiteral("Журнал регистрации.xlsx"));
        const ReadBack rb = ReadBack::of(m_out->shown().first());
        QCOMPARE(rb.cell(6, 2), QStringLiteral("<ВСЕ>"));
        QCOMPARE(rb.cell(8, 2), QStringLiteral("080100 Экономика"));
        QCOMPARE(rb.rows.value(12).mid(1), (QStringList{"Иванов", "Иван", "Иванович"}));
        QCOMPARE(rb.rows.value(13).mid(1), (QStringList{"Петрова", "Анна", "Сергеевна"}));
        QCOMPARE(rb.rows.value(14).mid(1), (QStringList{"Орлов", "Олег", "Олегович"}));
        QVERIFY(!rb.rows.contains(15));
    }

    // A registration date is a date, centred in a column that holds the widest date in the
    // body's font with a margin on each side: it touches neither its frame nor the next
    // column's text, in the template's column or a blank workbook's.
    void printedRegistrationDates_data()
    {
        QTest::addColumn<qint64>("specId");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<int>("first");
        QTest::newRow("all directions") << qint64(0) << false << 11;
        QTest::newRow("one direction") << qint64(1) << false << 12;
        QTest::newRow("all directions, no template") << qint64(0) << true << 11;
        QTest::newRow("one direction, no template") << qint64(1) << true << 12;
    }
    void printedRegistrationDates()
    {
        QFETCH(qint64, specId);
        QFETCH(bool, blank);
        QFETCH(int, first);
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        if (blank) {
            SetTemplatesDir(m_out->path());
            msgs.answer(MsgAnswer::Yes);
        }
        ReportDialogs().chooseDirection = [specId] { Hand().DlgSpecId = specId; return true; };
        JournalPrint({1, 0, 2, QStringLiteral("Очная"), 0, false});
        QCOMPARE(m_out->shown().size(), 1);
        Workbook book;
        QVERIFY(book.Open(m_out->shown().first()));
        const Worksheet &ws = book.ActiveSheet();
        QVERIFY(ws.LastRow() > first);
        for (int r = first; r <= ws.LastRow(); ++r) {
            QCOMPARE(ws.Value(r, 1).kind, CellKind::Date);
            QCOMPARE(ws.Format(r, 1).numberFormat, QStringLiteral("dd.mm.yyyy"));
            QCOMPARE(ws.Format(r, 1).horizontalAlignment, int(xlHAlignCenter));
            const double points = ws.Format(r, 1).fontSize > 0 ? ws.Format(r, 1).fontSize : 11;
            const double date = TextWidthUnits(ws.Text(r, 1), points);
            QVERIFY2(ws.ColumnWidth(1) >= date + 2,
                     qPrintable(QStringLiteral("%1 wide, the date %2").arg(ws.ColumnWidth(1)).arg(date)));
        }
    }

    void printRegistrationStops_data()
    {
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<bool>("confirmDirection");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("lastMessage");
        QTest::newRow("No") << false << true << 2012 << "Печатать Журнал регистрации в Excel?";
        QTest::newRow("dialog cancelled") << true << false << 2012 << "Печатать Журнал регистрации в Excel?";
        QTest::newRow("nobody") << true << true << 2010
                                << "Абитуриенты при выбранных условиях не найдены. Печать Журнала регистрации невозможна.";
    }
    void printRegistrationStops()
    {
        QFETCH(bool, answerYes);
        QFETCH(bool, confirmDirection);
        QFETCH(int, year);
        QFETCH(QString, lastMessage);
        ScriptedMessages msgs;
        msgs.answer(answerYes ? MsgAnswer::Yes : MsgAnswer::No);
        ReportDialogs().chooseDirection = [confirmDirection] { Hand().DlgSpecId = 0; return confirmDirection; };
        JournalPrint({1, year, 2, QStringLiteral("Очная"), 0, false});
        QCOMPARE(msgs.last(), lastMessage);
        QVERIFY(m_out->shown().isEmpty());
        QVERIFY(QDir(PrintoutDir()).entryList(QDir::Files).isEmpty());
    }

    // The registration journal printed from its window with the program's own direction
    // dialog: "Отмена" or Esc cancel the printout, touched or not, and ask nothing.
    void directionDialogCancels_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("touched");
        QTest::newRow("Отмена") << false << false;
        QTest::newRow("Отмена after a choice") << false << true;
        QTest::newRow("Esc") << true << false;
        QTest::newRow("Esc after a choice") << true << true;
    }
    void directionDialogCancels()
    {
        QFETCH(bool, escape);
        QFETCH(bool, touched);
        WireWindows();
        Modes().JurnKind = 1;
        frmPFM w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const int ochnaya = w.Cm1(0)->findText(QStringLiteral("Очная"));
        w.Cm1(0)->setCurrentIndex(ochnaya);
        emit w.Cm1(0)->activated(ochnaya);
        QVERIFY(w.list()->model()->rowCount() > 0);
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes); // "Печатать Журнал регистрации в Excel?"
        bool seen = false;
        bool closed = false;
        auto act = [&](frmSD1 *d) {
            d->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), d);
            if (touched) {
                // The clerk clicks into the list and takes the next direction with the arrow key.
                QComboBox *direction = d->cm1(0);
                QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, direction->mapTo(d, QPoint(10, direction->height() / 2)));
                QTRY_VERIFY(direction->hasFocus());
                QTest::keyClick(d->windowHandle(), Qt::Key_Down);
                QVERIFY(direction->currentData().toLongLong() != 0);
            }
            if (escape)
                QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
            else
                QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {},
                                  d->cancelButton()->mapTo(d, d->cancelButton()->rect().center()));
            closed = !d->isVisible();
        };
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<frmSD1 *>(QApplication::activeModalWidget());
            if (!d)
                return;
            seen = true;
            act(d);
            if (d->isVisible())
                d->done(QDialog::Rejected);
        });
        w.list()->setFocus();
        QTest::keyClick(w.windowHandle(), Qt::Key_Return);
        QVERIFY(seen);
        QVERIFY(closed);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Печатать Журнал регистрации в Excel?")});
        QVERIFY(!Hand().ChoiceOk);
        QVERIFY(m_out->shown().isEmpty());
        QVERIFY(QDir(PrintoutDir()).entryList(QDir::Files).isEmpty());
    }

    // The document journal prints what the window shows for its filters, named by the year
    // chosen for it (not one left from an earlier printout).
    void printDocumentJournal()
    {
        ScriptedMessages msgs;
        Modes().PrintYear = QStringLiteral("2011");
        msgs.answer(MsgAnswer::Yes);
        JournalPrint({2, 2012, 0, {}, 0, false});
        QCOMPARE(msgs.texts().first(), QStringLiteral("Печатать Журнал учета документов в Excel?"));
        QCOMPARE(QFileInfo(m_out->shown().value(0)).fileName(), QStringLiteral("Журнал учета документов в 2012 - 2013 учебном году.xlsx"));
        QCOMPARE(msgs.last(), QStringLiteral("Печатная форма Журнала учета документов выполнена и сохранена в файле "
                                             "\"Журнал учета документов в 2012 - 2013 учебном году.xlsx\" в папке \"")
                                 + QDir::toNativeSeparators(PrintoutDir()) + QStringLiteral("\"."));
        const ReadBack rb = ReadBack::of(m_out->shown().value(0));
        QCOMPARE(rb.rows.value(7), (QStringList{"№ п/п", "Регистрационный номер", "Фамилия", "Имя", "Отчество",
                                                "Аттестат об образовании", "Паспорт", "Фотография 3х4", "Зачислен"}));
        QCOMPARE(rb.rows.value(8), (QStringList{"1", "1", "Иванов", "Иван", "Иванович", "+копия", "45 01 123456", "", "Да"}));
        QCOMPARE(rb.rows.value(10), (QStringList{"3", "3", "Сидоров", "Пётр", "", "A 1", "", "", "Нет"}));
        QVERIFY(!rb.rows.contains(11));

        msgs.answer(MsgAnswer::Yes);
        JournalPrint({2, 0, 0, {}, 0, true});
        QCOMPARE(QFileInfo(m_out->shown().value(1)).fileName(), QStringLiteral("Журнал учета документов_подробно.xlsx"));
        const ReadBack detailed = ReadBack::of(m_out->shown().value(1));
        QCOMPARE(detailed.rows.value(7).last(), QStringLiteral("Русский язык"));
        QCOMPARE(detailed.rows.value(8).last(), QStringLiteral("72"));
    }

    // The print takes the journal the window holds, in the window's order, and goes onto
    // paper readable: landscape at no less than the legible scale, the heading row and the
    // number and name columns on every page, long texts wrapped.
    void printDocumentJournalFromTheWindow()
    {
        Modes().JurnKind = 2;
        frmPFM w;
        w.resize(1000, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.Check1()->isChecked());
        // Sorted by surname, descending, as a user clicks twice on its header.
        QHeaderView *header = w.list()->header();
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
        const QString first = modelRow(w.list()->model(), 0).at(1);
        // Changed in the file after the window was filled: the print shows the window.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET Fam = 'Изменён'")));
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        w.list()->setFocus();
        QTest::keyClick(w.list(), Qt::Key_Return);
        QCOMPARE(m_out->shown().size(), 1);
        const ReadBack rb = ReadBack::of(m_out->shown().first());
        QVERIFY(rb.ok);
        QCOMPARE(rb.cell(8, 3), first);
        QCOMPARE(rb.cell(8, 3) != QStringLiteral("Изменён"), true);
        QCOMPARE(rb.titles, QStringLiteral("7:7"));
        QCOMPARE(rb.titleColumns, QStringLiteral("A:E"));
        QCOMPARE(rb.page.value(0), QStringLiteral("landscape"));
        QVERIFY2(rb.page.value(1).toInt() >= LegibleScale, qPrintable(rb.page.join(QLatin1Char(' '))));
        // Continued to the right: a page's right-hand parts follow it before the next rows.
        QCOMPARE(rb.page.value(2), QStringLiteral("0"));
        QCOMPARE(rb.page.value(4), QStringLiteral("overThenDown"));
        Workbook book;
        QVERIFY(book.Open(m_out->shown().first()));
        QVERIFY(book.ActiveSheet().PrintScale() >= LegibleScale);
        QVERIFY(book.ActiveSheet().Format(7, 2).wrapText);
        // "Регистрационный" is not broken inside the word.
        QVERIFY(book.ActiveSheet().ColumnWidth(2) >= 14);
        QCOMPARE(CutTexts(m_out->shown().first()), QStringList());
    }

    // "выполнена и сохранена" only when the file was written.
    void failedSaveIsNotReportedAsSaved()
    {
        ScriptedMessages msgs;
        SetPrintoutProgramDir(QDir(m_out->path()).filePath(QStringLiteral("нет такой папки")));
        msgs.answer(MsgAnswer::Yes);
        JournalPrint({2, 0, 0, {}, 0, false});
        QVERIFY2(msgs.last().startsWith(QStringLiteral("Печатная форма Журнала учета документов выполнена, но не сохранена в "
                                                       "файле \"")) && msgs.last().contains(QStringLiteral("нет такой папки\". Не удалось сохранить книгу")),
                 qPrintable(msgs.last()));
        QVERIFY2(msgs.last().endsWith(QStringLiteral("не найдена.")), qPrintable(msgs.last())); // the reason follows
        QCOMPARE(CurrentStatusText(), QStringLiteral("Печатная форма Журнала учета документов выполнена, но не сохранена."));
        QVERIFY(m_out->shown().isEmpty());
    }

    void missingTemplate()
    {
        ScriptedMessages msgs;
        SetTemplatesDir(m_out->path());
        msgs.answer(MsgAnswer::No);
        JournalPrint({2, 0, 0, {}, 0, false});
        QCOMPARE(msgs.count(), 1);
        QVERIFY(msgs.last().startsWith(QStringLiteral("Шаблон Журнал учета документов не найден! Он должен находиться в файле: ")));
        QVERIFY(m_out->shown().isEmpty());
        // Yes goes on with a blank workbook holding the same rows.
        msgs.answer(MsgAnswer::Yes);
        msgs.answer(MsgAnswer::Yes);
        JournalPrint({2, 0, 0, {}, 0, false});
        QCOMPARE(m_out->shown().size(), 1);
        QCOMPARE(ReadBack::of(m_out->shown().first()).cell(8, 3), QStringLiteral("Иванов"));
    }

private:
    std::optional<TestDb> m_db;
    std::optional<PrintoutSandbox> m_out;
};

QTEST_MAIN(TestJournals)
#include "tst_journals.moc"
