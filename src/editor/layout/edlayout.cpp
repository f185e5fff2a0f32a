/*
 * Places every field of a kind in twips, working from its definitions alone. Rows run down the
 * first column until the row index passes R, then continue in a second column. Each field gets a
 * control rectangle by its control kind and a label to the left of it. A label too wide for one
 * line becomes two lines, and the rows below it in that column move down so that labels do not
 * overlap. The frame, the dialog and the buttons are then sized from the rows used.
 */
#include "editor/layout/edlayout.h"

#include "base/sprkinds.h"

#include <algorithm>

namespace {

// The applicant's declarations stand beside a wide label.
bool wideLabelRow(int kind, int i) { return kind == KindAbit && i >= 34 && i <= 40; }
// Where the controls of the declaration rows start within their column, to the right of their long
// labels, in place of L.
constexpr int WideLabel = 6700;
// Space kept between a two-line label and the label next to it.
constexpr int LabelGap = 30;

} // namespace

EdLayout EdComputeLayout(int kind, const FieldDefs &defs, const std::function<int(const QString &)> &captionWidth)
{
    EdLayout lay;
    // The settings dialog uses wider controls and columns. It starts its second column after row
    // 14 instead of 22.
    if (kind == KindSetting) {
        lay.U = 2700;
        lay.C = 7940;
        lay.R = 14;
    }
    const int L = lay.L, U = lay.U, C = lay.C;
    int r = -1;
    int c = 0;
    int firstRows = -1;
    // A two-line label is taller than its row: the rows below it in its column move down.
    int shift[2] = {0, 0};
    int lastLabelBottom[2] = {-1, -1};
    lay.fields.resize(defs.size());
    for (size_t k = 0; k < defs.size(); ++k) {
        const int i = int(k);
        const FieldDef &d = defs[k];
        // Only the first column ever breaks, so there are at most two columns. Example: for the
        // applicant (R 22, two two-row memos), fields 0 to 21 fill rows 0 to 23, and the heading
        // at index 22 opens the second column.
        if (r > lay.R && c == 0) {
            firstRows = r + 1;
            r = -1;
            c = 1;
        }
        ++r;
        EdFieldPlace &p = lay.fields[k];
        p.row = r;
        p.column = c;
        const int left = L + C * c;
        const int top = r * TwipsPerRow + 240;
        switch (d.ctl) {
        case FkText:
        case FkList:
        case FkDate:
        case FkTime:
        case FkTextBrowse:
        case FkFreeList:
            p.hasControl = true;
            p.control = {left, top, d.width * U, ControlHeight};
            break;
        case FkCheck:
            p.hasControl = true;
            p.control = {wideLabelRow(kind, i) ? WideLabel + C * c : left, r * TwipsPerRow + 320, 495, 255};
            break;
        case FkMemo:
            p.hasControl = true;
            p.control = {left, top, 2 * U, (d.width - 1) * TwipsPerRow + ControlHeight};
            // A memo takes as many rows as its width, so r skips the extra ones and the next field
            // starts below it.
            r += d.width - 1;
            break;
        case FkCounter:
            p.hasControl = true;
            p.control = {left, top, d.width * U - UpDownWidth, ControlHeight};
            p.upDown = {left + d.width * U - UpDownWidth, top, UpDownWidth, ControlHeight};
            break;
        default:
            break;
        }

        // The label.
        const int labelLeft = 120 + C * c;
        if (d.ctl == FkMemo) {
            p.label = {labelLeft, p.control.top + 30, L - 225, p.control.height - 30};
        } else if (wideLabelRow(kind, i)) {
            p.label = {labelLeft, r * TwipsPerRow + 340, d.ctl == FkHeading ? 2 * U + WideLabel : WideLabel - 225, 255};
        } else {
            p.label = {labelLeft, r * TwipsPerRow + 340, d.ctl == FkHeading ? 2 * U + L : L - 225, 255};
        }
        p.labelBold = d.ctl == FkHeading;
        // Only captions measured wider than their label wrap. For the applicant, only the two long
        // declarations (35 and 38) do, and 35 gets 800 twips to cover the blank rows under it.
        if (d.ctl != FkHeading && d.ctl != FkMemo && captionWidth && captionWidth(d.caption) > p.label.width) {
            if (kind != KindAbit) {
                p.twoLine = true;
                p.label.top -= 120;
                p.label.height = 435;
            } else if (i == 35 || i == 38) {
                p.twoLine = true;
                p.label.top -= 120;
                p.label.height = i == 35 ? 800 : 435;
            }
        }
        // Example: a label at row r made 800 tall ends at r*360+1020, while the next label's top
        // is r*360+700. So shift becomes 1020+30-700 = 350, and every later field of that column
        // moves down 350. Fields with empty captions are moved too, but they neither set nor check
        // the last bottom.
        if (!d.caption.isEmpty() && lastLabelBottom[c] >= 0)
            shift[c] = std::max(shift[c], lastLabelBottom[c] + LabelGap - p.label.top);
        p.control.top += shift[c];
        p.upDown.top += shift[c];
        p.label.top += shift[c];
        if (!d.caption.isEmpty())
            lastLabelBottom[c] = p.label.top + p.label.height;
    }
    if (c == 0)
        firstRows = r + 1;
    lay.firstColumnRows = firstRows;
    lay.columns = c + 1;
    // Each column's height is its rows plus its accumulated shift; the taller column sets the
    // frame.
    const int height = std::max(firstRows * TwipsPerRow + shift[0], c == 1 ? (r + 1) * TwipsPerRow + shift[1] : 0);
    lay.frame = {0, 0, 2 * U + L + 240 + C * c, height + 640};
    // A label never reaches past the frame (the empty headings beside the declarations).
    for (EdFieldPlace &p : lay.fields)
        p.label.width = std::min(p.label.width, lay.frame.width - p.label.left);
    lay.dialogWidth = lay.frame.width + 90;
    lay.dialogHeight = lay.frame.height + 1210;
    lay.buttonTop = lay.frame.height + 100;
    return lay;
}
