/*
 * Tests AbitCopyQuestion, AbitCopyDue and AbitCopyChildren on a fresh test database per test, with
 * messages captured by ScriptedMessages so the Yes/No question can be scripted. fillSource gives
 * applicant 1 documents, applications, a language, an exam and a certificate, and applicant 3 one
 * document. The copy tests then compare applicant 2's rows with applicant 1's through rowsOf. The
 * results checked are copied, declined, nothing to copy, and a failure forced by a trigger after
 * which applicant 2 must have no rows.
 */
#include "common/scriptedmessages.h"
#include "common/testdb.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "lists/abitcopy.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

using TestSql::count;
using TestSql::run;

// The rows of one applicant in a table, every column but the key and the applicant, in
// ID order, as text.
QStringList rowsOf(const QString &table, qint64 abit, const QStringList &skip = {})
{
    QSqlQuery q(Db());
    // The table name is spliced in as text because it cannot be bound; the applicant id is bound.
    q.prepare(QStringLiteral("SELECT * FROM %1 WHERE idAb=? ORDER BY ID").arg(table));
    q.addBindValue(abit);
    q.exec();
    QStringList out;
    while (q.next()) {
        QStringList cells;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            // Names are lowered so the id, idab and skip checks match whatever case the driver
            // reports.
            const QString name = r.fieldName(i).toLower();
            if (name == "id" || name == "idab" || skip.contains(name))
                continue;
            // NULL is written as <null> so it stays distinct from an empty string.
            cells << name + '=' + (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        }
        out << cells.join(';');
    }
    return out;
}

// Common end of every question; question_data puts the list of filled parts before it.
const QString Tail = QStringLiteral(". Копировать эти данные новому абитуриенту?");

} // namespace

// Lets AbitCopyResult be held in a QVariant.
Q_DECLARE_METATYPE(AbitCopyResult)

class TestAbitCopy : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    // Built in init after the database and dropped before it in cleanup, so every test starts with
    // no captured messages and no scripted answers.
    std::optional<ScriptedMessages> m_msgs;

    void fillSource()
    {
        QVERIFY(run("INSERT INTO Abit (ID, Fam) VALUES (1, 'Иванов'), (2, 'Иванов'), (3, 'Сидоров')"));
        // The first document fills every column with arm set; the second holds blanks and NULLs,
        // so the copy is checked on both.
        QVERIFY(run("INSERT INTO SdDoc (idAb, idDoc, sDoc, nDoc, cDoc, dDoc, kemvid, Copy, Vidan, Prim, kodpodr, "
                    "gosvo, specD, kolvo5, kolvo4, kolvo3, lgota, dataprizuv, datayvoln, arm) VALUES "
                    "(1, 5, '4500', '123456', 1, '2010-05-01', 'ОВД', 1, 0, 'примечание', '770-001', 'РФ', 'нет', "
                    "3, 4, 5, 1, '2012-01-01', '2013-01-01', 1), "
                    "(1, 2, ' ', ' ', 2, NULL, NULL, 0, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL, NULL, 0)"));
        // Sort values 2 then 1 in ID order show that priorities are copied as stored, not
        // renumbered.
        QVERIFY(run("INSERT INTO PriorSpec (idAb, Sort, idSpec, idBudget, idFO, idStep, idProf) VALUES "
                    "(1, 2, 7, 1, 2, 1, 4), (1, 1, 8, 2, 2, 1, NULL)"));
        QVERIFY(run("INSERT INTO YazAb (idAb, idInYaz) VALUES (1, 3)"));
        // The exam and certificate rows are there to show they are not copied.
        QVERIFY(run("INSERT INTO Exam (idAb, idVedom) VALUES (1, 1)"));
        QVERIFY(run("INSERT INTO Svid (idAb, idPredm) VALUES (1, 1)"));
        // Applicant 3's document must stay untouched by a copy between 1 and 2.
        QVERIFY(run("INSERT INTO SdDoc (idAb, idDoc) VALUES (3, 9)"));
    }

