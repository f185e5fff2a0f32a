#pragma once

#include "editor/layout/edfields.h"
#include "editor/save/edform.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The OK of the record editor: the checks of the entered values (required, unique, numeric,
// the rules of the kind, what the columns can hold), then the write of the row with its
// follow-ups (declined names, the update account's settings, the enrolment mark, the points
// of an enrolment row) in one transaction. A refusal shows its message, puts the focus on
// the field and writes nothing.

struct EdSaveContext
{
    int kind = 0;          // EdKind
    FieldDefs defs;        // as the form shows them now (the score field may have switched)
    qint64 curId = 0;      // the edited row, or the template of a copy; 0 for a new row
    bool copyMode = false;
    bool newMode = false;
    bool editExisting = false;
    qint64 parentId = 0;   // the applicant of a detail row, the open document
    int zachetFlag = 0;    // 0 while the discipline in hand is graded
    bool dirty = true;     // EdDirty
    bool keepPassword = false; // the institution's stored password was not retyped: it stays as stored
};

enum class EdSaveResult {
    Refused,   // a check or the write refused: the editor stays open
    Unchanged, // nothing to save: the editor closes, DlgOk stays unset
    Chosen,    // the direction dialog's choice is kept: it closes without a write
    Saved,     // the row is written: the editor closes with DlgOk set
};

struct EdSaveOutcome
{
    EdSaveResult result = EdSaveResult::Refused;
    qint64 savedId = 0;   // CurId afterwards
    qint64 selAbId = 0;   // the applicant of a saved detail row (0: none)
    qint64 dlgSpecId = 0; // the direction of the direction dialog
};

EdSaveOutcome EdSave(const EdSaveContext &ctx, EdForm &form);

// Whether the row is new (added or copied): the write inserts it and duplicate checks
// compare it with every row, the template of a copy included.
inline bool EdIsNewRow(const EdSaveContext &c) { return c.curId <= 0 || c.copyMode; }

// Checks only, without a write (true when every check passes).
bool EdValidate(const EdSaveContext &ctx, EdForm &form);

// The exam-list number of a new or copied applicant: the one after the highest an applicant
// holds, passed over while another holds it.
QString EdNextExamListNum();

// What a graded exam result's or certificate's score («Балл для зачисления») becomes as a
// mark field is left. The score follows the mark until the clerk sets it apart; a number
// left in «Балл апелляции» replaces it, and an appeal cleared gives it back to the mark
// unless the clerk set it apart meanwhile.
struct EdScoreLeave
{
    bool appeal = false; // the field left is «Балл апелляции»; else the mark («Оценка», «Балл»)
    QString text;        // what the field left holds
    QString given;       // what that field last put into the score; at first what it held
    QString mark;        // «Оценка» or «Балл»
    QString appealScore; // «Балл апелляции»; empty when none was given (a certificate has none)
    QString score;       // «Балл для зачисления»
};
// The score's new text; nothing when it stays as it is.
std::optional<QString> EdScoreOnLeave(const EdScoreLeave &s);
