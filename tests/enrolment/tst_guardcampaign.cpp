// What an enrolment stands on, kept on a generated campaign with the windows wired as the
// program wires them: a kind of document renamed in its card, an order enrolled again after
// its enrolment was set back, and an enrolment cancelled by each of the clerk's ways in the
// applicants window (the lower list's deletion of the application or of the attestat, the
// documents chooser, the attestat's and the application's cards). Every question names the
// applicant with his order, «Нет» the default; the applicants window shows his row as the file
// has it at once, and so does its printout. How long each takes is bench_guard's and
// bench_enrolment's to measure.
#include "app/frmmain.h"
#include "app/wiring.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/campaign.h"
#include "common/keyboard.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "db/applicantname.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "documents/frmpfsch.h"
#include "editor/layout/frmsd1.h"
#include "exchange/impcar.h"
#include "lists/frmsprav.h"
#include "lists/listmodel.h"
#include "lists/listseams.h"
#include "platform/textreport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

static TempSettings settingsFolder;

namespace {

QString value(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q(Db());
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

QList<qint64> ids(const QString &sql, const QVariantList &params = {})
{
    QList<qint64> out;
    QSqlQuery q(Db());
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (q.exec())
        while (q.next())
            out << q.value(0).toLongLong();
    return out;
}

// Acts in the modal window of type T once it is up and active, as the clerk's keys and clicks.
template <typename T>
void whenModal(const std::function<void(T *)> &act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, waited] {
        auto *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!w || (QApplication::activeWindow() != w && ++*waited < 100))
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
        if (w->isVisible()) // the test went wrong: nothing is left waiting
            w->done(QDialog::Rejected);
    });
    timer->start();
}

// Says «Да» and OK to everything, as a clerk who goes on, and keeps what was said.
class GoingOn final : public MessageSink
{
public:
    GoingOn()
        : m_next(CurrentMessageSink())
    {
        SetMessageSink(this);
    }
    ~GoingOn() override { SetMessageSink(m_next); }
    MsgAnswer show(MsgIcon, const QString &text, MsgButtons buttons, MsgAnswer) override
    {
        texts << text;
        return buttons == MsgButtons::Ok || buttons == MsgButtons::OkCancel ? MsgAnswer::Ok : MsgAnswer::Yes;
    }
    QStringList texts;

private:
    MessageSink *m_next;
};

// An applicant enrolled on one application and one original attestat: what the clerk deletes
// or changes of him, and how the questions name him and his order.
struct Enrolled
{
    qint64 idAb = 0, order = 0, document = 0, application = 0;
    QString name, orderName;
};

} // namespace

