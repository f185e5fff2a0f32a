// The editor's layout and field definitions without a window: the figures of the layout
// in twips, the field lists of every kind, the lookup by caption, the limits of the texts
// and the document fields by document type.
#include "editor/layout/edfields.h"
#include "editor/layout/edlayout.h"
#include "editor/layout/edload.h"
#include "base/sprkinds.h"

#include <QTest>

class TstEdLayout : public QObject
{
    Q_OBJECT
private:
    static FieldDefs plainFields(int n)
    {
        FieldDefs d;
        for (int i = 0; i < n; ++i)
            d.push_back({QStringLiteral("Поле %1").arg(i), QStringLiteral("c%1").arg(i), FkText, 10, CheckOptional, 2});
        return d;
    }

private slots:
    void faculties()
    {
        const EdLayout l = EdComputeLayout(KindFac, EdFieldDefs(KindFac));
        QCOMPARE(l.columns, 1);
        QCOMPARE(l.frame, (EdRect{0, 0, 7140, 1720}));
        QCOMPARE(l.dialogWidth, 7230);
        QCOMPARE(l.dialogHeight, 2930);
        QCOMPARE(l.buttonTop, 1820);
        QCOMPARE(l.fields[0].label, (EdRect{120, 340, 2275, 255}));
        QCOMPARE(l.fields[0].control, (EdRect{2500, 240, 4400, 315}));
        QCOMPARE(l.fields[1].control, (EdRect{2500, 600, 2200, 315}));
    }

    void columnBreak()
    {
        EdLayout l = EdComputeLayout(KindFO, plainFields(24));
        QCOMPARE(l.columns, 1);
        QCOMPARE(l.fields[23].row, 23);
        QCOMPARE(l.frame.width, 7140);
        l = EdComputeLayout(KindFO, plainFields(25));
        QCOMPARE(l.columns, 2);
        QCOMPARE(l.fields[24].row, 0);
        QCOMPARE(l.fields[24].column, 1);
        QCOMPARE(l.fields[24].control.left, 2500 + 7140);
        QCOMPARE(l.fields[24].label.left, 120 + 7140);
        QCOMPARE(l.frame, (EdRect{0, 0, 14280, 9280}));
        l = EdComputeLayout(KindFO, plainFields(40));
        QCOMPARE(l.frame, (EdRect{0, 0, 14280, 9280})); // the height follows the first column alone
    }

    // A multi-line text closing the first column lengthens it.
    void memoLastInFirstColumn()
    {
        FieldDefs d = plainFields(23);
        d.push_back({QStringLiteral("Примечание"), QStringLiteral("Prim"), FkMemo, 200, CheckOptional, 3});
        d.push_back({QStringLiteral("Ещё"), QStringLiteral("x"), FkText, 10, CheckOptional, 1});
        const EdLayout l = EdComputeLayout(KindFO, d);
        QCOMPARE(l.fields[23].row, 23);
        QCOMPARE(l.fields[23].control, (EdRect{2500, 23 * 360 + 240, 4400, 2 * 360 + 315}));
        QCOMPARE(l.fields[23].label, (EdRect{120, 23 * 360 + 270, 2275, 2 * 360 + 315 - 30}));
        QCOMPARE(l.fields[24].column, 1);
        QCOMPARE(l.fields[24].row, 0);
        QCOMPARE(l.firstColumnRows, 26);
        QCOMPARE(l.frame.height, 26 * 360 + 640);
    }

    void applicant()
    {
        const FieldDefs d = EdFieldDefs(KindAbit);
        QCOMPARE(int(d.size()), 43);
        const EdLayout l = EdComputeLayout(KindAbit, d);
        for (int i = 0; i <= 21; ++i)
            QCOMPARE(l.fields[size_t(i)].column, 0);
        QCOMPARE(l.fields[21].row, 23);
        for (int i = 22; i <= 42; ++i)
            QCOMPARE(l.fields[size_t(i)].column, 1);
        QCOMPARE(l.fields[22].row, 0);
        QCOMPARE(l.dialogWidth, 14370);
        QCOMPARE(l.dialogHeight, 24 * 360 + 640 + 1210);
        // The declarations stand beside a wide label.
        QCOMPARE(l.fields[34].control.left, 6700 + 7140);
        QCOMPARE(l.fields[34].label.width, 6700 - 225);
        // The counter leaves room for its buttons.
        QCOMPARE(l.fields[18].control.width, 2200 - 255);
        QCOMPARE(l.fields[18].upDown.left, 2500 + 2200 - 255);
    }

