#pragma once

#include <QString>

#include <optional>

// The working modes kept in section "Setting": "Галка2" (average-score mode), "Заявление"
// (application form variant) and "Расписка" (receipt variant).

// A mode read as a 16-bit whole number; a text that is not one gives the default.
int ReadModeNumber(const QString &key, int defaultValue);

// Start-up: NoExams, ZayavForm and RaspForm as stored.
void ReadStartupModes();
// Each activation of the main window: NoExams and ZayavForm again, a stored 0 read as 3.
void ReadActivationModes();

// Puts the shared working state into its start-up values.
void InitSharedState();

// A stored truth value: "True", "False" (any case) or a number, non-zero true;
// nullopt for anything else.
std::optional<bool> ParseTruth(const QString &text);

// Which of the mode-dependent menu items the main window shows.
struct ExamMenus
{
    bool spravIsp;  // "&Испытания" of the reference menu
    bool exVedom;   // "&Экзаменационные ведомости"
    bool rezIsp;    // "Результаты вступительных испытаний"
    bool colm;      // "План приема и вступительные испытания"
    bool colm2;     // "План приема"
};
ExamMenus ExamMenuVisibility(bool noExams);