class TestGuardCampaign : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_campaign;
    std::optional<ScriptedMessages> m_msgs;
    std::unique_ptr<frmMain> m_main;

    // The applicants window, from the menu.
    frmSprav *applicants()
    {
        m_main->menuItem(QStringLiteral("mnuSpravAb"))->trigger();
        return qobject_cast<frmSprav *>(m_main->mdiArea()->activeSubWindow()->widget());
    }

    static void clickRow(QTreeView *list, qint64 id)
    {
        auto *model = static_cast<ListModel *>(list->model());
        const QModelIndex index = model->index(model->rowOfId(id), 2);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        QCoreApplication::processEvents();
    }

    // What the list window shows of him under «Зачислен».
    static QString mark(frmSprav *w, qint64 idAb)
    {
        const ListModel *m = w->mainModel();
        for (int c = 1; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Зачислен"))
                return m->cell(m->rowOfId(idAb), c);
        return QStringLiteral("-");
    }

    // The first applicant enrolled on a single original education document and a single
    // application of his order's key and kind.
    static Enrolled someEnrolled()
    {
        Enrolled e;
        QSqlQuery q(Db());
        q.exec(QStringLiteral(
            "SELECT sz.idAb, sz.idPrz, (SELECT MIN(d.ID) FROM SdDoc d WHERE d.idAb = sz.idAb AND d.idDoc = 2), ps.ID, "
            "a.Fam, a.Name, a.Otch, a.RegN, pz.prikaz FROM SpZach sz JOIN PrZach pz ON pz.ID = sz.idPrz JOIN Abit a ON a.ID = sz.idAb "
            "JOIN PriorSpec ps ON ps.idAb = sz.idAb AND ps.idSpec = pz.idSpec AND ps.idStep = pz.idStep AND ps.idFO = pz.idFO "
            "AND IFNULL(ps.idProf,0) = IFNULL(pz.idProf,0) AND IFNULL(ps.idBudget,0) = IFNULL(sz.idBudget,0) "
            "WHERE sz.Abzach<>0 AND (SELECT COUNT(*) FROM SdDoc d JOIN Doc k ON k.ID = d.idDoc WHERE d.idAb = sz.idAb "
            "AND IFNULL(d.Copy,0)=0 AND IFNULL(d.Vidan,0)=0 AND (k.Naim LIKE '%ттестат%' OR k.Naim LIKE '%иплом%')) = 1 AND (SELECT COUNT(*) FROM SpZach z WHERE z.idAb = sz.idAb AND z.Abzach<>0) = 1 "
            "ORDER BY sz.idAb LIMIT 1"));
        if (q.next())
            e = {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                 ApplicantRowName(q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString()),
                 QStringLiteral("приказ № ") + q.value(8).toString().trimmed()};
        return e;
    }

    // A kind of document's card, as its list opens it, with the name typed over.
    static std::unique_ptr<frmSD1> kindCard(qint64 kind, const QString &name)
    {
        ResetHandOver();
        Hand().TipSpr = KindDoc;
        Hand().CurId = kind;
        Hand().EditExisting = true;
        Hand().SelMode = true;
        auto card = std::make_unique<frmSD1>();
        card->show();
        card->activateWindow();
        if (!QTest::qWaitForWindowActive(card.get()))
            return card;
        QLineEdit *field = card->text1(card->fieldIdx(QStringLiteral("Наименование")));
        field->setFocus();
        field->selectAll();
        TypeLikeAKeyboard(name);
        return card;
    }

private slots:
    void initTestCase()
    {
        m_campaign = m_dir.filePath(QStringLiteral("campaign.db"));
        QVERIFY(GenerateCampaign(m_campaign, CampaignSize{600, 20260701}));
    }
    void init()
    {
        const QString work = m_dir.filePath(QStringLiteral("vuz.db"));
        QFile::remove(work);
        QVERIFY(QFile::copy(m_campaign, work));
        DbError error;
        QVERIFY2(DbOpenWorking(work, &error), qPrintable(error.description));
        WireWindows();
        SetReportFolder(m_dir.filePath(QStringLiteral("Документы")));
        m_msgs.emplace();
        ResetHandOver();
        Modes().NoExams = false;
        m_main = std::make_unique<frmMain>();
        m_main->resize(1366, 768);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }
    void cleanup()
    {
        m_main.reset();
        m_msgs.reset();
        DbClose();
    }

    // A kind no enrolment stands on is renamed at once; the education document's kind is not
    // renamed away from under the enrolled without a question that names them all (a few in
    // the box, everyone in its report), «Нет» the default, and «Нет» leaves the file as it was.
    void renamingAKind()
    {
        const qint64 contract = value(QStringLiteral("SELECT ID FROM Doc WHERE Naim='Договор'")).toLongLong();
        const qint64 attestat = value(QStringLiteral("SELECT ID FROM Doc WHERE Naim='Аттестат об образовании'")).toLongLong();
        QVERIFY(contract > 0 && attestat > 0);
        {
            const auto card = kindCard(contract, QStringLiteral("Договор об оказании услуг"));
            QVERIFY(card->Ok_Click());
        }
        QCOMPARE(m_msgs->count(), 0);
        QCOMPARE(value(QStringLiteral("SELECT Naim FROM Doc WHERE ID=?"), {contract}), QStringLiteral("Договор об оказании услуг"));

        QFile file(Db().databaseName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        const QList<qint64> enrolled = ids(QStringLiteral("SELECT DISTINCT idAb FROM SpZach WHERE Abzach<>0 ORDER BY idAb"));
        QVERIFY(enrolled.size() > 50);
        const auto card = kindCard(attestat, QStringLiteral("Свидетельство об образовании"));
        m_msgs->answer(MsgAnswer::No);
        QVERIFY(!card->Ok_Click());
        QCOMPARE(m_msgs->count(), 1);
        const ScriptedMessages::Shown asked = m_msgs->shown().first();
        QCOMPARE(asked.defaultButton, MsgAnswer::No);
        QVERIFY2(asked.text.startsWith(QStringLiteral("На изменяемом или удаляемом держится зачисление %1 человек(a).").arg(enrolled.size())),
                 qPrintable(asked.text));
        QVERIFY2(asked.text.count(QStringLiteral(" — приказ № ")) <= 8, qPrintable(asked.text));
        const QStringList reports = QDir(ReportFolder()).entryList({QStringLiteral("*.txt")});
        QCOMPARE(reports.size(), 1);
        QFile report(QDir(ReportFolder()).filePath(reports.first()));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString listed = QString::fromUtf8(report.readAll());
        QSqlQuery q(Db());
        q.exec(QStringLiteral("SELECT a.Fam, a.Name, a.Otch, a.RegN, pz.prikaz, sz.ID FROM SpZach sz JOIN Abit a ON a.ID = sz.idAb "
                              "JOIN PrZach pz ON pz.ID = sz.idPrz WHERE sz.Abzach<>0"));
        // Everyone, by the order's number, then by surname and name, as the other questions list them.
        std::vector<std::tuple<QString, QString, QString, qint64, QString>> expected; // number, surname, name, row, line
        while (q.next())
            expected.push_back({q.value(4).toString(), q.value(0).toString(), q.value(1).toString(), q.value(5).toLongLong(),
                                ApplicantRowName(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                 q.value(3).toString())
                                    + QStringLiteral(" — приказ № ") + q.value(4).toString().trimmed()});
        std::sort(expected.begin(), expected.end());
        QStringList inReport;
        for (const QString &line : listed.split(QLatin1Char('\n'))) {
            const qsizetype at = line.indexOf(QStringLiteral(" — приказ № "));
            if (at > 0)
                inReport << line.left(line.indexOf(QStringLiteral(" ("), at));
        }
        QCOMPARE(inReport.size(), qsizetype(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(inReport.at(qsizetype(i)), std::get<4>(expected[i]));
        QVERIFY(file.seek(0));
        QVERIFY(file.readAll() == before);
        // The card stays; leaving it, the question's default leaves without the refused save.
        QVERIFY(card->isVisible());
        m_msgs->answer(MsgAnswer::No);
        card->Cancel_Click();
        QCOMPARE(m_msgs->shown().last().text, QStringLiteral("Сохранить изменения?"));
        QCOMPARE(m_msgs->shown().last().defaultButton, MsgAnswer::No);
    }

    // The order with the most enrolled, its enrolment set back, enrolled again by F8 in its
    // window: the applicants window shows them enrolled at once.
    void enrollingAnOrderAgain()
    {
        const qint64 order = value(QStringLiteral("SELECT idPrz FROM SpZach WHERE Abzach<>0 GROUP BY idPrz ORDER BY COUNT(*) DESC, "
                                                  "idPrz LIMIT 1"))
                                 .toLongLong();
        const QList<qint64> were = ids(QStringLiteral("SELECT idAb FROM SpZach WHERE idPrz=? AND Abzach<>0 ORDER BY idAb"), {order});
        QVERIFY(were.size() > 5);
        {
            DbTransaction tx(Db());
            QVERIFY(Exec(Db(), QStringLiteral("UPDATE SpZach SET Abzach=0 WHERE idPrz=?"), {order}));
            QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET Zach=0 WHERE ID IN (SELECT idAb FROM SpZach WHERE idPrz=?) AND NOT "
                                              "EXISTS (SELECT 1 FROM SpZach z WHERE z.idAb=Abit.ID AND z.Abzach<>0)"),
                         {order}));
            QVERIFY(tx.commit());
        }
        frmSprav *a = applicants();
        QVERIFY(a);
        clickRow(a->mainList(), were.first());
        QCOMPARE(mark(a, were.first()), QStringLiteral("Нет"));

        ResetHandOver();
        Hand().TipSpr = KindPrZach;
        Hand().CurId = order;
        Hand().SelMode = true;
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        {
            const GoingOn clerk;
            QAction *enrol = w.button(QStringLiteral("keySaveZach"));
            QTest::mouseClick(w.findChild<QToolBar *>()->widgetForAction(enrol), Qt::LeftButton);
            QVERIFY2(clerk.texts.join('\n').contains(QStringLiteral("Зачислено абитуриентов: ")), qPrintable(clerk.texts.join('\n')));
        }
        const QList<qint64> now = ids(QStringLiteral("SELECT idAb FROM SpZach WHERE idPrz=? AND Abzach<>0 ORDER BY idAb"), {order});
        QCOMPARE(now, were);
        for (qint64 id : now)
            QCOMPARE(mark(a, id), QStringLiteral("Да"));
    }

    // An enrolment cancelled by each of the clerk's ways: the question names him and his
    // order, «Нет» the default; after «Да» his row reads «Нет» at once and Ctrl+P prints it so.
    void cancellingAnEnrolment_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("the application deleted from the lower list") << "application";
        QTest::newRow("the attestat deleted from the lower list") << "attestat";
        QTest::newRow("the documents chooser, the attestat unticked") << "chooser";
        QTest::newRow("the attestat's card, «Выдан» ticked") << "handed back";
        QTest::newRow("the application's card, another kind of financing") << "kind";
    }
    void cancellingAnEnrolment()
    {
        QFETCH(QString, way);
        const Enrolled e = someEnrolled();
        QVERIFY(e.idAb > 0 && e.document > 0 && e.application > 0);
        frmSprav *a = applicants();
        QVERIFY(a);
        QString printed;
        ListSeams().printList = [&](frmSprav *w) { printed = mark(w, e.idAb); };
        clickRow(a->mainList(), e.idAb);
        QCOMPARE(mark(a, e.idAb), QStringLiteral("Да"));
        const bool application = way == QStringLiteral("application") || way == QStringLiteral("kind");
        if (application)
            QTest::mouseClick(a->tab(1), Qt::LeftButton);
        if (way != QStringLiteral("chooser"))
            clickRow(a->detailList(), application ? e.application : e.document);
        m_msgs->answer(MsgAnswer::Yes);
        if (way == QStringLiteral("application") || way == QStringLiteral("attestat")) {
            QTest::keyClick(a->detailList(), Qt::Key_Delete);
        } else if (way == QStringLiteral("chooser")) {
            whenModal<ImpCar>([](ImpCar *chooser) {
                for (int i = 0; chooser->option(i); ++i)
                    if (QAbstractButton *o = chooser->option(i); o->text().startsWith(QStringLiteral("Аттестат")))
                        QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(o->height() + 10, o->height() / 2));
                QTest::keyClick(chooser, Qt::Key_Return); // OK is the default button
            });
            a->mainList()->setFocus();
            QTest::keyClick(a->mainList(), Qt::Key_D, Qt::ControlModifier);
        } else {
            whenModal<frmSD1>([way](frmSD1 *card) {
                if (way == QStringLiteral("handed back")) {
                    QCheckBox *box = card->ch1(card->fieldIdx(QStringLiteral("Выдан")));
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
                    QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
                } else {
                    QComboBox *kind = card->cm1(card->fieldIdx(QStringLiteral("Вид финансирования")));
                    kind->setFocus();
                    QTest::keyClick(kind, kind->currentIndex() + 1 < kind->count() ? Qt::Key_Down : Qt::Key_Up);
                    QTest::keyClick(kind, Qt::Key_Return, Qt::ControlModifier);
                }
            });
            QTest::keyClick(a->detailList(), Qt::Key_Return);
        }
        QVERIFY(m_msgs->count() >= 1);
        const ScriptedMessages::Shown asked = m_msgs->shown().first();
        QVERIFY2(asked.text.contains(e.name + QStringLiteral(" — ") + e.orderName), qPrintable(m_msgs->texts().join("\n----\n")));
        QCOMPARE(asked.defaultButton, MsgAnswer::No);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM SpZach WHERE idAb=? AND Abzach<>0"), {e.idAb}), QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("SELECT Zach FROM Abit WHERE ID=?"), {e.idAb}), QStringLiteral("0"));
        QCOMPARE(mark(a, e.idAb), QStringLiteral("Нет"));
        m_main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
        QCOMPARE(printed, QStringLiteral("Нет"));
    }
};

QTEST_MAIN(TestGuardCampaign)
#include "tst_guardcampaign.moc"
