/*
 * Answers the list window's lookups from fixed tables. One table of toolbar rows pairs each item
 * with the window kinds it shows in and the command a press runs, and the toolbar, its visibility,
 * tooltips and commands are all read from it by key. Further tables hold the "Действия" items, the
 * per-window menu items with their shortcuts, and the print menu with its questions. The other
 * functions map keys, tabs and kinds to commands, row kinds and master filters. The hand-over
 * helpers reset the shared hand-over before they set the fields of an add, an edit or a copy.
 */
#include "lists/listcommands.h"

#include "db/dbaccess.h"
#include "platform/messages.h"
#include "base/globals.h"
#include "base/sprkinds.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The window kinds a toolbar item is shown in: every kind but the listed ones, or only them.
struct KindSet
{
    // With allBut true the list names the excluded kinds, so an empty list (as all() builds) takes
    // every kind. With false, only the listed kinds are taken.
    bool allBut = true;
    std::vector<int> kinds;

    // A linear search of the list. For example, allBut({34}).contains(34) is false and contains(0)
    // is true, while only({0}).contains(34) is false.
    bool contains(int kind) const
    {
        const bool listed = std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
        return allBut ? !listed : listed;
    }
};

KindSet all() { return {true, {}}; }
KindSet allBut(std::initializer_list<int> k) { return {true, k}; }
KindSet only(std::initializer_list<int> k) { return {false, k}; }

// One toolbar item, the kinds it shows in, and what a press runs. Separators and the placeholder
// run ListCmd::None.
struct ToolbarRow
{
    ToolbarItem item;
    KindSet shown;
    ListCmd command;
};

// Built once, on the first call. Its order is the toolbar's order from left to right. findRow
// hands out pointers into it, and they stay valid because the vector is static and never changes.
const std::vector<ToolbarRow> &toolbarRows()
{
    using T = ToolItemType;
    static const std::vector<ToolbarRow> rows{
        {{"keyAdd", T::Button, "Новая строка"}, allBut({34}), ListCmd::Add},
        {{"keyEdit", T::Button, "Изменить"}, all(), ListCmd::Edit},
        {{"keyCopy", T::Button, "Копировать"}, allBut({34}), ListCmd::Copy},
        {{"keyDel", T::Button, "Удалить"}, allBut({34}), ListCmd::Delete},
        {{"keySep0", T::Separator, ""}, allBut({34}), ListCmd::None},
        {{"keyImp", T::Button, "Импорт"}, allBut({16, 19, 26, 28, 34, 38}), ListCmd::Import},
        {{"keySep1", T::Separator, ""}, allBut({16, 19, 26, 28, 34}), ListCmd::None},
        {{"keyUp1", T::Button, "Переместить строку вверх"}, only({10, 14}), ListCmd::MoveUp},
        {{"keyDown1", T::Button, "Переместить строку вниз"}, only({10, 14}), ListCmd::MoveDown},
        {{"keyCopyTo", T::Button, "Скопировать из справочника \"Документы\""}, only({0}), ListCmd::CopyDocsTo},
        {{"PrintV", T::DropDown, "Печать документов"}, only({0}), ListCmd::PrintForm},
        {{"keySved", T::Button, "Печать сводной ведомости"}, only({19, 26}), ListCmd::PrintSummary},
        {{"keySep", T::Separator, ""}, only({0, 19, 26}), ListCmd::None},
        {{"placeh", T::Placeholder, ""}, all(), ListCmd::None},
        {{"keySepUp1", T::Separator, ""}, only({0}), ListCmd::None},
        {{"keyUp", T::Button, "Переместить строку вверх"}, only({0, 11, 16}), ListCmd::MoveUp},
        {{"keyDown", T::Button, "Переместить строку вниз"}, only({0, 11, 16}), ListCmd::MoveDown},
        {{"keySepDown1", T::Separator, ""}, only({0}), ListCmd::None},
    };
    return rows;
}

// Returns the first row whose key matches exactly. An unknown key gives null, which the callers
// turn into hidden, disabled, no tooltip or ListCmd::None.
const ToolbarRow *findRow(QStringView key)
{
    for (const auto &r : toolbarRows())
        if (r.item.key == key)
            return &r;
    return nullptr;
}

