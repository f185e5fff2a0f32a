#pragma once

#include <QString>

// A workbook of applicants as an office brings one to the import window; its path.
QString ImportSampleWorkbook(const QString &folder);