private slots:
    void init()
    {
        QVERIFY(m_db.emplace().ok());
        m_msgs.emplace();
    }
    void cleanup()
    {
        m_msgs.reset();
        m_db.reset();
    }

    void question_data()
    {
        QTest::addColumn<bool>("docs");
        QTest::addColumn<bool>("specs");
        QTest::addColumn<bool>("langs");
        QTest::addColumn<QString>("text");
        const QString head = "У копируемого абитуриента уже были заполнены ";
        // Three parts are joined by commas, two by и.
        QTest::newRow("all") << true << true << true << head + "документы, специальности, иностранные языки" + Tail;
        QTest::newRow("docs specs") << true << true << false << head + "документы и специальности" + Tail;
        QTest::newRow("docs") << true << false << false << head + "документы" + Tail;
        QTest::newRow("specs") << false << true << false << head + "специальности" + Tail;
        QTest::newRow("specs langs") << false << true << true << head + "специальности и иностранные языки" + Tail;
        QTest::newRow("langs") << false << false << true << head + "иностранные языки" + Tail;
        QTest::newRow("docs langs") << true << false << true << head + "документы и иностранные языки" + Tail;
        // Nothing filled gives an empty string.
        QTest::newRow("none") << false << false << false << QString();
    }
    void question()
    {
        QFETCH(bool, docs);
        QFETCH(bool, specs);
        QFETCH(bool, langs);
        QFETCH(QString, text);
        QCOMPARE(AbitCopyQuestion(docs, specs, langs), text);
    }

    void due()
    {
        // Only 21 with both flags set is due; either flag false, or 15, is not.
        QVERIFY(AbitCopyDue(21, true, true));
        QVERIFY(!AbitCopyDue(21, false, true));
        QVERIFY(!AbitCopyDue(21, true, false));
        QVERIFY(!AbitCopyDue(15, true, true));
    }

    void copiedOnYes()
    {
        fillSource();
        const QStringList docsBefore = rowsOf("SdDoc", 1, {"arm"});
        m_msgs->answer(MsgAnswer::Yes);
        // Yes copies; exactly one question is shown, with the question icon.
        QCOMPARE(AbitCopyChildren(1, 2), AbitCopyResult::Copied);
        QCOMPARE(m_msgs->texts(),
                 QStringList{"У копируемого абитуриента уже были заполнены документы, специальности, иностранные языки" + Tail});
        QCOMPARE(m_msgs->shown().at(0).icon, MsgIcon::Question);

        // Every field but the mark `arm` is taken over; the priorities stay as they were.
        QCOMPARE(rowsOf("SdDoc", 2, {"arm"}), docsBefore);
        QCOMPARE(count("SELECT * FROM SdDoc WHERE idAb=1 AND arm<>0"), 1);
        QCOMPARE(count("SELECT * FROM SdDoc WHERE idAb=2 AND arm<>0"), 0);
        QCOMPARE(rowsOf("PriorSpec", 2), rowsOf("PriorSpec", 1));
        QCOMPARE(rowsOf("YazAb", 2), rowsOf("YazAb", 1));
        QCOMPARE(rowsOf("PriorSpec", 2).size(), 2);
        // Results and certificates are never copied; the source and others keep theirs.
        QCOMPARE(count("SELECT * FROM Exam WHERE idAb=2"), 0);
        QCOMPARE(count("SELECT * FROM Svid WHERE idAb=2"), 0);
        QCOMPARE(count("SELECT * FROM SdDoc WHERE idAb=1"), 2);
        QCOMPARE(count("SELECT * FROM SdDoc WHERE idAb=3"), 1);
    }

    void declined()
    {
        fillSource();
        m_msgs->answer(MsgAnswer::No);
        // No copies nothing, after asking exactly once.
        QCOMPARE(AbitCopyChildren(1, 2), AbitCopyResult::Declined);
        QCOMPARE(m_msgs->count(), 1);
        for (const char *t : {"SdDoc", "PriorSpec", "YazAb"})
            QCOMPARE(count(QStringLiteral("SELECT * FROM %1 WHERE idAb=2").arg(t)), 0);
    }

    void onlyApplications()
    {
        // With applications alone the question names only them, and the copy keeps idSpec and
        // Sort.
        QVERIFY(run("INSERT INTO PriorSpec (idAb, Sort, idSpec) VALUES (1, 1, 7)"));
        m_msgs->answer(MsgAnswer::Yes);
        QCOMPARE(AbitCopyChildren(1, 2), AbitCopyResult::Copied);
        QCOMPARE(m_msgs->texts(), QStringList{"У копируемого абитуриента уже были заполнены специальности" + Tail});
        QCOMPARE(count("SELECT * FROM PriorSpec WHERE idAb=2 AND idSpec=7 AND Sort=1"), 1);
    }

    void nothingAsked()
    {
        // No child rows, or no second applicant: no question, nothing written.
        QVERIFY(run("INSERT INTO Exam (idAb) VALUES (1)"));
        QCOMPARE(AbitCopyChildren(1, 2), AbitCopyResult::NothingToCopy);
        fillSource();
        QCOMPARE(AbitCopyChildren(1, 1), AbitCopyResult::NothingToCopy);
        QCOMPARE(AbitCopyChildren(1, 0), AbitCopyResult::NothingToCopy);
        QCOMPARE(m_msgs->count(), 0);
        QCOMPARE(count("SELECT * FROM SdDoc WHERE idAb=1"), 2);
    }

    void failureCopiesNothing()
    {
        fillSource();
        // The trigger makes the YazAb insert fail; the test expects none of the three tables to
        // gain rows for applicant 2, so inserts made before the failure must be undone.
        QVERIFY(run("CREATE TRIGGER noins BEFORE INSERT ON YazAb BEGIN SELECT RAISE(ABORT, 'запрещено'); END"));
        m_msgs->answer(MsgAnswer::Yes);
        QCOMPARE(AbitCopyChildren(1, 2), AbitCopyResult::Failed);
        // The second message is the error and carries the trigger's text.
        QCOMPARE(m_msgs->count(), 2);
        QCOMPARE(m_msgs->shown().at(1).icon, MsgIcon::Error);
        QVERIFY(m_msgs->last().contains(QStringLiteral("запрещено")));
        for (const char *t : {"SdDoc", "PriorSpec", "YazAb"})
            QCOMPARE(count(QStringLiteral("SELECT * FROM %1 WHERE idAb=2").arg(t)), 0);
    }
};

// Runs without a GUI application because these tests show no widgets.
QTEST_GUILESS_MAIN(TestAbitCopy)
#include "tst_abitcopy.moc"
