#pragma once

#include "reports/common/xlhelpers.h"

#include <QString>

#include <functional>

// What the printouts of applicants' documents add to the shared printout helpers: a template
// found as .xltx or .xlt, names made safe for a file name, and the end of a printout that
// is not a workbook.

// The missing-template question of the applicants' forms, naming the template file
// and the folder: "<what> Он должен находиться в файле "<name>.xltx" в папке "Шаблоны ВПО".
// Выполнить печать без шаблона?"
QString FormMissingQuestion(const QString &what, const QString &name);

// Starts a workbook from the template of that name (FindTemplate); a missing one asks the
// question, No gives false.
bool StartFormPrintout(Workbook &book, const QString &name, const QString &what);

// A text made fit to stand in a file name: path separators, reserved characters, control
// characters and leading dots give way, so that a name never leaves its folder.
QString SafeFileName(const QString &text);

// The first free name in the folder: the safe base, then nothing or " (n)", then the
// extension (with its dot); the name alone.
QString FreeFileName(const QString &folder, const QString &base, const QString &extension);

// Saves the printout at path; false with the reason in why (when given) as a sentence.
using PrintoutSave = std::function<bool(const QString &path, QString *why)>;
// The end of a printout that another writer makes (save(path) writes it): saved under the
// first free name in PrintoutDir(), reported, shown. Returns the saved path, "" when not
// saved (and then never reported as saved, with the writer's reason; a copy in the temporary
// folder is shown).
QString FinishFilePrintout(const QString &base, const QString &extension, const PrintoutSave &save,
                           const PrintoutTexts &texts);

// The workbook's end with the base made safe first; an unsaved form is shown from the
// temporary folder.
QString FinishFormPrintout(Workbook &book, const QString &base, const PrintoutTexts &texts);
