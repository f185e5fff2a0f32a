/*
 * Tests the printed applicant form through four layers: finding a tag in a cell's text, measuring
 * a template's marked area, computing each tag's value from the test database for form variants 1
 * to 4, and filling a sheet. It also tests the whole print, which saves a workbook, reports the
 * save and shows the file. Qt calls init before every slot and cleanup after it, so each test
 * starts from a fresh PrintFixture and can change the data with SQL before loading it. The helper
 * writtenAs prints applicant 1 and reports which cells match a predicate and whether each was
 * stored as text or as a number. Saved files are checked with Workbook and again with ReadBack, a
 * second reader, so both must agree.
 */
#include "common/hiddenwrites.h"
#include "common/scriptedmessages.h"
#include "common/testdb.h"
#include "cuttexts.h"
#include "db/database.h"
#include "declension/padegsave.h"
#include "platform/status.h"
#include "platform/workbook.h"
#include "printfixture.h"
#include "readback.h"
#include "reports/common/printout.h"
#include "reports/forms/zayavform.h"
#include "reports/forms/zayavtags.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>
#include <optional>

// The cells of an applicant's printed form that the test looks for, each as "text …" or
// "number …": how the form wrote it.
QStringList writtenAs(int variant, const std::function<bool(const Worksheet &, int, int)> &wanted)
{
    // Held for the whole print so that the messages PrintZayav raises go to the script; the result
    // never looks at them.
    ScriptedMessages msgs;
    Workbook back;
    // Prints applicant 1 in the given variant and reopens the saved path. A print that fails or
    // cannot be reopened yields a one-item list, and that fails whatever comparison the caller
    // makes.
    if (!back.Open(PrintZayav(1, variant)))
        return {QStringLiteral("the form did not open")};
    const Worksheet &s = back.ActiveSheet();
    QStringList found;
    // Visits every cell from 1 to LastRow and from 1 to LastColumn, both inclusive, in row-major
    // order, so the list comes out in sheet order.
    for (int r = 1; r <= s.LastRow(); ++r)
        for (int c = 1; c <= s.LastColumn(); ++c)
            if (wanted(s, r, c))
                found << (s.Value(r, c).kind == CellKind::Text ? QStringLiteral("text ") : QStringLiteral("number ")) + s.Text(r, c);
    return found;
}

// Each private slot is one test and each _data slot feeds its namesake rows. Tests share only the
// fixture, which init rebuilds every time.
class TestZayav : public QObject
{
    Q_OBJECT

private:
    // Owns the temporary folders, the documents folder and the list of files put before the user.
    // setUp and tearDown bracket every test.
    PrintFixture m_fx;
    // Bound to the fixture's list. This only works because m_fx is declared first and so is
    // constructed before this reference is bound.
    QStringList &m_shown = m_fx.shown;

    // The documents folder where prints are saved. Several tests expect it to stay empty when a
    // save fails or is declined.
    QString docs() const { return m_fx.docs(); }

    // A small template: row 1 marks the width, column 1 the height.
    static void smallTemplate(Worksheet &s)
    {
        // The merge stretches row 1 to column 5. ZayavMarkedArea takes the width from it, so the
        // area is 5 wide even though no text stands in columns 2 to 5 of that row.
        s.SetText(1, 1, QStringLiteral("<КОМУ>"));
        s.Merge(CellRange(1, 1, 1, 5));
        // The tag is in lower case, yet the fill still writes "0125" into the cell next to it, so
        // tag lookup here does not depend on case.
        s.SetText(2, 1, QStringLiteral("Рег. №"));
        s.SetText(2, 2, QStringLiteral("<регномер>"));
        // Row 3 is the application anchor. The fill writes the first application here and the next
        // one two rows down, at row 5.
        s.SetText(3, 1, QStringLiteral("Напр."));
        s.SetText(3, 2, QStringLiteral("<НАПРПОДГ>"));
        s.SetText(3, 3, QStringLiteral("<ВИДФИН>"));
        s.SetText(3, 4, QStringLiteral("<ФОРМАОБУЧ>"));
        // Row 6 is the heading that the application rows must never overwrite.
        s.SetText(6, 1, QStringLiteral("ЕГЭ"));
        // Row 7 is the certificate template row. Each extra certificate gets a copy of it, "*"
        // included, and the rows below move down.
        s.SetText(7, 1, QStringLiteral("*"));
        s.SetText(7, 2, QStringLiteral("<ПРЕДМ>"));
        s.SetText(7, 3, QStringLiteral("<БАЛЛ>"));
        s.SetText(7, 4, QStringLiteral("<ОЛИМП>"));
        s.SetText(7, 5, QStringLiteral("<ДАННЫЕДОК>"));
        // Row 8 holds the last first-column text, so the marked area is 8 rows high. Its unknown
        // tag must be cleared even after it moves down.
        s.SetText(8, 1, QStringLiteral("Итог"));
        s.SetText(8, 2, QStringLiteral("<ЧИСЛО>"));
        s.SetText(8, 3, QStringLiteral("<НЕИЗВЕСТНЫЙ>"));
        s.SetText(9, 2, QStringLiteral("<ГОД>"));     // below the last first-column cell
        s.SetText(2, 6, QStringLiteral("<ИМЯ>"));     // right of the last first-row cell
    }

private slots:
    // Arms FailOnHiddenCellWrites before the fixture is built. A failed setUp stops the test
    // before its body runs.
    void init()
    {
        FailOnHiddenCellWrites();
        QVERIFY(m_fx.setUp());
    }
    // Runs after every test, failed ones included, so one test's files and data never reach the
    // next.
    void cleanup() { m_fx.tearDown(); }

