#pragma once

#include <vector>

class Worksheet;

// A printout of several lists on one sheet, laid out page by page: the rating sheet's
// competitions, the recommended lists' orders, the order's kinds of financing. Their tables
// differ (a competition's tests are its own), so no sheet-wide print titles can serve them;
// instead a page a table runs onto starts with copies of what says whose it is.

// One table of a block: the rows that lead into it (a label above its heading, or none),
// its heading row and its last row.
struct PagedTable
{
    int first = 0;   // the lead-in's first row; the heading's when there is none
    int heading = 0;
    int last = 0;
};

// One list: its rows, its caption (the rows from its first that name it) and its tables.
// A block without tables goes onto one page whole, where a page holds it; where none does,
// its last row still never goes over alone.
struct PagedBlock
{
    int first = 0, last = 0;
    int captionRows = 0;
    bool newPage = false; // begins a page of its own
    std::vector<PagedTable> tables;
};

// Makes the sheet legible, then puts manual page breaks where its pages end: the rows above
// the first block (the sheet's own title) on the first page; a block's caption with its
// first table's heading and first row, and a table's lead-in and heading with its first
// row, never left at the foot of a page, and a table's last row never carried over alone;
// a page that a block runs onto starts with a copy of its caption, and one that a table
// runs onto with copies of its lead-in and heading too. Rows outside the blocks follow as
// they come; the sheet's print title rows are counted on every page; a merged label that a
// break crosses is split there, its text on each page.
void BreakIntoPages(Worksheet &sheet, const std::vector<PagedBlock> &blocks);
