#pragma once

// What each code of the main window's command entry SprOpen runs. Codes 0 to 30 are the
// reference kind of the list they open (13: the institution record); 31 and 32 are the
// kinds captioned like the two journals; 33 to 40 the query window and the reports.
enum class MainCommand {
    None,        // the code does nothing
    SprList,     // the list window of a kind
    Institution, // the institution record in the record editor
    Journal,     // the journals window
    Find,        // the applicant query window
    ColZayv,     // applications and competition
    EGE,         // state-exam certificates
    RezIsp,      // results of entrance tests
    Itogi,       // admission results
    Colm,        // admission plan
    Colm2,       // admission plan (the same report)
    Reiting,     // rating by school certificate
};

struct SprOpenAction
{
    MainCommand command = MainCommand::None;
    int argument = 0;          // the kind of a list, the journal kind (1 or 2)
    const char *handler = "";  // the menu handler a click would run
};

SprOpenAction SprOpenActionFor(int code);
