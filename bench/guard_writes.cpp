// Renames and deletes a kind of document through the program at 10,000, 50,000 and 200,000
// applicants (or the sizes given), each on a fresh copy opened as the program opens its file,
// against the same one-row write done raw on a copy opened the same way:
// - «Договор», which no enrolment stands on, renamed in its card (OK): the guard at the commit
//   has nothing to read;
// - the same kind deleted by the list window's deletion (its question answered «Да», its
//   reference checks, its transaction);
// - «Аттестат об образовании», the original every enrolled applicant handed in, renamed in its
//   card: the guard reads the enrolled who hold one and asks; the clerk answers «Нет», and
//   nothing is written. The time to the question is printed too;
// - the same answered «Да»: every enrolment that stood on it cancelled in the same
//   transaction (printed, not counted in the goal: it writes a row for each enrolment).
// Each the best of three. The last line is the worst of the first three at any size against a
// second, the wait the write is allowed whatever the campaign (goal <= 1).
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/campaign.h"
#include "common/offscreen.h"
#include "common/rawsql.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "editor/layout/frmsd1.h"
#include "lists/rowdelete.h"
#include "platform/memory.h"
#include "platform/messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const QString Contract = QStringLiteral("Договор");
const QString Attestat = QStringLiteral("Аттестат об образовании");

// The guard's question answered as told, the deletion's «Да»; when the guard asked, and how
// many it named.
class Clerk final : public MessageSink
{
public:
    MsgAnswer guard = MsgAnswer::No;
    bool asked = false;
    double askedMs = 0;
    QString text;
    QElapsedTimer since;

    MsgAnswer show(MsgIcon icon, const QString &shown, MsgButtons buttons, MsgAnswer defaultButton) override
    {
        if (icon == MsgIcon::Error || (icon == MsgIcon::Warning && buttons == MsgButtons::Ok))
            std::fprintf(stderr, "%s\n", qPrintable(shown));
        if (shown.startsWith(QStringLiteral("На изменяемом или удаляемом держится зачисление"))) {
            asked = true;
            askedMs = since.nsecsElapsed() / 1e6;
            text = shown;
            return guard;
        }
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgAnswer::Yes : defaultButton;
    }
};

qint64 kindNamed(const QString &name)
{
    return FieldVal(QStringLiteral("SELECT ID FROM Doc WHERE Naim = ?"), QStringLiteral("ID"), {name}).toLongLong();
}

// The kind renamed as the clerk does it: its card opened, the name typed over, OK.
bool renameInCard(qint64 kind, const QString &name)
{
    ResetHandOver();
    HandOver &h = Hand();
    h.TipSpr = KindDoc;
    h.CurId = kind;
    h.EditExisting = true;
    h.SelMode = true;
    frmSD1 card;
    if (!card.loaded())
        return false;
    card.show();
    card.text1(card.fieldIdx(QStringLiteral("Наименование")))->setText(name);
    card.okButton()->click();
    return true;
}

struct Case
{
    const char *what;
    double ms = 1e18, rawMs = 1e18, askedMs = 1e18;
    bool counts = true;
    int enrolled = 0; // enrolments the guard named
};

// One case on a fresh copy: the program's command timed, then its raw write on another.
void run(const QString &source, QTemporaryDir &dir, Case &c, const std::function<bool(Clerk &)> &command,
         const QByteArray &rawSql, const QVariantList &rawParams, MsgAnswer guard)
{
    const QString path = dir.filePath(QStringLiteral("work.db"));
    for (int i = 0; i < 3; ++i) {
        QFile::remove(path);
        QFile::copy(source, path);
        if (!OpenWorkingCopy(path))
            return;
        Clerk clerk;
        clerk.guard = guard;
        SetMessageSink(&clerk);
        clerk.since.start();
        const bool done = command(clerk);
        const double ms = clerk.since.nsecsElapsed() / 1e6;
        SetMessageSink(nullptr);
        DbClose();
        if (!done) {
            std::fprintf(stderr, "%s: the command did not run\n", c.what);
            return;
        }
        c.ms = std::min(c.ms, ms);
        if (clerk.asked) {
            c.askedMs = std::min(c.askedMs, clerk.askedMs);
            const qsizetype at = clerk.text.indexOf(QStringLiteral("зачисление "));
            c.enrolled = clerk.text.mid(at + 11).section(QLatin1Char(' '), 0, 0).toInt();
        }
        QFile::remove(path);
        QFile::copy(source, path);
        if (sqlite3 *db = RawOpen(path, RawConnection::ProgramSettings)) {
            QElapsedTimer t;
            t.start();
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            RawFetch(db, rawSql, rawParams);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            c.rawMs = std::min(c.rawMs, t.nsecsElapsed() / 1e6);
            sqlite3_close(db);
        }
    }
}

double measure(int n)
{
    const QString source = AnnouncedCampaign(n);
    QTemporaryDir dir;
    const QString look = dir.filePath(QStringLiteral("look.db"));
    QFile::copy(source, look);
    if (!OpenWorkingCopy(look))
        return 1e9;
    const qint64 contract = kindNamed(Contract), attestat = kindNamed(Attestat);
    const qint64 enrolled = FieldVal(QStringLiteral("SELECT COUNT(*) AS n FROM SpZach WHERE Abzach<>0"), QStringLiteral("n")).toLongLong();
    DbClose();
    if (contract == 0 || attestat == 0) {
        std::fprintf(stderr, "the campaign has no kind «%s» or «%s»\n", qPrintable(Contract), qPrintable(Attestat));
        return 1e9;
    }
    const QByteArray rename = "UPDATE Doc SET Naim = ?2 WHERE ID = ?1";
    Case cases[] = {{"«Договор» renamed in its card"},
                    {"«Договор» deleted from the list"},
                    {"«Аттестат об образовании» renamed in its card, «Нет»"},
                    {"«Аттестат об образовании» renamed in its card, «Да»"}};
    run(source, dir, cases[0], [&](Clerk &) { return renameInCard(contract, QStringLiteral("Договор об оказании услуг")); },
        rename, {contract, QStringLiteral("Договор об оказании услуг")}, MsgAnswer::No);
    run(source, dir, cases[1],
        [&](Clerk &) { return SprDelRows(KindDoc, 0, {ShownRow{contract, Contract, true}}).deleted == 1; },
        "DELETE FROM Doc WHERE ID = ?1", {contract}, MsgAnswer::No);
    for (int yes = 0; yes < 2; ++yes) {
        run(source, dir, cases[2 + yes],
            [&](Clerk &clerk) { return renameInCard(attestat, QStringLiteral("Свидетельство об образовании")) && clerk.asked; },
            rename, {attestat, QStringLiteral("Свидетельство об образовании")}, yes ? MsgAnswer::Yes : MsgAnswer::No);
    }
    cases[3].counts = false;
    std::printf("%lld enrolled rows\n", enrolled);
    double worst = 0;
    for (const Case &c : cases) {
        std::printf("  %-57s %8.1f ms   raw write %6.1f ms", c.what, c.ms, c.rawMs);
        if (c.askedMs < 1e17)
            std::printf("   question after %8.1f ms, naming %d", c.askedMs, c.enrolled);
        std::printf("%s\n", c.counts ? "" : "   (not counted)");
        if (c.counts)
            worst = std::max(worst, c.ms);
    }
    std::printf("worst counted %8.1f ms\n", worst);
    std::fflush(stdout);
    return worst / 1000.0;
}

} // namespace

int main(int argc, char *argv[])
{
    KeepFreedMemory(); // as the program does from its start
    return RunWindowBench(argc, argv, 1, measure);
}
