#pragma once

class QCoreApplication;
class QFileDialog;

// Qt's own translations of its dialogs and buttons into Russian, whatever the machine's
// language; kept for the life of the program.
void InstallRussianTranslations(QCoreApplication *app);

// Makes a file dialog Russian throughout: Qt's own dialog (the desktop's may be in any
// language), sizes in Russian units and the kinds of entries ("Папка", "Файл …") in words
// the translations leave in English.
void MakeFileDialogRussian(QFileDialog *dialog);
