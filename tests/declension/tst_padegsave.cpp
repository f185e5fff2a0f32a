/*
 * Tests the code that stores each applicant's surname, given name and patronymic in the PADEG
 * table, in the nominative and in the genitive and dative. It covers four ways a row gets written:
 * the card's save (PadegSave), the fill of applicants without a row (PadegSaveMissing), the
 * start-up pass (PadegBringUpToDate) and the import (PadegSaveNew), plus the surname-genitive
 * lookup PadegSurnameRod. Each test gets a fresh TestDb from init and drops it in cleanup, so rows
 * never carry over between tests. The helpers insert Abit rows and read PADEG rows back as nine
 * strings, with Null shown as "<null>". ScriptedMessages records every message shown and hands out
 * queued answers, so the questions PadegSave asks can be compared word for word and answered in
 * order.
 */
#include "common/scriptedmessages.h"
#include "common/testdb.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "declension/padeg.h"
#include "declension/padegsave.h"
#include "base/globals.h"
#include "platform/workbook.h"
#include "reports/forms/applicantdocs.h"
#include "reports/printoutsandbox.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

namespace {

// Column order used by every helper and expectation: nominative, then genitive, then dative, each
// as surname, given name, patronymic. So indices 0–2 are the nominative, 3–5 the genitive and 6–8
// the dative, and padegRow(id).mid(3) is the six declined forms.
const QStringList RowFields{"FamAIm", "ImAIm", "OtchAIm", "FamARod", "ImARod", "OtchARod", "FamADat", "ImADat", "OtchADat"};

// The forms a row holds, each asked about before it is replaced.
constexpr int FormCount = 6;

// The question about a form: the applicant named, the form as stored and as proposed.
QString question(const char *who, const char *form, const char *stored, const char *proposed)
{
    // Tests compare msgs.texts() literally, so this text must match PadegSave's wording exactly.
    // The applicant argument is passed with its guillemets already around it, because they are
    // inserted as given.
    return QStringLiteral("Поменять у абитуриента %1 %2 «%3» на «%4»?")
        .arg(QString::fromUtf8(who), QString::fromUtf8(form), QString::fromUtf8(stored), QString::fromUtf8(proposed));
}

// An applicant whose sex nobody stored: his names alone decide his declension.
qint64 addAbit(const QVariant &fam, const QVariant &name, const QVariant &otch)
{
    // pol is bound as NULL on purpose rather than left out. unstatedSexDeclinesAsEmpty contrasts
    // this with a row that takes the column's default of 0.
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("INSERT INTO Abit (Fam, Name, Otch, pol) VALUES (?, ?, ?, NULL)"));
    q.addBindValue(fam);
    q.addBindValue(name);
    q.addBindValue(otch);
    // On failure 0 is returned, which no applicant ID equals. Most callers pass the result
    // straight on, so a failed insert shows up as a later mismatch.
    if (!q.exec())
        return 0;
    // This is the ID of the applicant just inserted. Later PADEG rows refer to it through idab.
    return q.lastInsertId().toLongLong();
}

