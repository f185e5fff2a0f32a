/*
 * Turns a command-entry code into the command to run, its argument and the name of the menu
 * handler a click would run, by one fixed switch. Codes with no case fall to the default: 15, 17,
 * 18, 20, 21, 23 to 25, 27, anything negative and anything above 40. The default is
 * MainCommand::None with argument 0 and an empty handler name, so a caller can test the command
 * alone.
 */
#include "app/commandcodes.h"

SprOpenAction SprOpenActionFor(int code)
{
    switch (code) {
    case 0: return {MainCommand::SprList, 0, "mnuSpravAb_Click"};
    case 1: return {MainCommand::SprList, 1, "mnuSprFac_Click"};
    case 2: return {MainCommand::SprList, 2, "mnuSprSpec_Click"};
    case 3: return {MainCommand::SprList, 3, "mnuSprPredm_Click"};
    case 4: return {MainCommand::SprList, 4, "mnuSprPrepod_Click"};
    case 5: return {MainCommand::SprList, 5, "mnuSprStatus_Click"};
    case 6: return {MainCommand::SprList, 6, "mnuSprDoc_Click"};
    case 7: return {MainCommand::SprList, 7, "mnuSprSvid_Click"};
    case 8: return {MainCommand::SprList, 8, "mnuSprBZ_Click"};
    case 9: return {MainCommand::SprList, 9, "mnuSprFO_Click"};
    case 10: return {MainCommand::SprList, 10, "mnuSprBudget_Click"};
    case 11: return {MainCommand::SprList, 11, "mnuSprPriv_Click"};
    case 12: return {MainCommand::SprList, 12, "mnuSprYaz_Click"};
    // Code 13 opens the record editor rather than a list, yet keeps 13 as its argument.
    case 13: return {MainCommand::Institution, 13, "frmSpravMe_Click"};
    case 14: return {MainCommand::SprList, 14, "mnuSprZachGr_Click"};
    case 16: return {MainCommand::SprList, 16, "mnuSprVst_Click"};
    case 19: return {MainCommand::SprList, 19, "mnuExVedom_Click"};
    case 22: return {MainCommand::SprList, 22, "mnuSprStep_Click"};
    case 26: return {MainCommand::SprList, 26, "mnuZachAb_Click"};
    case 28: return {MainCommand::SprList, 28, "mnuSprMest_Click"};
    case 29: return {MainCommand::SprList, 29, "mnuSprProf_Click"};
    case 30: return {MainCommand::SprList, 30, "mnuSprOC_Click"};
    // The journal kinds run opposite to the codes: 31 gives kind 2 and 32 gives kind 1.
    case 31: return {MainCommand::Journal, 2, "mnuUchDoc_Click"};
    case 32: return {MainCommand::Journal, 1, "mnuReg_Click"};
    // From here to code 40 every argument is 0; only the command and the handler name differ.
    case 33: return {MainCommand::Find, 0, "mnuFind_Click"};
    case 34: return {MainCommand::ColZayv, 0, "keyColZayv_Click"};
    case 35: return {MainCommand::EGE, 0, "keyEGE_Click"};
    case 36: return {MainCommand::RezIsp, 0, "keyRezIsp_Click"};
    case 37: return {MainCommand::Itogi, 0, "keyItogi_Click"};
    case 38: return {MainCommand::Colm, 0, "keyColm_Click"};
    case 39: return {MainCommand::Colm2, 0, "keyColm2_Click"};
    case 40: return {MainCommand::Reiting, 0, "mnuReiting_Click"};
    default: return {};
    }
}
