#pragma once

#include <QString>

// The folders beside the program: "Архив" (dated copies of the working file) and
// "Документы" (saved documents and reports). When the program's folder cannot be
// written to, they live in the per-user data folder instead, as the working file does.
QString ProgramDir();
QString ArchiveDir();
QString DocumentsDir();

// Creates both folders where they are missing; failures are not reported.
void EnsureProgramFolders();
