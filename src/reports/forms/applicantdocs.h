#pragma once

#include <QString>
#include <QtGlobal>

// The printouts about one applicant besides the application form. Each saves into
// "Документы" under the first free name, reports and shows its file; each returns the
// saved path, "" when nothing was saved.

QString PrintCard(qint64 abitId);             // "Карточка абитуриента №<рег. номер>"
QString PrintReceipt(qint64 abitId);          // "Расписка №<рег. номер>"
QString PrintExamList(qint64 abitId);         // "Экзаменационный лист №<номер>" (.docx)
QString PrintIndividualSheet(qint64 abitId);  // "Индивидуальная ведомость №<рег. номер>"
