#pragma once

class QComboBox;

// Type-ahead for editable reference combos. All three act only while
// Modes().AutoComplete is set, and only on editable combos.

// From the edit's change by the user: completes the typed text to the first item that
// begins with it (without regard to case), the completed tail selected.
void CmbAutoComplete(QComboBox *combo);
// On Backspace without modifiers, before the key acts: widens the selection one
// character to the left, so the key takes back the last typed character with the tail.
void CmbBackspace(QComboBox *combo);
// On leaving the combo: chooses the item whose text equals the text exactly; when there
// is none the text is cleared, unless mode is 8.
void CmbMatch(QComboBox *combo, int mode = 0);

// Makes an editable combo use the three above: completion on typing, Backspace and the
// match on losing the focus. It drops the combo's own completer and stops Enter from
// adding the typed text as an item.
void InstallComboAutoComplete(QComboBox *combo);

// Makes the drop-down list as wide as its longest item (within the screen), however narrow
// the box: directions that differ only at their end read apart.
void FitPopupToItems(QComboBox *combo);
