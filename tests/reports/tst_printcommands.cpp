// The list window's print members and the documents they make: their refusals, and what
// the saved workbooks and word-processor documents hold when read back independently.

#include "base/globals.h"
#include "common/hiddenwrites.h"
#include "common/scriptedmessages.h"
#include "common/testdb.h"
#include "cuttexts.h"
#include "platform/workbook.h"
#include "platform/workbook_opener_gui.h"
#include "printfixture.h"
#include "readback.h"
#include "reports/common/xlhelpers.h"
#include "reports/forms/printcommands.h"
#include "reports/sheets/listprints.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

#include <optional>

Q_DECLARE_METATYPE(PrintMember)

namespace {

QString joined(const ReadBack &rb)
{
    QStringList all;
    for (const QStringList &r : rb.rows)
        all << r.join(QLatin1Char('|'));
    return all.join(QLatin1Char('\n'));
}

// The text of a .docx as Python's zipfile gives back its document part.
QString docxText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import re, sys, zipfile\n"
                            "x = zipfile.ZipFile(sys.argv[1]).read('word/document.xml').decode('utf-8')\n"
                            "for para in re.findall(r'<w:p[ >].*?</w:p>', x):\n"
                            "    print(''.join(re.findall(r'<w:t[^>]*>([^<]*)</w:t>', para)))"),
             path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The first row whose cell in that column holds the text; 0 when none does.
int rowWith(const Worksheet &ws, int col, const QString &text)
{
    for (int r = 1; r <= ws.LastRow(); ++r)
        if (ws.Text(r, col) == text)
            return r;
    return 0;
}

} // namespace

class TestPrintCommands : public QObject
{
    Q_OBJECT

    PrintFixture m_fx;
    QStringList &m_shown = m_fx.shown;

    int saved() const { return m_fx.saved(); }

private slots:
    void init()
    {
        FailOnHiddenCellWrites();
        QVERIFY(m_fx.setUp());
        ResetHandOver();
        Modes().ZayavForm = 3;
    }
    void cleanup() { m_fx.tearDown(); }

    // An empty list and a missing selection are refused in each member's words; nothing is made.
    void refusals_data()
    {
        QTest::addColumn<PrintMember>("member");
        QTest::addColumn<int>("listRows");
        QTest::addColumn<QString>("message");
        const QString empty = QStringLiteral("Список абитуриентов пуст. Сначала заполните список абитуриентов.");
        const QString start = QStringLiteral("Сначала выберите абитуриента, для которого необходимо печатать ");
        const struct { const char *name; PrintMember m; QString what; } members[] = {
            {"Заявление", PrintMember::Zayavlenie, QStringLiteral("заявление.")},
            {"Заявление_новое", PrintMember::ZayavlenieNovoe, QStringLiteral("заявление.")},
            {"Карточка", PrintMember::Kartochka, QStringLiteral("карточку абитуриента.")},
            {"Расписка", PrintMember::Raspiska, QStringLiteral("расписку в приеме документов.")},
            {"ЭкзЛист", PrintMember::EkzList, QStringLiteral("экзаменационный лист.")},
            {"ИндВедомость", PrintMember::IndVedomost, QStringLiteral("индивидуальную ведомость.")},
        };
        for (const auto &m : members) {
            QTest::addRow("%s: empty list", m.name) << m.m << 0 << empty;
            QTest::addRow("%s: no selection", m.name) << m.m << 3 << start + m.what;
        }
    }
    void refusals()
    {
        QFETCH(PrintMember, member);
        QFETCH(int, listRows);
        QFETCH(QString, message);
        ScriptedMessages msgs;
        Hand().ParentId = 99;
        QVERIFY(RunPrintMember(member, {listRows, 0, 0}).isEmpty());
        QCOMPARE(msgs.texts(), QStringList{message});
        QCOMPARE(msgs.shown().first().icon, MsgIcon::Warning);
        QCOMPARE(Hand().ParentId, 0);
        QCOMPARE(saved(), 0);
    }

    void labelsFormPrintsNothing()
    {
        ScriptedMessages msgs;
        QVERIFY(RunPrintMember(PrintMember::ZayavlenieMetki, {3, 1, 0}).isEmpty());
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(saved(), 0);
    }

    // Each member's document for the fixture applicant, read back by openpyxl.
    void workbooks_data()
    {
        QTest::addColumn<PrintMember>("member");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("contains");
        QTest::newRow("card") << PrintMember::Kartochka << "Карточка абитуриента №0125.xlsx"
                              << QStringList{"КАРТОЧКА АБИТУРИЕНТА", "Иванов Иван Иванович", "080100 Экономика",
                                             "Обществознание", "История", "хорошо", "Паспорт", "2810 012345",
                                             // the phone as typed, beside the e-mail
                                             "123-45-67, ivanov@example.ru"};
        QTest::newRow("receipt") << PrintMember::Raspiska << "Расписка №0125.xlsx"
                                 << QStringList{"РАСПИСКА", "Иванова Ивана Ивановича", "Аттестат об образовании",
                                                "ВГ 0042", "3 (подлинников 3, копий 0)", "Сидорова А.И."};
        QTest::newRow("individual sheet") << PrintMember::IndVedomost << "Индивидуальная ведомость №0125.xlsx"
                                          << QStringList{"ИНДИВИДУАЛЬНАЯ ЭКЗАМЕНАЦИОННАЯ ВЕДОМОСТЬ", "История",
                                                         "Основное", "2013-07-10", "80", "0125, 77"};
        QTest::newRow("application form, variant 3") << PrintMember::ZayavlenieNovoe
                                                     << "Заявление ВПО с выпиской из приказа №0125.xlsx"
                                                     << QStringList{"ВЫПИСКА ИЗ ПРИКАЗА О ЗАЧИСЛЕНИИ", "Иванова"};
    }
    void workbooks()
    {
        QFETCH(PrintMember, member);
        QFETCH(QString, file);
        QFETCH(QStringList, contains);
        ScriptedMessages msgs;
        const QString path = RunPrintMember(member, {3, 1, 0});
        QCOMPARE(QFileInfo(path).fileName(), file);
        QCOMPARE(Hand().ParentId, 1);
        QCOMPARE(m_shown, QStringList{path});
        QVERIFY(msgs.last().endsWith(QStringLiteral(" выполнена и сохранена в файле \"") + file + QStringLiteral("\" в папке \"")
                                     + QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + QStringLiteral("\".")));
        const ReadBack rb = ReadBack::of(path);
        QVERIFY(rb.ok);
        const QString text = joined(rb);
        for (const QString &c : contains)
            QVERIFY2(text.contains(c), qPrintable(c + QStringLiteral(" in\n") + text));
        // Drawn forms read whole on paper (the application form keeps its template's layout).
        if (member != PrintMember::ZayavlenieNovoe)
            QCOMPARE(CutTexts(path), QStringList());
    }

