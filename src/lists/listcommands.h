#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <vector>

// What the list window's toolbar, print menu, keys and the main window's "Действия" items
// run, kept as data so that the window only looks it up. Kinds are window kinds
// (SprKind); a detail kind is the kind of the applicants window's chosen tab (15, 17, 18,
// 23, 24), 0 for the main list.

enum class ListCmd {
    None,
    Add,            // SprAdd on the list
    Edit,           // SprEdit
    Copy,           // SprCopy
    Delete,         // SprDel (lists/rowdelete.h)
    Import,         // the import window for the window's kind, then a refresh
    MoveUp,         // MoveRow up (lists/rowmove.h)
    MoveDown,       // MoveRow down
    CopyDocsTo,     // document kinds to the applicant through the choice dialog
    PrintForm,      // "PrintV": JurnKind 0, SetIds, then the print item "keyZ"
    PrintSummary,   // the rating (summary) sheet of the exam sheets
    PrintZachLists, // the recommended lists of the enrolment orders
    FocusDetail,    // the focus moves to the detail list
    FocusMain,      // the focus moves back to the main list
    FocusFilter,    // the focus moves to the filter combo
};

enum class ToolItemType { Button, DropDown, Separator, Placeholder };

struct ToolbarItem
{
    QString key;
    ToolItemType type = ToolItemType::Button;
    QString toolTip;
};

// The window's toolbar, left to right.
const std::vector<ToolbarItem> &ListToolbar();
bool ToolbarItemShown(QStringView key, int winKind);
// Enabled when the window loads; the applicants window changes "keyUp", "keyDown" and
// "keyCopyTo" as its tabs and detail clicks go (DetailTabButtons, DetailClickEnablesMoves).
bool ToolbarItemEnabledAtLoad(QStringView key, int winKind);
QString ToolbarToolTip(QStringView key, int winKind);
// The command of a pressed button, whether shown or not (the "Действия" items press
// hidden ones too); keys compare exactly.
ListCmd ToolbarCommand(QStringView key, int winKind);

// The main window's "Действия" menu: its items press the active window's buttons.
struct ActionMenuItem
{
    QString name;      // mnuDS1 …
    QString caption;
    QString buttonKey; // keyAdd …
};
const std::vector<ActionMenuItem> &ActionMenuItems();
QString ActionMenuButton(QStringView itemName); // empty for an unknown item
// Commands that a window's toolbar alone offers (its tabs, its print buttons), also put
// into "Действия" while the window is active, each with a key that works anywhere in the
// window: the toolbar's buttons take no focus and cannot be reached from the keyboard.
// key: the toolbar item ("rb(1)" a tab by its index); shortcut in portable text.
struct WindowMenuItem
{
    QString key;
    QString caption;
    QString shortcut;
};
std::vector<WindowMenuItem> WindowMenuItems(int winKind);
// The right-click menu of both lists is the "Действия" menu, except in the declension window.
bool ContextMenuOffered(int winKind);

// The print menu of "PrintV" (applicants window only).
enum class PrintMember { None, Zayavlenie, ZayavlenieNovoe, ZayavlenieMetki, Kartochka, Raspiska, EkzList, IndVedomost };

struct PrintMenuItem
{
    QString key;
    QString caption;
    QString question;
    bool examModeOnly = false;
    QString namedQuestion; // with the applicant's name for %1
};
const std::vector<PrintMenuItem> &PrintMenuItems();
bool PrintMenuItemShown(QStringView key, bool noExams);

struct PrintCall
{
    PrintMember member = PrintMember::None;
    int tipDoc = 0; // ZayavlenieMetki: 0 the application form, 1 the receipt
};
// The print member of an item under the form settings; None for a variant out of range.
PrintCall PrintMenuCall(QStringView key, int zayavForm, int raspForm);
// Asks the item's question, naming the applicant when given, and checks that there are
// applicants to print for; true when
// the member is to be called.
bool PrintMenuConfirm(QStringView key, const QString &applicant = {});

// Keys of the two lists (Qt key codes). A key with Shift, Ctrl, Alt or Meta does nothing;
// the keypad flag does not count as a modifier.
ListCmd ListKeyCommand(int key, Qt::KeyboardModifiers modifiers, int winKind, bool detailList);
// The status line names a list's current row, not only its count of rows.
bool StatusShowsRow(int winKind);
// Key-up of a navigation key rewrites the status line of that list.
bool KeyUpWritesStatus(int key, int winKind);

// The applicants window's tabs by option-button index: their detail kinds.
int DetailTabKind(int tabIndex); // 0 for an index outside 0..4

struct DetailTabState
{
    bool copyToEnabled = false;
    bool movesEnabled = false;
    bool noSort = false;
};
// What a tab switch leaves: "keyCopyTo" on the documents only, moves off, no sorting on
// the applications.
DetailTabState DetailTabButtons(int detailKind);
// A click in the detail list enables "keyUp"/"keyDown" on the applications tab only.
bool DetailClickEnablesMoves(int winKind, int detailKind);

// The kind a record command hands to the record window (TipSpr): 21 for the applicants
// window's main list, the tab's kind on its detail list, else the window's kind.
int RecordRowKind(int winKind, int detailKind);
// Exam sheets and enrolment orders open the document window instead of the record editor.
bool OpensDocumentWindow(int winKind);

// The master row a saved row's filter follows: read field of table at the row's ID.
struct MasterFilter
{
    QString table;
    QString field;
    bool isSet() const { return !table.isEmpty(); }
};
MasterFilter MasterFilterOf(int winKind);

// The hand-over as a record command leaves it before the record window opens (after a
// reset): add (parentId: the applicant of a new detail row, else 0), edit or copy of id.
void HandOverForAdd(qint64 parentId);
void HandOverForEdit(qint64 id);
void HandOverForCopy(qint64 id);
