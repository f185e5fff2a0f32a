/*
 * Keeps the state that list windows and the record editor share after a save, and reads the shared
 * hand-over to pick the record a list window should select. Taking that record spends the
 * hand-over, so a later refresh does not select it again.
 */
#include "lists/listhandover.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/sqltypes.h"
#include "enrolment/entrancetests.h"
#include "lists/listcommands.h"
#include "base/globals.h"
#include "base/sprkinds.h"

// The state is a function-local static made on the first call, so every caller reads and writes
// the same object.
ListHandOverState &ListHand()
{
    static ListHandOverState s;
    return s;
}

bool IsApplicantDetailKind(int kind)
{
    return kind == KindSdDoc || kind == KindPriorSpec || kind == KindExam || kind == KindSvid || kind == KindYazAb;
}

qint64 RecordInHand(int winKind)
{
    const HandOver &h = Hand();
    if (!h.Handed)
        return 0;
    // In the applicants window, a detail row just added, copied or edited selects its applicant
    // (SelAbId), not the detail's own ID.
    if (winKind == KindAbitList && IsApplicantDetailKind(h.CurKind) && (h.CopyMode || h.NewMode || h.EditExisting))
        return ListHand().SelAbId;
    // Another kind's ID (an order, a sheet) names some other record of this list.
    return h.CurKind == RecordRowKind(winKind, 0) ? h.CurId : 0;
}

qint64 TakeRecordInHand(int winKind)
{
    const qint64 id = RecordInHand(winKind);
    if (id != 0)
        DropRecordInHand();
    return id;
}

void DropRecordInHand() { Hand().Handed = false; }

qint64 DetailApplicant(qint64 selectedApplicant)
{
    qint64 id = ListHand().AbitAdded ? Hand().CurId : selectedApplicant;
    // DetailSaved overrides AbitAdded: after a detail save, the applicant recorded by the editor
    // is shown.
    if (ListHand().DetailSaved)
        id = ListHand().SelAbId;
    return id;
}

qint64 MasterValueOf(int winKind, qint64 id)
{
    const MasterFilter m = MasterFilterOf(winKind);
    // Without a master filter, no query runs and the result is 0.
    if (!m.isSet())
        return 0;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ID=?").arg(QuoteIdent(m.field), QuoteIdent(m.table));
    return FieldVal(sql, m.field, {id}).toLongLong();
}

bool OrderHasPlanFigures(qint64 orderId)
{
    // The plan as the order window and enrolment read it.
    const std::optional<OrderKey> key = ReadOrderKey(Db(), orderId);
    // An order whose key cannot be read counts as having no plan figures.
    return key && ReadPlan(Db(), *key).total >= 1;
}
