/*
 * Tests the tables that drive a list window's commands: which toolbar items each window kind shows
 * and enables, which command a toolbar key, menu line or key press gives in a kind, which print
 * routine a print-menu line calls, the detail tabs' kinds and buttons, each kind's master filter,
 * and the hand-over state set before a record opens. Most checks call these lookups directly, many
 * through QTest data rows. Only printMenuConfirm needs a test database and scripted message boxes.
 * handOver changes the shared Hand() state, so its three calls run in order and each starts from
 * what the one before left.
 */
#include "common/scriptedmessages.h"
#include "common/testdb.h"
#include "db/database.h"
#include "lists/listcommands.h"
#include "base/globals.h"
#include "base/sprkinds.h"

#include <QTest>

namespace {

// Every window kind that has a list window.
const QList<int> WindowKinds{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 19, 22, 26, 28, 29, 30, 34, 38};

// Joins, in WindowKinds order, the kinds where the key's item is shown, so each expected string in
// toolbarShown_data must list kinds in that same ascending order. A key shown nowhere gives "", as
// the "unknown" row expects.
QString kindsShowing(const QString &key)
{
    QStringList out;
    for (int k : WindowKinds)
        if (ToolbarItemShown(key, k))
            out << QString::number(k);
    return out.join(QLatin1Char(','));
}

} // namespace

// ListCmd and PrintMember must be registered as metatypes, or QTest::addColumn and QFETCH cannot
// hold them in data rows.
Q_DECLARE_METATYPE(ListCmd)
Q_DECLARE_METATYPE(PrintMember)

class TestListCommands : public QObject
{
    Q_OBJECT

private slots:
    // The toolbar's keys are checked in the order they are laid out. The indices below follow that
    // list: 10 is "PrintV", 13 is "placeh" and 4 is "keySep0".
    void toolbarOrder()
    {
        QStringList keys;
        for (const auto &i : ListToolbar())
            keys << i.key;
        QCOMPARE(keys, QStringList({"keyAdd", "keyEdit", "keyCopy", "keyDel", "keySep0", "keyImp", "keySep1",
                                    "keyUp1", "keyDown1", "keyCopyTo", "PrintV", "keySved", "keySep", "placeh",
                                    "keySepUp1", "keyUp", "keyDown", "keySepDown1"}));
        QCOMPARE(ListToolbar().at(10).type, ToolItemType::DropDown);
        QCOMPARE(ListToolbar().at(13).type, ToolItemType::Placeholder);
        QCOMPARE(ListToolbar().at(4).type, ToolItemType::Separator);
    }

