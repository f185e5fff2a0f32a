/*
 * Function-local statics give one HandOver and one AppModes, built on first use; the setters below
 * change only the HandOver.
 */
#include "base/globals.h"

HandOver &Hand()
{
    static HandOver h;
    return h;
}

AppModes &Modes()
{
    static AppModes m;
    return m;
}

void ResetHandOver() { Hand() = HandOver{}; }

void SetRecordInHand(int kind, qint64 id)
{
    SetRecordToOpen(kind, id);
    Hand().Handed = true;
}

void SetRecordToOpen(int kind, qint64 id)
{
    Hand().CurKind = kind;
    Hand().CurId = id;
    Hand().Handed = false;
}
