#pragma once

#include "enrolment/entrancetests.h"

#include <QSqlDatabase>
#include <QString>

#include <vector>

class Workbook;

// The rating (summary) sheet: one competition per direction, profile, qualification, form of
// study, kind of financing and admission year, ranked as enrolment ranks a list built from
// the same applications. Whoever cannot be enrolled there is listed apart with the reason.

struct RatingRow
{
    qint64 applicationId = 0; // PriorSpec
    qint64 abitId = 0;
    quint32 applicant = 0;    // its place in the reader's table
    QString regN, name, ground;
    bool enrolled = false;    // enrolled by an order of this competition
    std::vector<TestScore> scores; // per test of the group
    double total = 0;         // graded points only
    QString reason;           // why the row stands apart
    QString refusal;          // a ranked row enrolment's check would refuse all the same: its reason
};

struct RatingGroup
{
    qint64 spec = 0, prof = 0, step = 0, fo = 0, budget = 0;
    int year = 0;
    QString direction; // code, name and profile
    QString kind;      // qualification, form of study, kind of financing
    // Applications that name no profile where the direction's tests are set by profile: no
    // tests to rank them by, every row apart.
    bool noProfile = false;
    std::vector<EntranceTest> tests;
    std::vector<RatingRow> ranked; // best first
    std::vector<RatingRow> apart;  // by name
};

// Applications the sheet cannot rank, their direction having no entrance tests in the
// applicant's year: counted, with their directions, so that the sheet says it leaves them off.
struct RatingLeftOff
{
    int applications = 0;
    QStringList directions; // code and name, in the order of the codes
};

// Every competition whose direction has entrance tests in its year, in the order of the
// directions' codes; after a direction's profiles, its applications without one where its
// tests are set by profile. Each table is read once.
std::vector<RatingGroup> ReadRating(QSqlDatabase db, bool *ok = nullptr, RatingLeftOff *leftOff = nullptr);

// Draws the sheet on a blank workbook's active sheet.
void WriteRatingSheet(Workbook &book, const std::vector<RatingGroup> &groups, const RatingLeftOff &leftOff = {});