// Qt::KeypadModifier is not in the mask, so Enter or Delete from the numeric pad still counts as
// an unmodified key.
bool isModified(Qt::KeyboardModifiers m)
{
    return (m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
}

// These are the keys that move the current row. After one of them is released, KeyUpWritesStatus
// has the status line rewritten.
bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

// Copies the items out of the rows once, separators and the placeholder included, so the toolbar
// is built in the same order as the rows.
const std::vector<ToolbarItem> &ListToolbar()
{
    static const std::vector<ToolbarItem> items = [] {
        std::vector<ToolbarItem> out;
        for (const auto &r : toolbarRows())
            out.push_back(r.item);
        return out;
    }();
    return items;
}

bool ToolbarItemShown(QStringView key, int winKind)
{
    const ToolbarRow *r = findRow(key);
    return r && r->shown.contains(winKind);
}

// A hidden item is also disabled, so no window starts with an enabled button it does not show.
bool ToolbarItemEnabledAtLoad(QStringView key, int winKind)
{
    if (!ToolbarItemShown(key, winKind))
        return false;
    // The applicants window opens on the documents tab: moves wait for a click on an
    // application, the copy of document kinds is available.
    if (winKind == KindAbitList && (key == u"keyUp" || key == u"keyDown"))
        return false;
    return true;
}

// Exam sheets and enrolment orders share keySved. In the orders window it gets its own tip, and
// WindowMenuItems uses that tip as the menu caption too.
QString ToolbarToolTip(QStringView key, int winKind)
{
    if (key == u"keySved" && winKind == KindPrZach)
        return QStringLiteral("Список рекомендованных к зачислению");
    const ToolbarRow *r = findRow(key);
    return r ? r->item.toolTip : QString();
}

// The kind check is made here rather than only by hiding buttons, because the "Действия" items can
// press buttons a window hides.
ListCmd ToolbarCommand(QStringView key, int winKind)
{
    const ToolbarRow *r = findRow(key);
    if (!r)
        return ListCmd::None;
    const ListCmd cmd = r->command;
    // The declension window neither adds, copies nor deletes, whoever presses the button.
    if (winKind == KindPadegList && (cmd == ListCmd::Add || cmd == ListCmd::Copy || cmd == ListCmd::Delete))
        return ListCmd::None;
    // In the orders window the same summary button prints the recommended lists instead.
    if (cmd == ListCmd::PrintSummary && winKind == KindPrZach)
        return ListCmd::PrintZachLists;
    return cmd;
}

const std::vector<ActionMenuItem> &ActionMenuItems()
{
    static const std::vector<ActionMenuItem> items{
        {"mnuDS1", "&Новая строка", "keyAdd"},
        {"mnuDS2", "&Изменить (открыть)", "keyEdit"},
        {"mnuDS3", "&Копировать строку", "keyCopy"},
        {"mnuDS4", "&Удалить строку", "keyDel"},
    };
    return items;
}

// Returns an empty string when no item has that name, so the caller presses nothing.
QString ActionMenuButton(QStringView itemName)
{
    for (const auto &i : ActionMenuItems())
        if (i.name == itemName)
            return i.buttonKey;
    return {};
}

std::vector<WindowMenuItem> WindowMenuItems(int winKind)
{
    // The same key prints a window's own documents wherever the window has them, as Ctrl+P
    // prints the list; the tabs are numbered as they stand from the left. Rows move by
    // Ctrl with an arrow, as in the document window.
    const QString printKey = QStringLiteral("Ctrl+Shift+P");
    std::vector<WindowMenuItem> items;
    switch (winKind) {
    case KindAbitList:
        // The shortcuts follow the tabs' places on screen, not their indexes. So rb(3) and rb(4)
        // take Ctrl+3 and Ctrl+4, and rb(2) comes last with Ctrl+5.
        items = {{"PrintV", "Печать документов...", printKey},
                 {"rb(0)", "Вкладка «Документы»", "Ctrl+1"},
                 {"rb(1)", "Вкладка «Специальности»", "Ctrl+2"},
                 {"rb(3)", "Вкладка «Ин.языки»", "Ctrl+3"},
                 {"rb(4)", "Вкладка «Свидетельства»", "Ctrl+4"},
                 {"rb(2)", "Вкладка «Испытания»", "Ctrl+5"}};
        break;
    case KindVedom:
    case KindPrZach:
        items = {{"keySved", ToolbarToolTip(u"keySved", winKind), printKey}};
        break;
    default:
        break;
    }
    const struct
    {
        const char *key;
        const char *caption;
        const char *shortcut;
    } buttons[] = {
        {"keyImp", "Импорт...", "Ctrl+I"},
        {"keyCopyTo", "Скопировать из справочника «Документы»...", "Ctrl+D"},
        {"keyUp1", "Переместить строку вверх", "Ctrl+Up"},
        {"keyDown1", "Переместить строку вниз", "Ctrl+Down"},
        {"keyUp", "Переместить строку вверх", "Ctrl+Up"},
        {"keyDown", "Переместить строку вниз", "Ctrl+Down"},
    };
    // Only the buttons this kind shows are added. keyUp1/keyDown1 and keyUp/keyDown are shown in
    // disjoint sets of kinds, so Ctrl+Up and Ctrl+Down are never given twice in one window.
    for (const auto &b : buttons)
        if (ToolbarItemShown(QString::fromLatin1(b.key), winKind))
            items.push_back({QString::fromLatin1(b.key), QString::fromUtf8(b.caption), QString::fromLatin1(b.shortcut)});
    return items;
}

bool ContextMenuOffered(int winKind) { return winKind != KindPadegList; }

// Items with examModeOnly set are hidden while noExams holds (PrintMenuItemShown). namedQuestion
// takes the applicant's name through %1.
const std::vector<PrintMenuItem> &PrintMenuItems()
{
    static const std::vector<PrintMenuItem> items{
        {"keyZ", "Заявление абитуриента", "Печатать заявление абитуриента?", false,
         "Печатать заявление абитуриента %1?"},
        {"keyCard", "Карточка абитуриента", "Печатать карточку абитуриента?", false, "Печатать карточку абитуриента %1?"},
        {"keyRasp", "Расписка", "Печатать расписку?", false, "Печатать расписку абитуриента %1?"},
        {"keyExList", "Экзаменационный лист", "Печатать экзаменационный лист в Word?", true,
         "Печатать экзаменационный лист абитуриента %1 в Word?"},
        {"keyIndVed", "Индивидуальная экзаменационная ведомость",
         "Печатать индивидуальную экзаменационную ведомость в Excel?", true,
         "Печатать индивидуальную экзаменационную ведомость абитуриента %1 в Excel?"},
    };
    return items;
}

// Returns false for an unknown key. An exam-only item is shown only when noExams is false.
bool PrintMenuItemShown(QStringView key, bool noExams)
{
    for (const auto &i : PrintMenuItems())
        if (i.key == key)
            return !i.examModeOnly || !noExams;
    return false;
}

// zayavForm picks one of three members in pairs: 1–2, 3–4 and 5–6. raspForm 0 or 1 prints the
// receipt itself, and 2 prints it through ZayavlenieMetki with tipDoc 1. Any other value, for
// example zayavForm 0 or raspForm 3, gives the default PrintCall with member None.
PrintCall PrintMenuCall(QStringView key, int zayavForm, int raspForm)
{
    if (key == u"keyZ") {
        if (zayavForm == 1 || zayavForm == 2)
            return {PrintMember::Zayavlenie, 0};
        if (zayavForm == 3 || zayavForm == 4)
            return {PrintMember::ZayavlenieNovoe, 0};
        if (zayavForm == 5 || zayavForm == 6)
            return {PrintMember::ZayavlenieMetki, 0};
        return {};
    }
    if (key == u"keyCard")
        return {PrintMember::Kartochka, 0};
    if (key == u"keyRasp") {
        if (raspForm == 0 || raspForm == 1)
            return {PrintMember::Raspiska, 0};
        if (raspForm == 2)
            return {PrintMember::ZayavlenieMetki, 1};
        return {};
    }
    if (key == u"keyExList")
        return {PrintMember::EkzList, 0};
    if (key == u"keyIndVed")
        return {PrintMember::IndVedomost, 0};
    return {};
}

// The question is asked first and the count of applicants is checked second, so the warning comes
// only after the clerk agrees. A name made only of blanks counts as no name; for example, " " asks
// the plain question.
bool PrintMenuConfirm(QStringView key, const QString &applicant)
{
    const PrintMenuItem *item = nullptr;
    for (const auto &i : PrintMenuItems())
        if (i.key == key)
            item = &i;
    if (!item)
        return false;
    const QString question = applicant.trimmed().isEmpty() ? item->question : item->namedQuestion.arg(applicant.trimmed());
    if (MsgQuestion(question, MsgButtons::YesNo, MsgAnswer::Yes, MsgIcon::Question) != MsgAnswer::Yes)
        return false;
    // A count of zero or below stops the print with a warning, and the member is not called.
    if (RowCount(QStringLiteral("Abit")) <= 0) {
        MsgWarning(QStringLiteral("Справочник абитуриентов пуст. Сначала заполните справочник, после чего можно "
                                  "будет распечатать документы."));
        return false;
    }
    return true;
}

// The order of the checks matters. A modified key is dropped first, then every key in the main
// list of the declension window, so in that window only the detail list reacts to keys.
ListCmd ListKeyCommand(int key, Qt::KeyboardModifiers modifiers, int winKind, bool detailList)
{
    if (isModified(modifiers))
        return ListCmd::None;
    if (!detailList && winKind == KindPadegList)
        return ListCmd::None;
    switch (key) {
    case Qt::Key_Insert:
        return ListCmd::Add;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In the applicants window, Enter on the main list moves the focus to the details instead
        // of opening the applicant. On every other list it edits.
        if (!detailList && winKind == KindAbitList)
            return ListCmd::FocusDetail;
        return ListCmd::Edit;
    case Qt::Key_F9:
        return ListCmd::Copy;
    case Qt::Key_Delete:
        return ListCmd::Delete;
    // Escape in the detail list returns to the main list. In the main list it goes to the filter,
    // but only for kinds that have one.
    case Qt::Key_Escape:
        if (detailList)
            return ListCmd::FocusMain;
        return SprFilterKind(winKind) > 0 ? ListCmd::FocusFilter : ListCmd::None;
    default:
        return ListCmd::None;
    }
}

bool StatusShowsRow(int winKind) { return winKind != KindPadegList; }

// For example, Key_Down outside the declension window gives true, and Key_Left gives false
// everywhere.
bool KeyUpWritesStatus(int key, int winKind) { return StatusShowsRow(winKind) && isNavigationKey(key); }

// Indexes 0..4 map to the tabs' detail kinds. For example, 2 gives KindExam, while 5 or -1 gives
// 0.
int DetailTabKind(int tabIndex)
{
    static constexpr int kinds[] = {KindSdDoc, KindPriorSpec, KindExam, KindYazAb, KindSvid};
    return tabIndex >= 0 && tabIndex < 5 ? kinds[tabIndex] : 0;
}

// movesEnabled stays false, so a tab switch turns the moves off until a click in the applications
// list enables them (DetailClickEnablesMoves).
DetailTabState DetailTabButtons(int detailKind)
{
    DetailTabState s;
    s.copyToEnabled = detailKind == KindSdDoc;
    s.noSort = detailKind == KindPriorSpec;
    return s;
}

bool DetailClickEnablesMoves(int winKind, int detailKind)
{
    return winKind == KindAbitList && detailKind == KindPriorSpec;
}

// In the applicants window, detail kind 0 stands for its main list, so the record handed over is
// an applicant (KindAbit).
int RecordRowKind(int winKind, int detailKind)
{
    if (winKind == KindAbitList)
        return detailKind != 0 ? detailKind : int(KindAbit);
    return winKind;
}

bool OpensDocumentWindow(int winKind) { return winKind == KindVedom || winKind == KindPrZach; }

// Gives the table and field whose value at a saved row's ID picks the filter entry. Kinds without
// a master filter get an empty MasterFilter, whose isSet() is false.
MasterFilter MasterFilterOf(int winKind)
{
    switch (winKind) {
    case KindSpec:
        return {"Spec", "idFac"};
    case KindPriv:
        return {"Priv", "idZachGr"};
    case KindSpPr:
        return {"SpPr", "idSpec"};
    case KindVedom:
        return {"Vedom", "idPredm"};
    case KindPrZach:
        return {"PrZach", "idSpec"};
    case KindColm:
        return {"Colm", "idFO"};
    case KindProfile:
        return {"Profile", "idSpec"};
    default:
        return {};
    }
}

// Each of the three helpers resets the shared hand-over first, so no flag left by an earlier
// command survives. All three set SelMode.
void HandOverForAdd(qint64 parentId)
{
    ResetHandOver();
    HandOver &h = Hand();
    h.ParentId = parentId;
    h.SelMode = true;
    h.NewMode = true;
}

void HandOverForEdit(qint64 id)
{
    ResetHandOver();
    HandOver &h = Hand();
    h.CurId = id;
    h.SelMode = true;
    h.EditExisting = true;
}

void HandOverForCopy(qint64 id)
{
    ResetHandOver();
    HandOver &h = Hand();
    h.CurId = id;
    h.SelMode = true;
    // A copy makes a new record from CurId, so both CopyMode and NewMode are set.
    h.CopyMode = true;
    h.NewMode = true;
}
