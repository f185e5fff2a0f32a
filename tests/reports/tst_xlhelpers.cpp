// Printouts: the first free file name, the folder they go to, the missing-template question,
// the end of a printout, the templates the build makes, column sets and crosstabs.

#include "common/hiddenwrites.h"
#include "common/scriptedmessages.h"
#include "common/smalldisk.h"
#include "common/testdb.h"
#include "platform/docx.h"
#include "platform/status.h"
#include "readback.h"
#include "reports/common/pagebreaks.h"
#include "reports/common/printout.h"
#include "reports/common/xlhelpers.h"
#include "reports/journals/printlists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestXlHelpers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FailOnHiddenCellWrites();
        QVERIFY(m_dir.emplace().isValid());
        SetPrintoutProgramDir(m_dir->path());
        SetTemplatesDir(QStringLiteral(TEMPLATES_DIR));
        m_shown.clear();
        SetWorkbookOpener([this](const QString &path) { m_shown << path; return true; });
        // A form not saved is shown from the temporary folder: this test's own, not /tmp.
        m_temp = QDir(m_dir->path()).filePath(QStringLiteral("temp"));
        QVERIFY(QDir().mkpath(m_temp));
        m_oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temp));
    }
    void cleanup()
    {
        if (m_oldTemp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTemp);
        SetPrintoutProgramDir({});
        SetTemplatesDir({});
        SetWorkbookOpener({});
        m_dir.reset();
    }

    void freeNames()
    {
        QDir(m_dir->path()).mkdir(QStringLiteral("Документы"));
        const QString docs = PrintoutDir();
        QCOMPARE(docs, QDir(m_dir->path()).filePath(QStringLiteral("Документы")));
        const QString base = QStringLiteral("Журнал регистрации в 2012 - 2013 учебном году");
        QCOMPARE(QFileInfo(FreePrintoutPath(docs, base)).fileName(), base + QStringLiteral(".xlsx"));
        QFile(QDir(docs).filePath(base + QStringLiteral(".xlsx"))).open(QIODevice::WriteOnly);
        QCOMPARE(QFileInfo(FreePrintoutPath(docs, base)).fileName(), base + QStringLiteral(" (1).xlsx"));
        QFile(QDir(docs).filePath(base + QStringLiteral(" (1).xlsx"))).open(QIODevice::WriteOnly);
        QCOMPARE(QFileInfo(FreePrintoutPath(docs, base)).fileName(), base + QStringLiteral(" (2).xlsx"));
    }

    void withoutDocumentsFolderTheProgramFolderIsUsed()
    {
        QCOMPARE(PrintoutDir(), m_dir->path());
    }

    void texts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("asDate");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << false << QString();
        QTest::newRow("line break") << QVariant(QStringLiteral("ГОУ ВПО\r\n\"Университет\"")) << false
                                    << QStringLiteral("ГОУ ВПО \"Университет\"");
        QTest::newRow("date") << QVariant(QStringLiteral("2012-06-20")) << true << QStringLiteral("20.06.2012");
        QTest::newRow("date and time") << QVariant(QStringLiteral("2012-06-20 09:05:00")) << true
                                       << QStringLiteral("20.06.2012 9:05:00");
        QTest::newRow("decimal") << QVariant(4.5) << false << QStringLiteral("4,5");
    }
    void texts()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, asDate);
        QFETCH(QString, text);
        QCOMPARE(PrintText(value, asDate), text);
        QCOMPARE(AcademicYearText(2012), QStringLiteral("в 2012 - 2013 учебном году"));
    }

    void missingTemplateAsksAndNoEnds()
    {
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::No);
        Workbook book;
        const QString path = QDir(m_dir->path()).filePath(QStringLiteral("нет.xltx"));
        QVERIFY(!StartPrintout(book, path, MissingTemplateQuestion(QStringLiteral("Журнал регистрации"), path)));
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.shown().first().icon, MsgIcon::Warning);
        QCOMPARE(msgs.shown().first().defaultButton, MsgAnswer::No);
        QVERIFY(msgs.last().startsWith(QStringLiteral("Шаблон Журнал регистрации не найден! Он должен находиться в файле: ")));
        QVERIFY(msgs.last().endsWith(QStringLiteral("нет.xltx. Выполнить печать без шаблона?")));
        QVERIFY(!book.IsOpen());

        msgs.answer(MsgAnswer::Yes);
        QVERIFY(StartPrintout(book, path, QStringLiteral("?")));
        QVERIFY(book.IsOpen());
    }

    // Saved: the status and the message name the file, the desktop shows it. Not saved
    // (the folder is a file): the other words, nothing shown.
    void finishReportsTheTruth()
    {
        ScriptedMessages msgs;
        Workbook book;
        book.AddBlank();
        book.ActiveSheet().SetText(1, 1, QStringLiteral("проба"));
        const QString saved = FinishPrintout(book, QStringLiteral("Отчет"), {QStringLiteral("Печатная форма отчета")});
        QCOMPARE(QFileInfo(saved).fileName(), QStringLiteral("Отчет.xlsx"));
        QCOMPARE(QFileInfo(saved).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                     | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(msgs.last(), QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"Отчет.xlsx\" в папке \"")
                                  + QDir::toNativeSeparators(m_dir->path()) + QStringLiteral("\"."));
        QCOMPARE(CurrentStatusText(), QStringLiteral("Печатная форма отчета выполнена."));
        QCOMPARE(m_shown, QStringList{saved});

        // No program opens it: that is said, and the folder opens instead when asked.
        m_shown.clear();
        SetWorkbookOpener([this](const QString &path) {
            m_shown << path;
            return QFileInfo(path).isDir();
        });
        msgs.answer(MsgAnswer::Yes);
        const QString second = FinishPrintout(book, QStringLiteral("Отчет"), {QStringLiteral("Печатная форма отчета")});
        QVERIFY(msgs.last().startsWith(QStringLiteral("Не удалось открыть файл \"Отчет (1).xlsx\"")));
        QVERIFY(msgs.last().contains(QDir::toNativeSeparators(m_dir->path())));
        QCOMPARE(m_shown, (QStringList{second, QFileInfo(second).absolutePath()}));

        SetPrintoutProgramDir(QDir(m_dir->path()).filePath(QStringLiteral("нет такой папки")));
        m_shown.clear();
        QVERIFY(FinishPrintout(book, QStringLiteral("Отчет"), {QStringLiteral("Печатная форма отчета")}).isEmpty());
        const QString missing = QDir(m_dir->path()).filePath(QStringLiteral("нет такой папки"));
        QCOMPARE(msgs.last(), QStringLiteral("Печатная форма отчета выполнена, но не сохранена в файле \"Отчет.xlsx\" в папке "
                                             "\"%1\". Не удалось сохранить книгу «Отчет.xlsx»: папка «%1» не найдена.")
                                  .arg(missing));
        QCOMPARE(msgs.shown().last().icon, MsgIcon::Warning);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Печатная форма отчета выполнена, но не сохранена."));
        QVERIFY(m_shown.isEmpty());
    }

    // A full disk: the message gives the reason the workbook layer found.
    void notSavedSaysWhy()
    {
        SmallDisk disk(256);
        if (!disk.ok())
            QSKIP("a small disk of its own needs root (mount)");
        QVERIFY(disk.fill());
        SetPrintoutProgramDir(disk.filePath(QString()));
        ScriptedMessages msgs;
        Workbook book;
        book.AddBlank();
        book.ActiveSheet().SetText(1, 1, QStringLiteral("проба"));
        QVERIFY(FinishPrintout(book, QStringLiteral("Отчет"), {QStringLiteral("Печатная форма отчета")}).isEmpty());
        const QString folder = QFileInfo(disk.filePath(QStringLiteral("x"))).absolutePath();
        QVERIFY2(msgs.last().startsWith(QStringLiteral("Печатная форма отчета выполнена, но не сохранена в файле \"Отчет.xlsx\" "
                                                       "в папке \"%1\". ").arg(folder)),
                 qPrintable(msgs.last()));
        QVERIFY2(msgs.last().endsWith(QStringLiteral(": на диске не хватает места.")), qPrintable(msgs.last()));

        // A document of the word processor (the exam list) says its reason as well.
        DocxDocument doc;
        doc.AddParagraph(QString(20000, QLatin1Char('x')));
        QVERIFY(FinishFilePrintout(QStringLiteral("Экзаменационный лист №1"), QStringLiteral(".docx"),
                                   [&](const QString &path, QString *why) { return doc.Save(path, why); },
                                   {QStringLiteral("Печатная форма экзаменационного листа")})
                    .isEmpty());
        QVERIFY2(msgs.last().startsWith(QStringLiteral("Печатная форма экзаменационного листа выполнена, но не сохранена в файле "
                                                       "\"Экзаменационный лист №1.docx\" в папке \"%1\". ").arg(folder)),
                 qPrintable(msgs.last()));
        QVERIFY2(msgs.last().endsWith(QStringLiteral(": на диске не хватает места.")), qPrintable(msgs.last()));
        QCOMPARE(msgs.shown().last().icon, MsgIcon::Warning);
        QVERIFY(!m_shown.isEmpty());
        QCOMPARE(m_shown.last(), QDir(m_temp).filePath(QStringLiteral("Экзаменационный лист №1.docx")));
    }

    // Every template the build makes opens as a template and reads back with its headings
    // and its A4 page set-up with repeated heading rows.
    void templatesOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("text");
        QTest::newRow("registration") << "Журнал регистрации" << 10 << 2 << "Фамилия";
        QTest::newRow("registration, all") << "Журнал регистрации_все спец" << 9 << 2 << "Направление подготовки (специальность)";
        QTest::newRow("documents") << "Журнал учета документов" << 3 << 1 << "ЖУРНАЛ УЧЕТА ДОКУМЕНТОВ";
        QTest::newRow("documents, detailed") << "Журнал учета документов_подробно" << 3 << 1 << "ЖУРНАЛ УЧЕТА ДОКУМЕНТОВ";
        QTest::newRow("plan, exams") << "План приема и вступит испытания ВПО" << 10 << 10 << "Вступительные испытания";
        QTest::newRow("plan") << "План приема ВПО" << 10 << 8 << "Количество мест";
        QTest::newRow("applications") << "Количество заявлений и конкурс" << 4 << 1 << "КОЛИЧЕСТВО ЗАЯВЛЕНИЙ И КОНКУРС";
        QTest::newRow("certificates") << "Отчет по свидетельствам ЕГЭ" << 4 << 1 << "ОТЧЕТ ПО СВИДЕТЕЛЬСТВАМ ЕГЭ";
        QTest::newRow("tests") << "Результаты вступительных испытаний" << 4 << 1 << "РЕЗУЛЬТАТЫ ВСТУПИТЕЛЬНЫХ ИСПЫТАНИЙ";
        QTest::newRow("results") << "Итоги приема" << 4 << 1 << "ИТОГИ ПРИЕМА";
        QTest::newRow("rating") << "Рейтинг по аттестату" << 4 << 1 << "РЕЙТИНГ ПО СРЕДНЕМУ БАЛЛУ АТТЕСТАТА";
        QTest::newRow("sex") << "Отчет по половому признаку" << 4 << 1 << "СОСТАВ ПОСТУПАЮЩИХ ПО ПОЛУ";
        QTest::newRow("age") << "Отчет по возрастному признаку" << 4 << 1 << "СОСТАВ ПОСТУПАЮЩИХ ПО ВОЗРАСТУ";
    }
    void templatesOpen()
    {
        QFETCH(QString, name);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, text);
        Workbook book;
        QVERIFY2(book.Add(TemplatePath(name)), qPrintable(book.LastError().description));
        QCOMPARE(book.ActiveSheet().Text(row, col), text);
        book.ActiveSheet().SetText(2, 1, QStringLiteral("Институт"));
        const QString out = QDir(m_dir->path()).filePath(QStringLiteral("t.xlsx"));
        QVERIFY(book.SaveAs(out));
        const ReadBack rb = ReadBack::of(out);
        QVERIFY(rb.ok);
        QCOMPARE(rb.cell(row, col), text);
        QCOMPARE(rb.cell(2, 1), QStringLiteral("Институт"));
        QCOMPARE(rb.paper, QStringLiteral("9"));
        QVERIFY(!rb.titles.isEmpty());
    }

    // Header columns map to entries before the pivot, its members, then the later entries.
    void columnSetMapping()
    {
        LvColumnSet set;
        for (int i = 0; i < 5; ++i)
            set.entries << LvEntry{QStringLiteral("e%1").arg(i), QStringLiteral("f%1").arg(i), double(i), 100 * i, 0, SortKind::Text};
        set.pivotPos = 2;
        set.pivot << LvEntry{QStringLiteral("p0"), {}, 8, 300} << LvEntry{QStringLiteral("p1"), {}, 8, 300};
        QCOMPARE(set.columnCount(), 6);
        QCOMPARE(set.column(1)->caption, QStringLiteral("e0"));
        QCOMPARE(set.column(2)->caption, QStringLiteral("e1"));
        QCOMPARE(set.column(3)->caption, QStringLiteral("p0"));
        QCOMPARE(set.column(4)->caption, QStringLiteral("p1"));
        QCOMPARE(set.column(5)->caption, QStringLiteral("e3"));
        QCOMPARE(set.column(6)->caption, QStringLiteral("e4"));
        QVERIFY(!set.column(7));
        // 2400 twips wide: e0 0, e1 2400/1, p 300 each, e3 800, e4 600 -> minimum 400.
        QCOMPARE(LvWidthsTwips(set, 2400), (QList<int>{0, 2400, 300, 300, 800, 600}));
        // Narrowing stops at the minimums.
        QCOMPARE(LvWidthsTwips(set, 240), (QList<int>{0, 240, 300, 300, 300, 400}));
    }

    void toolTips()
    {
        LvColumnSet set;
        set.entries << LvEntry{} << LvEntry{QStringLiteral("Рег"), QStringLiteral("RegN")}
                    << LvEntry{QStringLiteral("Фамилия"), QStringLiteral("Fam")} << LvEntry{QStringLiteral("Имя"), QStringLiteral("Name")}
                    << LvEntry{QStringLiteral("Отчество"), QStringLiteral("Otch")} << LvEntry{}
                    << LvEntry{QStringLiteral("Зачислен"), QStringLiteral("OtlT")} << LvEntry{QStringLiteral("Пусто"), {}};
        set.pivotPos = 5;
        LvEntry passport, certificate;
        passport.caption = QStringLiteral("Паспорт");
        certificate.caption = QStringLiteral("Аттестат");
        set.pivot << passport << certificate;
        const QStringList row{QString(), QStringLiteral("12"), QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович"),
                              QStringLiteral(" 45 01 123456"), QStringLiteral(" "), QStringLiteral("Нет"), QString()};
        QCOMPARE(LvCellToolTip(set, row, 6), QStringLiteral("Иванов Иван Иванович, Паспорт"));
        QCOMPARE(LvCellToolTip(set, row, 7), QString()); // empty document cell
        QCOMPARE(LvCellToolTip(set, row, 8), QStringLiteral("Иванов Иван Иванович"));
        QCOMPARE(LvCellToolTip(set, row, 9), QString()); // no field
        QCOMPARE(LvCellToolTip(set, row, 3), QString()); // before entry 5
        const QStringList zero{QString(), QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                               QStringLiteral(" 0"), QStringLiteral(" 3")};
        QCOMPARE(LvCellToolTip(set, zero, 6), QString());
        QCOMPARE(LvCellToolTip(set, zero, 7), QStringLiteral("a b c, Аттестат"));
    }

    // A template kept in the older format is found like the forms find theirs; a missing
    // one is named with the extension the build makes.
    void templatesInEveryFormat()
    {
        QTemporaryDir dir;
        SetTemplatesDir(dir.path());
        QCOMPARE(QFileInfo(TemplatePath(QStringLiteral("Журнал регистрации"))).fileName(),
                 QStringLiteral("Журнал регистрации.xltx"));
        QVERIFY(QFile::copy(QStringLiteral(TEMPLATES_DIR "/Журнал регистрации.xltx"), dir.filePath(QStringLiteral("Журнал регистрации.xlt"))));
        QCOMPARE(TemplatePath(QStringLiteral("Журнал регистрации")), dir.filePath(QStringLiteral("Журнал регистрации.xlt")));
        SetTemplatesDir(QStringLiteral(TEMPLATES_DIR));
    }

    // Of several values for one cell the lowest order stands, whatever order they came in;
    // columns come ascending without regard to case, rows in the order they first came.
    void crosstab()
    {
        Crosstab t;
        t.add(7, QStringLiteral("паспорт"), 30, QStringLiteral("B"));
        t.add(7, QStringLiteral("Аттестат"), 12, QStringLiteral("att"));
        t.add(3, QStringLiteral("паспорт"), 5, QStringLiteral("X"));
        t.add(7, QStringLiteral("паспорт"), 10, QStringLiteral("A"));
        t.add(7, QStringLiteral("паспорт"), 20, QStringLiteral("C"));
        t.add(3, QStringLiteral("Медсправка"), 4, QStringLiteral("+"));
        t.add(3, QStringLiteral("ёмкость"), 6, QStringLiteral("ё")); // ё sorts as е, not after я
        t.finish();
        QCOMPARE(t.columns(), (QStringList{QStringLiteral("Аттестат"), QStringLiteral("ёмкость"), QStringLiteral("Медсправка"),
                                           QStringLiteral("паспорт")}));
        QCOMPARE(t.rowCount(), 2);
        QCOMPARE(t.rowKey(0).toInt(), 7);
        QCOMPARE(t.value(0, 3), QStringLiteral("A"));
        QCOMPARE(t.value(0, 0), QStringLiteral("att"));
        QVERIFY(t.value(0, 2).isNull());
        QCOMPARE(t.value(1, 2), QStringLiteral("+"));
        QCOMPARE(t.value(1, 1), QStringLiteral("ё"));
        QCOMPARE(t.rowOf(3), 1);
        QCOMPARE(t.rowOf(99), -1);
    }

    // A list's pages: a table one row longer than its page carries two rows over, not its
    // last alone, under a copy of its caption and heading; a phone number's blanks and
    // hyphens hold it together.
    void pagesOfALongList()
    {
        Workbook book;
        book.AddBlank();
        Worksheet &ws = book.ActiveSheet();
        ws.SetColumnWidth(1, 20);
        ws.SetText(1, 1, QStringLiteral("Приказ № 1"));
        ws.SetText(2, 1, QStringLiteral("№"));
        for (int r = 3; r <= 45; ++r)
            ws.SetNumber(r, 1, r - 2);
        BreakIntoPages(ws, {PagedBlock{1, 45, 1, false, {PagedTable{2, 2, 45}}}});
        QCOMPARE(ws.RowBreaks(), QList<int>{44});
        QCOMPARE(ws.Text(44, 1), QStringLiteral("Приказ № 1"));
        QCOMPARE(ws.Text(45, 1), QStringLiteral("№"));
        QCOMPARE(ws.Text(46, 1), QStringLiteral("42"));
        QCOMPARE(ws.Text(47, 1), QStringLiteral("43"));
        QCOMPARE(ws.LastRow(), 47);

        // Phones keep their typed characters, on a line of their own after the address.
        QCOMPARE(PhonesOnTheirOwnLine(QStringLiteral("г. Тверь, д. 5, т. +7 (4822) 34-24-52, 8-910-000-00-00 (моб.)")),
                 QStringLiteral("г. Тверь, д. 5\nт. +7 (4822) 34-24-52, 8-910-000-00-00 (моб.)"));
        QCOMPARE(PhonesOnTheirOwnLine(QStringLiteral("г. Тверь, д. 5")), QStringLiteral("г. Тверь, д. 5"));
    }

    // Texts wrap as the office's reader draws them, and their rows take as many lines: the
    // lines below are those LibreOffice draws (Carlito), a "№" as wide as two letters, a
    // line broken after a hyphen before figures too.
    void rowsTakeTheReadersLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("lines");
        QTest::newRow("a heading with №") << QStringLiteral("Справка формы № 086/у") << 14.0 << true << 3;
        QTest::newRow("№ and a number") << QStringLiteral("Приказ № 1234-к") << 8.0 << false << 3;
        QTest::newRow("a phone at its hyphen") << QStringLiteral("т. +7 (4822) 34-24-52 (дом.)") << 14.0 << false << 2;
    }
    void rowsTakeTheReadersLines()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(bool, bold);
        QFETCH(int, lines);
        Workbook book;
        book.AddBlank();
        Worksheet &ws = book.ActiveSheet();
        ws.SetColumnWidth(1, width);
        ws.SetText(1, 1, text);
        ws.SetWrapText(CellRange(1, 1));
        ws.SetBold(CellRange(1, 1), bold);
        ws.MakeLegible();
        QCOMPARE(ws.ColumnWidth(1), width);
        const double line = 11 * 1.15;
        QVERIFY2(ws.RowHeight(1) >= lines * line && ws.RowHeight(1) < (lines + 1) * line,
                 qPrintable(QStringLiteral("%1 pt for %2 line(s)").arg(ws.RowHeight(1)).arg(lines)));
        QVERIFY(ws.RowsOffTheirText().empty());
    }

    // A row off its text's lines is named: one too low for them (the text cut at the top), one
    // of a table a line and more taller than them; a row as high as its lines, holding a text
    // over several rows, or a form's free line with room to write by hand, is not.
    void rowsOffTheirText()
    {
        Workbook book;
        book.AddBlank();
        Worksheet &ws = book.ActiveSheet();
        ws.SetColumnWidth(1, 14);
        const QString heading = QStringLiteral("Справка формы № 086/у"); // three lines
        for (int r = 1; r <= 7; ++r) {
            ws.SetText(r, 1, r == 1 || r == 3 || r == 5 ? heading : QStringLiteral("Иванов"));
            ws.SetWrapText(CellRange(r, 1));
            ws.SetBold(CellRange(r, 1));
            ws.SetBorder(CellRange(r, 1), xlEdgeLeft, xlContinuous, xlThin); // a table's
        }
        ws.SetText(9, 1, QStringLiteral("Ф.И.О. поступающего полностью:")); // room to write by hand
        ws.SetRowHeight(9, 40);
        ws.SetRowHeight(1, 29);  // two lines: cut
        ws.SetRowHeight(2, 29);  // two lines for one: too tall
        ws.SetRowHeight(3, 41);  // three lines: as high as they take
        ws.SetRowHeight(4, 26);  // one line and a margin: not a whole line more
        ws.SetRowHeight(5, 80);  // six lines for three
        ws.SetText(6, 2, QStringLiteral("Сумма баллов"));
        ws.Merge(CellRange(6, 2, 7, 2)); // a text over two rows holds them
        ws.SetRowHeight(6, 40);
        ws.SetRowHeight(8, 4);   // a blank band: no text of its own
        ws.SetText(8, 1, QStringLiteral(" "));
        std::vector<std::pair<int, bool>> off; // row, cut
        for (const RowOffItsText &r : ws.RowsOffTheirText())
            off.push_back({r.row, r.cut});
        QCOMPARE(off, (std::vector<std::pair<int, bool>>{{1, true}, {2, false}, {5, false}}));
        // Made legible, the cut row takes its lines; what was set taller stays so.
        ws.MakeLegible();
        QVERIFY(ws.RowHeight(1) >= 3 * 11 * 1.15);
        QCOMPARE(ws.RowsOffTheirText().size(), size_t(2));
    }

    // Phones too many for a line of their cell go on lines of their own, each number whole
    // and each line within the cell's room, so that the reader breaks none of them.
    void phonesPackedByWholeNumbers()
    {
        const QString address = QStringLiteral("г. Тверь, пр-т Чайковского, д. 28/2, кв. 115, т. ");
        const QString phones = QStringLiteral("+7 (912) 345-67-89, +7 (4822) 34-24-52 (дом.), +7 (920) 158-44-07 (раб.)");
        const QString packed = PhonesOnTheirOwnLine(address + phones, 29, WbCellFormat());
        QStringList lines = packed.split(QLatin1Char('\n'));
        QCOMPARE(lines.takeFirst(), QStringLiteral("г. Тверь, пр-т Чайковского, д. 28/2, кв. 115"));
        QCOMPARE(lines, (QStringList{QStringLiteral("т. +7 (912) 345-67-89,"), QStringLiteral("+7 (4822) 34-24-52 (дом.),"),
                                     QStringLiteral("+7 (920) 158-44-07 (раб.)")}));
        for (const QString &line : lines)
            QVERIFY2(TextWidthUnits(line) <= 29, qPrintable(line));
        // Room for them all: one line, as before.
        QCOMPARE(PhonesOnTheirOwnLine(address + phones, 80, WbCellFormat()), QStringLiteral("г. Тверь, пр-т Чайковского, д. 28/2, кв. 115\nт. ") + phones);
    }

    // A competition's caption stands over its own table, narrower than the sheet's others.
    void captionsOverTheirTables()
    {
        Workbook book;
        book.AddBlank();
        Worksheet &ws = book.ActiveSheet();
        for (int c = 1; c <= 8; ++c)
            ws.SetColumnWidth(c, 10);
        for (int r : {1, 2, 3, 4}) {
            ws.SetText(r, 1, r == 4 ? QStringLiteral("Не могут быть зачислены:") : QStringLiteral("Экономика, профиль не указан"));
            ws.Merge(CellRange(r, 1, r, 8));
        }
        for (int c = 1; c <= 5; ++c)
            ws.SetText(5, c, QStringLiteral("Графа %1").arg(c));
        ws.SetText(6, 1, QStringLiteral("1"));
        BreakIntoPages(ws, {PagedBlock{1, 6, 2, false, {PagedTable{4, 5, 6}}}});
        for (int r : {1, 2, 3, 4})
            QCOMPARE(ws.MergeArea(r, 1), CellRange(r, 1, r, 5));
        QCOMPARE(ws.Text(1, 1), QStringLiteral("Экономика, профиль не указан"));
    }

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_temp;
    QByteArray m_oldTemp;
    QStringList m_shown;
};

QTEST_GUILESS_MAIN(TestXlHelpers)
#include "tst_xlhelpers.moc"
