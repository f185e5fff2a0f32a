#pragma once

#include <QString>

// Writes a synthetic working file of one admission campaign: reference books, the plan,
// applicants with applications, documents, certificates, languages and declined names,
// exam sheets with results, and enrolment orders with their recommended lists. Used by
// every benchmark so that they measure the same data. Deterministic for a given seed.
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

// The generated file for n applicants in the benchmarks' cache folder, made on first use.
QString CampaignFile(int applicants);
