#pragma once

#include <QString>
#include <QtGlobal>

// The follow-up of an applicant copy: once the copied applicant has been saved as a new
// one, the window calls AbitCopyChildren(the copied applicant, the new applicant) when
// AbitCopyDue says so. It asks, and on Yes copies the documents, applications and foreign
// languages in one transaction.

enum class AbitCopyResult {
    NothingToCopy, // no child rows (or no two distinct applicants): nothing asked
    Declined,      // answered No
    Copied,
    Failed,        // reported; nothing was copied
};

// The question for the child rows that exist; empty when there are none.
QString AbitCopyQuestion(bool documents, bool applications, bool languages);

// After the record window closed: an applicant row copied and saved.
bool AbitCopyDue(int rowKind, bool copyMode, bool dlgOk);

AbitCopyResult AbitCopyChildren(qint64 sourceId, qint64 newId);
