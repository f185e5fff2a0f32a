/*
 * Turns a row's facts and its placement outcome into the words the order's window and lists show.
 * RefusalOf finds why a row cannot be enrolled, the priority helpers name the competition an
 * applicant passes to, and ListMark picks a row's mark from its Placed value, a reason already
 * found and the places of its kind.
 */
#include "enrolment/yearplacement.h"

#include "enrolment/takeoff.h"
#include "enrolment/zachlist.h"

// What the placement says of a row: why it is passed over, where its applicant goes, its mark
// on the lists.

QString NoResultReason(const EntranceTest &t)
{
    return QStringLiteral("нет результата вступительного испытания «") + t.predmName.trimmed()
        + QStringLiteral("»: сформируйте список заново");
}

// The checks run in a fixed order and the first that holds is the reason: a row with no kind and
// no original reports only the missing kind. An empty result means nothing bars the row.
QString RefusalOf(const RowFacts &f)
{
    if (f.noKind)
        return QStringLiteral("не указан вид финансирования");
    if (f.takenOff)
        return TakenOffReason();
    if (f.moveDeclined)
        return MoveDeclinedReason();
    if (f.enrolled)
        return QStringLiteral("зачислен(а) в другом конкурсе");
    if (!f.application)
        return QStringLiteral("нет заявления на этот вид финансирования");
    if (!f.original)
        return NoOriginalReason();
    switch (f.tests) {
    case TestsVerdict::Passed:
        return {};
    case TestsVerdict::Failed:
        return QStringLiteral("не прошел(ла) вступительные испытания");
    // NoResult falls through to the missing test's reason, so f.missing must point to that test
    // whenever tests is NoResult.
    case TestsVerdict::NoResult:
        break;
    }
    return NoResultReason(*f.missing);
}

QString MoveDeclinedReason() { return QStringLiteral("перевод отклонен: остается зачислен(а) в прежнем конкурсе"); }

QString MoverComesReason(const QString &direction, const QString &kind)
{
    return QStringLiteral("рекомендован(а), переходит сюда из конкурса: ") + direction + QStringLiteral(", ") + kind;
}

QString HeldEarlierReason() { return QStringLiteral("места заняты зачисленными ранее"); }

QString OnPriority(int priority, const QString &direction, const QString &kind)
{
    return QStringLiteral("по приоритету ") + QString::number(priority) + QStringLiteral(": ") + direction
        + QStringLiteral(", ") + kind;
}

// OnPriority prints the priority as given, so priority 2 reads as priority 2 with the direction
// and kind after it.
QString PassesOnPriority(int priority, const QString &direction, const QString &kind)
{
    return QStringLiteral("проходит ") + OnPriority(priority, direction, kind);
}

// A reason in why wins over the default for Placed, BeyondPlan and the passed-over values, while
// the held values ignore it. For BeyondPlan with no reason, places above 0 says the applicant lost
// the competition, and 0 or less says the kind has no places.
QString ListMark(Placed placed, const QString &why, qint64 places)
{
    switch (placed) {
    case Placed::Held: return QStringLiteral("зачислен(а)");
    case Placed::HeldBeyondPlan: return QStringLiteral("зачислен(а) сверх плана");
    case Placed::Placed: return why.isEmpty() ? QStringLiteral("рекомендован(а)") : why;
    case Placed::BeyondPlan:
        if (!why.isEmpty())
            return why;
        return places > 0 ? QStringLiteral("не прошел(ла) по конкурсу") : QStringLiteral("нет мест по виду финансирования");
    case Placed::Elsewhere:
    case Placed::Leaves:
    case Placed::Skipped: break;
    }
    if (!why.isEmpty())
        return why;
    // Passed over with no reason of its own: a kind the office does not have, or the
    // applicant listed twice for the kind.
    return places < 0 ? QStringLiteral("не указан вид финансирования")
                      : QStringLiteral("рекомендован(а) по другому виду финансирования");
}
