#pragma once

// The compound-file container of .xls workbooks and the records of their workbook stream,
// read with every offset checked.

#include "platform/workbook.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace wbk {

bool IsCompoundFile(const QByteArray &bytes);

class CompoundFile
{
public:
    struct Entry
    {
        QString name;
        std::uint8_t type = 0; // 1 storage, 2 stream, 5 root
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    bool parse(const QByteArray &bytes, QString *why);
    const Entry *find(const QString &name) const; // a stream, by name
    bool stream(const Entry &entry, std::string *out) const;

private:
    const std::uint8_t *sector(std::uint32_t id) const;
    bool readChain(std::uint32_t start, std::uint64_t limit, std::string *out, bool mini) const;

    const std::uint8_t *data = nullptr;
    std::size_t size = 0;
    std::uint32_t sectorSize = 512, miniSectorSize = 64, miniCutoff = 4096;
    std::vector<std::uint32_t> fat, miniFat;
    std::vector<Entry> entries;
    std::string miniStream;
};

struct BiffInfo
{
    // The result a formula cell holds as last calculated (the library reading the cells
    // leaves formulas out).
    struct Formula
    {
        enum Kind : std::uint8_t { Number, Text, Boolean, Error };
        std::uint32_t row = 0, col = 0; // from 0
        std::uint16_t xf = 0;
        Kind kind = Number;
        double num = 0;   // Number; Boolean 0/1
        std::string text; // Text (UTF-8); Error: the code such as "#N/A"
    };
    // A text cell whose text holds a NUL, where the library reading the cells cuts it.
    struct Text
    {
        std::uint32_t row = 0, col = 0; // from 0
        std::string text;               // whole (UTF-8)
    };
    struct Sheet
    {
        std::uint32_t offset = 0;
        std::uint8_t type = 0; // 0 worksheet, 2 chart, 6 macro module
        std::vector<CellRange> merges;
        std::vector<Formula> formulas;
        std::vector<Text> texts;
    };
    bool biff8 = false;
    bool encrypted = false;
    unsigned activeTab = 0;
    std::size_t readTab = 0; // the sheet read: the active one, or the first worksheet
    std::vector<Sheet> sheets;
    std::vector<std::uint16_t> xfFormats; // the number format of each cell format
    std::vector<std::pair<std::uint16_t, std::string>> formats; // the workbook's own codes
    bool tooManyCells = false; // more formula cells than were to be kept
    // The shared texts that hold a NUL, whole, by their place in the table of strings.
    std::unordered_map<std::uint32_t, std::string> nulStrings;

    bool isDateXf(std::uint16_t xf) const;
};

// Walks the workbook globals and the sheet to be read; maxFormulas bounds the formula cells
// kept (more fail with "too many cells").
bool ScanBiff(const std::string &stream, BiffInfo *info, QString *why,
              std::int64_t maxFormulas = INT64_MAX);

} // namespace wbk
