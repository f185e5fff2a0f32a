// A file damaged after the program started (a table's first page overwritten): every list
// and printout whose read fails says so, instead of showing an empty list or a printout
// made of what could be read.

#include "base/globals.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "db/database.h"
#include "lists/frmsprav.h"
#include "lists/listmodel.h"
#include "platform/status.h"
#include "printoutsandbox.h"
#include "reportfixture.h"
#include "reports/common/reportseams.h"
#include "reports/figures/reportcommands.h"
#include "reports/journals/frmpfm.h"
#include "shell/settings.h"

#include <QDir>
#include <QTest>
#include <QTreeView>

#include <optional>

static TempSettings settingsFolder;

class TestDamagedReads : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    std::optional<PrintoutSandbox> m_out;

    QString readFailure() const
    {
        return QStringLiteral("Не удалось прочитать данные: файл «%1» повреждён.").arg(m_db->path());
    }

private slots:
    void init()
    {
        QVERIFY(m_db.emplace().ok());
        QVERIFY(ReportFixture::load());
        QVERIFY(m_out.emplace().ok());
        TempSettings::clear();
        ResetHandOver();
    }
    void cleanup()
    {
        m_out.reset();
        m_db.reset();
    }

    void applicantsWindow()
    {
        QVERIFY(m_db->damage(QStringLiteral("Abit")));
        ScriptedMessages msgs;
        Hand().TipSpr = 0;
        frmSprav w;
        w.resize(1000, 600);
        w.show();
        w.Form_Load();
        QVERIFY2(msgs.texts().contains(readFailure()), qPrintable(msgs.texts().join(QLatin1Char('\n'))));
        QCOMPARE(w.mainModel()->rows(), 0);
    }

    void journalsWindow()
    {
        QVERIFY(m_db->damage(QStringLiteral("PriorSpec")));
        SaveSetting(QStringLiteral("User"), QStringLiteral("ListIndexPFM"), QStringLiteral("1"));
        Modes().JurnKind = 1;
        ScriptedMessages msgs;
        frmPFM w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY2(msgs.texts().contains(readFailure()), qPrintable(msgs.texts().join(QLatin1Char('\n'))));
    }

    // The applicants the report counts before it asks (SQLite counts them by an index): the
    // read is said to fail, not the table to be empty.
    void reportWhoseCountFails()
    {
        QVERIFY(m_db->damage(QStringLiteral("ix_Abit_idBZ")));
        QVERIFY(m_db->damage(QStringLiteral("ix_Abit_idPriv")));
        ScriptedMessages msgs;
        ReportColZayv();
        QCOMPARE(msgs.texts(), QStringList{readFailure()});
        QVERIFY(m_out->shown().isEmpty());
    }

    // The applicants' own rows, read only while the report is made: nothing is saved or shown.
    void reportWhoseReadFails()
    {
        QVERIFY(m_db->damage(QStringLiteral("Abit")));
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        ReportDialogs().askYear = [] { Modes().PrintYear = QStringLiteral("2013"); return true; };
        ReportColZayv();
        ReportDialogs().askYear = [] { return false; };
        QCOMPARE(msgs.last(), QStringLiteral("Печатная форма отчета не выполнена. ") + readFailure());
        QCOMPARE(CurrentStatusText(), QStringLiteral("Печатная форма отчета не выполнена."));
        QVERIFY(m_out->shown().isEmpty());
        QCOMPARE(QDir(PrintoutDir()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(TestDamagedReads)
#include "tst_damagedreads.moc"
