#pragma once

// The main window's public commands, called by name from the help assistant's links and
// the help buttons of other windows. The main window registers itself at load.
class MainCommands
{
public:
    virtual ~MainCommands() = default;
    virtual void SprOpen(int code) = 0; // command entry by number, 0 to 40
    virtual void mnuVP_Click() = 0;      // report by age
    virtual void mnuPP_Click() = 0;      // report by sex
    virtual void mnuReiting_Click() = 0; // rating by school certificate
    virtual void mnuCourse_Click() = 0;  // the courses list
    virtual void mnuFileCr_Click() = 0;  // create a database file
    virtual void mnuHelpManual_Click() = 0;
};

MainCommands *TheMainCommands(); // nullptr before the main window loads
void SetMainCommands(MainCommands *commands);