// An applicant of the sex stored with the row his declension was stored in: the nominative
// of his names, then the forms (genitive, then dative, "<null>" for none). His ID, 0 when
// either could not be written.
qint64 addWithRow(const QStringList &fio, int pol, const QStringList &stored)
{
    // The first placeholder is the ID, then three nominatives with "" turned into Null, then the
    // stored forms. stored must therefore hold exactly six entries to fill the ten placeholders.
    const qint64 id = addAbit(fio[0], fio[1], fio[2]);
    QVariantList values{id};
    for (const QString &f : fio)
        values << (f.isEmpty() ? QVariant() : QVariant(f));
    for (const QString &f : stored)
        values << (f == QStringLiteral("<null>") ? QVariant() : QVariant(f));
    // addAbit always writes pol as NULL, so the sex is set in a second statement. The && chain
    // skips both writes when the ID is 0, and it skips the PADEG insert when the update fails.
    const bool written = id > 0 && Exec(Db(), QStringLiteral("UPDATE Abit SET pol = ? WHERE ID = ?"), {pol, id})
                         && Exec(Db(), QStringLiteral("INSERT INTO PADEG (idab, FamAIm, ImAIm, OtchAIm, FamARod, ImARod, OtchARod, "
                                                      "FamADat, ImADat, OtchADat) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                 values);
    return written ? id : 0;
}

// Returns -1 when the query itself fails, such as when the table is gone, so a failure can be told
// apart from zero rows.
int padegRows(qint64 idAb)
{
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("SELECT count(*) FROM PADEG WHERE idab = ?"));
    q.addBindValue(idAb);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

// The nine name fields of a PADEG row; Null reads as "<null>" so it is told from "".
QStringList rowOf(const QString &where, const QVariant &key)
{
    QSqlQuery q(Db());
    // The column list and the key column are spliced into the SQL text. Only literal names
    // ("idab", "ID") are passed as where, and the key itself is bound.
    q.prepare(QStringLiteral("SELECT %1 FROM PADEG WHERE %2 = ?").arg(RowFields.join(", "), where));
    q.addBindValue(key);
    QStringList out;
    // When no row matches, the list stays empty, so comparing it with a nine-entry expectation
    // fails rather than passing by accident.
    if (q.exec() && q.next())
        for (int i = 0; i < RowFields.size(); ++i)
            out << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
    return out;
}

QStringList padegRow(qint64 idAb) { return rowOf(QStringLiteral("idab"), idAb); }

bool setField(qint64 idAb, const QString &field, const QVariant &value)
{
    // The field name is put into the SQL text, so callers pass only names from RowFields. The
    // value is bound, so Null and "" reach the column as they are.
    return Exec(Db(), QStringLiteral("UPDATE PADEG SET %1 = ? WHERE idab = ?").arg(field), {value, idAb});
}

// The receipt's line naming whom the documents came from, as printed.
QString receiptFrom(qint64 idAb)
{
    // PrintReceipt is expected to return the path of the printed workbook, and an empty path means
    // nothing was printed. The two marker strings differ, so a failed comparison shows whether the
    // printout or its line was missing.
    const QString path = PrintReceipt(idAb);
    Workbook book;
    if (path.isEmpty() || !book.Open(path))
        return QStringLiteral("<no receipt>");
    const Worksheet &ws = book.ActiveSheet();
    // The rows are walked through NextValueRow, starting from 0 and stopping once it returns 0 or
    // less. Within each row, only the columns that hold values are read.
    for (int r = ws.NextValueRow(0); r > 0; r = ws.NextValueRow(r)) {
        QStringList cells;
        for (int c : ws.ValueColumns(r))
            cells << ws.Text(r, c);
        // The row whose first cell is the label holds the name in the cells after it. These are
        // joined with single spaces, so a name split over several cells compares as one string.
        if (cells.value(0) == QStringLiteral("Получены от:"))
            return cells.mid(1).join(QLatin1Char(' '));
    }
    return QStringLiteral("<no line>");
}

QVariant polValue(const QString &pol)
{
    // "-" becomes a Null of type int, which binds as SQL NULL. Any other text goes through toInt,
    // so "1" gives 1, "0" gives 0, and unparsable text would also give 0.
    return pol == QStringLiteral("-") ? QVariant(QMetaType::fromType<int>()) : QVariant(pol.toInt());
}

// Expected full row for Смирнова Анна Олеговна with no sex stored, in RowFields order. Several
// tests compare against it after different paths to the same row.
const QStringList Smirnova{"Смирнова", "Анна", "Олеговна", "Смирновой", "Анны", "Олеговны", "Смирновой", "Анне", "Олеговне"};

} // namespace

// m_db is an optional so that init can build a new test database for each test function and
// cleanup can destroy it before the next one.
class TestPadegSave : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;

private slots:
    void init()
    {
        // A failed QVERIFY in init fails the test before it runs, so no test works against a
        // database that failed to open.
        QVERIFY(m_db.emplace().ok());
    }
    void cleanup()
    {
        m_db.reset();
    }

    // PadegSave is called without an argument after Hand().CurId is set, so this form works on the
    // current applicant. The padded names come back trimmed in the nominative fields.
    void newApplicantGetsOneRowWithoutQuestions()
    {
        ScriptedMessages msgs;
        const qint64 id = addAbit(" Смирнова ", "Анна", "Олеговна  ");
        Hand().CurId = id;
        PadegSave();
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(padegRows(id), 1);
        QCOMPARE(padegRow(id), Smirnova);
    }

    // When the forms already stored equal the ones just computed, a repeated save neither asks
    // anything nor inserts a second row. The return stays true.
    void secondCallAsksNothingAndAddsNoRow()
    {
        ScriptedMessages msgs;
        const qint64 id = addAbit("Смирнова", "Анна", "Олеговна");
        QVERIFY(PadegSave(id));
        QVERIFY(PadegSave(id));
        QCOMPARE(padegRows(id), 1);
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(padegRow(id), Smirnova);
    }

    // A one-letter fix of one name asks only about the forms of that name.
    void onlyChangedFormsAreAsked_data()
    {
        // before holds the misspelled names stored by the first save. asked holds the questions
        // the second save must show, in order.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("asked");
        // Every question names the corrected applicant, because the second save reads the names
        // after Abit has been fixed.
        const char *who = "«Смирнова Анна Олеговна»";
        // Example: Ана stored Аны and Ане. After the fix to Анна, only those two forms differ, so
        // exactly two questions appear, genitive first. The unchanged surname and patronymic forms
        // are not asked about.
        QTest::newRow("given name") << QStringList{"Смирнова", "Ана", "Олеговна"}
                                    << QStringList{question(who, "имя в родительном падеже", "Аны", "Анны"),
                                                   question(who, "имя в дательном падеже", "Ане", "Анне")};
        QTest::newRow("surname") << QStringList{"Смернова", "Анна", "Олеговна"}
                                 << QStringList{question(who, "фамилию в родительном падеже", "Смерновой", "Смирновой"),
                                                question(who, "фамилию в дательном падеже", "Смерновой", "Смирновой")};
        QTest::newRow("patronymic") << QStringList{"Смирнова", "Анна", "Олеговона"}
                                    << QStringList{question(who, "отчество в родительном падеже", "Олеговоны", "Олеговны"),
                                                   question(who, "отчество в дательном падеже", "Олеговоне", "Олеговне")};
    }
    // The final row equals Smirnova, nominatives included, so the nominative follows Abit without
    // any question. Only the six declined forms are asked about.
    void onlyChangedFormsAreAsked()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, asked);
        ScriptedMessages msgs;
        const qint64 id = addAbit(before[0], before[1], before[2]);
        QVERIFY(PadegSave(id));
        QVERIFY(Exec(Db(), "UPDATE Abit SET Fam = 'Смирнова', Name = 'Анна', Otch = 'Олеговна' WHERE ID = ?", {id}));
        // One Yes is queued per expected question before the save runs. Each answer is taken in
        // the order the questions are shown.
        for (int i = 0; i < asked.size(); ++i)
            msgs.answer(MsgAnswer::Yes);
        QVERIFY(PadegSave(id));
        QCOMPARE(msgs.texts(), asked);
        // Each question must offer Yes and No, with Yes as the default and a question icon.
        for (const auto &m : msgs.shown()) {
            QCOMPARE(m.buttons, MsgButtons::YesNo);
            QCOMPARE(m.defaultButton, MsgAnswer::Yes);
            QCOMPARE(m.icon, MsgIcon::Question);
        }
        QCOMPARE(padegRow(id), Smirnova);
    }

    // A patronymic taken away: its stored forms are cleared only on the clerk's word, each
    // question naming the applicant and the form it clears.
    void clearingAFormAsksByName()
    {
        ScriptedMessages msgs;
        const qint64 id = addAbit("Смирнова", "Анна", "Олеговна");
        QVERIFY(PadegSave(id));
        // RegN is set in the same update, so the expected questions can show the "(рег. № 012)"
        // part.
        QVERIFY(Exec(Db(), "UPDATE Abit SET Otch = NULL, RegN = '012' WHERE ID = ?", {id}));
        // Yes clears OtchARod and No keeps OtchADat. The check from index 5 on covers OtchARod
        // through OtchADat.
        msgs.answer(MsgAnswer::Yes);
        msgs.answer(MsgAnswer::No);
        QVERIFY(PadegSave(id));
        QCOMPARE(msgs.texts(), (QStringList{"Стереть у абитуриента «Смирнова Анна» (рег. № 012) отчество в родительном падеже «Олеговны»?",
                                            "Стереть у абитуриента «Смирнова Анна» (рег. № 012) отчество в дательном падеже «Олеговне»?"}));
        QCOMPARE(padegRow(id).mid(5), (QStringList{"<null>", "Смирновой", "Анне", "Олеговне"}));
    }

    // noAt counts the six declined forms in RowFields order, and each data row is named after the
    // field answered No.
    void answerNoKeepsStoredForm_data()
    {
        QTest::addColumn<int>("noAt"); // the question answered No; the others Yes
        for (int i = 0; i < FormCount; ++i)
            QTest::newRow(qPrintable(RowFields[i + 3])) << i;
    }
    void answerNoKeepsStoredForm()
    {
        QFETCH(int, noAt);
        ScriptedMessages msgs;
        const qint64 id = addAbit("Смирнова", "Анна", "Олеговна");
        QVERIFY(PadegSave(id));
        // Hand corrections in every form, and a changed surname in Abit.
        for (int i = 3; i < RowFields.size(); ++i)
            QVERIFY(setField(id, RowFields[i], "правка"));
        QVERIFY(Exec(Db(), "UPDATE Abit SET Fam = 'Петрова' WHERE ID = ?", {id}));
        for (int i = 0; i < FormCount; ++i)
            msgs.answer(i == noAt ? MsgAnswer::No : MsgAnswer::Yes);
        QVERIFY(PadegSave(id));
        // No answer may be left unused, which proves exactly six questions were shown.
        QCOMPARE(msgs.pendingAnswers(), 0);

        QStringList expected{"Петрова", "Анна", "Олеговна", "Петровой", "Анны", "Олеговны", "Петровой", "Анне", "Олеговне"};
        // Example: with noAt 2, the third question (OtchARod) is answered No. "правка" stays in
        // index 5 and every other form takes the new value.
        expected[noAt + 3] = "правка";
        QCOMPARE(padegRow(id), expected);
    }

    // A Null field and an empty string both count as no stored form. Filling such a field is not a
    // replacement, so no question is asked.
    void clearedFormIsRefilledWithoutQuestion()
    {
        ScriptedMessages msgs;
        const qint64 id = addAbit("Смирнова", "Анна", "Олеговна");
        QVERIFY(PadegSave(id));
        QVERIFY(setField(id, "FamARod", QVariant()));
        QVERIFY(setField(id, "ImADat", ""));
        QVERIFY(PadegSave(id));
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(padegRow(id), Smirnova);
    }

    // Each declined part lands in its own field, whatever blanks the parts hold.
    void splitIntoThreeParts_data()
    {
        // An empty part is stored as Null in all three of its fields, never as "".
        QTest::addColumn<QStringList>("fio");
        QTest::addColumn<QStringList>("row");
        // Example: without a patronymic, indices 2, 5 and 8 are "<null>", while the surname and
        // given name still decline.
        QTest::newRow("no patronymic")
            << QStringList{"Смирнов", "Олег", ""}
            << QStringList{"Смирнов", "Олег", "<null>", "Смирнова", "Олега", "<null>", "Смирнову", "Олегу", "<null>"};
        QTest::newRow("no surname")
            << QStringList{"", "Анна", "Олеговна"}
            << QStringList{"<null>", "Анна", "Олеговна", "<null>", "Анны", "Олеговны", "<null>", "Анне", "Олеговне"};
        QTest::newRow("one-letter name")
            << QStringList{"Смирнов", "Я", "Олегович"}
            << QStringList{"Смирнов", "Я", "Олегович", "Смирнова", "Я", "Олеговича", "Смирнову", "Я", "Олеговичу"};
        // The lowercase word before the space stays as it is, and only the last word of the
        // surname declines.
        QTest::newRow("surname of two words")
            << QStringList{"де Голль", "Шарль", "Анри"}
            << QStringList{"де Голль", "Шарль", "Анри", "де Голля", "Шарля", "Анри", "де Голлю", "Шарлю", "Анри"};
        // The whole two-word patronymic is left undeclined in both cases.
        QTest::newRow("patronymic of two words")
            << QStringList{"Алиев", "Рашид", "Гасан оглы"}
            << QStringList{"Алиев", "Рашид", "Гасан оглы", "Алиева", "Рашида", "Гасан оглы", "Алиеву", "Рашиду", "Гасан оглы"};
        // The nominative keeps the line break exactly as typed. In the declined forms, the break
        // becomes one space before the last word declines.
        QTest::newRow("line break in a name")
            << QStringList{"Смирнов\r\nПетров", "Олег", "Андреевич"}
            << QStringList{"Смирнов\r\nПетров", "Олег", "Андреевич", "Смирнов Петрова", "Олега", "Андреевича",
                           "Смирнов Петрову", "Олегу", "Андреевичу"};
    }
    void splitIntoThreeParts()
    {
        QFETCH(QStringList, fio);
        QFETCH(QStringList, row);
        ScriptedMessages msgs;
        const qint64 id = addAbit(fio[0], fio[1], fio[2]);
        QVERIFY(PadegSave(id));
        QCOMPARE(padegRow(id), row);
        QCOMPARE(msgs.count(), 0);
    }

    // 4711 is an ID that no Abit row in the fresh database has. The save still returns true and
    // writes one row with all nine fields Null.
    void applicantWithoutAbitRowGetsEmptyRow()
    {
        ScriptedMessages msgs;
        QVERIFY(PadegSave(4711));
        QCOMPARE(padegRows(4711), 1);
        QCOMPARE(padegRow(4711), QStringList(9, "<null>"));
    }

    // Two rows are set up in advance for the same idab. Only the row with ID 10 receives the
    // computed forms, and the row with ID 11 keeps its values.
    void secondRowOfOneApplicantStaysAsItWas()
    {
        ScriptedMessages msgs;
        const qint64 id = addAbit("Смирнова", "Анна", "Олеговна");
        // Row 10 holds a nominative different from Abit but no declined forms. Its nominative is
        // replaced without a question and its empty forms are filled without one, so no message is
        // shown.
        QVERIFY(Exec(Db(), "INSERT INTO PADEG (ID, idab, FamAIm) VALUES (10, ?, 'первая')", {id}));
        QVERIFY(Exec(Db(), "INSERT INTO PADEG (ID, idab, FamAIm, FamARod) VALUES (11, ?, 'вторая', 'вторая')", {id}));
        QVERIFY(PadegSave(id));
        QCOMPARE(padegRows(id), 2);
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(rowOf("ID", 10), Smirnova);
        QCOMPARE(rowOf("ID", 11).mid(0, 4), (QStringList{"вторая", "<null>", "<null>", "вторая"}));
    }

    // A trigger that aborts every insert makes the first save fail. The save returns false and
    // leaves no row behind.
    void failedWriteLeavesRowAsItWas()
    {
        ScriptedMessages msgs;
        const qint64 id = addAbit("Смирнова", "Анна", "Олеговна");
        QVERIFY(Exec(Db(), "CREATE TRIGGER no_insert BEFORE INSERT ON PADEG BEGIN SELECT RAISE(ABORT, 'нет'); END"));
        QVERIFY(!PadegSave(id));
        QCOMPARE(padegRows(id), 0);
        QVERIFY(Exec(Db(), "DROP TRIGGER no_insert"));

        // After the trigger is dropped, the save succeeds. The row then holds Smirnova's forms,
        // which the failing update must leave untouched.
        QVERIFY(PadegSave(id));
        QVERIFY(Exec(Db(), "UPDATE Abit SET Fam = 'Петрова' WHERE ID = ?", {id}));
        // The update trigger lets the questions run, because they are shown before the write, but
        // the write itself fails. The save returns false and the stored row stays the same.
        QVERIFY(Exec(Db(), "CREATE TRIGGER no_update BEFORE UPDATE ON PADEG BEGIN SELECT RAISE(ABORT, 'нет'); END"));
        QVERIFY(!PadegSave(id));
        QCOMPARE(padegRow(id), Smirnova);
        const char *who = "«Петрова Анна Олеговна»";
        QCOMPARE(msgs.texts(), (QStringList{question(who, "фамилию в родительном падеже", "Смирновой", "Петровой"),
                                            question(who, "фамилию в дательном падеже", "Смирновой", "Петровой")})); // only the questions are ever shown
    }

    // With PADEG dropped, both the single save and the batch fail without any message. The batch
    // reports the failure as -1 rather than as a count.
    void missingTableWritesAndShowsNothing()
    {
        ScriptedMessages msgs;
        const qint64 id = addAbit("Смирнова", "Анна", "Олеговна");
        QVERIFY(Exec(Db(), "DROP TABLE PADEG"));
        QVERIFY(!PadegSave(id));
        QCOMPARE(PadegSaveMissing(), -1);
        QCOMPARE(msgs.count(), 0);
    }

    // The return value counts only the rows made. Here a, c and d get rows and b is skipped,
    // giving 3.
    void missingRowsAreMadeForEveryApplicantWithoutOne()
    {
        ScriptedMessages msgs;
        const qint64 a = addAbit("Смирнова", "Анна", "Олеговна");
        const qint64 b = addAbit("Толстой", "Лев", "Николаевич");
        const qint64 c = addAbit("Ким", "Нинель", "Олеговна");
        // An applicant whose names are all Null still gets a row, and every field in it is Null.
        const qint64 d = addAbit(QVariant(), QVariant(), QVariant());
        // b already has a hand-corrected row: it is neither asked about nor touched.
        QVERIFY(Exec(Db(), "INSERT INTO PADEG (idab, FamARod) VALUES (?, 'правка')", {b}));

        // Filling missing rows never asks a question, because no applicant it touches has stored
        // forms yet.
        QCOMPARE(PadegSaveMissing(), 3);
        QCOMPARE(msgs.count(), 0);
        for (qint64 id : {a, b, c, d})
            QCOMPARE(padegRows(id), 1);
        QCOMPARE(padegRow(a), Smirnova);
        QCOMPARE(padegRow(b)[3], QStringLiteral("правка"));
        // Ким and Нинель decline as a woman's name, so the surname keeps the same form in every
        // case.
        QCOMPARE(padegRow(c), (QStringList{"Ким", "Нинель", "Олеговна", "Ким", "Нинели", "Олеговны", "Ким", "Нинели", "Олеговне"}));
        QCOMPARE(padegRow(d), QStringList(9, "<null>"));

        // The same rows as PadegSave makes one by one.
        QVERIFY(Exec(Db(), "DELETE FROM PADEG WHERE idab = ?", {c}));
        QVERIFY(PadegSave(c));
        const QStringList single = padegRow(c);
        QVERIFY(Exec(Db(), "DELETE FROM PADEG WHERE idab = ?", {c}));
        QCOMPARE(PadegSaveMissing(), 1);
        QCOMPARE(padegRow(c), single);

        // Once every applicant has a row, a further run makes nothing and returns 0.
        QCOMPARE(PadegSaveMissing(), 0);
        QCOMPARE(msgs.count(), 0);
    }

    // Start-up looks for applicants without a row only when the applicants or the rows
    // changed since its last look; the file keeps the marker of that look.
    void missingRowsAreSoughtOnlyAfterAChange()
    {
        ScriptedMessages msgs;
        const qint64 a = addAbit("Смирнова", "Анна", "Олеговна");
        // The first run finds a missing row, makes it, and stores the current marker, which must
        // not be empty.
        QCOMPARE(PadegBringUpToDate(), 1);
        QVERIFY(!PadegStoredMarker().isEmpty());
        QCOMPARE(PadegStoredMarker(), PadegMarker());

        // Nothing changed: no look, so a row lost without a trace stays lost.
        QVERIFY(Exec(Db(), "UPDATE PADEG SET idab = 999 WHERE idab = ?", {a}));
        const QString same = PadegStoredMarker();
        QCOMPARE(PadegBringUpToDate(), 0);
        QCOMPARE(PadegStoredMarker(), same);

        // A new applicant changes the marker: both missing rows are made.
        const qint64 c = addAbit("Ким", "Нинель", "Олеговна");
        QCOMPARE(PadegBringUpToDate(), 2);
        // After the stray row is deleted, the run finds no applicant without a row and returns 0,
        // and the stored marker again equals the current one.
        QVERIFY(Exec(Db(), "DELETE FROM PADEG WHERE idab = 999"));
        QVERIFY(PadegBringUpToDate() == 0 && PadegStoredMarker() == PadegMarker());
        QCOMPARE(padegRows(a), 1);
        QCOMPARE(padegRows(c), 1);
        QCOMPARE(PadegBringUpToDate(), 0);
        QCOMPARE(msgs.count(), 0);
    }

    // A trigger refuses inserts only for b's idab, so one failed insert must not stop the batch.
    // The batch counts only the rows it made, giving 2 of 3.
    void missingRowsGoOnPastOneThatFails()
    {
        ScriptedMessages msgs;
        const qint64 a = addAbit("Смирнова", "Анна", "Олеговна");
        const qint64 b = addAbit("Толстой", "Лев", "Николаевич");
        const qint64 c = addAbit("Ким", "Нинель", "Олеговна");
        QVERIFY(Exec(Db(), QStringLiteral("CREATE TRIGGER no_b BEFORE INSERT ON PADEG WHEN NEW.idab = %1 "
                                          "BEGIN SELECT RAISE(ABORT, 'нет'); END").arg(b)));
        QCOMPARE(PadegSaveMissing(), 2);
        QCOMPARE(padegRows(a), 1);
        QCOMPARE(padegRows(b), 0);
        QCOMPARE(padegRows(c), 1);
    }

    // A prefix before a surname's hyphen stays and the last part declines; the sex the clerk
    // stored outweighs the guess from the name. The same in every path that makes the row: the
    // card's save, the start-up's search for missing rows and the import.
    void namesInBothCases_data()
    {
        QTest::addColumn<QStringList>("fio");
        QTest::addColumn<QVariant>("pol"); // null: no sex stored
        QTest::addColumn<QString>("rod");
        QTest::addColumn<QString>("dat");
        // An invalid QVariant stands for no sex stored. The test binds it as a typed Null, so the
        // column holds SQL NULL.
        const QVariant none, man(0), woman(1);
        QTest::newRow("Тер-Петросян Армен Ашотович")
            << QStringList{"Тер-Петросян", "Армен", "Ашотович"} << man
            << "Тер-Петросяна Армена Ашотовича" << "Тер-Петросяну Армену Ашотовичу";
        QTest::newRow("Тер-Петросян, no sex stored")
            << QStringList{"Тер-Петросян", "Армен", "Ашотович"} << none
            << "Тер-Петросяна Армена Ашотовича" << "Тер-Петросяну Армену Ашотовичу";
        // Tested with the same surname as the rows above: as a woman's surname it does not
        // decline, while the given name and patronymic still decline.
        QTest::newRow("Тер-Петросян Анна Ашотовна")
            << QStringList{"Тер-Петросян", "Анна", "Ашотовна"} << woman
            << "Тер-Петросян Анны Ашотовны" << "Тер-Петросян Анне Ашотовне";
        QTest::newRow("Бонч-Бруевич") << QStringList{"Бонч-Бруевич", "Владимир", "Дмитриевич"} << none
                                      << "Бонч-Бруевича Владимира Дмитриевича" << "Бонч-Бруевичу Владимиру Дмитриевичу";
        QTest::newRow("Сен-Жюст") << QStringList{"Сен-Жюст", "Луи", ""} << man << "Сен-Жюста Луи <null>"
                                  << "Сен-Жюсту Луи <null>";
        QTest::newRow("Ван-Дейк") << QStringList{"Ван-Дейк", "Антонис", ""} << none << "Ван-Дейка Антониса <null>"
                                  << "Ван-Дейку Антонису <null>";
        QTest::newRow("Фон-Визин") << QStringList{"Фон-Визин", "Денис", "Иванович"} << man
                                   << "Фон-Визина Дениса Ивановича" << "Фон-Визину Денису Ивановичу";
        QTest::newRow("Ибн-Хальдун") << QStringList{"Ибн-Хальдун", "Абдуррахман", ""} << man
                                     << "Ибн-Хальдуна Абдуррахмана <null>" << "Ибн-Хальдуну Абдуррахману <null>";
        QTest::newRow("Абу-Бакр") << QStringList{"Абу-Бакр", "Ахмед", ""} << none << "Абу-Бакра Ахмеда <null>"
                                  << "Абу-Бакру Ахмеду <null>";
        QTest::newRow("double surname: both parts") << QStringList{"Римский-Корсаков", "Николай", "Андреевич"} << man
                                                    << "Римского-Корсакова Николая Андреевича"
                                                    << "Римскому-Корсакову Николаю Андреевичу";
        // Nothing in this name declines, so every form equals the nominative.
        QTest::newRow("Нгуен Тхи Лан, stored a woman") << QStringList{"Нгуен", "Тхи", "Лан"} << woman
                                                       << "Нгуен Тхи Лан" << "Нгуен Тхи Лан";
        // Саша gives no sex on its own, so the stored sex alone decides whether Ким declines: Кима
        // for a man, Ким for a woman.
        QTest::newRow("Ким Саша, stored a woman") << QStringList{"Ким", "Саша", ""} << woman << "Ким Саши <null>"
                                                  << "Ким Саше <null>";
        QTest::newRow("Ким Саша, stored a man") << QStringList{"Ким", "Саша", ""} << man << "Кима Саши <null>"
                                                << "Киму Саше <null>";
        // The name outweighs a sex that contradicts it: a patronymic or a one-sex given name.
        QTest::newRow("Ёлкина Ника Андреевна, stored a man")
            << QStringList{"Ёлкина", "Ника", "Андреевна"} << man << "Ёлкиной Ники Андреевны" << "Ёлкиной Нике Андреевне";
        QTest::newRow("Шевченко Ирина Викторовна, stored a man")
            << QStringList{"Шевченко", "Ирина", "Викторовна"} << man << "Шевченко Ирины Викторовны"
            << "Шевченко Ирине Викторовне";
        QTest::newRow("Гоголь Николай Васильевич, stored a woman")
            << QStringList{"Гоголь", "Николай", "Васильевич"} << woman << "Гоголя Николая Васильевича"
            << "Гоголю Николаю Васильевичу";
        QTest::newRow("Мюллер Анна, stored a man") << QStringList{"Мюллер", "Анна", ""} << man << "Мюллер Анны <null>"
                                                   << "Мюллер Анне <null>";
        QTest::newRow("Алиева Айгуль Рашид кызы, stored a man")
            << QStringList{"Алиева", "Айгуль", "Рашид кызы"} << man << "Алиевой Айгули Рашид кызы"
            << "Алиевой Айгули Рашид кызы";
    }
    // The same data runs through all three paths. PADEG is emptied before each path, so each path
    // writes the row on its own.
    void namesInBothCases()
    {
        QFETCH(QStringList, fio);
        QFETCH(QVariant, pol);
        QFETCH(QString, rod);
        QFETCH(QString, dat);
        ScriptedMessages msgs;
        const qint64 id = addAbit(fio[0], fio[1], fio[2]);
        // An invalid pol is turned into a Null of type int before binding, so the column holds SQL
        // NULL rather than a value.
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET pol = ? WHERE ID = ?"),
                     {pol.isValid() ? pol : QVariant(QMetaType::fromType<int>()), id}));
        const QString expected = rod + QLatin1Char(' ') + dat;
        // The six declined fields are joined with spaces and Null shows as "<null>". This is why
        // each rod and dat in the data ends in "<null>" when there is no patronymic.
        auto forms = [&] { return padegRow(id).mid(3).join(QLatin1Char(' ')); };

        QVERIFY(PadegSave(id)); // the card's save
        QCOMPARE(forms(), expected);

        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM PADEG")));
        QCOMPARE(PadegSaveMissing(), 1); // the start-up
        QCOMPARE(forms(), expected);

        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM PADEG")));
        // pol 1 becomes true (a woman) and pol 0 becomes false. No pol stored becomes nullopt,
        // which is the same sex the other paths read from Abit.
        const std::optional<bool> female = pol.isValid() ? std::optional<bool>(pol.toInt() != 0) : std::nullopt;
        // The import is given the names and the sex as arguments rather than reading them from
        // Abit. Its row must still equal the ones the other two paths wrote.
        QVERIFY(PadegSaveNew(Db(), id, fio[0], fio[1], fio[2], female)); // the import
        QCOMPARE(forms(), expected);
        QCOMPARE(msgs.count(), 0);
    }

    // A name borne by women and men alike states no sex: the sex stored decides its forms
    // and the receipt's, the guess from the whole name only where none is stored. A
    // patronymic or a one-sex given name decides whatever is stored.
    void storedSexDecidesWhereTheNameDoesNot_data()
    {
        QTest::addColumn<QStringList>("fio");
        QTest::addColumn<QString>("pol"); // "1" a woman, "0" a man, "-" none stored
        QTest::addColumn<QString>("rod");
        QTest::addColumn<QString>("dat");
        // Each rod and dat triple is indexed by the stored sex in the same order as pols below: a
        // woman, a man, none. Data row k therefore pairs pols[k] with rod[k] and dat[k].
        const struct
        {
            const char *fam, *name, *otch;
            const char *rod[3], *dat[3]; // stored a woman, a man, none
        } rows[] = {
            // Of either sex.
            {"Леруа", "Габриэль", "", {"Леруа Габриэли", "Леруа Габриэля", "Леруа Габриэли"},
             {"Леруа Габриэли", "Леруа Габриэлю", "Леруа Габриэли"}},
            {"Коэн", "Даниэль", "", {"Коэн Даниэли", "Коэна Даниэля", "Коэна Даниэля"},
             {"Коэн Даниэли", "Коэну Даниэлю", "Коэну Даниэлю"}},
            {"Ли", "Ян", "", {"Ли Ян", "Ли Яна", "Ли Яна"}, {"Ли Ян", "Ли Яну", "Ли Яну"}},
            {"Хасанов", "Адель", "", {"Хасанов Адели", "Хасанова Аделя", "Хасанова Аделя"},
             {"Хасанов Адели", "Хасанову Аделю", "Хасанову Аделю"}},
            // Of one sex.
            {"Мюллер", "Анна", "", {"Мюллер Анны", "Мюллер Анны", "Мюллер Анны"}, {"Мюллер Анне", "Мюллер Анне", "Мюллер Анне"}},
            {"Смит", "Джон", "", {"Смита Джона", "Смита Джона", "Смита Джона"}, {"Смиту Джону", "Смиту Джону", "Смиту Джону"}},
            {"Леруа", "Мигель", "", {"Леруа Мигеля", "Леруа Мигеля", "Леруа Мигеля"},
             {"Леруа Мигелю", "Леруа Мигелю", "Леруа Мигелю"}},
            // With a patronymic.
            {"Никитин", "Артём", "Андреевич", {"Никитина Артёма Андреевича", "Никитина Артёма Андреевича", "Никитина Артёма Андреевича"},
             {"Никитину Артёму Андреевичу", "Никитину Артёму Андреевичу", "Никитину Артёму Андреевичу"}},
            {"Леруа", "Габриэль", "Андреевна", {"Леруа Габриэли Андреевны", "Леруа Габриэли Андреевны", "Леруа Габриэли Андреевны"},
             {"Леруа Габриэли Андреевне", "Леруа Габриэли Андреевне", "Леруа Габриэли Андреевне"}},
            {"Ли", "Ян", "Вэйевич", {"Ли Яна Вэйевича", "Ли Яна Вэйевича", "Ли Яна Вэйевича"},
             {"Ли Яну Вэйевичу", "Ли Яну Вэйевичу", "Ли Яну Вэйевичу"}},
        };
        const char *pols[3] = {"1", "0", "-"};
        for (const auto &r : rows)
            for (int k = 0; k < 3; ++k)
                QTest::addRow("%s %s %s, pol %s", r.fam, r.name, r.otch, pols[k])
                    << QStringList{QString::fromUtf8(r.fam), QString::fromUtf8(r.name), QString::fromUtf8(r.otch)}
                    << QString::fromLatin1(pols[k]) << QString::fromUtf8(r.rod[k]) << QString::fromUtf8(r.dat[k]);
    }
    void storedSexDecidesWhereTheNameDoesNot()
    {
        QFETCH(QStringList, fio);
        QFETCH(QString, pol);
        QFETCH(QString, rod);
        QFETCH(QString, dat);
        ScriptedMessages msgs;
        // The sandbox holds the receipt that receiptFrom prints and reads back.
        PrintoutSandbox printouts;
        QVERIFY(printouts.ok());
        const qint64 id = addAbit(fio[0], fio[1], fio[2]);
        // RegN is set because the receipt is printed for this applicant.
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET pol = ?, RegN = '17' WHERE ID = ?"), {polValue(pol), id}));
        auto forms = [&](int from) {
            const QStringList row = padegRow(id);
            // The three fields of one case are joined and the "<null>" entries are removed, so a
            // missing patronymic leaves no gap. Example: "Леруа Габриэли <null>" becomes "Леруа
            // Габриэли".
            return row.mid(from, 3).join(QLatin1Char(' ')).remove(QStringLiteral(" <null>")).trimmed();
        };
        auto check = [&](const char *path) {
            QVERIFY2(forms(3) == rod && forms(6) == dat,
                     qPrintable(QStringLiteral("%1: %2 / %3").arg(QString::fromUtf8(path), forms(3), forms(6))));
        };

        QVERIFY(PadegSave(id)); // the card's save
        check("card");
        // The receipt prints the name in the genitive, and it must use the same forms the card's
        // save just stored.
        QCOMPARE(receiptFrom(id), rod);

        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM PADEG")));
        QCOMPARE(PadegSaveMissing(), 1); // the start-up
        check("start-up");

        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM PADEG")));
        const std::optional<bool> female = pol == QStringLiteral("-") ? std::nullopt : std::optional<bool>(pol == QStringLiteral("1"));
        QVERIFY(PadegSaveNew(Db(), id, fio[0], fio[1], fio[2], female)); // the import
        check("import");
        // The receipt's note that it was saved, and no question.
        QCOMPARE(msgs.count(), 1);
        QVERIFY2(msgs.last().startsWith(QStringLiteral("Печатная форма расписки выполнена")), qPrintable(msgs.last()));
    }

    // A few hundred names of either sex, of one sex and with patronymics, each stored as a
    // woman's, a man's and with no sex: where the name decides, the three decline alike and
    // as the name says; where it does not, each declines by the sex stored.
    void nameDecidesElseTheStoredSex()
    {
        ScriptedMessages msgs;
        // 10 surnames × 28 given names × 5 patronymics gives 1400 people. Each is inserted three
        // times, so 4200 applicants are expected to get rows.
        const QStringList surnames{"Леруа", "Коэн", "Ли", "Смирнов", "Смирнова", "Ким", "Гоголь", "Шевченко", "Толстая", "Белых"};
        // The given names and what each states: "1" a woman, "0" a man, "-" nothing.
        const QList<std::pair<const char *, const char *>> names{
            {"Анна", "1"}, {"Ирина", "1"}, {"Мария", "1"}, {"Любовь", "1"}, {"Нинель", "1"}, {"Айгуль", "1"}, {"Кармен", "1"},
            {"Зоя", "1"}, {"Наталья", "1"}, {"Иван", "0"}, {"Сергей", "0"}, {"Игорь", "0"}, {"Лев", "0"}, {"Павел", "0"},
            {"Никита", "0"}, {"Илья", "0"}, {"Лазарь", "0"}, {"Артём", "0"}, {"Габриэль", "-"}, {"Даниэль", "-"}, {"Ян", "-"},
            {"Саша", "-"}, {"Женя", "-"}, {"Ника", "-"}, {"Адель", "-"}, {"Мишель", "-"}, {"Ариэль", "-"}, {"Валя", "-"},
        };
        const QList<std::pair<const char *, const char *>> patronymics{
            {"", "-"}, {"Андреевич", "0"}, {"Андреевна", "1"}, {"Рашид оглы", "0"}, {"Рашид кызы", "1"}};
        struct Person
        {
            QString fam, name, otch, states;
            qint64 ids[3]; // stored a woman, a man, none
        };
        std::vector<Person> people;
        // All 4200 inserts run in one transaction and are committed once, with a single prepared
        // statement reused for every row.
        QVERIFY(Db().transaction());
        QSqlQuery ins(Db());
        QVERIFY(ins.prepare(QStringLiteral("INSERT INTO Abit (Fam, Name, Otch, pol) VALUES (?, ?, ?, ?)")));
        for (const QString &fam : surnames)
            for (const auto &[name, byName] : names)
                for (const auto &[otch, byOtch] : patronymics) {
                    Person p{fam, QString::fromUtf8(name), QString::fromUtf8(otch),
                             QString::fromLatin1(*otch ? byOtch : byName), {0, 0, 0}};
                    for (int k = 0; k < 3; ++k) {
                        ins.addBindValue(p.fam);
                        ins.addBindValue(p.name);
                        ins.addBindValue(p.otch);
                        // k picks the stored sex in the order of ids: 0 a woman, 1 a man, 2 none.
                        ins.addBindValue(polValue(QString::fromLatin1(k == 0 ? "1" : k == 1 ? "0" : "-")));
                        QVERIFY(ins.exec());
                        p.ids[k] = ins.lastInsertId().toLongLong();
                    }
                    people.push_back(p);
                }
        // The prepared statement is released before the commit, so no statement is still active
        // when the transaction ends.
        ins.finish();
        QVERIFY(Db().commit());
        QVERIFY(people.size() > 300);
        QCOMPARE(PadegSaveMissing(), int(people.size()) * 3);

        auto forms = [](qint64 id) { return padegRow(id).mid(3).join(QLatin1Char('|')); };
        // PadegDecline is the reference, with empty parts shown as "<null>" as padegRow shows
        // them. The result is the genitive and then the dative, each as three parts.
        auto rules = [](const Person &p, bool female) {
            QStringList out;
            for (PadegCase c : {PadegCase::Genitive, PadegCase::Dative}) {
                const PadegParts d = PadegDecline(p.fam, p.name, p.otch, c, female);
                for (const QString &f : {d.surname, d.name, d.patronymic})
                    out << (f.isEmpty() ? QStringLiteral("<null>") : f);
            }
            return out.join(QLatin1Char('|'));
        };
        int followed = 0;
        for (const Person &p : people) {
            const QString who = p.fam + QLatin1Char(' ') + p.name + QLatin1Char(' ') + p.otch;
            // When the name states a sex, all three copies must follow that sex, including the
            // copy stored with the opposite sex and the copy stored with none.
            if (p.states != QStringLiteral("-")) {
                const QString byName = rules(p, p.states == QStringLiteral("1"));
                for (qint64 id : p.ids)
                    QVERIFY2(forms(id) == byName, qPrintable(who + QStringLiteral(": ") + forms(id) + QStringLiteral(" / ") + byName));
            } else {
                // Otherwise the copy stored as a woman follows the woman's rules and the copy
                // stored as a man follows the man's rules. The copy stored with no sex is not
                // checked here.
                QVERIFY2(forms(p.ids[0]) == rules(p, true), qPrintable(who + QStringLiteral(", a woman: ") + forms(p.ids[0])));
                QVERIFY2(forms(p.ids[1]) == rules(p, false), qPrintable(who + QStringLiteral(", a man: ") + forms(p.ids[1])));
                followed += forms(p.ids[0]) != forms(p.ids[1]);
            }
        }
        // followed counts names whose stored sex changes at least one form. More than 40 shows
        // that the stored sex actually matters in a real share of cases.
        QVERIFY(followed > 40); // the sex stored shows on paper
        QCOMPARE(msgs.count(), 0);
    }

    // Rows the earlier rules wrote for names whose rules moved (Габриэль, Даниэль and Ян
    // declined as men whatever the sex stored; the last part alone of a double given name;
    // Дюма and Николя declined) are declined anew, once; a row the clerk wrote stays,
    // whatever it holds: the other sex's forms too (Ким Саша stored as a man by mistake).
    void rowsEarlierRulesWroteAreMended_data()
    {
        QTest::addColumn<QStringList>("fio");
        QTest::addColumn<int>("pol");
        QTest::addColumn<QStringList>("stored"); // genitive then dative
        QTest::addColumn<QStringList>("after");
        // Габриэль declined as a man's name. For a man it is already right, while for a woman it
        // is a row the earlier rules wrote and must be redone.
        const QStringList gabrielAsMan{"Леруа", "Габриэля", "<null>", "Леруа", "Габриэлю", "<null>"};
        const QStringList gabrielAsWoman{"Леруа", "Габриэли", "<null>", "Леруа", "Габриэли", "<null>"};
        QTest::newRow("Габриэль, a woman, as a man") << QStringList{"Леруа", "Габриэль", ""} << 1 << gabrielAsMan << gabrielAsWoman;
        QTest::newRow("Габриэль, a man") << QStringList{"Леруа", "Габриэль", ""} << 0 << gabrielAsMan << gabrielAsMan;
        // These forms match neither the current nor the earlier rules, so they are treated as the
        // clerk's and kept.
        QTest::newRow("Габриэль by hand")
            << QStringList{"Леруа", "Габриэль", ""} << 1 << QStringList{"Леруа", "Габриэль", "<null>", "Леруа", "Габриэлю", "<null>"}
            << QStringList{"Леруа", "Габриэль", "<null>", "Леруа", "Габриэлю", "<null>"};
        QTest::newRow("Ян, a woman") << QStringList{"Ли", "Ян", ""} << 1 << QStringList{"Ли", "Яна", "<null>", "Ли", "Яну", "<null>"}
                                     << QStringList{"Ли", "Ян", "<null>", "Ли", "Ян", "<null>"};
        QTest::newRow("Даниэль, a woman")
            << QStringList{"Мартен", "Даниэль", ""} << 1 << QStringList{"Мартена", "Даниэля", "<null>", "Мартену", "Даниэлю", "<null>"}
            << QStringList{"Мартен", "Даниэли", "<null>", "Мартен", "Даниэли", "<null>"};
        const QStringList kimAsWoman{"Ким", "Саши", "<null>", "Ким", "Саше", "<null>"};
        // A woman's forms stored for an applicant recorded as a man match no rules for his sex, so
        // they count as a hand correction and stay.
        QTest::newRow("Ким Саша, corrected by hand") << QStringList{"Ким", "Саша", ""} << 0 << kimAsWoman << kimAsWoman;
        QTest::newRow("Ким Саша, as the rules")
            << QStringList{"Ким", "Саша", ""} << 0 << QStringList{"Кима", "Саши", "<null>", "Киму", "Саше", "<null>"}
            << QStringList{"Кима", "Саши", "<null>", "Киму", "Саше", "<null>"};
        QTest::newRow("Адель, corrected by hand")
            << QStringList{"Ришар", "Адель", ""} << 1 << QStringList{"Ришара", "Адели", "<null>", "Ришару", "Адели", "<null>"}
            << QStringList{"Ришара", "Адели", "<null>", "Ришару", "Адели", "<null>"};
        // Only the last part of the given name was declined, which is an earlier rule. Both parts
        // are declined anew.
        QTest::newRow("Анна-Мария") << QStringList{"Кох", "Анна-Мария", "Петровна"} << 1
                                    << QStringList{"Кох", "Анна-Марии", "Петровны", "Кох", "Анна-Марии", "Петровне"}
                                    << QStringList{"Кох", "Анны-Марии", "Петровны", "Кох", "Анне-Марии", "Петровне"};
        // Here the dative has both parts declined, which the earlier rule would not produce, so
        // the row counts as the clerk's and stays.
        QTest::newRow("Анна-Мария by hand") << QStringList{"Кох", "Анна-Мария", "Петровна"} << 1
                                            << QStringList{"Кох", "Анна-Марии", "Петровны", "Кох", "Анне-Марии", "Петровне"}
                                            << QStringList{"Кох", "Анна-Марии", "Петровны", "Кох", "Анне-Марии", "Петровне"};
        QTest::newRow("Дюма") << QStringList{"Дюма", "Александр", "Александрович"} << 0
                              << QStringList{"Дюмы", "Александра", "Александровича", "Дюме", "Александру", "Александровичу"}
                              << QStringList{"Дюма", "Александра", "Александровича", "Дюма", "Александру", "Александровичу"};
        QTest::newRow("Николя") << QStringList{"Леруа", "Николя", ""} << 0
                                << QStringList{"Леруа", "Николи", "<null>", "Леруа", "Николе", "<null>"}
                                << QStringList{"Леруа", "Николя", "<null>", "Леруа", "Николя", "<null>"};
        // The patronymic says man, so the man's forms are right despite the stored woman, and the
        // row stays.
        QTest::newRow("Никитин, a woman stored")
            << QStringList{"Никитин", "Артём", "Андреевич"} << 1
            << QStringList{"Никитина", "Артёма", "Андреевича", "Никитину", "Артёму", "Андреевичу"}
            << QStringList{"Никитина", "Артёма", "Андреевича", "Никитину", "Артёму", "Андреевичу"};
    }
    void rowsEarlierRulesWroteAreMended()
    {
        QFETCH(QStringList, fio);
        QFETCH(int, pol);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, after);
        ScriptedMessages msgs;
        // addWithRow writes the sex and the stored forms directly, as if they came from an earlier
        // release. A return of 0 would mean either write failed.
        const qint64 id = addWithRow(fio, pol, stored);
        QVERIFY(id > 0);
        // A file of an earlier release: no marker of its own.
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Setting SET padegMark = NULL")));
        // No applicant lacks a row, so the count is 0 even when forms are mended. Mending does not
        // add to this count.
        QCOMPARE(PadegBringUpToDate(), 0);
        QCOMPARE(padegRow(id).mid(3), after);
        // The run stores the current marker, so the next start does not mend again.
        QCOMPARE(PadegStoredMarker(), PadegMarker());
        // Once the rows are mended, a further mend finds nothing to change.
        QCOMPARE(PadegMendEarlierRules(0), 0); // once mended, nothing left
        QCOMPARE(msgs.count(), 0);
    }

    // Double given names of a file its marker says which rules wrote: a row as those rules
    // wrote it is declined anew (a man's in its last part, Жан-Поля, a woman's in both,
    // Анны-Марии); a row in the right form stays, and so does a row no rules that wrote the
    // file would have written, which is the clerk's (Жана-Поля before the marker).
    void doubleGivenNamesMendedOnlyFromTheRulesThatWroteThem_data()
    {
        QTest::addColumn<QStringList>("fio");
        QTest::addColumn<int>("pol");
        // An empty marker is written as Null, which is how a file from before the marker looks.
        QTest::addColumn<QString>("marker"); // "": a file from before the marker
        QTest::addColumn<QStringList>("stored"); // genitive then dative
        QTest::addColumn<QStringList>("after");
        const QStringList right{"Бельмондо", "Жан-Поля", "<null>", "Бельмондо", "Жан-Полю", "<null>"};
        const QStringList both{"Бельмондо", "Жана-Поля", "<null>", "Бельмондо", "Жану-Полю", "<null>"};
        // This string is stored verbatim as padegMark to stand for a file written by the rules it
        // names.
        const QString edition3 = QStringLiteral("3|1|1|1|1");
        // Without a marker, only rows the pre-marker rules could have written are redone. Correct
        // forms stay, and so do both-parts forms, which those rules would not have produced.
        QTest::newRow("Жан-Поль right, before the marker") << QStringList{"Бельмондо", "Жан-Поль", ""} << 0 << "" << right << right;
        // Under this marker both parts declined is what those rules wrote, so the row is declined
        // anew with only the last part changing.
        QTest::newRow("Жан-Поль by the rules of 3") << QStringList{"Бельмондо", "Жан-Поль", ""} << 0 << edition3 << both << right;
        QTest::newRow("Жан-Поль right by hand, after 3") << QStringList{"Бельмондо", "Жан-Поль", ""} << 0 << edition3 << right << right;
        QTest::newRow("Жана-Поля by hand, before the marker") << QStringList{"Бельмондо", "Жан-Поль", ""} << 0 << "" << both << both;
        QTest::newRow("Жан-Жак by the rules of 3")
            << QStringList{"Руссо", "Жан-Жак", "Исаакович"} << 0 << edition3
            << QStringList{"Руссо", "Жана-Жака", "Исааковича", "Руссо", "Жану-Жаку", "Исааковичу"}
            << QStringList{"Руссо", "Жан-Жака", "Исааковича", "Руссо", "Жан-Жаку", "Исааковичу"};
        const QStringList anna{"Кох", "Анны-Марии", "Петровны", "Кох", "Анне-Марии", "Петровне"};
        // A woman's double name declines in both parts under every rule version, so this row is
        // already right and stays.
        QTest::newRow("Анна-Мария by the rules of 3") << QStringList{"Кох", "Анна-Мария", "Петровна"} << 1 << edition3 << anna << anna;
        // Before the marker only the last part was declined. That is what the earlier rules wrote,
        // so both parts are redone.
        QTest::newRow("Анна-Мария before the marker") << QStringList{"Кох", "Анна-Мария", "Петровна"} << 1 << ""
                                                      << QStringList{"Кох", "Анна-Марии", "Петровны", "Кох", "Анна-Марии", "Петровне"}
                                                      << anna;
    }
    void doubleGivenNamesMendedOnlyFromTheRulesThatWroteThem()
    {
        QFETCH(QStringList, fio);
        QFETCH(int, pol);
        QFETCH(QString, marker);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, after);
        ScriptedMessages msgs;
        const qint64 id = addWithRow(fio, pol, stored);
        QVERIFY(id > 0);
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Setting SET padegMark = ?"), {marker.isEmpty() ? QVariant() : QVariant(marker)}));
        QCOMPARE(PadegBringUpToDate(), 0);
        QCOMPARE(padegRow(id).mid(3), after);
        QCOMPARE(PadegStoredMarker(), PadegMarker());
        // The next start finds the file as the rules leave it.
        QCOMPARE(PadegBringUpToDate(), 0);
        QCOMPARE(padegRow(id).mid(3), after);
        QCOMPARE(msgs.count(), 0);
    }

    // A print question names the applicant after "абитуриента": his surname in the genitive,
    // as stored for him (a correction by hand kept), by the rules while none is stored.
    void surnameInTheGenitive_data()
    {
        QTest::addColumn<QStringList>("fio");
        QTest::addColumn<QString>("pol");
        QTest::addColumn<QString>("stored"); // FamARod stored; "" none
        QTest::addColumn<QString>("rod");
        // With nothing stored, the surname is declined by the rules for the stored sex.
        QTest::newRow("Белова") << QStringList{"Белова", "Ксения", "Игоревна"} << "1" << "" << "Беловой";
        QTest::newRow("Белов") << QStringList{"Белов", "Кирилл", "Игоревич"} << "0" << "" << "Белова";
        // Ника gives no sex and there is no patronymic, so the stored sex decides: Гоголь stays as
        // it is for a woman and becomes Гоголя for a man.
        QTest::newRow("Гоголь, a woman") << QStringList{"Гоголь", "Ника", ""} << "1" << "" << "Гоголь";
        QTest::newRow("Гоголь, a man") << QStringList{"Гоголь", "Ника", ""} << "0" << "" << "Гоголя";
        // A stored genitive is returned exactly as stored, even when it differs from the rules.
        QTest::newRow("stored by hand") << QStringList{"Белова", "Ксения", "Игоревна"} << "1" << "Беловóй" << "Беловóй";
    }
    void surnameInTheGenitive()
    {
        QFETCH(QStringList, fio);
        QFETCH(QString, pol);
        QFETCH(QString, stored);
        QFETCH(QString, rod);
        const qint64 id = addAbit(fio[0], fio[1], fio[2]);
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET pol = ? WHERE ID = ?"), {polValue(pol), id}));
        if (!stored.isEmpty())
            QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO PADEG (idab, FamAIm, FamARod) VALUES (?, ?, ?)"), {id, fio[0], stored}));
        QCOMPARE(PadegSurnameRod(id), rod);
        // A stored form of an earlier surname is not his any more.
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET Fam = ? WHERE ID = ?"),
                     {pol == QStringLiteral("1") ? QStringLiteral("Орлова") : QStringLiteral("Орлов"), id}));
        QCOMPARE(PadegSurnameRod(id), pol == QStringLiteral("1") ? QStringLiteral("Орловой") : QStringLiteral("Орлова"));
    }

    // Applicants written into the file without a sex (the column's default 0, which reads as
    // a man's) decline as with the sex left empty and as with their own sex stored: in the
    // start-up's search for missing rows, the card's save and the import alike. A hundred
    // names drawn from a seed, each with a patronymic or a given name that tells the sex.
    void unstatedSexDeclinesAsEmpty()
    {
        ScriptedMessages msgs;
        const QStringList men{"Иванов", "Ёлкин", "Смирнов", "Толстой", "Шевченко", "Ким", "Белых", "Гоголь",
                              "Петровский", "Мамедов", "Тер-Петросян", "Лебедев-Кумач", "Цой", "Дюма"};
        const QStringList women{"Иванова", "Ёлкина", "Смирнова", "Толстая", "Шевченко", "Ким", "Белых", "Гоголь",
                                "Петровская", "Мамедова", "Тер-Петросян", "Лебедева-Кумач", "Цой", "Дюма"};
        const QStringList menNames{"Александр", "Сергей", "Игорь", "Лев", "Павел", "Пётр", "Илья", "Никита", "Эльдар", "Рашид", "Айдар", "Данила"};
        const QStringList womenNames{"Анна", "Ирина", "Мария", "Любовь", "Айгуль", "Ольга", "Дарья", "Наталья", "Софья", "Гульнара", "Юлия", "Нинель"};
        const QStringList menOtch{"Андреевич", "Викторович", "Ильич", "Никитич", "Фомич", "Рашид оглы", "Сергеевич", ""};
        const QStringList womenOtch{"Андреевна", "Викторовна", "Ильинична", "Никитична", "Фоминична", "Рашид кызы", "Сергеевна", ""};
        // A fixed seed makes the hundred draws the same on every run, so a failure can be
        // reproduced.
        QRandomGenerator random(62);
        auto pick = [&random](const QStringList &l) { return l.at(random.bounded(int(l.size()))); };

        struct Person
        {
            QString fam, name, otch;
            bool female;
            // For each person there are three copies: one inserted without pol (the column
            // default), one with NULL from addAbit, and one with the person's own sex.
            qint64 asDefault, asEmpty, asStated; // pol left to the column, Null, the person's own
        };
        std::vector<Person> people;
        int womenDrawn = 0;
        for (int k = 0; k < 100; ++k) {
            const bool female = random.bounded(2) == 1;
            womenDrawn += female;
            // Surname, given name and patronymic are all drawn from lists of the same sex. Every
            // given name here belongs to one sex only, so the name fixes the sex even when the
            // patronymic is "".
            Person p{pick(female ? women : men), pick(female ? womenNames : menNames), pick(female ? womenOtch : menOtch), female, 0, 0, 0};
            QSqlQuery q(Db());
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO Abit (Fam, Name, Otch) VALUES (?, ?, ?)")));
            q.addBindValue(p.fam);
            q.addBindValue(p.name);
            q.addBindValue(p.otch);
            QVERIFY(q.exec());
            p.asDefault = q.lastInsertId().toLongLong();
            p.asEmpty = addAbit(p.fam, p.name, p.otch);
            p.asStated = addAbit(p.fam, p.name, p.otch);
            QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET pol = ? WHERE ID = ?"), {int(female), p.asStated}));
            people.push_back(p);
        }
        // The draw must give both sexes a fair share, so that each kind of comparison runs for men
        // and for women.
        QVERIFY(womenDrawn > 30 && womenDrawn < 70);
        // Rows with pol 0 should be the 100 defaults plus the men stored as men. This confirms
        // that the column's default is 0.
        QCOMPARE(FieldVal(QStringLiteral("SELECT count(*) AS n FROM Abit WHERE pol = 0"), QStringLiteral("n")).toInt(),
                 100 + 100 - womenDrawn);

        auto forms = [](qint64 id) { return padegRow(id).mid(3); };
        auto compareAll = [&](const char *path) {
            for (const Person &p : people) {
                const QString who = QStringLiteral("%1 %2 %3, %4").arg(p.fam, p.name, p.otch, QString::fromUtf8(path));
                // The default copy must match the empty copy, and the stated copy must match it
                // too. A default 0 must therefore never force a man's forms onto a woman's name.
                QVERIFY2(forms(p.asDefault) == forms(p.asEmpty),
                         qPrintable(who + QStringLiteral(": ") + forms(p.asDefault).join(' ') + QStringLiteral(" / ")
                                    + forms(p.asEmpty).join(' ')));
                QVERIFY2(forms(p.asStated) == forms(p.asEmpty), qPrintable(who));
            }
        };
        // 100 people × 3 copies gives 300 rows, all made in one pass.
        QCOMPARE(PadegSaveMissing(), 300); // the start-up
        compareAll("start-up");
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM PADEG")));
        for (const Person &p : people)
            for (qint64 id : {p.asDefault, p.asEmpty, p.asStated})
                QVERIFY(PadegSave(id)); // the card's save
        compareAll("card");
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM PADEG")));
        // The import is given false for the default copy, because that copy's pol holds 0, and
        // nullopt for the Null copy.
        for (const Person &p : people) { // the import, which reads the sex it wrote
            QVERIFY(PadegSaveNew(Db(), p.asDefault, p.fam, p.name, p.otch, false));
            QVERIFY(PadegSaveNew(Db(), p.asEmpty, p.fam, p.name, p.otch, std::nullopt));
            QVERIFY(PadegSaveNew(Db(), p.asStated, p.fam, p.name, p.otch, p.female));
        }
        compareAll("import");
        QCOMPARE(msgs.count(), 0);
    }
};

// The test runs with a QCoreApplication. No dialog can appear, because all messages go through
// ScriptedMessages.
QTEST_GUILESS_MAIN(TestPadegSave)
#include "tst_padegsave.moc"
