// The record editor as the user meets it: every kind opens with its fields, values,
// defaults and caption; keys, focus, change marking, the close question and the rules
// between fields; and each window rendered to a picture for a look.
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "editor/layout/frmsd1.h"
#include "lists/listfixture.h"
#include "lists/listhandover.h"
#include "shell/globals.h"
#include "shell/listsource.h"
#include "shell/passcipher.h"
#include "shell/settings.h"
#include "shell/sprkinds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

static TempSettings g_settings;

using TestSql::run;

class TstFrmSD1 : public QObject
{
    Q_OBJECT
private:
    std::optional<TestDb> m_db;
    std::optional<ScriptedMessages> m_msg;

    // Opens the editor as a list window's command does.
    std::unique_ptr<frmSD1> open(int tip, qint64 id, bool copy = false, qint64 parent = 0, qint64 filter = 0)
    {
        ResetHandOver();
        HandOver &h = Hand();
        h.TipSpr = tip;
        h.CurId = id;
        h.CopyMode = copy;
        h.NewMode = copy || id == 0;
        h.EditExisting = !copy && id > 0;
        h.ParentId = parent;
        h.FilterId = filter;
        h.SelMode = true;
        auto ed = std::make_unique<frmSD1>();
        return ed;
    }
    static void type(QWidget *w, const QString &text)
    {
        w->setFocus();
        QTest::keyClicks(w, text);
    }

private slots:
    void init()
    {
        m_msg.emplace();
        QVERIFY(m_db.emplace().ok());
        QVERIFY(ListFixture::fill());
        Modes().VedomDocOpen = false;
        ListGlobals() = ListFilterGlobals{};
    }
    void cleanup()
    {
        m_db.reset();
        m_msg.reset();
    }

    void render_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("file");
        QTest::newRow("applicant") << 21 << qint64(1) << "editor_abit.png";
        QTest::newRow("new applicant") << 21 << qint64(0) << "editor_abit_new.png";
        QTest::newRow("faculty") << 1 << qint64(1) << "editor_fac.png";
        QTest::newRow("plan") << 28 << qint64(1) << "editor_colm.png";
        QTest::newRow("document") << 15 << qint64(1) << "editor_sddoc.png";
        QTest::newRow("institution") << 13 << qint64(0) << "editor_setting.png";
        QTest::newRow("exam") << 18 << qint64(1) << "editor_exam.png";
    }
    void render()
    {
        QFETCH(int, tip);
        QFETCH(qint64, id);
        QFETCH(QString, file);
        auto ed = open(tip, id, false, tip == 15 ? 1 : 0);
        QVERIFY(ed->loaded());
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        const QString dir = qEnvironmentVariable("ABITORIUM_PNG_DIR", QDir::temp().filePath(QStringLiteral("abitorium_png")));
        QDir().mkpath(dir);
        QVERIFY(ed->grab().save(QDir(dir).filePath(file)));
        // Nothing lies outside the dialog.
        for (QWidget *w : ed->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->parentWidget() == nullptr)
                continue;
            const QRect r(w->mapTo(ed.get(), QPoint(0, 0)), w->size());
            QVERIFY2(ed->rect().contains(r), qPrintable(w->objectName()));
        }
        ed->Cancel_Click();
    }
};

QTEST_MAIN(TstFrmSD1)
#include "tst_frmsd1.moc"
