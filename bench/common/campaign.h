#pragma once

#include <QSqlDatabase>
#include <QString>

#include <vector>

// Writes a synthetic working file of one admission campaign: reference books, the plan,
// applicants with applications, documents, certificates, languages and declined names,
// exam sheets with results, and enrolment orders whose recommended lists the program's own
// commands built and enrolled (all but the popular direction's, left to build). Used by
// every benchmark so that they measure the same data. Deterministic for a given seed.
// As many applications as an applicant's card takes at once.
constexpr int ApplicationsAllowed = 3;

struct CampaignSize
{
    int applicants = 50000;
    unsigned seed = 20260701;
};

struct CampaignStats
{
    qint64 rows = 0;
    double seconds = 0;
};

// path must not exist; the file is made as the program makes a new one, then filled.
bool GenerateCampaign(const QString &path, const CampaignSize &size, CampaignStats *stats = nullptr);

// Builds (unless build is off), checks and enrols an order's recommended list with the
// program's own commands (exam mode), as a clerk who keeps the list whole (whoever the check
// would take off stays on it, not enrolled) and enrols although a list is not built yet.
bool EnrolCampaignOrder(QSqlDatabase db, qint64 orderId, bool build = true);
// Builds the orders' lists with the program's command, then marks enrolled whom the
// program's placement of the year puts in them: what enrolling them one by one as above
// comes to, in any sequence. The generator enrols every order but the popular direction's so.
bool EnrolCampaignOrders(QSqlDatabase db, const std::vector<qint64> &orders, int year);

// The generated file for n applicants in the benchmarks' cache folder, made on first use.
QString CampaignFile(int applicants);
// The same, its name, size and applicants printed first, as every benchmark opens a size.
QString AnnouncedCampaign(int applicants);

class QTemporaryDir;

// Two copies of a campaign file in dir: raw.db for the reference, vuz.db for the program.
struct CampaignCopies
{
    QString raw;
    QString work;
};
CampaignCopies CopyCampaign(const QString &source, const QTemporaryDir &dir);

// Opens path as the program opens its working file; false, said on stderr, when it cannot.
bool OpenWorkingCopy(const QString &path);

#include <vector>

// The campaign sizes a benchmark runs at: those given on its command line from argument
// first on, else 10,000, 50,000 and 200,000 applicants.
std::vector<int> BenchSizes(int argc, char *argv[], int first = 1);
