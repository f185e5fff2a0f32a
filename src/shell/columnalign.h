#pragma once

#include <Qt>

// A list column's alignment code as the windows store it (0 left, 1 right, 2 centre; any
// other code reads as left), always centred vertically.
inline Qt::Alignment ColumnAlignment(int code)
{
    switch (code) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
