#pragma once

#include <QComboBox>

#include <functional>
#include <optional>

class QLineEdit;

// Type-ahead for editable reference combos. All three act only while
// Modes().AutoComplete is set, and only on editable combos.

// From the edit's change by the user: completes the typed text to the first item that
// begins with it (without regard to case), the completed tail selected.
void CmbAutoComplete(QComboBox *combo);
// On Backspace without modifiers, before the key acts: widens the selection one
// character to the left, so the key takes back the last typed character with the tail.
void CmbBackspace(QComboBox *combo);
// On leaving the combo: chooses the item whose text equals the text exactly; when there
// is none nothing is chosen, and a text that is no item stays, the status line saying that
// it is not in the list (mode 8: the text stays and nothing is said).
void CmbMatch(QComboBox *combo, int mode = 0);
// What the status line says of a text that is no item of the combo's list.
QString ComboNotFoundText(const QComboBox *combo, const QString &text);
// The list's name as its label (the label whose buddy it is) or its tool tip gives it.
QString ComboCaption(const QComboBox *combo);

// A combo whose items are a part of a long list read near the text typed: search(text) puts
// in the items near it before the type-ahead looks for the text among them.
void SetComboSearch(QComboBox *combo, std::function<void(const QString &text)> search);

// A long item is read from its beginning (a direction's name), not its tail: the edit's
// cursor goes to the start; a text chosen whole stays chosen, so that typing replaces it.
void ComboShowStart(QComboBox *combo);

// Makes an editable combo use the three above: completion on typing, Backspace and the
// match on losing the focus; its text shows from the start whenever it is chosen other
// than by typing and when the focus leaves. It drops the combo's own completer and stops
// Enter from adding the typed text as an item.
void InstallComboAutoComplete(QComboBox *combo);

// Makes the drop-down list as wide as its longest item (within the screen), however narrow
// the box: directions that differ only at their end read apart.
void FitPopupToItems(QComboBox *combo);

// A type-ahead combo (as InstallComboAutoComplete makes one) whose line edit is made on the
// first touch: the pointer coming over it, the focus, a key, a click, the wheel, a drag or its
// list opened. A form of many lists opens without an edit and a completer for each; until
// then the combo is drawn as the editable one it becomes, and its text is its item's.
class LazyEditCombo : public QComboBox
{
public:
    explicit LazyEditCombo(QWidget *parent = nullptr);

    // Starts watching for the first touch; made(edit) runs once the line edit is there. Call it
    // after the combo's other event filters are installed: it acts before them, so that they
    // find the edit.
    void editOnTouch(std::function<void(QLineEdit *)> made = {});
    // The line edit now, as a touch makes it; nothing when it is there already.
    void makeEditable();
    void showPopup() override;
    // Come to by the keyboard or by the program, the whole text is chosen, shown from its start.
    void focusInEvent(QFocusEvent *event) override;
    // FitPopupToItems waits for the list to open: sizing the popup makes it.
    void fitPopupOnShow() { m_fitDue = true; }
    // The size policy, set as the list first opens: setting it makes the popup. A combo in a
    // fixed place asks no size of it meanwhile.
    void setSizeAdjustPolicyOnShow(QComboBox::SizeAdjustPolicy policy) { m_policy = policy; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void(QLineEdit *)> m_made;
    bool m_fitDue = false;
    std::optional<QComboBox::SizeAdjustPolicy> m_policy;
};