    // A sum of no scores is no score of 0: without exams the sheet says so and sums nothing;
    // with exams not yet scored the sum stays blank.
    void individualSheetWithoutScores_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("said");   // a line the sheet holds
        QTest::addColumn<bool>("sumLine");   // the «Сумма баллов:» line is there, blank
        QTest::newRow("no exams") << "DELETE FROM Exam WHERE idAb = 1" << "Вступительных испытаний в экзаменационных ведомостях нет."
                                  << false;
        QTest::newRow("exams not scored") << "UPDATE Exam SET zpoint = NULL, Ocenka = NULL WHERE idAb = 1" << "История" << true;
    }
    void individualSheetWithoutScores()
    {
        QFETCH(QString, change);
        QFETCH(QString, said);
        QFETCH(bool, sumLine);
        QVERIFY(TestSql::run(change));
        ScriptedMessages msgs;
        Workbook book;
        QVERIFY(book.Open(RunPrintMember(PrintMember::IndVedomost, {3, 1, 0})));
        const Worksheet &ws = book.ActiveSheet();
        int sum = 0;
        bool found = false;
        for (int r = 1; r <= ws.LastRow(); ++r)
            for (int c = 1; c <= ws.LastColumn(); ++c) {
                sum = ws.Text(r, c) == QStringLiteral("Сумма баллов:") ? r : sum;
                found = found || ws.Text(r, c) == said;
            }
        QVERIFY2(found, qPrintable(said));
        QCOMPARE(sum > 0, sumLine);
        for (int c = 2; sum > 0 && c <= ws.LastColumn(); ++c)
            QVERIFY2(ws.Text(sum, c).trimmed().isEmpty(), qPrintable(ws.Text(sum, c)));
    }

    void missingTemplateAsks()
    {
        QTemporaryDir empty;
        SetTemplatesDir(empty.path());
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::No);
        QVERIFY(RunPrintMember(PrintMember::Kartochka, {3, 1, 0}).isEmpty());
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Шаблон карточки абитуриента не найден! Он должен находиться в "
                                                          "файле \"Карточка абитуриента.xltx\" в папке \"Шаблоны ВПО\". "
                                                          "Выполнить печать без шаблона?")});
        QCOMPARE(saved(), 0);
        msgs.answer(MsgAnswer::Yes);
        QCOMPARE(QFileInfo(RunPrintMember(PrintMember::Kartochka, {3, 1, 0})).fileName(),
                 QStringLiteral("Карточка абитуриента №0125.xlsx"));
    }

    void examListIsAWordDocument()
    {
        ScriptedMessages msgs;
        const QString path = RunPrintMember(PrintMember::EkzList, {3, 1, 0});
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Экзаменационный лист №77.docx"));
        // Readable by the owner only, as every printout.
        QCOMPARE(QFileInfo(path).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                    | QFileDevice::WriteUser);
        QCOMPARE(msgs.last(), QStringLiteral("Печатная форма экзаменационного листа выполнена и сохранена в файле "
                                             "\"Экзаменационный лист №77.docx\" в папке \"")
                                 + QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + QStringLiteral("\"."));
        const QString text = docxText(path);
        for (const char *c : {"ЭКЗАМЕНАЦИОННЫЙ ЛИСТ № 77", "Иванов Иван Иванович", "История", "10.07.2013",
                              "хорошо (80)", "География", "080100 Экономика (Очная)"})
            QVERIFY2(text.contains(QString::fromUtf8(c)), c);
        QVERIFY(!text.contains(QStringLiteral("Математика"))); // a certificate stands for it
    }

    // The desktop's opener runs as a process of its own with the printout's path as its one
    // argument; when it ends reporting that no program takes the file, the clerk is told and
    // offered the folder, which is opened the same way. A failure after the program had the
    // file a while (LibreOffice killed, the opener ending with it) is no news to the clerk.
    void desktopOpener_data()
    {
        QTest::addColumn<int>("status");     // the stand-in opener's exit status
        QTest::addColumn<int>("runsMs");     // how long it runs before it ends
        QTest::addColumn<bool>("askFolder"); // the clerk is offered the folder
        QTest::newRow("opened") << 0 << 0 << false;
        QTest::newRow("no program for such files") << 3 << 0 << true;
        QTest::newRow("the program killed after a while") << 4 << OpenerFailsWithinMs + 500 << false;
    }
    void desktopOpener()
    {
        QFETCH(int, status);
        QFETCH(int, runsMs);
        QFETCH(bool, askFolder);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString opener = bin.filePath(QStringLiteral("opener"));
        const QString calls = bin.filePath(QStringLiteral("calls"));
        {
            QFile f(opener);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '%1'\nsleep %3\nexit %2\n")
                        .arg(calls)
                        .arg(status)
                        .arg(runsMs / 1000.0)
                        .toUtf8());
        }
        QVERIFY(QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        SetDesktopOpenerProgram(opener);
        InstallDesktopWorkbookOpener();
        // A name a shell would take apart.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET nExlist = '7 $(touch x); \"7\"' WHERE ID = 1")));
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        const QString path = RunPrintMember(PrintMember::EkzList, {3, 1, 0});
        QVERIFY(QFileInfo(path).isFile());
        const QString folder = QFileInfo(path).absolutePath();
        const QStringList expected = askFolder ? QStringList({QStringLiteral("1|") + path, QStringLiteral("1|") + folder})
                                               : QStringList({QStringLiteral("1|") + path});
        // The opener runs on its own: what it did is waited for, not assumed.
        const auto called = [&] {
            QFile log(calls);
            if (!log.open(QIODevice::ReadOnly))
                return QStringList();
            return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        };
        QTRY_COMPARE(called(), expected);
        QTRY_VERIFY_WITH_TIMEOUT(QCoreApplication::instance()->findChildren<QProcess *>().isEmpty(), 20000); // every opener has ended
        QCOMPARE(msgs.count(), askFolder ? 3 : 1);
        SetDesktopOpenerProgram({});
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("x"))));
        if (!askFolder)
            return;
        QCOMPARE(msgs.shown().at(1).text, QStringLiteral("Не удалось открыть файл \"") + QFileInfo(path).fileName()
                                              + QStringLiteral("\": на компьютере не нашлось программы для таких файлов "
                                                               "(например, LibreOffice Writer). Открыть папку \"")
                                              + QDir::toNativeSeparators(folder) + QStringLiteral("\", где он сохранен?"));
        QCOMPARE(msgs.last(), QStringLiteral("Не удалось открыть папку \"") + QDir::toNativeSeparators(folder)
                                  + QStringLiteral("\". Откройте ее в файловом менеджере."));
    }

    // A grade given as points is written once; subjects tested beyond the entrance tests
    // follow in the order of their exam sheets, the same on every print.
    void examListGradesAndExtraSubjects()
    {
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Exam SET Ocenka = '88', zpoint = 88")));
        QVERIFY(TestSql::run(QStringLiteral(
            "INSERT INTO Vedom (ID, nVedom, dVedom, idPredm, idStatus, idOC, idTip) VALUES"
            " (11, '11', '2013-07-20', 7, 2, 2, 4), (12, '12', '2013-07-12', 6, 2, 2, 4),"
            " (13, '13', '2013-07-15', 8, 2, 2, 4), (14, '14', '2013-07-25', 5, 2, 2, 4)")));
        QVERIFY(TestSql::run(QStringLiteral(
            "INSERT INTO Exam (Ocenka, zpoint, idVedom, idAb) VALUES ('отлично', 95, 11, 1), (NULL, 70, 12, 1),"
            " ('зачтено', NULL, 13, 1), ('хорошо', 75, 14, 1)")));
        ScriptedMessages msgs;
        const QString text = docxText(RunPrintMember(PrintMember::EkzList, {3, 1, 0}));
        QVERIFY2(text.contains(QStringLiteral("88")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("88 (88)")));
        QVERIFY(text.contains(QStringLiteral("отлично (95)")));
        const QList<qsizetype> at{text.indexOf(QStringLiteral("Физика")), text.indexOf(QStringLiteral("Биология")),
                                  text.indexOf(QStringLiteral("Химия")), text.indexOf(QStringLiteral("Литература"))};
        QVERIFY2(at.first() > 0 && std::is_sorted(at.begin(), at.end()), qPrintable(text));
    }

    // After an appeal the points differ from the grade: the exam sheet prints the appeal's
    // score and protocol beside them, the card, the individual sheet and the exam list say
    // "апелляция" with the protocol.
    void appealOnPaper()
    {
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Exam SET Ocenka = '53', zpoint = 57, OcenkaAp = '57', ProtocolAp = '12'")));
        ScriptedMessages msgs;
        const QString path = PrintDocumentForm(19, 1);
        const QString sheet = joined(ReadBack::of(path));
        QVERIFY2(sheet.contains(QStringLiteral("Балл апелляции|№ протокола апелляции|Баллы")), qPrintable(sheet));
        QVERIFY2(sheet.contains(QStringLiteral("|53|57|12|57")), qPrintable(sheet));
        // The score right-aligned, its protocol centred beside it: not one figure «57 12».
        Workbook book;
        QVERIFY(book.Open(path));
        const Worksheet &ws = book.ActiveSheet();
        const int head = rowWith(ws, 1, QStringLiteral("№"));
        QVERIFY(head > 0);
        QCOMPARE(ws.Text(head, 8), QStringLiteral("№ протокола апелляции"));
        QCOMPARE(ws.Format(head + 1, 7).horizontalAlignment, int(xlHAlignRight));
        QCOMPARE(ws.Format(head + 1, 8).horizontalAlignment, int(xlHAlignCenter));
        for (PrintMember m : {PrintMember::Kartochka, PrintMember::IndVedomost}) {
            const QString text = joined(ReadBack::of(RunPrintMember(m, {3, 1, 0})));
            QVERIFY2(text.contains(QStringLiteral("|53|57|апелляция, протокол № 12")), qPrintable(text));
        }
        const QString list = docxText(RunPrintMember(PrintMember::EkzList, {3, 1, 0}));
        QVERIFY2(list.contains(QStringLiteral("53 (57, апелляция, протокол № 12)")), qPrintable(list));
        // Without an appeal nothing is said of one.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Exam SET Ocenka = '57', OcenkaAp = NULL, ProtocolAp = NULL")));
        QVERIFY(!joined(ReadBack::of(RunPrintMember(PrintMember::Kartochka, {3, 1, 0}))).contains(QStringLiteral("апелляция")));
    }

    // The receipt counts every copy handed in and is dated the day the documents came.
    void receiptCountsAndDate()
    {
        QVERIFY(TestSql::run(QStringLiteral("UPDATE SdDoc SET cDoc = 6 WHERE ID = 1")));
        ScriptedMessages msgs;
        const QString path = RunPrintMember(PrintMember::Raspiska, {3, 1, 0});
        const ReadBack rb = ReadBack::of(path);
        QVERIFY(rb.ok);
        const QString text = joined(rb);
        QVERIFY2(text.contains(QStringLiteral("8 (подлинников 8, копий 0)")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("2013-06-21 00:00:00")), qPrintable(text)); // a date cell
        // From whom: the genitive the declension stored.
        QVERIFY2(text.contains(QStringLiteral("Получены от:||Иванова Ивана Ивановича")), qPrintable(text));
        Workbook back;
        QVERIFY(back.Open(path));
        const Worksheet &s = back.ActiveSheet();
        int head = 0;
        for (int r = 1; r <= s.LastRow() && head == 0; ++r)
            if (s.Text(r, 6) == QStringLiteral("Кол-во"))
                head = r;
        QVERIFY(head > 0);
        bool dated = false;
        for (int r = head; r <= s.LastRow(); ++r)
            dated = dated || (s.Value(r, 1).kind == CellKind::Date && s.Format(r, 1).numberFormat == QStringLiteral("\"Дата: \"dd.mm.yyyy"));
        QVERIFY(dated);
        QCOMPARE(s.Value(head + 1, 6).kind, CellKind::Number);
        QCOMPARE(s.Text(head + 1, 6), QStringLiteral("6"));
        QCOMPARE(s.Format(head + 1, 6).horizontalAlignment, int(xlHAlignRight));
    }

    // The rating sheet's question and its tables' checks, in order.
    void summaryChecks_data()
    {
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QString>("message");
        const QString after = QStringLiteral(", после чего можно будет распечатать Рейтинговую ведомость.");
        QTest::newRow("no exam sheets: only that warning")
            << QStringList{"Vedom", "Abit", "Exam", "SpPr"}
            << QStringLiteral("Журнал документов \"Экзаменационные ведомости\" пуст. Сначала заполните документ(ы)") + after;
        QTest::newRow("no applicants") << QStringList{"Abit", "Exam"}
                                       << QStringLiteral("Справочник \"Абитуриенты\" пуст. Сначала заполните справочник") + after;
        QTest::newRow("no results") << QStringList{"Exam", "SpPr"}
                                    << QStringLiteral("Документы \"Экзаменационные ведомости\" не заполнены. Сначала "
                                                      "заполните документ(ы)") + after;
        QTest::newRow("no entrance tests") << QStringList{"SpPr"}
                                           << QStringLiteral("Справочник \"Вступительные испытания\" пуст. Сначала "
                                                             "заполните справочник") + after;
    }
    void summaryChecks()
    {
        QFETCH(QStringList, emptied);
        QFETCH(QString, message);
        for (const QString &t : emptied)
            QVERIFY(TestSql::run(QStringLiteral("DELETE FROM ") + t));
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        QVERIFY(СводнВедомость().isEmpty());
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("Печатать рейтинговую (сводную) ведомость в Excel?"), message}));
        QCOMPARE(saved(), 0);
    }

    void summaryNoAsksNothingMore()
    {
        QVERIFY(TestSql::run(QStringLiteral("DELETE FROM Vedom")));
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::No);
        QVERIFY(СводнВедомость().isEmpty());
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(saved(), 0);
    }

    // The sheet as saved: each competition of a direction with tests, ranked, those who
    // cannot be enrolled apart.
    void summaryRating()
    {
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Svid SET zpoint = point")));
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        const QString path = СводнВедомость();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Рейтинговая ведомость.xlsx"));
        const QString text = joined(ReadBack::of(path));
        for (const char *c : {"080100 Экономика\nБакалавр, очная форма обучения, Бюджет субъектов РФ",
                              "|Сумма баллов|Математика (мин. 55)|История (мин. 38)\n"
                              "1|0125|Иванов Иван Иванович|Зачисление на конкурсной основе, зачислен(а)|145.5|65.5|80",
                              "Юриспруденция\nБакалавр, заочная форма обучения, Оплата стоимости обучения\n"
                              "Нет абитуриентов, которые могут быть зачислены.\nНе могут быть зачислены:",
                              "1|0125|Иванов Иван Иванович|География: нет результата|0"})
            QVERIFY2(text.contains(QString::fromUtf8(c)), c);
    }

    void recommendedLists()
    {
        ScriptedMessages msgs;
        const QString path = PrintZachList();
        QCOMPARE(msgs.count(), 1); // the report only: no question, no check
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Списки рекомендованных к зачислению.xlsx"));
        const QString text = joined(ReadBack::of(path));
        QVERIFY(text.contains(QStringLiteral("Приказ № 15-к от 05.08.2013")));
        // Each kind of financing under its name; the total a number, the ground printed.
        QVERIFY2(text.contains(QStringLiteral("Бюджет субъектов РФ — 1 чел.\n№|Рег. №|Фамилия, имя, отчество|Сумма баллов|"
                                              "Основание зачисления|Отметка\n1|0125|Иванов Иван Иванович|237.5|Зачисление на конкурсной основе|зачислен(а)")),
                 qPrintable(text));

        QVERIFY(TestSql::run(QStringLiteral("DELETE FROM PrZach")));
        const QString none = PrintZachList();
        QVERIFY(joined(ReadBack::of(none)).contains(QStringLiteral("Приказов о зачислении нет.")));
    }

    void documentForms()
    {
        ScriptedMessages msgs;
        const QString sheet = PrintDocumentForm(19, 1);
        QCOMPARE(QFileInfo(sheet).fileName(), QStringLiteral("Экзаменационная ведомость №3.xlsx"));
        const QString s = joined(ReadBack::of(sheet));
        for (const char *c : {"ЭКЗАМЕНАЦИОННАЯ ВЕДОМОСТЬ № 3", "История", "Стобалльная", "10.07.2013, с 9:00 до 12:00",
                              "Орлов О.О.", "080100 Экономика", "1|0125|Иванов Иван Иванович|77|7|хорошо|||80"})
            QVERIFY2(s.contains(QString::fromUtf8(c)), c);
        const QString order = PrintDocumentForm(26, 1);
        QCOMPARE(QFileInfo(order).fileName(), QStringLiteral("Приказ о зачислении №15-к.xlsx"));
        QVERIFY(joined(ReadBack::of(order)).contains(QStringLiteral("Иванов Иван Иванович")));
        // "Вид испытания, форма:", "Система оценивания:", "Квалификация, форма:" are not cut.
        QCOMPARE(CutTexts(sheet), QStringList());
        QCOMPARE(CutTexts(order), QStringList());
        QVERIFY(PrintDocumentForm(19, 999).isEmpty());
    }

    // Every row of an order and of the recommended lists has its ground, the general
    // competition's too; enrolment by the average takes no ground into account, and its
    // printouts print none.
    void groundOfEveryRow()
    {
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Priv (ID, Naim, idZachGr, sort) VALUES (90, 'Без льгот',"
                                            " (SELECT ID FROM ZachGr ORDER BY sort DESC LIMIT 1), 1)")));
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET idPriv = 90 WHERE ID = 1")));
        ScriptedMessages msgs;
        const QString order = joined(ReadBack::of(PrintOrderForm(1)));
        QVERIFY2(order.contains(QStringLiteral("Иванов Иван Иванович|0125|237.5|Зачисление на конкурсной основе"))
                     || order.contains(QStringLiteral("Иванов Иван Иванович|0125|237,5|Зачисление на конкурсной основе")),
                 qPrintable(order));
        QVERIFY(!order.contains(QStringLiteral("Без льгот")));
        QVERIFY(joined(ReadBack::of(PrintZachList())).contains(QStringLiteral("|Зачисление на конкурсной основе|")));
        Modes().NoExams = true;
        const QString average = joined(ReadBack::of(PrintOrderForm(1)));
        const QString lists = joined(ReadBack::of(PrintZachList()));
        Modes().NoExams = false;
        for (const QString &text : {average, lists}) {
            QVERIFY2(text.contains(QStringLiteral("Иванов Иван Иванович")), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("Основание зачисления")) && !text.contains(QStringLiteral("Зачисление на")),
                     qPrintable(text));
        }
    }

    // The exam sheet lists its applicants in the program's Russian order (a renamed Ёлкин
    // stands by Е, after Абрамов) and its points as numbers, right-aligned.
    void examSheetOrderAndPoints()
    {
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Abit (ID, RegN, Fam, Name) VALUES (3, '0130', 'Ёлкин', 'Егор'),"
                                            " (4, '0131', 'Абрамов', 'Антон')")));
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Exam (idVedom, idAb, zpoint, Ocenka) VALUES (1, 3, 55, 'удовл.'),"
                                            " (1, 4, 91.5, 'отлично')")));
        ScriptedMessages msgs;
        const QString sheet = PrintDocumentForm(19, 1);
        const ReadBack rb = ReadBack::of(sheet);
        QVERIFY(rb.ok);
        QStringList names;
        int first = 0;
        for (auto it = rb.rows.cbegin(); it != rb.rows.cend(); ++it)
            if (it.value().value(2).contains(QLatin1Char(' ')) && it.value().value(0).toInt() > 0) {
                names << it.value().value(2);
                first = first ? first : it.key();
            }
        QCOMPARE(names, (QStringList{"Абрамов Антон", "Ёлкин Егор", "Иванов Иван Иванович"}));
        Workbook book;
        QVERIFY(book.Open(sheet));
        Worksheet &ws = book.ActiveSheet();
        QCOMPARE(ws.Text(first - 1, 9), QStringLiteral("Баллы"));
        for (int r = first; r < first + 3; ++r) {
            QCOMPARE(ws.Value(r, 9).kind, CellKind::Number);
            QCOMPARE(ws.Format(r, 9).horizontalAlignment, int(xlHAlignRight));
        }
        QCOMPARE(ws.Value(first, 9).number, 91.5);
    }

    // A long and wide list goes onto paper readable: landscape at no less than the legible
    // scale, continued to the right with the number and name columns and the heading row on
    // every page; a long text wraps in its cell and its row grows.
    void longListOnPaper()
    {
        ScriptedMessages msgs;
        QStringList headers{QStringLiteral("№"), QStringLiteral("Фамилия, имя, отчество")};
        for (int c = 0; c < 24; ++c)
            headers << QStringLiteral("Документ %1").arg(c + 1);
        headers << QStringLiteral("Паспорт");
        QList<QStringList> rows;
        for (int r = 1; r <= 300; ++r) {
            QStringList cells{QString::number(r), QStringLiteral("Иванов Иван Иванович")};
            for (int c = 0; c < 24; ++c)
                cells << QStringLiteral("+");
            cells << QStringLiteral("45 01 123456, выдан ОВД Октябрьского района города Орла 01.02.2010, Российская Федерация");
            rows << cells;
        }
        const QString path = PrintListTable(QStringLiteral("Абитуриенты"), headers, rows);
        const ReadBack rb = ReadBack::of(path);
        QVERIFY(rb.ok);
        QCOMPARE(rb.cell(6, 2), QStringLiteral("Фамилия, имя, отчество"));
        QCOMPARE(rb.titles, QStringLiteral("6:6"));
        QCOMPARE(rb.titleColumns, QStringLiteral("A:B"));
        QCOMPARE(rb.page.value(0), QStringLiteral("landscape"));
        QCOMPARE(rb.page.value(4), QStringLiteral("overThenDown"));
        Workbook book;
        QVERIFY(book.Open(path));
        Worksheet &sheet = book.ActiveSheet();
        QVERIFY2(sheet.PrintScale() >= LegibleScale, qPrintable(QString::number(sheet.PrintScale())));
        QVERIFY(sheet.Format(7, 27).wrapText);
        QVERIFY2(sheet.RowHeight(7) >= 24, qPrintable(QString::number(sheet.RowHeight(7))));
        QCOMPARE(CutTexts(path), QStringList()); // "Всего строк:" included

        // The recommended lists repeat their headings where a list runs onto a new page, under
        // its order's title (the page breaks do, not the sheet's print titles); the key
        // columns stay repeated.
        const ReadBack lists = ReadBack::of(PrintZachList());
        QVERIFY(lists.ok);
        QCOMPARE(lists.titles, QString());
        QCOMPARE(lists.cell(12, 3), QStringLiteral("Фамилия, имя, отчество"));
        QCOMPARE(lists.titleColumns, QStringLiteral("A:C"));
        QCOMPARE(lists.page.value(4), lists.page.value(2) == QStringLiteral("1") ? QStringLiteral("downThenOver") : QStringLiteral("overThenDown"));
    }

    // Figures are numbers, in one format per column: the list print's average and year, the
    // exam sheet's № and grade, the card's and the receipt's №, an order's averages in the
    // average-score mode ("4,70" beside "4,97", never "4.7"), each with a gap before the next
    // column's text ("_)"); a registration number stays text.
    void figuresAsNumbers_data()
    {
        QTest::addColumn<QString>("printout");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("looks"); // of the column's cells: "kind format", in order
        QTest::newRow("list: average") << "list" << "Средний балл" << QStringList{"number 0.00_)", "number 0.00_)", "number 0.00_)"};
        QTest::newRow("list: year") << "list" << "Год окончания" << QStringList{"number 0_)", "number 0_)", "number 0_)"};
        QTest::newRow("list: registration number") << "list" << "Рег. №" << QStringList{"text General", "text General", "text General"};
        // Digits all, but a document's number and series are no measure.
        QTest::newRow("list: document number") << "list" << "Номер документа" << QStringList{"text General", "text General", "text General"};
        QTest::newRow("list: series") << "list" << "Серия" << QStringList{"text General", "text General", "text General"};
        QTest::newRow("exam sheet: №") << "exam sheet" << "№" << QStringList{"number 0_)", "number 0_)"};
        QTest::newRow("exam sheet: grade") << "exam sheet" << "Оценка" << QStringList{"number 0_)", "number 0_)"};
        QTest::newRow("card: №") << "card" << "№" << QStringList{"number 0_)", "number 0_)"};
        QTest::newRow("receipt: №") << "receipt" << "№" << QStringList{"number 0_)", "number 0_)", "number 0_)"};
        QTest::newRow("order: averages") << "order" << "Средний балл" << QStringList{"number 0.00_)", "number 0.00_)"};
    }
    void figuresAsNumbers()
    {
        QFETCH(QString, printout);
        QFETCH(QString, heading);
        QFETCH(QStringList, looks);
        ScriptedMessages msgs;
        QString path;
        if (printout == QLatin1String("list")) {
            path = PrintListTable(QStringLiteral("Абитуриенты"),
                                  {QStringLiteral("Фамилия"), QStringLiteral("Средний балл"), QStringLiteral("Год окончания"),
                                   QStringLiteral("Рег. №"), QStringLiteral("Номер документа"), QStringLiteral("Серия")},
                                  {{QStringLiteral("Иванов"), QStringLiteral("4,0"), QStringLiteral("2012"), QStringLiteral("0125"),
                                    QStringLiteral("12345678901234"), QStringLiteral("4512")},
                                   {QStringLiteral("Петров"), QStringLiteral("4,61"), QStringLiteral("2013"), QStringLiteral("126"),
                                    QStringLiteral("12345678901235"), QStringLiteral("4513")},
                                   {QStringLiteral("Сидоров"), QStringLiteral("5"), QStringLiteral("2011"), QStringLiteral("0127"),
                                    QStringLiteral("98765432109876"), QStringLiteral("4514")}});
        } else if (printout == QLatin1String("exam sheet")) {
            QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Abit (ID, RegN, Fam, Name) VALUES (3, '0130', 'Абрамов', 'Антон')")));
            QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Exam (idVedom, idAb, zpoint, Ocenka) VALUES (1, 3, 91, '5')")));
            QVERIFY(TestSql::run(QStringLiteral("UPDATE Exam SET Ocenka = '4' WHERE ID = 1")));
            path = PrintDocumentForm(19, 1);
        } else if (printout == QLatin1String("card")) {
            path = RunPrintMember(PrintMember::Kartochka, {3, 1, 0});
        } else if (printout == QLatin1String("receipt")) {
            path = RunPrintMember(PrintMember::Raspiska, {3, 1, 0});
        } else {
            Modes().NoExams = true;
            QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Abit (ID, RegN, Fam, Name, SrBall, Zach) VALUES (3, '0130', 'Абрамов', 'Антон', 4.97, 1)")));
            QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET SrBall = 4.7 WHERE ID = 1")));
            QVERIFY(TestSql::run(QStringLiteral("INSERT INTO SpZach (idAb, idPrz, idBudget, sort, Abzach) VALUES (3, 1, 1, 2, 1)")));
            path = PrintOrderForm(1);
            Modes().NoExams = false;
        }
        QVERIFY(!path.isEmpty());
        Workbook book;
        QVERIFY(book.Open(path));
        const Worksheet &ws = book.ActiveSheet();
        int row = 0, col = 0;
        for (int r = 1; r <= ws.LastRow() && !row; ++r)
            for (int c = 1; c <= ws.LastColumn() && !row; ++c)
                if (ws.Text(r, c) == heading) {
                    row = r;
                    col = c;
                }
        QVERIFY2(row > 0, qPrintable(heading));
        QStringList seen;
        for (int r = row + 1; r <= row + looks.size(); ++r) {
            const CellValue v = ws.Value(r, col);
            seen << (v.kind == CellKind::Number ? QStringLiteral("number ") : QStringLiteral("text ")) + ws.Format(r, col).numberFormat;
            if (v.kind == CellKind::Number)
                QCOMPARE(ws.Format(r, col).horizontalAlignment, int(xlHAlignRight));
        }
        QCOMPARE(seen, looks);
    }

    // A list's dates are dates as the list shows them, day first, with the time of day where
    // one was kept, centred in a column that holds them with a margin on each side; a column
    // with any other text among its dates stays text.
    void listDates_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("looks"); // of the column's cells: "kind format", in order
        QTest::newRow("dates") << QStringList{"20.06.2012", "", "01.12.1999"}
                               << QStringList{"date dd.mm.yyyy", "blank General", "date dd.mm.yyyy"};
        QTest::newRow("dates with times") << QStringList{"20.06.2012 9:05:00", "21.06.2012", "22.06.2012 14:30:15"}
                                          << QStringList{"date dd.mm.yyyy h:mm:ss", "date dd.mm.yyyy", "date dd.mm.yyyy h:mm:ss"};
        QTest::newRow("a text among dates") << QStringList{"20.06.2012", "не указана", "01.12.1999"}
                                            << QStringList{"text General", "text General", "text General"};
        QTest::newRow("no such day") << QStringList{"20.06.2012", "31.02.2012"}
                                     << QStringList{"text General", "text General"};
    }
    void listDates()
    {
        QFETCH(QStringList, cells);
        QFETCH(QStringList, looks);
        ScriptedMessages msgs;
        QList<QStringList> rows;
        for (const QString &c : cells)
            rows << QStringList{QStringLiteral("Иванов"), c};
        const QString path = PrintListTable(QStringLiteral("Абитуриенты"), {QStringLiteral("Фамилия"), QStringLiteral("Дата")}, rows);
        QVERIFY(!path.isEmpty());
        Workbook book;
        QVERIFY(book.Open(path));
        const Worksheet &ws = book.ActiveSheet();
        const int row = rowWith(ws, 2, QStringLiteral("Дата"));
        QVERIFY(row > 0);
        QStringList seen;
        for (int i = 0; i < cells.size(); ++i) {
            const int r = row + 1 + i;
            const CellValue v = ws.Value(r, 2);
            const char *kind = v.kind == CellKind::Date ? "date " : ws.Text(r, 2).isEmpty() ? "blank " : "text ";
            seen << QString::fromLatin1(kind) + ws.Format(r, 2).numberFormat;
            QCOMPARE(ws.Text(r, 2), cells.at(i));
            if (v.kind == CellKind::Date) {
                QCOMPARE(ws.Format(r, 2).horizontalAlignment, int(xlHAlignCenter));
                const double date = TextWidthUnits(cells.at(i));
                QVERIFY2(ws.ColumnWidth(2) >= date + 2,
                         qPrintable(QStringLiteral("%1 wide, the date %2").arg(ws.ColumnWidth(2)).arg(date)));
            }
        }
        QCOMPARE(seen, looks);
    }

    // The forms of one applicant write their days as dates, as the list prints and journals do:
    // a labelled day beside its label, a table's days under its heading "Дата".
    void formDates_data()
    {
        QTest::addColumn<int>("member");
        QTest::addColumn<QStringList>("labels"); // each: the day in the first cell right of it
        QTest::addColumn<int>("tables");         // headings "Дата" with a day under them
        QTest::newRow("card") << int(PrintMember::Kartochka) << QStringList{"Дата регистрации:", "Дата рождения:"} << 2;
        QTest::newRow("receipt") << int(PrintMember::Raspiska) << QStringList{} << 1;
        QTest::newRow("individual sheet") << int(PrintMember::IndVedomost) << QStringList{} << 1;
    }
    void formDates()
    {
        QFETCH(int, member);
        QFETCH(QStringList, labels);
        QFETCH(int, tables);
        ScriptedMessages msgs;
        Workbook book;
        QVERIFY(book.Open(RunPrintMember(PrintMember(member), {3, 1, 0})));
        const Worksheet &ws = book.ActiveSheet();
        auto isDay = [&](int r, int c) {
            return ws.Value(r, c).kind == CellKind::Date && ws.Format(r, c).numberFormat.endsWith(QStringLiteral("dd.mm.yyyy"));
        };
        int headings = 0, days = 0;
        for (int r = 1; r <= ws.LastRow(); ++r)
            for (int c = 1; c <= ws.LastColumn(); ++c) {
                const QString t = ws.Text(r, c);
                if (t == QStringLiteral("Дата")) {
                    ++headings;
                    QVERIFY2(isDay(r + 1, c), qPrintable(QStringLiteral("under «Дата» at %1:%2: %3").arg(r).arg(c).arg(ws.Text(r + 1, c))));
                }
                if (labels.contains(t)) {
                    int v = c + 1;
                    while (v < ws.LastColumn() && ws.Text(r, v).isEmpty())
                        ++v;
                    QVERIFY2(isDay(r, v), qPrintable(t + QStringLiteral(" ") + ws.Text(r, v)));
                    ++days;
                }
            }
        QCOMPARE(headings, tables);
        QCOMPARE(days, int(labels.size()));
    }

    // The card writes the certificate average as a number with two decimals, as every printout does,
    // and an exam's grade as the number it is, as the individual sheet does.
    void cardFigures_data()
    {
        QTest::addColumn<QVariant>("average");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << QVariant(3) << "3,00";
        QTest::newRow("two decimals") << QVariant(3.47) << "3,47";
        QTest::newRow("a half up, as a spreadsheet rounds") << QVariant(369.0 / 8) << "46,13";
        QTest::newRow("one decimal") << QVariant(4.6) << "4,60";
    }
    void cardFigures()
    {
        QFETCH(QVariant, average);
        QFETCH(QString, shown);
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET SrBall = ? WHERE ID = 1"), {average}));
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Exam SET Ocenka = '4' WHERE ID = 1")));
        ScriptedMessages msgs;
        const QString path = RunPrintMember(PrintMember::Kartochka, {3, 1, 0});
        Workbook book;
        QVERIFY(book.Open(path));
        const Worksheet &ws = book.ActiveSheet();
        int line = 0, grade = 0, gradeCol = 0;
        for (int r = 1; r <= ws.LastRow(); ++r)
            for (int c = 1; c <= ws.LastColumn(); ++c) {
                if (ws.Text(r, c) == QStringLiteral("Средний балл аттестата:"))
                    line = r;
                if (ws.Text(r, c) == QStringLiteral("Оценка") && !grade) {
                    grade = r + 1;
                    gradeCol = c;
                }
            }
        QVERIFY(line > 0 && grade > 0);
        QCOMPARE(ws.Value(line, 4).kind, CellKind::Number);
        QCOMPARE(QString::number(ws.Value(line, 4).number, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')), shown);
        QCOMPARE(ws.Value(line, 4).number, QString(shown).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
        QCOMPARE(ws.Format(line, 4).numberFormat, QStringLiteral("0.00"));
        // Where the card's other values stand, at the left, not at the far edge as a figure.
        QCOMPARE(ws.Format(line, 4).horizontalAlignment, int(xlHAlignLeft));
        QCOMPARE(ws.Value(grade, gradeCol).kind, CellKind::Number);
        QCOMPARE(ws.Value(grade, gradeCol).number, 4.0);
        QCOMPARE(ws.Format(grade, gradeCol).horizontalAlignment, int(xlHAlignRight));
    }

    // The certificates' points in one format on every card, whoever's they are: whole points
    // print as "72,0" as halves print "65,5", the column's cells right-aligned.
    void cardPointsInOneFormat_data()
    {
        QTest::addColumn<QString>("points"); // the applicant's certificates'
        QTest::newRow("whole points") << "72, 65, 100";
        QTest::newRow("a half among them") << "72, 65.5, 100";
    }
    void cardPointsInOneFormat()
    {
        QFETCH(QString, points);
        const QStringList each = points.split(QStringLiteral(", "));
        for (int i = 0; i < each.size(); ++i)
            QVERIFY(TestSql::run(QStringLiteral("UPDATE Svid SET point = ? WHERE ID = ?"), {each.at(i).toDouble(), i + 1}));
        ScriptedMessages msgs;
        Workbook book;
        QVERIFY(book.Open(RunPrintMember(PrintMember::Kartochka, {3, 1, 0})));
        const Worksheet &ws = book.ActiveSheet();
        int head = 0, col = 0;
        for (int r = 1; r <= ws.LastRow() && !head; ++r)
            for (int c = 1; c <= ws.LastColumn() && !head; ++c)
                if (ws.Text(r, c) == QStringLiteral("Балл")) {
                    head = r;
                    col = c;
                }
        QVERIFY(head > 0);
        for (int r = head + 1; r <= head + int(each.size()); ++r) {
            QCOMPARE(ws.Value(r, col).kind, CellKind::Number);
            QCOMPARE(ws.Format(r, col).numberFormat, QStringLiteral("0.0#_)"));
            QCOMPARE(ws.Format(r, col).horizontalAlignment, int(xlHAlignRight));
        }
    }

    // A certificate of a state exam takes one line on the card, its row one line high.
    void cardCertificatesOnOneLine()
    {
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Svid SET num = '77-00123451', seria = NULL, date = '2026-06-15'")));
        ScriptedMessages msgs;
        Workbook book;
        QVERIFY(book.Open(RunPrintMember(PrintMember::Kartochka, {3, 1, 0})));
        const Worksheet &ws = book.ActiveSheet();
        int rows = 0;
        for (int r = 1; r <= ws.LastRow(); ++r)
            for (int c = 1; c <= ws.LastColumn(); ++c)
                if (ws.Text(r, c) == QStringLiteral("Номер: 77-00123451 дата выдачи: 15.06.2026")) {
                    ++rows;
                    QCOMPARE(ws.RowHeight(r), 0.0);
                }
        QCOMPARE(rows, 3);
        QVERIFY(ws.RowsOffTheirText().empty());
    }

    // The card's education line says what is known of it, without a comma before nothing.
    void cardEducationAsKnown_data()
    {
        QTest::addColumn<QVariant>("level");
        QTest::addColumn<QVariant>("year");
        QTest::addColumn<QString>("shown");
        QTest::newRow("level and year") << QVariant(1) << QVariant(2010) << "Среднее (полное) общее образование, 2010";
        QTest::newRow("no level") << QVariant() << QVariant(2010) << "2010";
        QTest::newRow("no year") << QVariant(1) << QVariant() << "Среднее (полное) общее образование";
        QTest::newRow("neither") << QVariant() << QVariant() << " ";
    }
    void cardEducationAsKnown()
    {
        QFETCH(QVariant, level);
        QFETCH(QVariant, year);
        QFETCH(QString, shown);
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET idBZ = ?, yearBZ = ? WHERE ID = 1"), {level, year}));
        ScriptedMessages msgs;
        Workbook book;
        QVERIFY(book.Open(RunPrintMember(PrintMember::Kartochka, {3, 1, 0})));
        const Worksheet &ws = book.ActiveSheet();
        const int row = rowWith(ws, 1, QStringLiteral("Образование:"));
        QVERIFY(row > 0);
        QCOMPARE(ws.Text(row, 4), shown);
    }

    // The card's lines are as high as the lines their values take: one line for one, with no
    // blank band under it.
    void cardRowsAsHighAsTheirLines_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("lines");
        QTest::newRow("an address of one line") << "Адрес проживания:" << "Adr"
                                                << "г. Тверь, пр-т Чайковского, д. 28/2, кв. 115, подъезд 3" << 1;
        QTest::newRow("an address of two lines")
            << "Адрес проживания:" << "Adr"
            << "170100, Тверская область, г. Тверь, Заволжский район, пр-т Чайковского, д. 28/2, корпус 3, кв. 115" << 2;
        QTest::newRow("phones of one line") << "Телефон, эл. почта:" << "Tel" << "+7 (912) 345-67-89, +7 (4822) 34-24-52 (дом.)" << 1;
        QTest::newRow("a mother of one line") << "Мать:" << "MomFIO" << "Константинопольская Александра Вячеславовна" << 1;
    }
    void cardRowsAsHighAsTheirLines()
    {
        QFETCH(QString, label);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, lines);
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET %1 = ? WHERE ID = 1").arg(field), {value})); // a column of the test's own
        ScriptedMessages msgs;
        Workbook book;
        QVERIFY(book.Open(RunPrintMember(PrintMember::Kartochka, {3, 1, 0})));
        const Worksheet &ws = book.ActiveSheet();
        const int row = rowWith(ws, 1, label);
        QVERIFY(row > 0);
        QVERIFY(ws.Text(row, 4).contains(value));
        if (lines == 1)
            QCOMPARE(ws.RowHeight(row), 0.0);
        else
            QVERIFY2(ws.RowHeight(row) >= lines * 11 * 1.15 && ws.RowHeight(row) <= lines * 11 * 1.25 + 4,
                     qPrintable(QString::number(ws.RowHeight(row))));
    }

    // Every printout that numbers its pages has room for the number: its footer stands inside
    // a bottom margin wider than the footer's distance by its line, which LibreOffice gives it;
    // the pagination counts the line where a sheet's margin leaves it no room.
    void pageNumbersHaveRoom()
    {
        // What the templates' page set-up says, as an independent reader reads it.
        const QString read = QStringLiteral(
            "import glob, os, sys, openpyxl\n"
            "for f in sorted(glob.glob(os.path.join(sys.argv[1], '*.xltx'))):\n"
            "    ws = openpyxl.load_workbook(f).active\n"
            "    m = ws.page_margins\n"
            "    print('%s|%s|%s|%s|%s' % (os.path.basename(f), m.top, m.bottom, m.footer, ws.oddFooter.right.text or ''))\n");
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), read, QStringLiteral(TEMPLATES_DIR)});
        QVERIFY(p.waitForFinished(120000));
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        int numbered = 0;
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char('|'));
            QCOMPARE(f.size(), 5);
            if (!f.at(4).contains(QStringLiteral("&P")))
                continue;
            ++numbered;
            QCOMPARE(f.at(4), QStringLiteral("Стр. &P из &N"));
            // A line of 11 points and the gap to the rows above it, in inches.
            QVERIFY2(f.at(2).toDouble() - f.at(3).toDouble() >= (11 * 1.15 + 7) / 72, qPrintable(line));
            Workbook book;
            QVERIFY(book.Add(QDir(QStringLiteral(TEMPLATES_DIR)).filePath(f.at(0))));
            const Worksheet &ws = book.ActiveSheet();
            const double a4 = ws.Page().landscape ? 595.3 : 841.9;
            QVERIFY2(std::abs(ws.PageHeightPoints(ws.Page().landscape) - (a4 - (f.at(1).toDouble() + f.at(2).toDouble()) * 72)) < 0.01,
                     qPrintable(line));
        }
        QVERIFY2(numbered >= 20, qPrintable(lines.join(QLatin1Char('\n'))));
        // A sheet whose footer stands at its bottom margin's edge: the rows end above its line.
        QTemporaryDir dir;
        const QString tight = dir.filePath(QStringLiteral("tight.xlsx"));
        const QString make = QStringLiteral(
            "import sys, openpyxl\n"
            "wb = openpyxl.Workbook(); ws = wb.active; ws['A1'] = 1\n"
            "ws.page_margins.top = ws.page_margins.bottom = ws.page_margins.footer = 0.5\n"
            "ws.oddFooter.right.text = 'Стр. &P из &N'\n"
            "wb.save(sys.argv[1])\n");
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), make, tight});
        QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
        Workbook book;
        QVERIFY(book.Open(tight));
        QCOMPARE(book.ActiveSheet().PageHeightPoints(false), 841.9 - 36 - (36 + 11 * 1.15 + 7));
    }

    // The card says of each document what the office holds: an original handed back is said
    // to be handed back; an applicant who sat no exam gets a line saying so, not an empty table.
    void cardSaysWhatIsHeld()
    {
        QVERIFY(TestSql::run(QStringLiteral("UPDATE SdDoc SET Copy = 0, Vidan = 1 WHERE ID = 1")));
        QVERIFY(TestSql::run(QStringLiteral("UPDATE SdDoc SET Copy = 1, Vidan = 1 WHERE ID = 3")));
        QVERIFY(TestSql::run(QStringLiteral("DELETE FROM Exam WHERE idAb = 1")));
        ScriptedMessages msgs;
        Workbook book;
        QVERIFY(book.Open(RunPrintMember(PrintMember::Kartochka, {3, 1, 0})));
        const Worksheet &ws = book.ActiveSheet();
        const int documents = rowWith(ws, 1, QStringLiteral("Документы"));
        QVERIFY(documents > 0);
        QStringList kinds; // a page may break the table, its heading copied atop the next
        for (int r = documents + 2; r <= ws.LastRow() && !ws.Text(r, 1).isEmpty(); ++r)
            if (const QString kind = ws.Text(r, ws.ValueColumns(r).last()); kind != QStringLiteral("Документы") && kind != QStringLiteral("Вид"))
                kinds << kind;
        QCOMPARE(kinds, (QStringList{QStringLiteral("подлинник, выдан"), QStringLiteral("подлинник"), QStringLiteral("копия, выдана")}));
        const int tests = rowWith(ws, 1, QStringLiteral("Вступительные испытания"));
        QVERIFY(tests > 0);
        QCOMPARE(ws.Text(tests + 1, 1), QStringLiteral("Вступительных испытаний в экзаменационных ведомостях нет."));
        int headings = 0; // the certificates' table alone
        for (int r = 1; r <= ws.LastRow(); ++r)
            headings += ws.Text(r, 1) == QStringLiteral("Предмет") ? 1 : 0;
        QCOMPARE(headings, 1);
    }

    // Phones and an e-mail too long to be drawn at a readable size on one line wrap instead,
    // each number whole on its line; a short line stays one line.
    void cardPhonesReadable_data()
    {
        QTest::addColumn<QString>("phones");
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("lines");
        QTest::newRow("two phones") << "+7 (912) 345-67-89, +7 (4822) 34-24-52 (дом.)" << "" << 1;
        QTest::newRow("three phones and a long e-mail")
            << "+7 (912) 345-67-89, +7 (4822) 34-24-52 (дом.), +7 (920) 158-44-07 (раб.)"
            << "konstantinopolskaya.aleksandra-maria@tverskoy-universitet.example.ru" << 3;
    }
    void cardPhonesReadable()
    {
        QFETCH(QString, phones);
        QFETCH(QString, email);
        QFETCH(int, lines);
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET Tel = ?, email = ? WHERE ID = 1"), {phones, email}));
        ScriptedMessages msgs;
        Workbook book;
        QVERIFY(book.Open(RunPrintMember(PrintMember::Kartochka, {3, 1, 0})));
        const Worksheet &ws = book.ActiveSheet();
        const int row = rowWith(ws, 1, QStringLiteral("Телефон, эл. почта:"));
        QVERIFY(row > 0);
        const QString text = ws.Text(row, 4);
        QCOMPARE(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                 QStringList({phones, email}).filter(QRegularExpression(QStringLiteral("\\S"))).join(QStringLiteral(", ")));
        QCOMPARE(text.count(QLatin1Char('\n')) + 1, lines);
        QCOMPARE(ws.Format(row, 4).shrinkToFit, lines == 1);
        QCOMPARE(ws.Format(row, 4).wrapText, lines > 1);
        if (lines > 1)
            QVERIFY2(ws.RowHeight(row) >= lines * 11 * 1.15, qPrintable(QString::number(ws.RowHeight(row))));
    }

    // However many applications and documents push the card's tables down, a table's caption
    // and heading print on the page of its first row, never alone at a page's foot.
    void cardKeepsHeadingsWithRows()
    {
        const QStringList captions{QStringLiteral("Направления подготовки (по приоритету)"),
                                   QStringLiteral("Результаты ЕГЭ и олимпиад"), QStringLiteral("Вступительные испытания"),
                                   QStringLiteral("Документы")};
        int footed = 0;
        for (int extra = 0; extra < 24; ++extra) {
            if (extra > 0) {
                QVERIFY(TestSql::run(QStringLiteral("INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep)"
                                                    " VALUES (?, 1, 1, 2, 1, 1)"),
                                     {10 + extra}));
                QVERIFY(TestSql::run(QStringLiteral("INSERT INTO SdDoc (idAb, idDoc, sDoc, nDoc) VALUES (1, 3, NULL, ?)"),
                                     {QString::number(1000 + extra)}));
            }
            ScriptedMessages msgs;
            const QString path = RunPrintMember(PrintMember::Kartochka, {3, 1, 0});
            const ReadBack rb = ReadBack::of(path);
            QVERIFY(rb.ok);
            Workbook book;
            QVERIFY(book.Open(path));
            const Worksheet &ws = book.ActiveSheet();
            // The pages as the paper takes them: a row that no longer fits starts one, as
            // does a break put in.
            const double paper = ws.PageHeightPoints(ws.Page().landscape) * 100.0 / std::max(1, ws.PrintScale());
            QHash<int, int> pageOf;
            int page = 1;
            double used = 0;
            for (int r = 1; r <= ws.LastRow(); ++r) {
                const double h = ws.RowHeight(r) > 0 ? ws.RowHeight(r) : 15.0;
                if (rb.breaks.contains(r) || (used > 0 && used + h > paper)) {
                    ++page;
                    used = 0;
                }
                used += h;
                pageOf.insert(r, page);
            }
            for (int r = 1; r <= ws.LastRow(); ++r)
                if (captions.contains(ws.Text(r, 1))) {
                    const int firstRow = ws.Text(r + 2, 1).isEmpty() ? r + 1 : r + 2;
                    if (pageOf.value(r) != pageOf.value(firstRow))
                        ++footed;
                    QVERIFY2(pageOf.value(r) == pageOf.value(firstRow),
                             qPrintable(QStringLiteral("%1 more: «%2» on page %3, its first row on %4")
                                            .arg(extra).arg(ws.Text(r, 1)).arg(pageOf.value(r)).arg(pageOf.value(firstRow))));
                }
        }
        QCOMPARE(footed, 0);
    }

    // A list's phones print as typed and readable: a cell a little too narrow drawn smaller on
    // one line, three numbers wrapped between them rather than drawn at a few points.
    void listPhonesAsTyped_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::newRow("one number") << QStringLiteral("+7 (912) 345-67-89");
        QTest::newRow("three numbers, wider than the column") << QStringLiteral("+7 (912) 345-67-89, 8-910-000-00-00 (моб.), 34-24-52 (дом.)");
    }
    void listPhonesAsTyped()
    {
        QFETCH(QString, phone);
        ScriptedMessages msgs;
        const QString path = PrintListTable(QStringLiteral("Абитуриенты"), {QStringLiteral("Фамилия"), QStringLiteral("Телефон")},
                                            {{QStringLiteral("Иванов"), phone}, {QStringLiteral("Петров"), QString()}});
        Workbook book;
        QVERIFY(book.Open(path));
        const Worksheet &ws = book.ActiveSheet();
        const int row = rowWith(ws, 1, QStringLiteral("Иванов"));
        QVERIFY(row > 0);
        const QString unreadable = PhoneCellUnreadable(ws, row, 2, phone);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable));
        QCOMPARE(ReadBack::of(path).cell(row, 2), ws.Text(row, 2));
    }

    void listTable()
    {
        ScriptedMessages msgs;
        const QString path = PrintListTable(QStringLiteral("Справочник \"Факультеты\""), {QStringLiteral("Название")},
                                            {{QStringLiteral("Экономический")}, {QStringLiteral("Юридический")}});
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Справочник _Факультеты_.xlsx"));
        const QString text = joined(ReadBack::of(path));
        QVERIFY(text.contains(QStringLiteral("Экономический")));
        QVERIFY(text.contains(QStringLiteral("Юридический")));
        // The count is a number under the date, and the list ends with its last row: no page
        // of headings alone with the count after it.
        Workbook book;
        QVERIFY(book.Open(path));
        const Worksheet &ws = book.ActiveSheet();
        QCOMPARE(ws.Text(ws.LastRow(), 1), QStringLiteral("Юридический"));
        int counts = 0;
        for (int r = 1; r <= ws.LastRow(); ++r)
            if (ws.Value(r, 1).kind == CellKind::Number) {
                ++counts;
                QCOMPARE(ws.Value(r, 1).number, 2.0);
                QCOMPARE(ws.Format(r, 1).numberFormat, QStringLiteral("\"Всего строк: \"0"));
            }
        QCOMPARE(counts, 1);
    }
};

QTEST_GUILESS_MAIN(TestPrintCommands)
#include "tst_printcommands.moc"
