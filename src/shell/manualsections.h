#pragma once

#include <QString>

// The sections of the user manual that help opens at: the anchors of its headings.

// The section a card of a kind (a list window's kind, a record editor's kind) belongs to; a
// kind without a section of its own gets the card's general one, "editor".
QString ManualSectionOfKind(int kind);
