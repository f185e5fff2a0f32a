/*
 * Exercises the list-filling and list-view helpers on real Qt widgets, backed by a test database
 * that initTestCase loads with three forms of study. The combo and list tests call FillList or
 * FillListLater with a kind number, then read every entry back through items() as "text=data". The
 * tree tests add rows with row(), which leaves column 0 as a single blank. They set headers with
 * LvColumns, sort with LvSort, and read the visible order back with column(). The last test draws
 * one model in a plain QTreeView and in one given LvCellDelegate, and compares the two pictures
 * pixel for pixel.
 */
#include "common/testdb.h"
#include "db/database.h"
#include "shell/comboauto.h"
#include "shell/filllist.h"
#include "base/globals.h"
#include "shell/lvhelpers.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QComboBox>
#include <QLineEdit>
#include <QWheelEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

// FillList, LvColumns and LvSort on real widgets.
class TestListWidgets : public QObject
{
    Q_OBJECT
    TestDb *m_db = nullptr;

    // Joins each entry's text and its data as "text=data", so one list comparison checks both the
    // caption and the stored ID. For example, the first entry of kind 9 reads "<ВСЕ>=0".
    static QStringList items(const QComboBox &c)
    {
        QStringList out;
        for (int i = 0; i < c.count(); ++i)
            out << c.itemText(i) + QLatin1Char('=') + c.itemData(i).toString();
        return out;
    }

    // Column 2 of each row, in the order shown.
    static QStringList column(const QTreeWidget &t, int col = 1)
    {
        QStringList out;
        // Walks the top-level items in display order, so after LvSort the result is the sorted
        // order.
        for (int i = 0; i < t.topLevelItemCount(); ++i)
            out << t.topLevelItem(i)->text(col);
        return out;
    }

    static QTreeWidgetItem *row(QTreeWidget &t, const QStringList &cells)
    {
        // The tree becomes the item's parent and owns it. The leading single-space cell shifts the
        // given cells to column 1, leaving column 0 to LvSort, which keeps each row's key there.
        auto *item = new QTreeWidgetItem(&t, QStringList{QStringLiteral(" ")} + cells);
        return item;
    }

private slots:
    void initTestCase()
    {
        // The database object lives for the whole run and is deleted in cleanupTestCase.
        m_db = new TestDb;
        QVERIFY(m_db->ok());
        // The table is emptied first so that only the three rows below exist. The expected lists
        // for kind 9 name exactly these three.
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM FO")));
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO FO (ID, Naim) VALUES (1,'Заочная'),(2,'очная'),(3,'Очно-заочная')")));
    }
    void cleanupTestCase() { delete m_db; }
    // QtTest calls init before every test function, so ResetHandOver runs before each one.
    // Hand().SelMode, which comboEditorKeepsOrClears sets, is not reset anywhere else in this
    // class.
    void init() { ResetHandOver(); }

    void comboFilter()
    {
        QComboBox combo;
        combo.addItem(QStringLiteral("старое"));
        // The spy is attached before the fill, so any index change made while filling would be
        // counted.
        QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
        // FillList drops the earlier "старое" entry. On this non-editable combo it puts "<ВСЕ>"
        // with data 0 first and then the rows of FO.
        FillList(&combo, 9);
        QCOMPARE(items(combo), (QStringList{"<ВСЕ>=0", "Заочная=1", "очная=2", "Очно-заочная=3"}));
        QCOMPARE(combo.currentIndex(), -1); // nothing chosen
        QCOMPARE(changed.count(), 0);       // and the window's handlers were not run
        // Found again by the ID as the windows keep it.
        QCOMPARE(combo.findData(2), 2);
        QCOMPARE(combo.findData(qint64(3)), 3);
    }