    void toolbarShown_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kinds");
        // The second list is the first with 34 left out. The add, copy and delete buttons are
        // hidden in kind 34, while edit and the placeholder stay.
        const QString all = "0,1,2,3,4,5,6,7,8,9,10,11,12,14,16,19,22,26,28,29,30,34,38";
        const QString allBut34 = "0,1,2,3,4,5,6,7,8,9,10,11,12,14,16,19,22,26,28,29,30,38";
        QTest::newRow("add") << "keyAdd" << allBut34;
        QTest::newRow("edit") << "keyEdit" << all;
        QTest::newRow("copy") << "keyCopy" << allBut34;
        QTest::newRow("del") << "keyDel" << allBut34;
        // Import and its separator match except in kind 38, which shows the separator "keySep1"
        // without the import button before it.
        QTest::newRow("import") << "keyImp" << "0,1,2,3,4,5,6,7,8,9,10,11,12,14,22,29,30";
        QTest::newRow("sep1") << "keySep1" << "0,1,2,3,4,5,6,7,8,9,10,11,12,14,22,29,30,38";
        QTest::newRow("up1") << "keyUp1" << "10,14";
        QTest::newRow("down1") << "keyDown1" << "10,14";
        QTest::newRow("copyTo") << "keyCopyTo" << "0";
        QTest::newRow("printV") << "PrintV" << "0";
        QTest::newRow("sved") << "keySved" << "19,26";
        QTest::newRow("sep") << "keySep" << "0,19,26";
        QTest::newRow("placeh") << "placeh" << all;
        QTest::newRow("up") << "keyUp" << "0,11,16";
        QTest::newRow("down") << "keyDown" << "0,11,16";
        // A key not in the toolbar is shown in no kind, so the row expects an empty list.
        QTest::newRow("unknown") << "keySved2" << "";
    }
    void toolbarShown()
    {
        QFETCH(QString, key);
        QFETCH(QString, kinds);
        QCOMPARE(kindsShowing(key), kinds);
    }

    void toolbarEnabledAndTips()
    {
        // The applicants window waits for a click on an application before it moves rows.
        QVERIFY(!ToolbarItemEnabledAtLoad(u"keyUp", 0));
        // In kind 0 the move buttons start disabled, while in kinds 11 and 16 they start enabled.
        QVERIFY(!ToolbarItemEnabledAtLoad(u"keyDown", 0));
        QVERIFY(ToolbarItemEnabledAtLoad(u"keyCopyTo", 0));
        QVERIFY(ToolbarItemEnabledAtLoad(u"keyUp", 11));
        QVERIFY(ToolbarItemEnabledAtLoad(u"keyDown", 16));
        QVERIFY(!ToolbarItemEnabledAtLoad(u"keyUp", 10)); // not shown there
        // In kind 34 the add button is hidden, so it is not enabled at load either, like "keyUp"
        // in kind 10.
        QVERIFY(!ToolbarItemEnabledAtLoad(u"keyAdd", 34));

        // The same key has a different tooltip in each kind: in 19 it is for the summary sheet, in
        // 26 for the enrolment list.
        QCOMPARE(ToolbarToolTip(u"keySved", 19), QStringLiteral("Печать сводной ведомости"));
        QCOMPARE(ToolbarToolTip(u"keySved", 26), QStringLiteral("Список рекомендованных к зачислению"));
        QCOMPARE(ToolbarToolTip(u"keyCopyTo", 0), QStringLiteral("Скопировать из справочника \"Документы\""));
        QCOMPARE(ToolbarToolTip(u"keyUp1", 10), QStringLiteral("Переместить строку вверх"));
    }

    void toolbarCommand_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        QTest::addColumn<ListCmd>("command");
        QTest::newRow("add") << "keyAdd" << 1 << ListCmd::Add;
        QTest::newRow("edit") << "keyEdit" << 0 << ListCmd::Edit;
        QTest::newRow("copy") << "keyCopy" << 19 << ListCmd::Copy;
        QTest::newRow("del") << "keyDel" << 26 << ListCmd::Delete;
        QTest::newRow("import") << "keyImp" << 0 << ListCmd::Import;
        QTest::newRow("up1") << "keyUp1" << 10 << ListCmd::MoveUp;
        QTest::newRow("down1") << "keyDown1" << 14 << ListCmd::MoveDown;
        QTest::newRow("up") << "keyUp" << 0 << ListCmd::MoveUp;
        QTest::newRow("down") << "keyDown" << 11 << ListCmd::MoveDown;
        QTest::newRow("copyTo") << "keyCopyTo" << 0 << ListCmd::CopyDocsTo;
        QTest::newRow("printV") << "PrintV" << 0 << ListCmd::PrintForm;
        // "keySved" stands for two commands: PrintSummary in kind 19 and PrintZachLists in kind
        // 26.
        QTest::newRow("sved in 19") << "keySved" << 19 << ListCmd::PrintSummary;
        QTest::newRow("sved in 26") << "keySved" << 26 << ListCmd::PrintZachLists;
        // Separators, the placeholder and unknown keys all give ListCmd::None, as does a key
        // differing only in letter case.
        QTest::newRow("separator") << "keySep0" << 1 << ListCmd::None;
        QTest::newRow("placeholder") << "placeh" << 1 << ListCmd::None;
        QTest::newRow("sved2") << "keySved2" << 19 << ListCmd::None;
        QTest::newRow("case matters") << "keyadd" << 1 << ListCmd::None;
        // The declension window: only edit, whoever presses the buttons.
        QTest::newRow("34 add") << "keyAdd" << 34 << ListCmd::None;
        QTest::newRow("34 copy") << "keyCopy" << 34 << ListCmd::None;
        QTest::newRow("34 del") << "keyDel" << 34 << ListCmd::None;
        QTest::newRow("34 edit") << "keyEdit" << 34 << ListCmd::Edit;
    }
    void toolbarCommand()
    {
        QFETCH(QString, key);
        QFETCH(int, kind);
        QFETCH(ListCmd, command);
        QCOMPARE(ToolbarCommand(key, kind), command);
    }

    void actionMenu()
    {
        // The count is compared as a size_t because QCOMPARE needs both sides to be of the same
        // type.
        QCOMPARE(ActionMenuItems().size(), size_t(4));
        const QStringList captions{"&Новая строка", "&Изменить (открыть)", "&Копировать строку", "&Удалить строку"};
        const QStringList buttons{"keyAdd", "keyEdit", "keyCopy", "keyDel"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(ActionMenuItems().at(i).caption, captions.at(i));
            // Menu names "mnuDS1" to "mnuDS4" match the action items by index + 1, and each names
            // the toolbar button it stands for.
            QCOMPARE(ActionMenuButton(QStringLiteral("mnuDS%1").arg(i + 1)), buttons.at(i));
        }
        // A menu name past the four items gives an empty QString, which ToolbarCommand then turns
        // into no command.
        QCOMPARE(ActionMenuButton(u"mnuDS5"), QString());
        // Pressed through the menu in the declension window, only edit acts.
        QCOMPARE(ToolbarCommand(ActionMenuButton(u"mnuDS2"), 34), ListCmd::Edit);
        QCOMPARE(ToolbarCommand(ActionMenuButton(u"mnuDS4"), 34), ListCmd::None);
        QVERIFY(ContextMenuOffered(0));
        QVERIFY(!ContextMenuOffered(34));
    }

    void printMenuCall_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("zayav");
        QTest::addColumn<int>("rasp");
        QTest::addColumn<PrintMember>("member");
        QTest::addColumn<int>("tipDoc");
        // For "keyZ" the zayav value picks the form in pairs: 1–2 plain, 3–4 new, 5–6 with marks.
        // Values 0 and 7 fall outside and give None.
        QTest::newRow("form 1") << "keyZ" << 1 << 0 << PrintMember::Zayavlenie << 0;
        QTest::newRow("form 2") << "keyZ" << 2 << 0 << PrintMember::Zayavlenie << 0;
        QTest::newRow("form 3") << "keyZ" << 3 << 0 << PrintMember::ZayavlenieNovoe << 0;
        QTest::newRow("form 4") << "keyZ" << 4 << 0 << PrintMember::ZayavlenieNovoe << 0;
        QTest::newRow("form 5") << "keyZ" << 5 << 0 << PrintMember::ZayavlenieMetki << 0;
        QTest::newRow("form 6") << "keyZ" << 6 << 0 << PrintMember::ZayavlenieMetki << 0;
        QTest::newRow("form 0") << "keyZ" << 0 << 0 << PrintMember::None << 0;
        QTest::newRow("form 7") << "keyZ" << 7 << 0 << PrintMember::None << 0;
        // For "keyRasp" the rasp value chooses: 0 and 1 print the receipt, 2 prints the marked
        // application with tipDoc 1, and 3 gives None. Only that row has a nonzero tipDoc.
        QTest::newRow("receipt 0") << "keyRasp" << 3 << 0 << PrintMember::Raspiska << 0;
        QTest::newRow("receipt 1") << "keyRasp" << 3 << 1 << PrintMember::Raspiska << 0;
        QTest::newRow("receipt 2") << "keyRasp" << 3 << 2 << PrintMember::ZayavlenieMetki << 1;
        QTest::newRow("receipt 3") << "keyRasp" << 3 << 3 << PrintMember::None << 0;
        // The card row passes zayav 0 and rasp 9 and still gets Kartochka.
        QTest::newRow("card") << "keyCard" << 0 << 9 << PrintMember::Kartochka << 0;
        QTest::newRow("exam list") << "keyExList" << 3 << 0 << PrintMember::EkzList << 0;
        QTest::newRow("ind sheet") << "keyIndVed" << 3 << 0 << PrintMember::IndVedomost << 0;
        QTest::newRow("unknown") << "keyX" << 3 << 0 << PrintMember::None << 0;
    }
    void printMenuCall()
    {
        QFETCH(QString, key);
        QFETCH(int, zayav);
        QFETCH(int, rasp);
        QFETCH(PrintMember, member);
        QFETCH(int, tipDoc);
        const PrintCall c = PrintMenuCall(key, zayav, rasp);
        QCOMPARE(c.member, member);
        QCOMPARE(c.tipDoc, tipDoc);
    }

    void printMenuShown()
    {
        QCOMPARE(PrintMenuItems().size(), size_t(5));
        for (const auto &i : PrintMenuItems()) {
            QVERIFY(PrintMenuItemShown(i.key, false));
            // With the second argument false all five items show. With true, the exam list and
            // individual sheet are hidden.
            QCOMPARE(PrintMenuItemShown(i.key, true), !(i.key == "keyExList" || i.key == "keyIndVed"));
        }
        // "keySved" belongs to the toolbar, not the print menu, so the menu does not show it.
        QVERIFY(!PrintMenuItemShown(u"keySved", false));
    }

    void printMenuConfirm()
    {
        // TestDb opens a fresh database with an empty Abit table. ScriptedMessages records every
        // box shown and gives it the queued answer.
        TestDb db;
        QVERIFY(db.ok());
        ScriptedMessages msgs;

        // Answering No to the card question makes PrintMenuConfirm return false, after exactly one
        // box.
        msgs.answer(MsgAnswer::No);
        QVERIFY(!PrintMenuConfirm(u"keyCard"));
        QCOMPARE(msgs.texts(), QStringList{"Печатать карточку абитуриента?"});
        QCOMPARE(msgs.shown().at(0).icon, MsgIcon::Question);

        msgs.clear();
        msgs.answer(MsgAnswer::Yes);
        // A Yes is not enough while Abit is empty: a second box, a warning, follows the question,
        // and the result is still false.
        QVERIFY(!PrintMenuConfirm(u"keyExList"));
        QCOMPARE(msgs.texts(), QStringList({"Печатать экзаменационный лист в Word?",
                                            "Справочник абитуриентов пуст. Сначала заполните справочник, после "
                                            "чего можно будет распечатать документы."}));
        QCOMPARE(msgs.shown().at(1).icon, MsgIcon::Warning);

        // With one applicant row present, the same kind of question answered Yes makes
        // PrintMenuConfirm return true, with no warning.
        QVERIFY(Exec(Db(), "INSERT INTO Abit (Fam) VALUES ('Иванов')"));
        msgs.clear();
        msgs.answer(MsgAnswer::Yes);
        QVERIFY(PrintMenuConfirm(u"keyIndVed"));
        QCOMPARE(msgs.texts(), QStringList{"Печатать индивидуальную экзаменационную ведомость в Excel?"});
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<ListCmd>("command");
        // The modifier column is an int, so NoModifier is kept as an int to match it in each row.
        const int none = Qt::NoModifier;
        QTest::newRow("insert main") << int(Qt::Key_Insert) << none << 1 << false << ListCmd::Add;
        QTest::newRow("insert detail") << int(Qt::Key_Insert) << none << 0 << true << ListCmd::Add;
        QTest::newRow("enter main") << int(Qt::Key_Return) << none << 1 << false << ListCmd::Edit;
        // The keypad Enter carries KeypadModifier and still edits, unlike the Shift, Ctrl and Alt
        // rows below, which give None.
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << false << ListCmd::Edit;
        // In kind 0's main list, Return moves focus to the detail list. Only in the detail list,
        // or in other kinds, does it edit.
        QTest::newRow("enter applicants") << int(Qt::Key_Return) << none << 0 << false << ListCmd::FocusDetail;
        QTest::newRow("enter detail") << int(Qt::Key_Return) << none << 0 << true << ListCmd::Edit;
        QTest::newRow("f9") << int(Qt::Key_F9) << none << 2 << false << ListCmd::Copy;
        QTest::newRow("f9 detail") << int(Qt::Key_F9) << none << 0 << true << ListCmd::Copy;
        QTest::newRow("delete") << int(Qt::Key_Delete) << none << 19 << false << ListCmd::Delete;
        QTest::newRow("delete detail") << int(Qt::Key_Delete) << none << 0 << true << ListCmd::Delete;
        // Escape goes to the filter only in kinds that have a filter combo. Kinds 2 and 0 have
        // one, kind 1 does not (see masterFilters). In a detail list Escape goes back to the main
        // list.
        QTest::newRow("escape with filter") << int(Qt::Key_Escape) << none << 2 << false << ListCmd::FocusFilter;
        QTest::newRow("escape applicants") << int(Qt::Key_Escape) << none << 0 << false << ListCmd::FocusFilter;
        QTest::newRow("escape no filter") << int(Qt::Key_Escape) << none << 1 << false << ListCmd::None;
        QTest::newRow("escape detail") << int(Qt::Key_Escape) << none << 0 << true << ListCmd::FocusMain;
        QTest::newRow("shift insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << 1 << false << ListCmd::None;
        QTest::newRow("ctrl delete") << int(Qt::Key_Delete) << int(Qt::ControlModifier) << 1 << false << ListCmd::None;
        QTest::newRow("alt f9") << int(Qt::Key_F9) << int(Qt::AltModifier) << 0 << true << ListCmd::None;
        QTest::newRow("other key") << int(Qt::Key_A) << none << 1 << false << ListCmd::None;
        // The declension window's list ignores them all.
        QTest::newRow("34 insert") << int(Qt::Key_Insert) << none << 34 << false << ListCmd::None;
        QTest::newRow("34 enter") << int(Qt::Key_Return) << none << 34 << false << ListCmd::None;
        QTest::newRow("34 f9") << int(Qt::Key_F9) << none << 34 << false << ListCmd::None;
        QTest::newRow("34 delete") << int(Qt::Key_Delete) << none << 34 << false << ListCmd::None;
        QTest::newRow("34 escape") << int(Qt::Key_Escape) << none << 34 << false << ListCmd::None;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, kind);
        QFETCH(bool, detail);
        QFETCH(ListCmd, command);
        QCOMPARE(ListKeyCommand(key, Qt::KeyboardModifiers(modifiers), kind, detail), command);
    }

    void keyUpStatus()
    {
        // Each navigation key writes the status line on key release, in every kind but 34.
        for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End}) {
            QVERIFY(KeyUpWritesStatus(key, 0));
            QVERIFY(KeyUpWritesStatus(key, 10));
            QVERIFY(!KeyUpWritesStatus(key, 34));
        }
        // Keys that do not move the current row, such as Left or Insert, never write the status
        // line.
        QVERIFY(!KeyUpWritesStatus(Qt::Key_Left, 0));
        QVERIFY(!KeyUpWritesStatus(Qt::Key_Insert, 0));
    }

    void detailTabs()
    {
        // Tabs 0–4 map to detail kinds 15, 17, 18, 24 and 23. Any index outside that range gives
        // 0.
        QCOMPARE(DetailTabKind(0), 15);
        QCOMPARE(DetailTabKind(1), 17);
        QCOMPARE(DetailTabKind(2), 18);
        QCOMPARE(DetailTabKind(3), 24);
        QCOMPARE(DetailTabKind(4), 23);
        QCOMPARE(DetailTabKind(5), 0);
        QCOMPARE(DetailTabKind(-1), 0);

        // At a tab's start, the copy button is enabled only for kind 15, the move buttons are
        // never enabled, and sorting is off only for kind 17. A click in kind 0's detail list
        // enables moves only on that same tab.
        for (int tab = 0; tab < 5; ++tab) {
            const int kind = DetailTabKind(tab);
            const DetailTabState s = DetailTabButtons(kind);
            QCOMPARE(s.copyToEnabled, kind == 15);
            QVERIFY(!s.movesEnabled);
            QCOMPARE(s.noSort, kind == 17);
            QCOMPARE(DetailClickEnablesMoves(0, kind), kind == 17);
        }
        // The click enables moves only in kind 0: the same detail kind 17 clicked in kind 11
        // leaves them disabled.
        QVERIFY(!DetailClickEnablesMoves(11, 17));
    }

    void rowKindsAndWindows()
    {
        // In kind 0, detail kind 0 means the main list, whose rows are kind 21, and any other
        // detail kind is returned as is. Other windows' rows take the window's own kind.
        QCOMPARE(RecordRowKind(0, 0), 21);
        QCOMPARE(RecordRowKind(0, 17), 17);
        QCOMPARE(RecordRowKind(0, 23), 23);
        QCOMPARE(RecordRowKind(2, 0), 2);
        QCOMPARE(RecordRowKind(34, 0), 34);
        // Of the kinds checked, only 19 and 26 open a document window.
        QVERIFY(OpensDocumentWindow(19));
        QVERIFY(OpensDocumentWindow(26));
        QVERIFY(!OpensDocumentWindow(0));
        QVERIFY(!OpensDocumentWindow(28));
    }

    void masterFilters()
    {
        // Seven kinds have a master filter, each with its table and field; every other kind in
        // WindowKinds must report none.
        const QList<std::tuple<int, QString, QString>> expected{
            {2, "Spec", "idFac"},   {11, "Priv", "idZachGr"}, {16, "SpPr", "idSpec"},   {19, "Vedom", "idPredm"},
            {26, "PrZach", "idSpec"}, {28, "Colm", "idFO"},    {29, "Profile", "idSpec"},
        };
        for (int k : WindowKinds) {
            const MasterFilter m = MasterFilterOf(k);
            bool listed = false;
            for (const auto &[kind, table, field] : expected)
                if (kind == k) {
                    listed = true;
                    QCOMPARE(m.table, table);
                    QCOMPARE(m.field, field);
                }
            // isSet must be true exactly for the listed kinds, so a filter given to an extra kind
            // fails here too.
            QCOMPARE(m.isSet(), listed);
            // Every window with a master filter has a filter combo, and only those.
            QCOMPARE(SprFilterKind(k) > 0, listed || k == 0);
        }
    }

    void handOver()
    {
        // Nonzero values are planted first, so the checks below show HandOverForAdd resetting
        // FilterId and DlgOk rather than finding them already clear.
        Hand().TipSpr = 5;
        Hand().FilterId = 7;
        Hand().DlgOk = true;
        // Adding 42 leaves CurId at 0 and keeps 42 as ParentId, turning on new and select modes.
        HandOverForAdd(42);
        QCOMPARE(Hand().CurId, qint64(0));
        QCOMPARE(Hand().ParentId, qint64(42));
        QVERIFY(Hand().NewMode && Hand().SelMode);
        QVERIFY(!Hand().CopyMode && !Hand().EditExisting && !Hand().DlgOk);
        QCOMPARE(Hand().FilterId, qint64(0));

        // Edit, run after add, must put ParentId back to 0 and turn off NewMode, which add had
        // turned on.
        HandOverForEdit(9);
        QCOMPARE(Hand().CurId, qint64(9));
        QCOMPARE(Hand().ParentId, qint64(0));
        QVERIFY(Hand().EditExisting && Hand().SelMode);
        QVERIFY(!Hand().CopyMode && !Hand().NewMode);

        // Copy opens record 11 as a new record in copy mode and clears EditExisting, which the
        // edit call had set.
        HandOverForCopy(11);
        QCOMPARE(Hand().CurId, qint64(11));
        QVERIFY(Hand().CopyMode && Hand().NewMode && Hand().SelMode);
        QVERIFY(!Hand().EditExisting);
    }
};

// The checks create no widgets, so the test runs with a core application and needs no display.
QTEST_GUILESS_MAIN(TestListCommands)
#include "tst_listcommands.moc"
