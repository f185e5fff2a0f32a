/*
 * Turns a print command into a printout, checking first that there is something to print.
 * RunPrintMember checks the list and then the selected applicant, warning in the words of the
 * chosen document, and then hands the applicant to that document's printer. СводнВедомость asks a
 * question and checks four tables before it prints the rating sheet; PrintZachList prints without
 * asking or checking. Each keeps a PrintoutReads alive while it checks and prints, and returns the
 * saved path, or "" when it stops.
 */
#include "reports/forms/printcommands.h"

#include "base/globals.h"
#include "db/dbaccess.h"
#include "platform/messages.h"
#include "reports/common/xlhelpers.h"
#include "reports/forms/applicantdocs.h"
#include "reports/forms/zayavform.h"
#include "reports/sheets/listprints.h"

QString NoApplicantWarning(PrintMember member)
{
    const QString start = QStringLiteral("Сначала выберите абитуриента, для которого необходимо печатать ");
    switch (member) {
    case PrintMember::Zayavlenie:
    case PrintMember::ZayavlenieNovoe: return start + QStringLiteral("заявление.");
    case PrintMember::Kartochka: return start + QStringLiteral("карточку абитуриента.");
    case PrintMember::Raspiska: return start + QStringLiteral("расписку в приеме документов.");
    case PrintMember::EkzList: return start + QStringLiteral("экзаменационный лист.");
    case PrintMember::IndVedomost: return start + QStringLiteral("индивидуальную ведомость.");
    // These two members have no warning of their own and get "", but RunPrintMember returns before
    // it looks one up for them.
    case PrintMember::ZayavlenieMetki:
    case PrintMember::None: break;
    }
    return {};
}

QString RunPrintMember(PrintMember member, const ApplicantSelection &selection)
{
    // The form with labels of its own is an empty member: it prints nothing.
    if (member == PrintMember::None || member == PrintMember::ZayavlenieMetki)
        return {};
    // ParentId is set before any check, so it takes the selected id, 0 when nothing is selected,
    // even when a warning then stops the print.
    Hand().ParentId = selection.applicantId;
    // Its scope covers both the checks below and the printer that is called.
    const PrintoutReads reads;
    // The list is checked before the selection, so an empty list gets its own warning whatever the
    // selected id is.
    if (selection.listRows <= 0) {
        MsgWarning(QStringLiteral("Список абитуриентов пуст. Сначала заполните список абитуриентов."));
        return {};
    }
    if (selection.applicantId == 0) {
        MsgWarning(NoApplicantWarning(member));
        return {};
    }
    const qint64 a = selection.applicantId;
    switch (member) {
    case PrintMember::Zayavlenie:
    // Both application members print the variant that Modes().ZayavForm holds, not one fixed by
    // the member.
    case PrintMember::ZayavlenieNovoe: return PrintZayav(a, Modes().ZayavForm, selection.applicationId);
    case PrintMember::Kartochka: return PrintCard(a);
    case PrintMember::Raspiska: return PrintReceipt(a);
    case PrintMember::EkzList: return PrintExamList(a);
    case PrintMember::IndVedomost: return PrintIndividualSheet(a);
    default: return {};
    }
}

QString СводнВедомость()
{
    if (MsgQuestion(QStringLiteral("Печатать рейтинговую (сводную) ведомость в Excel?")) != MsgAnswer::Yes)
        return {};
    const PrintoutReads reads;
    const QString after = QStringLiteral(", после чего можно будет распечатать Рейтинговую ведомость.");
    const struct { const char *table; QString text; } checks[] = {
        {"Vedom", QStringLiteral("Журнал документов \"Экзаменационные ведомости\" пуст. Сначала заполните документ(ы)") + after},
        {"Abit", QStringLiteral("Справочник \"Абитуриенты\" пуст. Сначала заполните справочник") + after},
        {"Exam", QStringLiteral("Документы \"Экзаменационные ведомости\" не заполнены. Сначала заполните документ(ы)") + after},
        {"SpPr", QStringLiteral("Справочник \"Вступительные испытания\" пуст. Сначала заполните справочник") + after},
    };
    // Tables are checked in this order and the first empty one stops the command, so at most one
    // warning is shown.
    for (const auto &c : checks)
        if (RowCount(QString::fromLatin1(c.table)) <= 0) {
            // The warning is skipped when PrintoutReadFailed() reports a failed read; either way
            // the command stops without printing.
            if (!PrintoutReadFailed())
                MsgWarning(c.text);
            return {};
        }
    return PrintSummarySheet();
}

QString PrintZachList()
{
    const PrintoutReads reads;
    return PrintZachLists();
}