    void institution()
    {
        const FieldDefs d = EdFieldDefs(KindSetting);
        QCOMPARE(int(d.size()), 31);
        const EdLayout l = EdComputeLayout(KindSetting, d);
        QCOMPARE(l.fields[14].column, 0);
        QCOMPARE(l.fields[14].row, 15);
        QCOMPARE(l.fields[15].column, 1);
        QCOMPARE(l.fields[15].row, 0);
        QCOMPARE(l.frame.width, 2 * 2700 + 2500 + 240 + 7940);
        QCOMPARE(l.frame.height, 16 * 360 + 640);
        QCOMPARE(l.fields[1].control.width, 5400);
        QCOMPARE(l.fields[19].control.width, 5400); // dates are two units wide too
        QCOMPARE(l.fields[3].label.width, 7900);    // a heading spans its column
    }

    void twoLineLabels()
    {
        const auto wide = [](const QString &c) { return c.size() > 20 ? 9000 : 1000; };
        EdLayout l = EdComputeLayout(KindSpPr, EdFieldDefs(KindSpPr), wide);
        QVERIFY(l.fields[0].twoLine);
        QCOMPARE(l.fields[0].label, (EdRect{120, 340 - 120, 2275, 435}));
        QVERIFY(!l.fields[1].twoLine);
        // The applicant changes only its two long declarations.
        l = EdComputeLayout(KindAbit, EdFieldDefs(KindAbit), wide);
        QVERIFY(!l.fields[28].twoLine);
        QVERIFY(l.fields[35].twoLine);
        QCOMPARE(l.fields[35].label.height, 800);
        QCOMPARE(l.fields[38].label.height, 435);
        QVERIFY(!l.fields[40].twoLine);
    }

