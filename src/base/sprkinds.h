#pragma once

#include <QString>

// Reference kinds: every reference book, detail list, document and dialog is known by one
// small number, and these tables give what belongs to each.
enum SprKind : int {
    KindAbitList = 0,
    KindFac = 1,
    KindSpec = 2,
    KindPredm = 3,
    KindPrepod = 4,
    KindStatus = 5,
    KindDoc = 6,
    KindTipsEx = 7,
    KindBZ = 8,
    KindFO = 9,
    KindBudget = 10,
    KindPriv = 11,
    KindInYaz = 12,
    KindSetting = 13,
    KindZachGr = 14,
    KindSdDoc = 15,
    KindSpPr = 16,
    KindPriorSpec = 17,
    KindExam = 18,
    KindVedom = 19,
    KindPrV = 20,
    KindAbit = 21,
    KindStep = 22,
    KindSvid = 23,
    KindYazAb = 24,
    KindUsers = 25,
    KindPrZach = 26,
    KindSpZach = 27,
    KindColm = 28,
    KindProfile = 29,
    KindOC = 30,
    KindJurnDoc = 31,
    KindJurnReg = 32,
    KindDlgPrint = 33,
    KindPadegList = 34,
    KindPadeg = 35,
    KindDlgFOSpec = 36,
    KindDlgSpec = 37,
    KindCource = 38,
};

inline constexpr int SprKindCount = 39;

// Lookups by index; an index outside a table gives the empty value (the empty text, 0).
QString SprTable(int index);
QString SprIdField(int index);
QString SprCaption(int index);
QString SprEdCaption(int index);
int SprTitleFld(int index);
int SprFilterKind(int index);
QString SprNumField(int index);
