#pragma once

// The report commands of the main window's reports menu, toolbar and command codes. Each
// refuses when a table its report needs is empty, asks whether to print, and on Yes
// produces the report; No leaves "Готово." in the status line.
void ReportColZayv(); // applications and competition
void ReportEGE();     // state-exam certificates
void ReportRezIsp();  // results of entrance tests
void ReportItogi();   // admission results
void ReportColm();    // admission plan; its variant follows the working mode
void ReportReiting(); // rating by school certificate
void ReportPol();     // by sex
void ReportVozrast(); // by age