    void kinds_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<int>("edKind");
        QTest::addColumn<int>("fields");
        QTest::addColumn<QString>("firstCaption");
        const struct { int tip, kind, n; const char *first; } rows[] = {
            {1, 1, 3, "Наименование"}, {2, 2, 5, "Факультет"}, {3, 3, 4, "Наименование"}, {4, 4, 3, "Фамилия"},
            {5, 5, 3, "Наименование"}, {6, 6, 2, "Наименование"}, {7, 7, 2, "Наименование"}, {8, 8, 2, "Наименование"},
            {9, 9, 1, "Наименование"}, {10, 10, 2, "Наименование"}, {11, 11, 2, "Основание зачисления"},
            {12, 12, 1, "Наименование"}, {13, 13, 31, "Полное наименование"}, {14, 14, 4, "Наименование"},
            {15, 15, 22, "Абитуриент"}, {16, 16, 6, "Направление подготовки (специальность)"}, {17, 17, 6, "Абитуриент"},
            {18, 18, 8, "Экзаменационная ведомость"}, {19, 18, 8, "Экзаменационная ведомость"}, {21, 21, 43, "Регистрационный номер"},
            {22, 22, 1, "Наименование"}, {23, 23, 13, "Абитуриент"}, {24, 24, 2, "Абитуриент"}, {26, 27, 3, "Абитуриент"},
            {28, 28, 8, "Квалификация (степень)"}, {29, 29, 3, "Направление подготовки (специальность)"},
            {30, 30, 2, "Наименование"}, {34, 35, 9, "ФИО абитуриента"}, {37, 37, 1, "Направление подготовки"},
            {38, 38, 2, "Наименование"},
        };
        for (const auto &r : rows)
            QTest::addRow("kind %d", r.tip) << r.tip << r.kind << r.n << QString::fromUtf8(r.first);
    }
    void kinds()
    {
        QFETCH(int, tip);
        QFETCH(int, edKind);
        QFETCH(int, fields);
        QFETCH(QString, firstCaption);
        QCOMPARE(EdKindOf(tip), edKind);
        const FieldDefs d = EdFieldDefs(edKind);
        QCOMPARE(int(d.size()), fields);
        QCOMPARE(d[0].caption, firstCaption);
        for (const FieldDef &f : d) {
            // Every stored field names a column its table has.
            if (!f.column.isEmpty() && edKind != KindDlgSpec && !(edKind == KindPadeg && f.ctl == FkList))
                QVERIFY2(!EdColumnName(edKind, f.column).isEmpty(), qPrintable(f.column));
        }
    }

    void fieldIdx()
    {
        const FieldDefs d = EdFieldDefs(KindExam);
        QCOMPARE(FieldIdx(d, QStringLiteral("балл для зачисления")), 6);
        QCOMPARE(FieldIdx(d, QStringLiteral(" Балл")), 0);
        QCOMPARE(FieldIdx(EdFieldDefs(KindPadeg), QStringLiteral("Фамилия")), 2);
        QCOMPARE(FieldIdx(EdFieldDefs(KindSetting), QStringLiteral("Отчество")), 6);
    }

    // A text never takes more than its column holds.
    void textLimits_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("limit");
        QTest::newRow("faculty name") << 1 << "Наименование" << 50;
        QTest::newRow("faculty short") << 1 << "Сокращение" << 10;
        QTest::newRow("language") << 12 << "Наименование" << 50;
        QTest::newRow("state") << 15 << "Государство" << 10;
        QTest::newRow("speciality") << 15 << "Специальность/Профессия" << 10;
        QTest::newRow("post") << 21 << "Должность" << 50;
        QTest::newRow("phone") << 21 << "Телефон" << 15;
        QTest::newRow("institution series") << 13 << "Серия" << 10;
        QTest::newRow("institution name") << 13 << "Полное наименование" << 255;
        QTest::newRow("certificate series") << 23 << "Серия" << 10;
        QTest::newRow("timeout") << 13 << "Таймаут" << 0;
        QTest::newRow("memo") << 21 << "Адрес регистрации" << 200;
        QTest::newRow("kind of test") << 5 << "Наименование" << 50;
    }
    void textLimits()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(int, limit);
        const FieldDefs d = EdFieldDefs(kind);
        QCOMPARE(EdTextLimit(kind, d[size_t(FieldIdx(d, caption))]), limit);
    }

    void scoreFieldForms()
    {
        QCOMPARE(EdFieldDefs(KindExam, 0)[6].ctl, int(FkText));
        QCOMPARE(EdFieldDefs(KindExam, 0)[6].list, 20);
        QCOMPARE(EdFieldDefs(KindExam, 1)[6].ctl, int(FkList));
        QCOMPARE(EdFieldDefs(KindExam, 1)[6].list, 51);
        QCOMPARE(EdFieldDefs(KindSvid, 0)[6].list, 6);
    }

    void docTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("on"); // k kodpodr, g gosvo, s specD, m marks, a arm, d dates follow arm
        QTest::newRow("none") << "" << "";
        QTest::newRow("passport") << "Паспорт" << "k";
        QTest::newRow("military") << "Военный билет" << "ad";
        QTest::newRow("military office") << "Справка из военкомата для в/с" << "";
        QTest::newRow("diploma") << "Диплом ВПО" << "gsm";
        QTest::newRow("certificate") << "Аттестат об образовании" << "m";
        QTest::newRow("10th form") << "Справка за 10 класс" << "m";
        QTest::newRow("art school") << "Свидетельство художественной школы" << "m";
        QTest::newRow("work book") << "Трудовая книжка" << "";
        QTest::newRow("capitals") << "ПАСПОРТ РФ" << "k";
        QTest::newRow("diploma and certificate") << "Диплом и аттестат" << "m";
        QTest::newRow("military passport") << "Военный паспорт" << "k";
    }
    void docTypes()
    {
        QFETCH(QString, name);
        QFETCH(QString, on);
        const DocTypeFields f = EdDocTypeFields(name);
        QCOMPARE(f.kodpodr, on.contains(QLatin1Char('k')));
        QCOMPARE(f.gosvo, on.contains(QLatin1Char('g')));
        QCOMPARE(f.specD, on.contains(QLatin1Char('s')));
        QCOMPARE(f.marks, on.contains(QLatin1Char('m')));
        QCOMPARE(f.arm, on.contains(QLatin1Char('a')));
        QCOMPARE(f.military, on.contains(QLatin1Char('d')));
    }

    void birthDefault()
    {
        QCOMPARE(EdBirthDefault(QDate(2024, 2, 29)), QDate(2007, 2, 28));
        QCOMPARE(EdBirthDefault(QDate(2026, 6, 20)), QDate(2009, 6, 20));
        QCOMPARE(EdWholeOrZero(QStringLiteral("2,5")), 2);
        QCOMPARE(EdWholeOrZero(QStringLiteral("3,5")), 4);
        QCOMPARE(EdWholeOrZero(QStringLiteral("")), 0);
        QCOMPARE(EdWholeOrZero(QStringLiteral("40000")), 0);
        QCOMPARE(EdWholeOrZero(QStringLiteral("55")), 55);
    }
};

QTEST_MAIN(TstEdLayout)
#include "tst_edlayout.moc"
