/*
 * Maps a card's kind to the manual section anchor help opens at, by a linear search of a fixed
 * table of kind and section pairs, with the general section for any kind not listed.
 */
#include "shell/manualsections.h"

#include "base/sprkinds.h"

namespace {

struct KindSection
{
    int kind;
    // A Latin-1 anchor name, converted to a QString on each lookup.
    const char *section;
};

// Reference books by the group the manual describes them in; an applicant's rows with the
// applicant; the documents and their rows with their own chapters.
constexpr KindSection KindSections[] = {
    {KindAbitList, "applicants"},   {KindAbit, "applicants"},        {KindSdDoc, "applicants"},
    {KindPriorSpec, "applicants"},  {KindSvid, "applicants"},        {KindYazAb, "applicants"},
    {KindSetting, "institution"},   {KindFac, "setup-study"},        {KindSpec, "setup-study"},
    {KindProfile, "setup-study"},   {KindCource, "setup-study"},     {KindStep, "setup-study"},
    {KindBZ, "setup-study"},        {KindFO, "setup-study"},         {KindBudget, "setup-study"},
    {KindColm, "setup-plan"},       {KindStatus, "setup-exams"},     {KindOC, "setup-exams"},
    {KindPredm, "setup-exams"},     {KindPrepod, "setup-exams"},     {KindSpPr, "setup-exams"},
    {KindDoc, "setup-documents"},   {KindTipsEx, "setup-documents"}, {KindInYaz, "setup-documents"},
    {KindZachGr, "setup-enrol"},    {KindPriv, "setup-enrol"},       {KindVedom, "exams"},
    {KindExam, "exams"},            {KindPrV, "exams"},              {KindPrZach, "enrol"},
    {KindSpZach, "enrol"},          {KindPadegList, "declension"},   {KindPadeg, "declension"},
    {KindJurnReg, "journals"},      {KindJurnDoc, "journals"},       {KindDlgSpec, "journals"},
};

} // namespace

QString ManualSectionOfKind(int kind)
{
    // The first matching entry wins, so a kind listed twice takes its earlier section.
    for (const KindSection &k : KindSections)
        if (k.kind == kind)
            return QString::fromLatin1(k.section);
    // Kinds absent from the table, unknown ones included, get the card's general section.
    return QStringLiteral("editor");
}