    // A list of every applicant is read when the user first touches the combo: until then
    // it holds only the applicant chosen, who stays chosen once the whole list is in.
    void applicantsListWaitsForTheUser_data()
    {
        QTest::addColumn<QString>("touch");
        QTest::newRow("arrow clicked") << "click";
        QTest::newRow("letters typed") << "type";
        QTest::newRow("wheel turned") << "wheel";
        QTest::newRow("key down") << "down";
    }
    void applicantsListWaitsForTheUser()
    {
        QFETCH(QString, touch);
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM Abit")));
        // Surnames are inserted out of alphabetical order, and RegN differs from ID, so the
        // expected list shows both the sorting and which value is stored as data.
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (ID, Fam, Name, Otch, RegN) VALUES (1,'Яковлев','Яков','Яковлевич','3'),"
                                          "(2,'Борисова','Анна','Олеговна','1'),(3,'Сидоров','Петр','Ильич','2'),"
                                          "(4,'Алексеев','Иван','Петрович','4')")));
        QComboBox combo;
        combo.setEditable(true);
        // The autocompletion handler is installed before the deferred fill. This lets typed
        // letters be one of the touches that trigger the fill.
        InstallComboAutoComplete(&combo);
        combo.resize(300, 30);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QList<std::pair<int, int>> moves;
        // The callback receives the chosen entry's index before and after the full list arrives.
        // Сидоров is index 0 in the one-row list and index 2 in the full list (Алексеев, Борисова,
        // Сидоров, Яковлев), hence {0, 2}.
        FillListLater(&combo, 21, 0, [&](int before, int after) { moves.append({before, after}); });
        QVERIFY(ListWaits(&combo));
        QCOMPARE(combo.count(), 0);

        // The applicant in hand is read alone and shown.
        QCOMPARE(FindListItem(&combo, 3), 0);
        combo.setCurrentIndex(0);
        QCOMPARE(combo.count(), 1);
        // The caption is surname, name, patronymic and RegN joined by spaces.
        QCOMPARE(combo.currentText(), QStringLiteral("Сидоров Петр Ильич 2"));
        QCOMPARE(FindListItem(&combo, 99), -1);
        QCOMPARE(combo.count(), 1);

        QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
        combo.setFocus();
        if (touch == QLatin1String("click")) {
            // The click lands 8 pixels from the right edge, where the drop-down arrow is drawn.
            // The popup must already hold all four rows.
            QTest::mouseClick(&combo, Qt::LeftButton, {}, QPoint(combo.width() - 8, combo.height() / 2));
            QTRY_VERIFY(combo.view()->isVisible());
            QCOMPARE(combo.view()->model()->rowCount(), 4);
            combo.hidePopup();
        } else if (touch == QLatin1String("type")) {
            // Selecting all first makes the typed "бор" replace the text, so the completion finds
            // Борисова.
            combo.lineEdit()->selectAll();
            for (const QChar c : QStringLiteral("бор"))
                QTest::sendKeyEvent(QTest::Click, &combo, Qt::Key_unknown, QString(c), Qt::NoModifier);
        } else if (touch == QLatin1String("wheel")) {
            // A delta of -120 is one wheel notch downward.
            QWheelEvent wheel(QPointF(10, 10), combo.mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&combo, &wheel);
        } else {
            QTest::keyClick(&combo, Qt::Key_Down);
        }
        // Every kind of touch ends the waiting state before anything else is checked.
        QVERIFY(!ListWaits(&combo));
        // The list is sorted by surname, and each entry's data is the ID, not RegN. Борисова has
        // RegN 1 but ID 2.
        QCOMPARE(items(combo), (QStringList{"Алексеев Иван Петрович 4=4", "Борисова Анна Олеговна 1=2",
                                            "Сидоров Петр Ильич 2=3", "Яковлев Яков Яковлевич 3=1"}));
        QCOMPARE(moves, (QList<std::pair<int, int>>{{0, 2}}));
        if (touch == QLatin1String("type")) {
            QCOMPARE(combo.currentText(), QStringLiteral("Борисова Анна Олеговна 1"));
        } else if (touch == QLatin1String("click")) {
            QCOMPARE(combo.currentText(), QStringLiteral("Сидоров Петр Ильич 2")); // kept through the fill
            QCOMPARE(changed.count(), 0);
        } else {
            // After the fill, Сидоров is at index 2, so one wheel notch or one Down key lands on
            // index 1 or index 3.
            QVERIFY(combo.currentIndex() == 1 || combo.currentIndex() == 3); // a step from the one kept
        }
        QVERIFY(!FillListNow(&combo));
    }

    void comboEditorKeepsOrClears()
    {
        // This setting persists past this test until init runs ResetHandOver before the next one.
        Hand().SelMode = true;
        QComboBox combo;
        combo.setEditable(true);
        // With SelMode on, kind 9 on an editable combo gets no "<ВСЕ>" entry: only the three FO
        // rows, and empty edit text.
        FillList(&combo, 9);
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.currentText(), QString());
        FillList(&combo, 51, true);
        // Only the entries from index 3 on are checked, so the first three entries after this call
        // are not compared.
        QCOMPARE(items(combo).mid(3), (QStringList{"Зачет=-1", "Незачет=0"}));
        // Kind 99 leaves the combo empty rather than keeping the earlier entries.
        FillList(&combo, 99);
        QCOMPARE(combo.count(), 0);
    }

    void listBox()
    {
        QListWidget list;
        // Kind 41 in a list widget stores each value under Qt::UserRole. The values -1 and 0 match
        // those the combo holds for kind 51.
        FillList(&list, 41);
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.item(1)->text(), QStringLiteral("Зачислен"));
        QCOMPARE(list.item(1)->data(Qt::UserRole).toInt(), -1);
        QCOMPARE(list.item(2)->data(Qt::UserRole).toInt(), 0);
        QCOMPARE(list.currentRow(), -1);
    }

    void columns()
    {
        QTreeWidget tree;
        tree.show();
        // The row added before LvColumns shows that the call removes existing rows.
        row(tree, {"x"});
        // Each spec is a list of captions plus a list of alignment codes. Five specs are passed,
        // but the tree below ends with four columns.
        LvColumns(&tree, {{{""}, {0}}, {{"ФИО"}, {0}}, {{"Паспорт", "Аттестат"}, {1, 2}}, {{"Лишний"}, {7}},
                          {{"Без выравнивания"}, {}}});
        QVERIFY(tree.isHidden());
        QCOMPARE(tree.topLevelItemCount(), 0);
        QCOMPARE(tree.columnCount(), 4);
        QCOMPARE(tree.headerItem()->text(2), QStringLiteral("Паспорт"));
        // The vertical alignment bits are masked off, so only the horizontal alignment of the
        // two-caption column is compared.
        QCOMPARE(Qt::Alignment(tree.headerItem()->textAlignment(2)) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(Qt::Alignment(tree.headerItem()->textAlignment(3)) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

        // The flat form.
        LvColumns(&tree, QStringList{"", "Код", "Наименование"}, QList<int>{0, 1, 0});
        QCOMPARE(tree.columnCount(), 3);
        QCOMPARE(tree.headerItem()->text(1), QStringLiteral("Код"));
    }

    void sortTree_data()
    {
        // The kind is an int cast to SortKind in sortTree. Each "cells" list ends with a totals
        // caption that must stay last whatever the order.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("expected");
        // The text order ignores case: "алексеев" comes before "Борисов", which comes before
        // "яков".
        QTest::newRow("text") << 0 << false << QStringList{"яков", "Борисов", "алексеев", "Итого:"}
                              << QStringList{"алексеев", "Борисов", "яков", "Итого:"};
        QTest::newRow("text descending") << 0 << true << QStringList{"яков", "Борисов", "алексеев", "Итого:"}
                                         << QStringList{"яков", "Борисов", "алексеев", "Итого:"};
        // The numbers are compared by value: -1, 9, 10. A text comparison would put "10" before
        // "9".
        QTest::newRow("numbers") << 1 << false << QStringList{"10", "9", "-1", "ИТОГО:"}
                                 << QStringList{"-1", "9", "10", "ИТОГО:"};
        QTest::newRow("numbers descending") << 1 << true << QStringList{"10", "9", "-1", "ИТОГО:"}
                                            << QStringList{"10", "9", "-1", "ИТОГО:"};
        // The dates are compared as day.month.year values: 31.01.2012 comes before 01.02.2012,
        // although text would put "01" first. The empty date sorts first.
        QTest::newRow("dates") << 2 << false << QStringList{"01.02.2012", "31.01.2012", "", "итого:"}
                               << QStringList{"", "31.01.2012", "01.02.2012", "итого:"};
    }
    void sortTree()
    {
        QFETCH(int, kind);
        QFETCH(bool, descending);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, expected);
        // The totals row is marked by its third column, as the journals window does it; the
        // sorted cells are in the second.
        QTreeWidget tree;
        // All three columns are given alignment code 0, so alignment does not affect these rows.
        LvColumns(&tree, QStringList{"", "Значение", "Метка"}, QList<int>{0, 0, 0});
        // The totals row comes first here, to show it is moved.
        for (qsizetype i = cells.size() - 1; i >= 0; --i) {
            const bool totals = i == cells.size() - 1;
            // An ordinary row holds its value in column 1 and "-" in column 2. The totals row
            // holds an empty column 1 and its caption in column 2. For "text", row 3 gives {"",
            // "Итого:"} and row 2 gives {"алексеев", "-"}.
            row(tree, {totals ? QString() : cells[i], totals ? cells[i] : QStringLiteral("-")});
        }
        // The column number counts from 1, since column 2 sets header section 1. The last argument
        // names column 2 as the one that marks the totals row.
        LvSort(&tree, 2, descending, SortKind(kind), 2);
        QStringList shown;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            QTreeWidgetItem *it = tree.topLevelItem(i);
            // The ordinary rows report their sorted value, and the totals row reports its caption.
            shown << (it->text(2) == QLatin1String("-") ? it->text(1) : it->text(2));
        }
        QCOMPARE(shown, expected);
        QCOMPARE(tree.header()->sortIndicatorSection(), 1);
    }

    void sortKeepsSelectionAndUnreadableKeys()
    {
        QTreeWidget tree;
        // Extended selection lets b and c be selected at the same time.
        tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
        LvColumns(&tree, QStringList{"", "Балл"}, QList<int>{0, 1});
        QTreeWidgetItem *a = row(tree, {"5"});
        QTreeWidgetItem *b = row(tree, {"2"});
        QTreeWidgetItem *c = row(tree, {"8"});
        tree.setCurrentItem(b);
        c->setSelected(true);
        QSignalSpy current(&tree, &QTreeWidget::currentItemChanged);
        // Sorting 5, 2, 8 must keep b as the current item and keep b and c selected, without
        // emitting currentItemChanged.
        LvSort(&tree, 2, false, SortKind::Number);
        QCOMPARE(column(tree), (QStringList{"2", "5", "8"}));
        QCOMPARE(tree.currentItem(), b);
        QVERIFY(b->isSelected() && c->isSelected() && !a->isSelected());
        QCOMPARE(current.count(), 0);

        // A cell that is no number keeps the key its row had: here the key of 5.
        const QString keyOf5 = a->text(0);
        a->setText(1, QStringLiteral("нет"));
        LvSort(&tree, 2, true, SortKind::Number);
        QCOMPARE(a->text(0), keyOf5);
        // Descending, "нет" sits where 5 was, between 8 and 2, because it kept the key of 5.
        QCOMPARE(column(tree), (QStringList{"8", "нет", "2"}));
    }

    void columnBelowTwoSortsNothing()
    {
        QTreeWidget tree;
        LvColumns(&tree, QStringList{"", "Имя"}, QList<int>{0, 0});
        row(tree, {"б"});
        row(tree, {"а"});
        LvSort(&tree, 1, false, SortKind::Text);
        // Column numbers 1 and 0 both leave the rows and column 0 untouched.
        LvSort(&tree, 0, false, SortKind::Text);
        QCOMPARE(column(tree), (QStringList{"б", "а"}));
        QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral(" "));
        QTreeWidget empty;
        // On a tree with no rows, the descending flag still reaches the header's sort indicator.
        LvSort(&empty, 2, true, SortKind::Text); // only the order is set
        QCOMPARE(empty.header()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    void sortModelView()
    {
        QTreeView view;
        // For a plain QTreeView, LvColumns supplies its own QStandardItemModel, which the cast
        // below recovers.
        LvColumns(&view, {{{""}, {0}}, {{"Дата"}, {2}}});
        auto *model = qobject_cast<QStandardItemModel *>(view.model());
        QVERIFY(model);
        QCOMPARE(model->columnCount(), 2);
        for (const char *d : {"15.06.2012", "01.01.2011", "02.01.2011"})
            model->appendRow({new QStandardItem(QStringLiteral(" ")), new QStandardItem(QString::fromUtf8(d))});
        // The sort acts on the model's rows, so reading them in model order shows the date order.
        LvSort(&view, 2, false, SortKind::Date);
        QStringList shown;
        for (int r = 0; r < model->rowCount(); ++r)
            shown << model->item(r, 1)->text();
        QCOMPARE(shown, (QStringList{"01.01.2011", "02.01.2011", "15.06.2012"}));
    }

    // The cells' delegate draws a list exactly as Qt's own does: plain cells short and cut,
    // aligned each way, a selected row with the focus, a checked cell and one with an icon.
    void cellDelegateDrawsAsQt_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::newRow("whole rows selected") << true;
        QTest::newRow("single cells selected") << false;
    }
    void cellDelegateDrawsAsQt()
    {
        QFETCH(bool, rows);
        // The one model is shared by both views, so any difference in their pictures can only come
        // from the delegate.
        QStandardItemModel model(4, 4);
        const QStringList texts = {QStringLiteral("Иванов"), QStringLiteral("Константинопольская-Александровская"),
                                   QStringLiteral("12.07.2026"), QString()};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // Rotating the texts by (r + c) % 4 puts each text once in every row and every
                // column. This includes the long name, which the 120-pixel column cuts, and the
                // empty cell.
                auto *item = new QStandardItem(texts[(r + c) % 4]);
                // Column 1 is right-aligned, column 2 centred, and the rest left-aligned.
                item->setTextAlignment(c == 1 ? Qt::AlignRight | Qt::AlignVCenter : c == 2 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
                model.setItem(r, c, item);
            }
        model.item(2, 0)->setCheckable(true);
        model.item(2, 0)->setCheckState(Qt::Checked);
        model.item(3, 3)->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileIcon));
        QWidget window;
        window.resize(640, 200);
        QTreeView plain(&window);
        QTreeView ours(&window);
        // Both views get the same settings and size, stacked 100 pixels apart. Only the delegate
        // differs.
        for (QTreeView *v : {&plain, &ours}) {
            v->setModel(&model);
            v->setRootIsDecorated(false);
            v->setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
            v->setGeometry(0, v == &plain ? 0 : 100, 640, 100);
            v->setColumnWidth(1, 120);
        }
        LvCellDelegate(&ours);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QImage looks[2];
        for (QTreeView *v : {&plain, &ours}) {
            // With SelectRows, ClearAndSelect on (1,1) highlights the whole row. Otherwise it
            // highlights that cell only.
            v->selectionModel()->setCurrentIndex(model.index(1, 1), QItemSelectionModel::ClearAndSelect);
            v->setFocus();
            QTRY_VERIFY(v->hasFocus());
            // The index is the bool "is ours", so looks[0] is the plain view and looks[1] the
            // delegate view.
            looks[v == &ours] = v->viewport()->grab().toImage();
        }
        QCOMPARE(looks[1], looks[0]);
        // Moving focus to a line edit changes how the views draw the selection, so they are
        // compared once more in that state.
        QLineEdit elsewhere(&window); // and without the focus
        elsewhere.show();
        elsewhere.setFocus();
        QTRY_VERIFY(elsewhere.hasFocus());
        QCOMPARE(ours.viewport()->grab().toImage(), plain.viewport()->grab().toImage());
    }
};

QTEST_MAIN(TestListWidgets)
#include "tst_listwidgets.moc"
