#pragma once

#include <QtGlobal>

// What the document window leaves for the record editor of its rows.
struct DocWindowState
{
    qint64 VedomId = 0; // the document open in the window (either kind); its rows belong to it
};
DocWindowState &DocState();
