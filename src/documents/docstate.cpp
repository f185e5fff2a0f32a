/*
 * Gives the single DocWindowState shared by all callers.
 */
#include "documents/docstate.h"

DocWindowState &DocState()
{
    static DocWindowState s;
    return s;
}
