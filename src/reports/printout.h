#pragma once

#include <QString>

#include <functional>

class Workbook;

// What every printout shares: the folder of templates beside the program, the folder it is
// saved into, a free file name there, and the report of the save.

// The folder "Шаблоны ВПО" beside the program (tests put their own in place).
QString TemplatesDir();
void SetTemplatesDirForTests(const QString &dir); // "" restores the default

// The template file of a name given without extension: .xltx first, then .xlt, .xlsx, .xls;
// "" when none exists.
QString FindTemplate(const QString &name);

// The missing-template question, No the default; true when the user goes on without it.
// `what` starts the text ("Шаблон заявления не найден!").
bool AskPrintWithoutTemplate(const QString &what, const QString &name);

// A text made fit to stand in a file name: path separators, reserved characters, control
// characters and leading dots give way, so that a name never leaves its folder.
QString SafeFileName(const QString &text);

// "Документы" beside the program, or the folder that should hold it when it is missing.
QString OutputFolder();
void SetDocumentsDirForTests(const QString &dir); // "" restores the default

// The first free name in the folder: base, then nothing or " (n)", then the extension
// (with its dot). The base is made safe first.
QString FreeFileName(const QString &folder, const QString &base, const QString &extension);

// The end of a printout: save the workbook under the first free name of base in the output
// folder; report through the status panel and an information message in the words of the
// document (`done` e.g. "Печатная форма заявления выполнена"); show the saved workbook. When
// the save fails the user is told that it was not saved, and a copy in the temporary folder
// is shown instead. Returns the path saved to, "" when not saved.
struct PrintoutWords
{
    QString savedMessage;   // "Печатная форма заявления выполнена и сохранена в файле "
    QString notSavedMessage; // "Печатная форма заявления выполнена, но не сохранена в файле."
    QString savedStatus;    // "Печатная форма заявления выполнена."
    QString notSavedStatus; // "Печатная форма заявления выполнена, но не сохранена."
};
PrintoutWords PrintoutWordsFor(const QString &genitive); // "заявления", "карточки абитуриента"…
QString SavePrintout(Workbook &book, const QString &base, const PrintoutWords &words);

// The same end for a file that another writer makes: save(path) writes it.
QString SaveAndShow(const QString &base, const QString &extension,
                    const std::function<bool(const QString &path)> &save, const PrintoutWords &words);

// Brings the main window forward at the end of a printout; the GUI installs it.
void SetBringMainWindowForward(std::function<void()> raise);
