#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The multiple-choice dialog without its window: what each kind offers and where it
// writes, the links of an owner record, and where an option stands on which page.

enum ImpCarKindValue : int {
    ImpCarDocs = 0,      // document kinds copied to an applicant (SdDoc)
    ImpCarSpecs = 2,     // directions of an exam sheet (PRNAPR, with the exam rows)
    ImpCarPredm = 3,     // one discipline, or all of them, for a report
    ImpCarPrepods = 4,   // examiners of an exam sheet (PrV)
    ImpCarFO = 9,        // one form of study for a report
    ImpCarPrepodsAs = 19 // how the exam-sheet window asks for kind 4
};

struct ImpCarKindDef
{
    int kind = -1;
    const char *caption = "";
    const char *frameCaption = "";
    const char *itemsSql = "";   // columns ID and the text shown, in the order offered
    bool multiple = false;
    const char *linkTable = "";  // multiple choice: the link rows
    const char *ownerField = "";
    const char *itemField = "";
    const char *manualSection = ""; // where F1 opens the manual

    bool isValid() const { return kind >= 0; }
};

// The kind the dialog runs as (19 is 4) and its definition; invalid for an unknown kind.
int ImpCarEffectiveKind(int kind);
const ImpCarKindDef &ImpCarKindOf(int kind);

struct ChoiceItem
{
    QString text;
    qint64 id = 0;
    bool all = false; // "Все дисциплины": every discipline, whatever IDs the disciplines carry
};

// The options of a kind; nullopt when they cannot be read. The discipline choice ends with
// "Все дисциплины".
std::optional<QList<ChoiceItem>> ImpCarItems(int kind);

// Link rows of an owner and an item; 0 when they cannot be counted.
qint64 LinkCount(int kind, qint64 owner, qint64 item);
// Adds one link row (a document row with quantity 1 and blank series and number; an
// examiner; a direction). False when it failed.
bool LinkAdd(int kind, qint64 owner, qint64 item);
// Deletes every link row of the owner that holds the item.
bool LinkDel(int kind, qint64 owner, qint64 item);

// The exam rows a direction linked to a sheet brings: one per applicant of the direction
// who is not enrolled and was registered up to the sheet's date (from periodStart on, when
// given), unless the applicant is already on the sheet. All of it one transaction; returns
// the number of rows added, or -1 when nothing was written.
int AddDirectionExams(qint64 vedomId, qint64 specId, const QDate &sheetDate, const std::optional<QDate> &periodStart);
QDate SheetDate(qint64 vedomId);

// Where option i stands: 30 to a page in two columns of 15, or 15 in one column across the
// frame where an option's text is too long for half of it.
struct ChoiceSlot
{
    int slot = 0;   // 0..29 on its page
    int column = 0; // 0 or 1
    int row = 0;    // 0..14 in its column
    int page = 0;
    int left = 0;   // twips inside the frame
    int top = 0;
    int width = 0;  // twips
};
inline constexpr int ChoicesPerPage = 30;
inline constexpr int ChoiceColumnTwips = 4300;
ChoiceSlot ChoicePlace(int index, int columns = 2);
int ChoicePages(int count, int columns = 2); // at least 1
// The page "<" and ">" lead to from page (unchanged at either end).
int ChoicePageBefore(int page);
int ChoicePageAfter(int page, int count, int columns = 2);
