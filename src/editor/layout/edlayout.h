#pragma once

#include "editor/layout/edfields.h"

#include <functional>
#include <vector>

// Where the record editor puts its labels and controls, in twips, computed from the
// field definitions alone: one or two columns of 360-twip rows, a label column on the
// left of each, the frame and the dialog sized to the first column.

struct EdRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const EdRect &) const = default;
};

struct EdFieldPlace
{
    int row = 0;       // the first row the field takes
    int column = 0;    // 0 or 1
    bool hasControl = false;
    EdRect control;    // the input control (the counter's text box for a counter)
    EdRect upDown;     // the counter's up-down buttons
    EdRect label;
    bool labelBold = false; // headings: bold and left-aligned
    bool twoLine = false;   // the caption was too wide for one line
};

struct EdLayout
{
    int L = 2500;  // label column: where the controls of the first column start
    int U = 2200;  // width unit of a control
    int C = 7140;  // column step
    int R = 22;    // a field after a row index above this starts the second column
    std::vector<EdFieldPlace> fields;
    int firstColumnRows = 0;
    int columns = 1;
    EdRect frame;
    int dialogWidth = 0;
    int dialogHeight = 0;
    int buttonTop = 0;
    static constexpr int OkLeft = 50, CancelLeft = 1370, HelpLeft = 2690;
    static constexpr int ButtonWidth = 1215, ButtonHeight = 315;
};

inline constexpr int TwipsPerRow = 360;
inline constexpr int ControlHeight = 315;
inline constexpr int UpDownWidth = 255;

// captionWidth gives a caption's width in the dialog's font, in twips; without it every
// caption counts as fitting on one line.
EdLayout EdComputeLayout(int edKind, const FieldDefs &defs,
                         const std::function<int(const QString &)> &captionWidth = {});