    // The rows pin down TagName's rule: it returns the text between the first '<' and the first
    // '>' after it, keeping case. If either sign is missing or nothing stands between them, it
    // returns empty. Worked example: "<<A>>" takes the first '<' at index 0 and the '>' at index
    // 3, which gives "<A".
    void tagName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tag");
        QTest::newRow("plain") << "<КОМУ>" << "КОМУ";
        QTest::newRow("text around") << "Ректору: <кому> и всё" << "кому";
        QTest::newRow("two tags: the first") << "<ЧИСЛО> <МЕС>" << "ЧИСЛО";
        QTest::newRow("no closing") << "a < b" << "";
        // The '>' stands before the '<', and no '>' follows the '<', so no tag is found.
        QTest::newRow("closing before") << "> a <b" << "";
        QTest::newRow("empty between") << "<>" << "";
        QTest::newRow("none") << "Дата:" << "";
        QTest::newRow("first '<', first '>' after it") << "<<A>>" << "<A";
    }
    void tagName()
    {
        QFETCH(QString, text);
        QFETCH(QString, tag);
        QCOMPARE(TagName(text), tag);
    }

    // An empty sheet has a 0 by 0 area. The small template gives 8 rows and 5 columns: row 9's
    // text lies in column 2 and column 6's text lies in row 2, so neither extends the area.
    void markedArea()
    {
        Workbook b;
        b.AddBlank();
        Worksheet &s = b.ActiveSheet();
        QCOMPARE(ZayavMarkedArea(s).rows, 0);
        QCOMPARE(ZayavMarkedArea(s).columns, 0);
        smallTemplate(s);
        QCOMPARE(ZayavMarkedArea(s).rows, 8);
        QCOMPARE(ZayavMarkedArea(s).columns, 5); // the merged first row reaches column 5
        // Text this far out, in row 101 of column 1 and column 101 of row 1, still leaves the area
        // at 8 by 5.
        s.SetText(101, 1, QStringLiteral("x"));
        s.SetText(1, 101, QStringLiteral("x"));
        QCOMPARE(ZayavMarkedArea(s).rows, 8);
        QCOMPARE(ZayavMarkedArea(s).columns, 5);
    }

    // Each row gives an applicant id, a form variant, a tag and the exact text expected. Applicant
    // 1 has full data and applicant 2 has gaps. Most missing values read as one space " ". Values
    // the sheet must keep as text, such as numbers and series, carry a leading apostrophe, which
    // the fill strips.
    void tagValues_data()
    {
        QTest::addColumn<qint64>("abit");
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("value");
        // The tag is converted from UTF-8 explicitly so the Cyrillic literal reaches QString
        // intact.
        auto row = [](const char *name, qint64 a, int v, const char *tag, const QString &value) {
            QTest::newRow(name) << a << v << QString::fromUtf8(tag) << value;
        };
        // The head ends in a space because each part is followed by one. headWithoutDativeName
        // relies on the same joining.
        row("head in the dative", 1, 2, "КОМУ", "Ректору Университет Петрову Петру Петровичу ");
        row("registration number as text", 1, 2, "РЕГНОМЕР", "'0125");
        row("genitive surname", 1, 2, "ФАМИЛИЯ", "Иванова");
        row("genitive surname missing", 2, 2, "ФАМИЛИЯ", " ");
        row("genitive name", 2, 2, "ИМЯ", "Петра");
        row("genitive patronymic empty", 2, 2, "ОТЧЕСТВО", " ");
        row("address trimmed", 1, 2, "АДРЕС", "ул. Ленина, 1\r\nкв. 2");
        row("place of birth", 1, 2, "МЕСТОРОЖД", "г. Тверь");
        row("citizenship", 1, 2, "ГРАЖДАНСТВО", "РФ");
        row("telephone as typed, as text", 1, 2, "ТЕЛЕФОН", QStringLiteral("'123-45-67"));
        row("telephone missing", 2, 2, "ТЕЛЕФОН", " ");
        row("father's work", 1, 2, "РАБОТАОТЕЦ", "Завод");
        row("mother", 1, 2, "ФИОМАТЬ", "Иванова М.С.");
        row("no benefit kind", 2, 2, "ЛЬГОТА", " ");
        row("secretary of no institution name", 2, 2, "ОТВЕТСЕКРЕТАРЬ", "Сидорова А.И.");
        row("year: later certificate", 1, 2, "ГОДОКОНЧ", "2011");
        row("year: none", 2, 2, "ГОДОКОНЧ", " ");
        row("level of education", 1, 2, "ВИДПО", "Среднее (полное) общее образование");
        // The hostel and first-time pairs put "V" in exactly one box of each pair and " " in the
        // other.
        row("hostel yes", 1, 2, "ОБЩДА", "V");
        row("hostel no", 1, 2, "ОБЩНЕТ", " ");
        row("first time yes", 1, 2, "ВПЕРВЫЕДА", " ");
        row("first time no", 1, 2, "ВПЕРВЫЕНЕТ", "V");
        row("charter", 1, 2, "УСТАВЛИЦОЗНАК", "Иванов И.И.");
        row("original date not set", 1, 2, "ДАТАОРИГОЗНАК", " ");
        row("consent", 1, 2, "СОГЛОБРДАННЫХ", "Иванов И.И.");
        row("secretary", 1, 2, "ОТВЕТСЕКРЕТАРЬ", "Сидорова А.И.");
        row("benefit", 1, 2, "ЛЬГОТА", "Нет льгот");
        row("benefit document", 1, 2, "ДОКНАЛЬГОТЫ", "Аттестат об образовании");
        row("benefit document none", 2, 2, "ДОКНАЛЬГОТЫ", " ");
        row("day", 1, 2, "ЧИСЛО", "21");
        row("month", 1, 2, "МЕС", "июня");
        row("year", 1, 2, "ГОД", "2013");
        // Unlike other missing values, a missing registration date gives an empty string rather
        // than " ". fillWithoutCertificates sees the same empty day cell.
        row("day without registration date", 2, 2, "ЧИСЛО", "");
        row("identity document", 1, 2, "УДОСТЛИЧН", "Паспорт");
        row("identity series as text", 1, 2, "СЕРИЯУЛ", "'2810");
        row("identity number as text", 1, 2, "НОМЕРУЛ", "'012345");
        row("identity date", 1, 2, "ДАТАУЛ", "01.04.2009");
        row("identity issuer flattened", 1, 2, "КЕМВЫДАНУЛ", "ОВД Центрального района");
        row("education document: the latest", 1, 2, "ДОКУМЕНТОБР", "Аттестат об образовании");
        row("education series", 1, 2, "СЕРИЯДО", "'ВГ");
        row("education number", 1, 2, "НОМЕРДО", "'0042");
        row("education issuer", 1, 2, "КЕМВЫДАН", "Школа №2");
        row("education none", 2, 2, "ДОКУМЕНТОБР", " ");
        row("languages", 1, 2, "ИНЯЗЫК", "Английский, Немецкий");
        row("no language", 2, 2, "ИНЯЗЫК", "не изучал(а)");
        row("work: place only", 1, 2, "РАБОТА", "ООО Ромашка, ");
        row("work: none", 2, 2, "РАБОТА", " ");
        row("father", 1, 2, "ФИООТЕЦ", "Иванов И.П.");
        row("mother's work", 1, 2, "РАБОТАМАТЬ", "Школа");
        // Variant 1 writes the tests into one cell, joined by ", " after two leading spaces. In
        // variant 2 the same tag is an anchor for a list, as tagValueKinds checks.
        row("tests in one cell, a comma between (2008)", 1, 1, "ВСТУПИТИСПЫТ", "  История, География");
        row("no tests in one cell (2008)", 2, 1, "ВСТУПИТИСПЫТ", " ");
        row("full name", 1, 3, "ФИО", "Иванов Иван Иванович");
        row("order number", 1, 3, "ПРИКАЗНОМЕР", "'15-к");
        row("order outcome", 1, 3, "ПРИКАЗИТОГ", "Зачислен(а) приказом № 15-к от 05.08.2013, Бюджет субъектов РФ.");
        // Without a chosen application, variant 3 takes the first application by priority. Its
        // code and name are joined by a space.
        row("chosen application: the first by priority", 1, 3, "ЗАЯВНАПР", "'080100 Экономика");
        row("no order", 2, 3, "ПРИКАЗИТОГ", "В приказ о зачислении не включен(а).");
    }
    // Every row expects a Text value. Dates, numbers and anchors are checked in tagValueKinds.
    void tagValues()
    {
        QFETCH(qint64, abit);
        QFETCH(int, variant);
        QFETCH(QString, tag);
        QFETCH(QString, value);
        const ZayavData d = LoadZayavData(abit);
        const TagValue v = ZayavTagValue(d, tag, variant);
        QCOMPARE(v.kind, TagValue::Text);
        QCOMPARE(v.text, value);
    }

    // Checks the non-text kinds. The birth date is a real Date and the length of work in years is
    // a Number. Zero months reads as " ", a list tag is an Anchor and an unrecognised tag is
    // Unknown.
    void tagValueKinds()
    {
        const ZayavData d = LoadZayavData(1);
        QCOMPARE(ZayavTagValue(d, QStringLiteral("ДАТАРОЖД"), 2).kind, TagValue::Date);
        QCOMPARE(ZayavTagValue(d, QStringLiteral("ДАТАРОЖД"), 2).date, QDate(1995, 3, 4));
        QCOMPARE(ZayavTagValue(d, QStringLiteral("СТАЖЛЕТ"), 2).kind, TagValue::Number);
        QCOMPARE(ZayavTagValue(d, QStringLiteral("СТАЖМЕС"), 2).text, QStringLiteral(" ")); // 0
        QCOMPARE(ZayavTagValue(d, QStringLiteral("ВСТУПИТИСПЫТ"), 2).kind, TagValue::Anchor);
        QCOMPARE(ZayavTagValue(d, QStringLiteral("ЧТОТО"), 2).kind, TagValue::Unknown);
        QCOMPARE(ZayavTagValue(d, QStringLiteral("ПРИКАЗДАТА"), 3).kind, TagValue::Date);
        QCOMPARE(ZayavTagValue(d, QStringLiteral("ПРИКАЗДАТА"), 3).date, QDate(2013, 8, 5));
        // Applicant 2 has no order, so the order date falls back to the " " text instead of a
        // Date.
        QCOMPARE(ZayavTagValue(LoadZayavData(2), QStringLiteral("ПРИКАЗДАТА"), 3).text, QStringLiteral(" ")); // no order
        QCOMPARE(d.tests, (QStringList{QStringLiteral("История"), QStringLiteral("География")}));
        QCOMPARE(d.applications.size(), 2);
        QCOMPARE(d.applications.first().name, QStringLiteral("Экономика")); // priority 1 first
        // Nothing stands before the space that precedes the second application's name, so its cell
        // reads apostrophe, space, name.
        QCOMPARE(ApplicationDirectionCell(d.applications.last()), QStringLiteral("' Юриспруденция"));
    }

    // The addressee is the institution's short name when it has one, not its full name.
    void headWithShortName()
    {
        // Gives Setting both a long Name and a short Sokr. The head must then use Sokr.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Setting SET Name = 'Федеральное государственное бюджетное"
                                            " образовательное учреждение высшего образования \"Университет\"',"
                                            " Sokr = 'ФГБОУ ВО \"Университет\"'")));
        QCOMPARE(ZayavTagValue(LoadZayavData(1), QStringLiteral("КОМУ"), 2).text,
                 QStringLiteral("Ректору ФГБОУ ВО \"Университет\" Петрову Петру Петровичу "));
        // A Sokr of spaces only counts as none, and the head falls back to the full Name.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Setting SET Sokr = '  '")));
        QVERIFY(ZayavTagValue(LoadZayavData(1), QStringLiteral("КОМУ"), 2).text.startsWith(
            QStringLiteral("Ректору Федеральное государственное")));
    }

    // Not enrolled: the outcome reads the row's mark from the same placement as its list.
    void extractSaysTheListsMark()
    {
        // Clears both enrolment marks so applicant 1 is in no order. The outcome must then name
        // the order and say why: the list row has no result for one test.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE SpZach SET Abzach = 0")));
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET Zach = 0")));
        const QString outcome = ZayavTagValue(LoadZayavData(1), QStringLiteral("ПРИКАЗИТОГ"), 3).text;
        // The list keeps no points for its test: the row reads so, and so does the extract.
        QCOMPARE(outcome, QStringLiteral("В приказ № 15-к от 05.08.2013 о зачислении не включен(а): нет результата "
                                         "вступительного испытания «Математика»: сформируйте список заново."));
    }

    // Turned away by the competition: the extract says he is not in the order, and why; one
    // the enrolment takes is in the recommended list.
    void extractOfOneTurnedAway()
    {
        // Builds a one-place competition on applicant 1's application. Applicant 2 applies to the
        // same place with higher points (90 and 90 against 66 and 80), gets list row 2, and a Colm
        // row with cmest 1 is added. Applicant 1 comes out as not passing the competition,
        // applicant 2 as recommended but not enrolled.
        const char *statements[] = {
            "UPDATE SpZach SET Abzach = 0",
            "UPDATE Abit SET Zach = 0, dReg = '2013-06-21', idPriv = 12 WHERE ID IN (1, 2)",
            "INSERT INTO SPZACHBALLS (IDPredm, IdSpZach, zp, sort) VALUES (1, 1, 66, 1), (9, 1, 80, 2)",
            "INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep) VALUES (1, 1, 2, 1, 2, 1)",
            "INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (2, 2, 0)",
            "INSERT INTO SpZach (ID, idAb, idPrz, idBudget, Itogo, sort, Abzach) VALUES (2, 2, 1, 1, 300, 1, 0)",
            "INSERT INTO SPZACHBALLS (IDPredm, IdSpZach, zp, sort) VALUES (1, 2, 90, 3), (9, 2, 90, 4)",
            "INSERT INTO Colm (idSpec, idFO, idBudget, idStep, cmest, dateColm) VALUES (1, 2, 1, 1, 1, '2013-07-01')",
        };
        // QVERIFY returns from the test at the first statement that fails, so later statements
        // never run on a half-built state.
        for (const char *sql : statements)
            QVERIFY(TestSql::run(QString::fromUtf8(sql)));
        // The second argument selects the application the form concerns, as
        // extractOfTheEnrolledApplication also shows.
        QCOMPARE(ZayavTagValue(LoadZayavData(1, 2), QStringLiteral("ПРИКАЗИТОГ"), 3).text,
                 QStringLiteral("В приказ № 15-к от 05.08.2013 о зачислении не включен(а): не прошел(ла) по конкурсу."));
        QCOMPARE(ZayavTagValue(LoadZayavData(2), QStringLiteral("ПРИКАЗИТОГ"), 3).text,
                 QStringLiteral("Включен(а) в список рекомендованных к зачислению (приказом № 15-к от 05.08.2013), не зачислен(а)."));
    }

    // Without a chosen application the extract is of the application the applicant is
    // enrolled on, though it is not the first by priority.
    void extractOfTheEnrolledApplication()
    {
        // Moves the order and the list row to the second application's direction, form and budget.
        // Applicant 1 is then enrolled on an application that is not first by priority.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE PrZach SET idSpec = 2, idFO = 1")));
        QVERIFY(TestSql::run(QStringLiteral("UPDATE SpZach SET idBudget = 2")));
        const ZayavData d = LoadZayavData(1);
        QCOMPARE(ZayavTagValue(d, QStringLiteral("ЗАЯВНАПР"), 3).text, QStringLiteral("' Юриспруденция"));
        QCOMPARE(ZayavTagValue(d, QStringLiteral("ПРИКАЗИТОГ"), 3).text,
                 QStringLiteral("Зачислен(а) приказом № 15-к от 05.08.2013, Оплата стоимости обучения."));
        // A chosen application stays the one the form concerns.
        const ZayavData chosen = LoadZayavData(1, 2);
        // With a chosen application the form stays on it. Since the enrolment is on another
        // application, the outcome reads as not included.
        QCOMPARE(ZayavTagValue(chosen, QStringLiteral("ЗАЯВНАПР"), 3).text, QStringLiteral("'080100 Экономика"));
        QCOMPARE(ZayavTagValue(chosen, QStringLiteral("ПРИКАЗИТОГ"), 3).text,
                 QStringLiteral("В приказ о зачислении не включен(а)."));
        // Recommended only, not enrolled: the first by priority as before.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE SpZach SET Abzach = 0")));
        // Once the enrolment mark is cleared, the applicant is only recommended, and the form goes
        // back to the first application by priority.
        QCOMPARE(ZayavTagValue(LoadZayavData(1), QStringLiteral("ЗАЯВНАПР"), 3).text,
                 QStringLiteral("'080100 Экономика"));
    }

    void headWithoutDativeName()
    {
        // With the dative name fields NULL or empty, the head keeps one space after each part.
        // "Ректору Университет" is followed by the institution's space and three spaces from the
        // empty name parts, four spaces in all.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Setting SET FamDat = NULL, ImDat = '', OthDat = NULL")));
        QCOMPARE(ZayavTagValue(LoadZayavData(1), QStringLiteral("КОМУ"), 2).text, QStringLiteral("Ректору Университет    "));
        // With no Setting row at all, both the head and the secretary fall back to " ", so both
        // are read from Setting.
        QVERIFY(TestSql::run(QStringLiteral("DELETE FROM Setting")));
        QCOMPARE(ZayavTagValue(LoadZayavData(1), QStringLiteral("КОМУ"), 2).text, QStringLiteral(" "));
        QCOMPARE(ZayavTagValue(LoadZayavData(1), QStringLiteral("ОТВЕТСЕКРЕТАРЬ"), 2).text, QStringLiteral(" "));
    }

    // The form names the applicant as his declension row gives it: a prefixed surname keeps
    // its prefix, a stored sex decides.
    void declinedNamesAsTheDeclensionGives_data()
    {
        // Each row gives the stored surname, name and patronymic, the stored pol value, and the
        // three texts the form must print.
        QTest::addColumn<QStringList>("fio");
        QTest::addColumn<int>("pol");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("Тер-Петросян") << QStringList{"Тер-Петросян", "Армен", "Ашотович"} << 0
                                      << QStringList{"Тер-Петросяна", "Армена", "Ашотовича"};
        QTest::newRow("Бонч-Бруевич") << QStringList{"Бонч-Бруевич", "Владимир", "Дмитриевич"} << 0
                                      << QStringList{"Бонч-Бруевича", "Владимира", "Дмитриевича"};
        QTest::newRow("Нгуен Тхи Лан, a woman") << QStringList{"Нгуен", "Тхи", "Лан"} << 1
                                                << QStringList{"Нгуен", "Тхи", "Лан"};
    }
    void declinedNamesAsTheDeclensionGives()
    {
        QFETCH(QStringList, fio);
        QFETCH(int, pol);
        QFETCH(QStringList, printed);
        // Binds the four values as parameters, so hyphenated and spaced names go in exactly as
        // given.
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET Fam = ?, Name = ?, Otch = ?, pol = ? WHERE ID = 1"),
                     {fio[0], fio[1], fio[2], pol}));
        // Deletes the applicant's PADEG row and has PadegSave rebuild it from the new name and
        // pol. LoadZayavData then reads a row that matches this data row.
        QVERIFY(TestSql::run(QStringLiteral("DELETE FROM PADEG WHERE IDAb = 1")));
        QVERIFY(PadegSave(1));
        const ZayavData d = LoadZayavData(1);
        const char *tags[] = {"ФАМИЛИЯ", "ИМЯ", "ОТЧЕСТВО"};
        // tags and printed are in the same order: surname, name, patronymic.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ZayavTagValue(d, QString::fromUtf8(tags[i]), 2).text, printed[i]);
    }

    // Applicant 1's three certificates cover the cell formats. The first has a number and date and
    // no olympiad. The second has a series and number. The third has no document data and an
    // olympiad level and degree. PointText writes 65.5 with a decimal comma.
    void certificateCells()
    {
        const ZayavData d = LoadZayavData(1);
        QCOMPARE(d.certificates.size(), 3);
        QCOMPARE(CertificateDataCell(d.certificates.at(0)), QStringLiteral("Номер: 123 дата выдачи: 10.06.2013"));
        QCOMPARE(CertificateDataCell(d.certificates.at(1)), QStringLiteral("Серия: 77 номер: 456"));
        QCOMPARE(CertificateDataCell(d.certificates.at(2)), QStringLiteral(" "));
        QCOMPARE(CertificateOlympiadCell(d.certificates.at(0)), QStringLiteral(" "));
        QCOMPARE(CertificateOlympiadCell(d.certificates.at(2)), QStringLiteral("Уровень - 1, степень диплома - 2"));
        QCOMPARE(PointText(d.certificates.at(1).point), QStringLiteral("65,5"));
    }

    // Tags filled, lists written, leftovers cleared, the area's outside untouched.
    void fillSmallTemplate()
    {
        Workbook b;
        b.AddBlank();
        Worksheet &s = b.ActiveSheet();
        smallTemplate(s);
        // Fills applicant 1 in variant 2. regN is the registration number without the apostrophe
        // that the tag value carries.
        const ZayavFillResult r = ZayavTemplateFill(s, LoadZayavData(1), 2);
        QCOMPARE(r.regN, QStringLiteral("0125"));
        QCOMPARE(s.Text(1, 1), QStringLiteral("Ректору Университет Петрову Петру Петровичу "));
        QCOMPARE(s.Value(2, 2).kind, CellKind::Text);
        QCOMPARE(s.Text(2, 2), QStringLiteral("0125"));
        // Two applications: the anchor row and the row two below it.
        QCOMPARE(s.Text(3, 2), QStringLiteral("080100 Экономика"));
        QCOMPARE(s.Text(3, 3), QStringLiteral("Бюджет субъектов РФ"));
        QCOMPARE(s.Text(5, 2), QStringLiteral(" Юриспруденция"));
        QCOMPARE(s.Text(5, 4), QStringLiteral("Заочная"));
        // The spacer row between the two application rows stays empty.
        QCOMPARE(s.Text(4, 2), QString());
        // Three certificates take the template row's place: the rows below move down by two.
        QCOMPARE(s.Text(7, 2), QStringLiteral("Русский язык"));
        QCOMPARE(s.Text(8, 2), QStringLiteral("Математика"));
        QCOMPARE(s.Text(8, 3), QStringLiteral("65,5"));
        QCOMPARE(s.Text(9, 2), QStringLiteral("Обществознание"));
        QCOMPARE(s.Text(9, 1), QStringLiteral("*"));
        // One format for the points, as the card's: 72,0 above 65,5.
        for (int r : {7, 8, 9})
            QCOMPARE(s.Format(r, 3).numberFormat, QStringLiteral("0.0#"));
        QCOMPARE(s.Text(10, 1), QStringLiteral("Итог"));
        QCOMPARE(s.Text(10, 2), QStringLiteral("21"));
        // The leftover tag moved below the original area by the inserted rows is cleared too.
        QCOMPARE(s.Text(10, 3), QStringLiteral(" "));
        // Outside the area nothing changes.
        QCOMPARE(s.Text(11, 2), QStringLiteral("<ГОД>"));
        QCOMPARE(s.Text(2, 6), QStringLiteral("<ИМЯ>"));
        // After the fill the selection is back on A1.
        QCOMPARE(s.Selection(), CellRange(1, 1));
    }

    // The points in the one format of every form whoever's they are: an applicant of whole
    // points has them as "72,0" as one with a half has "65,5", not "72".
    void pointsInOneFormatWhoeverTheyAre()
    {
        // Makes the second certificate's points a whole 65. The cell must still be a Number in the
        // shared format, not text or an integer style.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Svid SET point = 65 WHERE ID = 2")));
        Workbook b;
        b.AddBlank();
        Worksheet &s = b.ActiveSheet();
        smallTemplate(s);
        ZayavTemplateFill(s, LoadZayavData(1), 2);
        QCOMPARE(s.Text(8, 2), QStringLiteral("Математика"));
        for (int r : {7, 8, 9}) {
            QCOMPARE(s.Value(r, 3).kind, CellKind::Number);
            QCOMPARE(s.Format(r, 3).numberFormat, QStringLiteral("0.0#"));
        }
    }

    // Applicant 2 has no certificates or applications. The certificate row stays as a single row
    // with its "*" and its tags cleared to " ", so "Итог" keeps row 8 and no rows are inserted.
    void fillWithoutCertificates()
    {
        Workbook b;
        b.AddBlank();
        Worksheet &s = b.ActiveSheet();
        smallTemplate(s);
        ZayavTemplateFill(s, LoadZayavData(2), 2);
        QCOMPARE(s.Text(7, 1), QStringLiteral("*"));
        QCOMPARE(s.Text(7, 2), QStringLiteral(" "));
        QCOMPARE(s.Text(7, 5), QStringLiteral(" "));
        QCOMPARE(s.Text(8, 1), QStringLiteral("Итог"));
        QCOMPARE(s.Text(8, 2), QString()); // no registration date: empty
        QCOMPARE(s.Text(3, 2), QStringLiteral(" "));
    }

    // More applications than the template has rows for: rows are inserted, the template's
    // content below stays.
    void applicationsNeverOverwriteBelow()
    {
        // Adds a third application, priority 3, budget 2, form 2, while the template has room for
        // two.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep)"
                                            " VALUES (3, 1, 1, 2, 2, 1)")));
        Workbook b;
        b.AddBlank();
        Worksheet &s = b.ActiveSheet();
        smallTemplate(s); // application rows 3 and 5; row 7 holds the certificate row
        // Application rows are 18 high and the spacer between them is 4 high. The inserted pair
        // must copy these heights, not the heading's.
        s.SetRowHeight(3, 18);
        s.SetRowHeight(4, 4);
        s.SetRowHeight(5, 18);
        const ZayavFillResult r = ZayavTemplateFill(s, LoadZayavData(1), 2);
        // The third application lands in row 7, after a spacer at row 6. The "ЕГЭ" heading moves
        // from 6 to 8.
        QCOMPARE(s.Text(7, 2), QStringLiteral("080100 Экономика"));
        QCOMPARE(s.Text(7, 3), QStringLiteral("Оплата стоимости обучения"));
        // The rows put in are a spacer and an application row, each of its own height.
        QCOMPARE(s.Text(6, 2), QString());
        QCOMPARE(s.RowHeight(6), 4.0);
        QVERIFY(s.RowHeight(7) >= 18.0); // grown when the text wraps
        QCOMPARE(s.Text(8, 1), QStringLiteral("ЕГЭ"));
        QCOMPARE(s.Text(9, 2), QStringLiteral("Русский язык"));
        QCOMPARE(s.Text(12, 1), QStringLiteral("Итог"));
        // Worked count: 2 rows for the extra spacer and application, plus 2 for the two extra
        // certificates, is 4. "Итог" therefore moves from row 8 to row 12.
        QCOMPARE(r.insertedRows, 4);
    }

    // The shipped templates: every tag gets its value, no tag is left, the lists are in.
    void shippedTemplates_data()
    {
        QTest::addColumn<int>("variant");
        for (int v = 1; v <= 4; ++v)
            QTest::addRow("%d", v) << v;
    }
    void shippedTemplates()
    {
        QFETCH(int, variant);
        // The template must be found under its variant's name as an .xltx. On failure the message
        // shows the path found.
        const QString tpl = FindTemplate(ZayavTemplateName(variant));
        QVERIFY2(tpl.endsWith(QLatin1String(".xltx")), qPrintable(tpl));
        ScriptedMessages msgs;
        const QString saved = PrintZayav(1, variant);
        QVERIFY(!saved.isEmpty());
        // The saved name is the template name plus " №" and the registration number "0125".
        QCOMPARE(QFileInfo(saved).fileName(), ZayavTemplateName(variant) + QStringLiteral(" №0125.xlsx"));
        // Exactly one file is put before the user: the one saved.
        QCOMPARE(m_shown, QStringList{saved});
        QCOMPARE(msgs.last(), QStringLiteral("Печатная форма заявления выполнена и сохранена в файле \"")
                                  + QFileInfo(saved).fileName() + QStringLiteral("\" в папке \"")
                                  + QDir::toNativeSeparators(QFileInfo(saved).absolutePath()) + QStringLiteral("\"."));
        QCOMPARE(CurrentStatusText(), QStringLiteral("Печатная форма заявления выполнена."));

        Workbook back;
        QVERIFY(back.Open(saved));
        const Worksheet &s = back.ActiveSheet();
        QStringList all;
        // Any cell text that still parses as a tag fails the test, and the message gives the text
        // and its cell address.
        for (int r = 1; r <= s.LastRow(); ++r)
            for (int c = 1; c <= s.LastColumn(); ++c) {
                const QString t = s.Text(r, c);
                QVERIFY2(TagName(t).isEmpty(), qPrintable(QStringLiteral("%1 at %2").arg(t, CellAddress(r, c))));
                all << t;
            }
        for (const char *expected : {"Иванова", "Ивана", "Ивановича", "080100 Экономика", "Обществознание",
                                     "Английский, Немецкий", "Сидорова А.И.", "июня", "Паспорт"})
            QVERIFY2(all.contains(QString::fromUtf8(expected)), expected);
        // Only variants from 2010 on list the tests one per cell. Variant 1 has them joined in one
        // cell, checked next.
        QCOMPARE(all.contains(QStringLiteral("История")), variant != 1); // a list from 2010 on
        if (variant == 1)
            QVERIFY(all.contains(QStringLiteral("  История, География")));
        if (variant == 3)
            QVERIFY(all.contains(QStringLiteral("Зачислен(а) приказом № 15-к от 05.08.2013, Бюджет субъектов РФ.")));
        // The order's day is a date cell, day first, as the other days of the forms.
        int orderDays = 0;
        for (int r = 1; r <= s.LastRow(); ++r)
            for (int c = 1; c <= s.LastColumn(); ++c)
                if (s.Value(r, c).kind == CellKind::Date && s.Value(r, c).dateTime.date() == QDate(2013, 8, 5)) {
                    ++orderDays;
                    QCOMPARE(s.Format(r, c).numberFormat, QStringLiteral("dd.mm.yyyy"));
                    QCOMPARE(s.Text(r, c), QStringLiteral("05.08.2013"));
                }
        QCOMPARE(orderDays, variant == 3 ? 1 : 0);

        // An independent reader sees the same.
        const ReadBack rb = ReadBack::of(saved);
        QVERIFY(rb.ok);
        QStringList seen;
        for (const QStringList &r : rb.rows)
            seen += r;
        QVERIFY(seen.contains(QStringLiteral("Иванова")));
        QVERIFY(seen.contains(QStringLiteral("Обществознание")));
        QVERIFY(!seen.join(QLatin1Char('|')).contains(QLatin1Char('<')));
    }

    // A document's series and a phone are codes: on every form they print as typed, "0412"
    // with its zero and "12E3" as it stands, never as the numbers 412 and 12000.
    void codesStayText_data()
    {
        // Each variant is tried with a leading-zero series and with an exponent-like series, each
        // paired with a phone.
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("phone");
        for (int v = 1; v <= 4; ++v) {
            QTest::addRow("%d: leading zero", v) << v << QStringLiteral("0412") << QStringLiteral("+79001234567");
            QTest::addRow("%d: exponent", v) << v << QStringLiteral("12E3") << QStringLiteral("89001234567");
        }
    }
    void codesStayText()
    {
        QFETCH(int, variant);
        QFETCH(QString, series);
        QFETCH(QString, phone);
        // The series is stored on document row 2 and the phone on applicant 1.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE SdDoc SET sDoc = ? WHERE ID = 2"), {series}));
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET Tel = ? WHERE ID = 1"), {phone}));
        // Cells are matched by shown text. Sorting both lists makes sheet order irrelevant. A
        // duplicate, a missing value or a value stored as a number would break the equality.
        QStringList found = writtenAs(variant, [&](const Worksheet &s, int r, int c) {
            return s.Text(r, c) == series || s.Text(r, c) == phone;
        });
        found.sort();
        QStringList expected{QStringLiteral("text ") + series, QStringLiteral("text ") + phone};
        expected.sort();
        QCOMPARE(found, expected);
    }

    // Free text of digits is still text on every form, as the card writes it: a citizenship,
    // a birthplace, an address, an issuer's code, a parent's name field, "0,5".
    void freeTextStaysText_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("typed");
        // Five fields times four values times four variants give 80 data rows.
        const QList<QPair<const char *, const char *>> fields{
            {"citizenship", "UPDATE Abit SET Gr = ? WHERE ID = 1"},
            {"birthplace", "UPDATE Abit SET mBirth = ? WHERE ID = 1"},
            {"address", "UPDATE Abit SET Adr = ? WHERE ID = 1"},
            {"issuer", "UPDATE SdDoc SET kemvid = ? WHERE ID = 2"},
            {"father", "UPDATE Abit SET DadFIO = ? WHERE ID = 1"},
        };
        const QStringList values{QStringLiteral("643"), QStringLiteral("770001"), QStringLiteral("123456789012"), QStringLiteral("0,5")};
        for (int v = 1; v <= 4; ++v)
            for (const auto &[what, sql] : fields)
                for (const QString &typed : values)
                    QTest::addRow("%d: %s %s", v, what, qPrintable(typed)) << v << QString::fromUtf8(sql) << typed;
    }
    void freeTextStaysText()
    {
        QFETCH(int, variant);
        QFETCH(QString, statement);
        QFETCH(QString, typed);
        QVERIFY(TestSql::run(statement, {typed}));
        // "0,5" becomes 0.5, so a cell that became a number is still caught when its shown text
        // differs from what was typed.
        const double asNumber = QString(typed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
        // A cell matches on equal text, or on a Number within 1e-9 of the typed value. Each match
        // must then be text.
        const QStringList found = writtenAs(variant, [&](const Worksheet &s, int r, int c) {
            return s.Text(r, c) == typed
                   || (s.Value(r, c).kind == CellKind::Number && std::abs(s.Value(r, c).number - asNumber) < 1e-9);
        });
        // The value must print somewhere, so the test cannot pass because the field was dropped.
        QVERIFY(!found.isEmpty());
        for (const QString &f : std::as_const(found))
            QVERIFY2(f.startsWith(QStringLiteral("text ")), qPrintable(found.join(QStringLiteral("; "))));
    }

    // An applicant whose applications, tests and certificates overflow every list of the
    // shipped forms: every item is written where it prints (no merge covers it), the
    // lists keep their own rows' heights and the template's rows below stay whole.
    void overflowingLists_data()
    {
        // Variant 1 writes the tests in a single cell, so only variants 2 to 4 have list rows that
        // can overflow.
        QTest::addColumn<int>("variant");
        for (int v = 2; v <= 4; ++v)
            QTest::addRow("%d", v) << v;
    }
    void overflowingLists()
    {
        QFETCH(int, variant);
        // Five more subjects on spec 1 bring the tests to 7. Five more applications bring the
        // applications to 7. Three more certificates are added as well. The two QCOMPAREs after
        // loading confirm the counts.
        QVERIFY(TestSql::run(QStringLiteral(
            "INSERT INTO SpPr (idSpec, idPredm, idstep, idprof, year, sort) VALUES"
            " (1, 4, 1, NULL, NULL, 5), (1, 5, 1, NULL, NULL, 6), (1, 7, 1, NULL, NULL, 7),"
            " (1, 8, 1, NULL, NULL, 8), (1, 11, 1, NULL, NULL, 9)")));
        QVERIFY(TestSql::run(QStringLiteral(
            "INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep) VALUES"
            " (3, 1, 1, 2, 1, 1), (4, 1, 1, 2, 2, 1), (5, 2, 1, 1, 1, 1), (6, 2, 1, 1, 2, 1), (7, 2, 1, 2, 2, 1)")));
        QVERIFY(TestSql::run(QStringLiteral(
            "INSERT INTO Svid (num, point, idPredm, idAb, idTip) VALUES"
            " ('11', 61, 6, 1, 1), ('12', 62, 1, 1, 1), ('13', 63, 2, 1, 1)")));
        const ZayavData data = LoadZayavData(1);
        QCOMPARE(data.tests.size(), 7);
        QCOMPARE(data.applications.size(), 7);
        ScriptedMessages msgs;
        const QString saved = PrintZayav(1, variant);
        QVERIFY(!saved.isEmpty());

        Workbook back;
        QVERIFY(back.Open(saved));
        const Worksheet &s = back.ActiveSheet();
        // Returns the row of the first cell in row-major order with this text. The row is positive
        // when the cell is the top-left of its merge area, negative when a merge covers it and 0
        // when the text is absent.
        auto find = [&](const QString &text) {
            for (int r = 1; r <= s.LastRow(); ++r)
                for (int c = 1; c <= s.LastColumn(); ++c)
                    if (s.Text(r, c) == text) {
                        const CellRange m = s.MergeArea(r, c);
                        return m.row1 == r && m.col1 == c ? r : -r; // negative: hidden
                    }
            return 0;
        };
        // last starts at 0 and each row must be greater than the one before. A hidden (negative)
        // or absent (0) test fails, and so does one out of order.
        int last = 0;
        for (const QString &t : data.tests) {
            const int r = find(t);
            QVERIFY2(r > last, qPrintable(t)); // shown, each in a row of its own, in order
            last = r;
        }
        // The template's next heading follows the last test directly, so the list pushed it down
        // whole.
        QCOMPARE(s.Text(last + 1, 1), QStringLiteral("Образование:"));
        const int first = find(QStringLiteral("080100 Экономика"));
        QVERIFY(first > 0);
        // With 7 applications, rows first, first+2 … first+12 hold applications at least 18 high.
        // Rows between them are empty 4-high spacers, and row first+14 holds the next heading.
        for (int k = 0; k < data.applications.size(); ++k) {
            QVERIFY2(!s.Text(first + 2 * k, 1).trimmed().isEmpty(), qPrintable(QString::number(k)));
            QVERIFY(s.RowHeight(first + 2 * k) >= 18.0); // grown when a text wraps
            QCOMPARE(s.RowHeight(first + 2 * k + 1), 4.0);
            QVERIFY(s.Text(first + 2 * k + 1, 1).isEmpty());
        }
        QCOMPARE(s.Text(first + 2 * data.applications.size(), 1),
                 QStringLiteral("Сведения о результатах ЕГЭ и олимпиад:"));
        for (const char *subject : {"Физика", "Обществознание"})
            QVERIFY2(find(QString::fromUtf8(subject)) > 0, subject);
        // Points are numbers, right-aligned.
        const int lit = find(QStringLiteral("Физика"));
        QCOMPARE(s.Value(lit, 4).kind, CellKind::Number);
        QCOMPARE(s.Format(lit, 4).horizontalAlignment, int(xlHAlignRight));
        // The date of birth in the Russian form whatever the reader's desktop.
        const ReadBack rb = ReadBack::of(saved);
        QVERIFY(rb.ok);
        QStringList seen;
        for (const QStringList &r : rb.rows)
            seen += r;
        // ReadBack must also see every test.
        for (const QString &t : data.tests)
            QVERIFY2(seen.contains(t), qPrintable(t));
    }

    // The phones print as typed (no signs the print face lacks put in their place) and readable:
    // on one line where the reader's shrinking leaves 8 points or more, else wrapped between numbers.
    void phonesAsTypedOnOneLine_data()
    {
        // Each variant gets one phone and a long line of three phones with notes.
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("phone");
        const QString one = QStringLiteral("+7 (912) 345-67-89");
        const QString several = QStringLiteral("+7 (912) 345-67-89, +7 (4822) 34-24-52 (домашний), +7 (903) 111-22-33 (мамы)");
        for (int variant : {1, 2, 3, 4}) {
            QTest::addRow("one number, form %d", variant) << variant << one;
            QTest::addRow("three numbers, form %d", variant) << variant << several;
        }
    }
    void phonesAsTypedOnOneLine()
    {
        QFETCH(int, variant);
        QFETCH(QString, phone);
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET Tel = ? WHERE ID = 1"), {phone}));
        ScriptedMessages msgs;
        const QString path = PrintZayav(1, variant);
        Workbook back;
        QVERIFY(back.Open(path));
        const Worksheet &s = back.ActiveSheet();
        // The outer loop stops after the first row holding "345". Within that row the inner loop
        // runs on, so the last such column is kept.
        int row = 0, col = 0;
        for (int r = 1; r <= s.LastRow() && !row; ++r)
            for (int c = 1; c <= s.LastColumn(); ++c)
                if (s.Text(r, c).contains(QStringLiteral("345"))) {
                    row = r;
                    col = c;
                }
        QVERIFY(row > 0);
        // PhoneCellUnreadable returns the reason the cell would not read as typed, or empty when
        // it reads well.
        const QString unreadable = PhoneCellUnreadable(s, row, col, phone);
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable));
        // As the independent reader has it.
        const ReadBack rb = ReadBack::of(path);
        QVERIFY(rb.ok);
        // The second reader must see the same text at the same cell.
        QCOMPARE(rb.cell(row, col), s.Text(row, col));
    }

    // Printing the same applicant three times gives the base name, then " (1)" and " (2)", so
    // earlier files are never overwritten.
    void freeFileNames()
    {
        ScriptedMessages msgs;
        const QString first = PrintZayav(1, 1);
        const QString second = PrintZayav(1, 1);
        const QString third = PrintZayav(1, 1);
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Заявление ВПО (2008 г.) №0125.xlsx"));
        QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("Заявление ВПО (2008 г.) №0125 (1).xlsx"));
        QCOMPARE(QFileInfo(third).fileName(), QStringLiteral("Заявление ВПО (2008 г.) №0125 (2).xlsx"));
        // A registration number with a slash stays in the documents folder.
        const QString slash = PrintZayav(2, 2);
        QCOMPARE(QFileInfo(slash).absolutePath(), QFileInfo(docs()).absoluteFilePath());
        QCOMPARE(QFileInfo(slash).fileName(), QStringLiteral("Заявление ВПО (2010 г.) №12_2013.xlsx"));
    }

    // '/', '\', the reserved signs and control characters each become '_'. Worked example: in
    // "..\..\x" the leading "..\" turns into three underscores while the later ".." stays.
    void safeFileName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("safe");
        QTest::newRow("slash") << "Заявление №12/2013" << "Заявление №12_2013";
        QTest::newRow("parent folder") << "../x" << "___x";
        QTest::newRow("backslash") << "..\\..\\x" << "___.._x";
        QTest::newRow("reserved") << "a:b*c?d\"e<f>g|h" << "a_b_c_d_e_f_g_h";
        QTest::newRow("control") << "a\tb\nc" << "a_b_c";
        QTest::newRow("plain") << "Заявление ВПО (2010 г.) №125" << "Заявление ВПО (2010 г.) №125";
    }
    void safeFileName()
    {
        QFETCH(QString, text);
        QFETCH(QString, safe);
        QCOMPARE(SafeFileName(text), safe);
        QDir dir(m_fx.dir());
        // FreeFileName builds the name inside the fixture folder. Even the "../" inputs must not
        // lead out of that folder.
        const QString path = dir.filePath(FreeFileName(m_fx.dir(), text, QStringLiteral(".xlsx")));
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(m_fx.dir()).absoluteFilePath());
    }

    // Once the documents folder is removed, PrintoutDir falls back to the fixture's folder.
    void outputFolderFallsBackWithoutDocuments()
    {
        QVERIFY(QDir(docs()).removeRecursively());
        QCOMPARE(QFileInfo(PrintoutDir()).absoluteFilePath(), QFileInfo(m_fx.dir()).absoluteFilePath());
    }

    void missingTemplate()
    {
        // Points the template lookup at an empty folder so no template can be found.
        QTemporaryDir empty;
        SetTemplatesDir(empty.path());
        {
            ScriptedMessages msgs;
            // Answering No to the one question, whose default button is No, cancels the print. It
            // returns an empty path and writes nothing.
            msgs.answer(MsgAnswer::No);
            QVERIFY(PrintZayav(1, 2).isEmpty());
            QCOMPARE(msgs.count(), 1);
            QCOMPARE(msgs.shown().first().defaultButton, MsgAnswer::No);
            QCOMPARE(msgs.last(), QStringLiteral("Шаблон заявления не найден! Он должен находиться в файле "
                                                 "\"Заявление ВПО (2010 г.).xltx\" в папке \"Шаблоны ВПО\". "
                                                 "Выполнить печать без шаблона?"));
            QVERIFY(QDir(docs()).isEmpty());
        }
        ScriptedMessages msgs;
        // Answering Yes prints on a blank workbook. It has no registration tag, so the name ends
        // in "№" with no number.
        msgs.answer(MsgAnswer::Yes);
        const QString saved = PrintZayav(1, 2);
        // A blank workbook carries no registration tag: the name has no number.
        QCOMPARE(QFileInfo(saved).fileName(), QStringLiteral("Заявление ВПО (2010 г.) №.xlsx"));
    }

    // A form that could not be saved is reported as such, never as saved, and is still shown.
    void notSavedIsNotReportedSaved()
    {
        ScriptedMessages msgs;
        const QString folder = docs();
        // The save callback fails with a reason for any path in the documents folder. Elsewhere it
        // writes one byte and reports whether the write succeeded.
        const QString path = FinishFilePrintout(QStringLiteral("Экзаменационный лист"), QStringLiteral(".docx"),
                                                [&](const QString &p, QString *why) {
                                                    if (p.startsWith(folder)) {
                                                        *why = QStringLiteral("Нет места.");
                                                        return false;
                                                    }
                                                    QFile f(p);
                                                    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
                                                },
                                                PrintoutTexts{QStringLiteral("Печатная форма заявления")});
        // A failed save returns no path. The message names the file, the folder and the callback's
        // reason, with a warning icon, and the status line says not saved.
        QVERIFY(path.isEmpty());
        QCOMPARE(msgs.last(), QStringLiteral("Печатная форма заявления выполнена, но не сохранена в файле \"Экзаменационный "
                                             "лист.docx\" в папке \"%1\". Нет места.").arg(QDir::toNativeSeparators(folder)));
        QCOMPARE(msgs.shown().last().icon, MsgIcon::Warning);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Печатная форма заявления выполнена, но не сохранена."));
        QVERIFY(QDir(docs()).isEmpty());
        // The form is still put before the user, from the temporary folder.
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(!m_shown.first().startsWith(folder));
        QFile::remove(m_shown.first());
    }
};

// Runs the tests with no GUI application. The moc include supplies the code that Q_OBJECT needs
// for a class defined in a .cpp.
QTEST_GUILESS_MAIN(TestZayav)
#include "tst_zayav.moc"
