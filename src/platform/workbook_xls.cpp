// Legacy .xls workbooks: the cells come from libfreexl; the compound file is walked here first,
// with every offset checked, to refuse broken or encrypted files before the library sees them
// and to learn what the library does not tell (the active sheet, the merged ranges).

#include "platform/workbook_data.h"
#include "platform/workbook_xls.h"
#include "platform/workbook_xml.h"

#include <QElapsedTimer>
#include <QFile>

#include <freexl.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wbk {

namespace {

// Compound-file and BIFF fields are little-endian, and these helpers read them byte by byte
// regardless of host order.
std::uint16_t U16(const std::uint8_t *p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
           | (std::uint32_t(p[3]) << 24);
}

// Marks the last sector of a chain; readChain stops on it.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
// Ids above this are markers, not sector numbers; sector() refuses them.
constexpr std::uint32_t kMaxRegSect = 0xFFFFFFFAu;

} // namespace

bool IsCompoundFile(const QByteArray &bytes)
{
    static const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return bytes.size() >= 8 && std::memcmp(bytes.constData(), sig, 8) == 0;
}

bool CompoundFile::parse(const QByteArray &bytes, QString *why)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    const std::size_t n = std::size_t(bytes.size());
    data = p;
    size = n;
    // The header alone takes 512 bytes, so anything shorter, or without the signature, is refused
    // before any field is read.
    if (n < 512 || !IsCompoundFile(bytes)) {
        *why = QStringLiteral("нет заголовка составного файла");
        return false;
    }
    // Only shifts 9 and 12 (512- or 4096-byte sectors) and a mini shift of 6 (64-byte mini
    // sectors) are accepted; anything else is treated as a damaged header.
    const int shift = U16(p + 30);
    const int miniShift = U16(p + 32);
    if ((shift != 9 && shift != 12) || miniShift != 6) {
        *why = QStringLiteral("заголовок составного файла повреждён");
        return false;
    }
    sectorSize = 1u << shift;
    miniSectorSize = 1u << miniShift;
    miniCutoff = U32(p + 56);
    const std::uint32_t numFat = U32(p + 44);
    const std::uint32_t firstDir = U32(p + 48);
    const std::uint32_t firstMiniFat = U32(p + 60);
    const std::uint32_t numMiniFat = U32(p + 64);
    std::uint32_t difatSector = U32(p + 68);
    const std::uint32_t numDifat = U32(p + 72);
    // Counts read from the header are checked against how many sectors the file could hold. This
    // happens before the counts size any vector, so a crafted count cannot force a huge
    // allocation.
    const std::size_t sectorCount = n / sectorSize + 1;
    if (numFat > sectorCount || numDifat > sectorCount || numMiniFat > sectorCount) {
        *why = QStringLiteral("таблица размещения составного файла повреждена");
        return false;
    }

    // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
    std::vector<std::uint32_t> fatSectors;
    // The header holds up to 109 FAT sector ids from offset 76. Any more come from the DIFAT chain
    // below.
    for (std::uint32_t i = 0; i < 109 && fatSectors.size() < numFat; ++i)
        fatSectors.push_back(U32(p + 76 + 4 * i));
    // Each DIFAT sector holds sectorSize / 4 - 1 ids, and its last word names the next DIFAT
    // sector. The k > numDifat test stops a looping chain.
    for (std::uint32_t k = 0; fatSectors.size() < numFat; ++k) {
        const std::uint8_t *s = sector(difatSector);
        if (!s || k > numDifat) {
            *why = QStringLiteral("таблица размещения составного файла повреждена");
            return false;
        }
        const std::uint32_t perSector = sectorSize / 4 - 1;
        for (std::uint32_t i = 0; i < perSector && fatSectors.size() < numFat; ++i)
            fatSectors.push_back(U32(s + 4 * i));
        difatSector = U32(s + 4 * perSector);
    }
    fat.clear();
    // The reserve is bounded, because numFat was checked against the file's sector count above.
    fat.reserve(std::size_t(numFat) * (sectorSize / 4));
    for (std::uint32_t fs : fatSectors) {
        const std::uint8_t *s = sector(fs);
        if (!s) {
            *why = QStringLiteral("таблица размещения составного файла повреждена");
            return false;
        }
        for (std::uint32_t i = 0; i < sectorSize / 4; ++i)
            fat.push_back(U32(s + 4 * i));
    }

    // The directory.
    std::string dir;
    // The directory has no stated length, so it is read with no limit up to its end-of-chain
    // marker.
    if (!readChain(firstDir, std::uint64_t(-1), &dir, false)) {
        *why = QStringLiteral("каталог составного файла повреждён");
        return false;
    }
    entries.clear();
    // Directory entries are 128 bytes each. A trailing partial entry is ignored.
    for (std::size_t off = 0; off + 128 <= dir.size(); off += 128) {
        const auto *e = reinterpret_cast<const std::uint8_t *>(dir.data() + off);
        Entry entry;
        // The name length is in bytes and includes the terminator. It is capped at the 64-byte
        // field, i.e. at most 32 UTF-16 units.
        const int nameBytes = std::min<int>(U16(e + 64), 64);
        for (int i = 0; i + 1 < nameBytes; i += 2) {
            const char16_t ch = char16_t(U16(e + i));
            if (!ch)
                break;
            entry.name.append(QChar(ch));
        }
        entry.type = e[66];
        entry.start = U32(e + 116);
        entry.size = U32(e + 120); // the high half is unreliable in version 3 files
        entries.push_back(entry);
    }
    // The first entry must be the root, of type 5. Its start and size describe the mini stream
    // read below.
    if (entries.empty() || entries[0].type != 5) {
        *why = QStringLiteral("каталог составного файла повреждён");
        return false;
    }
    // The mini stream and its allocation table.
    miniFat.clear();
    // The mini FAT is read as numMiniFat whole sectors.
    if (numMiniFat) {
        std::string mf;
        if (!readChain(firstMiniFat, std::uint64_t(numMiniFat) * sectorSize, &mf, false)) {
            *why = QStringLiteral("малая таблица размещения повреждена");
            return false;
        }
        for (std::size_t i = 0; i + 4 <= mf.size(); i += 4)
            miniFat.push_back(U32(reinterpret_cast<const std::uint8_t *>(mf.data() + i)));
    }
    miniStream.clear();
    // The mini stream is a regular-sector chain. It must be loaded before any mini readChain,
    // which bounds its reads by miniStream.size().
    if (entries[0].size && !readChain(entries[0].start, entries[0].size, &miniStream, false)) {
        *why = QStringLiteral("малый поток составного файла повреждён");
        return false;
    }
    return true;
}

const std::uint8_t *CompoundFile::sector(std::uint32_t id) const
{
    // Marker ids such as kEndOfChain never map to a sector.
    if (id > kMaxRegSect)
        return nullptr;
    // The header occupies the first sector-sized slot, so sector id N starts at (N + 1) *
    // sectorSize. With 512-byte sectors, id 0 is at byte 512.
    const std::uint64_t off = (std::uint64_t(id) + 1) * sectorSize;
    if (off + sectorSize > size)
        return nullptr;
    return data + off;
}

bool CompoundFile::readChain(std::uint32_t start, std::uint64_t limit, std::string *out,
                             bool mini) const
{
    out->clear();
    const auto &table = mini ? miniFat : fat;
    const std::uint32_t unit = mini ? miniSectorSize : sectorSize;
    // No chain is longer than the file (or the mini stream) it lies in: a loop is caught by
    // that, not by the allocation table's length, which a crafted file makes huge.
    const std::uint64_t room = mini ? miniStream.size() : size;
    std::uint32_t id = start;
    std::size_t steps = 0;
    // Reading stops at end-of-chain or as soon as the limit is covered, so a chain longer than its
    // stream's size is not followed further.
    while (id != kEndOfChain && out->size() < limit) {
        // An id outside the table fails, and so does more steps than the table has entries, which
        // is how a cycle is caught.
        if (id >= table.size() || ++steps > table.size() || out->size() > room)
            return false; // out of the table, or a loop
        // Mini sector ids index 64-byte units inside the mini stream, not the file.
        if (mini) {
            const std::uint64_t off = std::uint64_t(id) * unit;
            if (off + unit > miniStream.size())
                return false;
            out->append(miniStream.data() + off, unit);
        } else {
            const std::uint8_t *s = sector(id);
            // Only the last sector may be short. If the chain is cut before the file's end, the
            // remainder is taken and the walk ends.
            if (!s) {
                // A file cut short in its last sector: take what is there.
                const std::uint64_t off = (std::uint64_t(id) + 1) * sectorSize;
                if (off >= size)
                    return false;
                out->append(reinterpret_cast<const char *>(data + off), std::size_t(size - off));
                break;
            }
            out->append(reinterpret_cast<const char *>(s), unit);
        }
        id = table[id];
    }
    // When a limit was given, the chain must have covered it; the last sector's slack is then cut.
    // For a 1000-byte stream in 512-byte sectors, 1024 bytes are read and trimmed to 1000.
    if (limit != std::uint64_t(-1)) {
        if (out->size() < limit)
            return false;
        out->resize(std::size_t(limit));
    }
    return true;
}

const CompoundFile::Entry *CompoundFile::find(const QString &name) const
{
    // Only entries of type 2 match, compared case-insensitively, and the first such entry wins.
    for (const Entry &e : entries)
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

bool CompoundFile::stream(const Entry &e, std::string *out) const
{
    // A stream claiming far more bytes than the file holds is refused before any reading.
    if (e.size > size * 2 + 4096)
        return false;
    // Streams smaller than the header's cutoff live in the mini stream and follow the mini FAT.
    return readChain(e.start, e.size, out, e.size < miniCutoff);
}

namespace {

// A string of a record that may go on in CONTINUE records, each of which starts again with
// the byte that says whether its characters are one or two bytes wide (BIFF8). BIFF5 strings
// are single bytes throughout and taken as Latin-1.
std::string RecordString(const std::uint8_t *p, std::size_t n, std::size_t pos, std::size_t end,
                         std::size_t count, bool biff8, bool hasFlags)
{
    std::u16string out;
    // The reserve is capped by the bytes left in this record, so a large count from the file
    // cannot force a large allocation.
    out.reserve(std::min<std::size_t>(count, end - pos));
    bool wide = false;
    // In BIFF8, bit 0 of the flag byte selects two-byte characters.
    if (biff8 && hasFlags) {
        if (pos >= end)
            return {};
        wide = p[pos++] & 1;
    }
    while (out.size() < count) {
        if (pos >= end) {
            // The next record must be a CONTINUE, or the string ends here.
            if (end + 4 > n || U16(p + end) != 0x003C)
                break;
            const std::size_t len = U16(p + end + 2);
            pos = end + 4;
            end = pos + len;
            if (end > n)
                break;
            if (biff8) {
                // An empty CONTINUE carries no flag byte, so the loop moves on to the next record.
                if (pos >= end)
                    continue;
                wide = p[pos++] & 1;
            }
            continue;
        }
        if (wide) {
            // A wide character split across a record boundary ends the string.
            if (pos + 2 > end)
                break;
            out.push_back(char16_t(U16(p + pos)));
            pos += 2;
        } else {
            out.push_back(char16_t(p[pos++]));
        }
    }
    // The UTF-16 text is returned as UTF-8.
    return QString::fromStdU16String(out).toStdString();
}

// A record and the CONTINUE records after it, read as one run of bytes. Characters of a
// string that go on into the next record start it again with their width flag.
class ContinuedRecord
{
public:
    // The caller must have checked that a record header fits at pos; the length is read from it
    // without a check.
    ContinuedRecord(const std::uint8_t *p, std::size_t n, std::size_t pos)
    {
        std::size_t len = U16(p + pos + 2);
        parts.push_back({p + pos + 4, len});
        std::size_t next = pos + 4 + len;
        // Collects the CONTINUE records that follow. It stops at the first record of another type
        // or one running past n, so every part lies wholly inside the stream.
        while (next + 4 <= n && U16(p + next) == 0x003C) {
            len = U16(p + next + 2);
            if (next + 4 + len > n)
                break;
            parts.push_back({p + next + 4, len});
            next += 4 + len;
        }
    }
    bool byte(std::uint8_t *v)
    {
        // Exhausted and empty parts are stepped over, so one value may span a record boundary.
        while (part < parts.size() && at == parts[part].second) {
            ++part;
            at = 0;
        }
        if (part >= parts.size())
            return false;
        *v = parts[part].first[at++];
        return true;
    }
    bool u16(std::uint16_t *v)
    {
        std::uint8_t a, b;
        if (!byte(&a) || !byte(&b))
            return false;
        *v = std::uint16_t(a | (b << 8));
        return true;
    }
    bool u32(std::uint32_t *v)
    {
        std::uint16_t a, b;
        if (!u16(&a) || !u16(&b))
            return false;
        *v = std::uint32_t(a) | (std::uint32_t(b) << 16);
        return true;
    }
    bool skip(std::uint64_t count)
    {
        while (count > 0) {
            if (part >= parts.size())
                return false;
            const std::uint64_t here = std::min<std::uint64_t>(count, parts[part].second - at);
            at += std::size_t(here);
            count -= here;
            // Moves to the next part only while bytes remain to skip, so skipping exactly to a
            // part's end leaves the position there.
            if (at == parts[part].second && count > 0) {
                ++part;
                at = 0;
            }
        }
        return true;
    }
    bool chars(std::size_t count, bool wide, std::u16string *out)
    {
        out->clear();
        while (out->size() < count) {
            if (part >= parts.size())
                return false;
            // At a boundary, the next part's first byte is a fresh width flag. An empty next part
            // ends the read, unlike in byte().
            if (at == parts[part].second) {
                if (++part >= parts.size() || parts[part].second == 0)
                    return false;
                at = 0;
                wide = parts[part].first[at++] & 1;
                continue;
            }
            if (wide) {
                if (at + 2 > parts[part].second)
                    return false;
                out->push_back(char16_t(U16(parts[part].first + at)));
                at += 2;
            } else {
                out->push_back(char16_t(parts[part].first[at++]));
            }
        }
        return true;
    }

private:
    std::vector<std::pair<const std::uint8_t *, std::size_t>> parts;
    std::size_t part = 0, at = 0;
};

// The table of strings (BIFF8): only the texts that hold a NUL are kept, whole.
void ScanSst(const std::uint8_t *p, std::size_t n, std::size_t pos, BiffInfo *info)
{
    // The record starts with two counts. Only the second, the number of texts, drives the loop.
    ContinuedRecord r(p, n, pos);
    std::uint32_t total, unique;
    if (!r.u32(&total) || !r.u32(&unique))
        return;
    std::u16string text;
    for (std::uint32_t i = 0; i < unique; ++i) {
        std::uint16_t count;
        std::uint8_t flags;
        if (!r.u16(&count) || !r.byte(&flags))
            return;
        std::uint16_t runs = 0;
        std::uint32_t extra = 0;
        // If flag bit 0x08 is set, a run count follows; if bit 0x04 is set, an extra byte count
        // follows. Both sets of data come after the characters and are skipped, at 4 bytes per
        // run.
        if ((flags & 0x08) && !r.u16(&runs))
            return;
        if ((flags & 0x04) && !r.u32(&extra))
            return;
        // Any text running past the collected parts stops the scan, and the texts already kept
        // remain.
        if (!r.chars(count, flags & 1, &text) || !r.skip(std::uint64_t(runs) * 4 + extra))
            return;
        // Kept by their index in the table, which the cell records look up later.
        if (text.find(u'\0') != std::u16string::npos)
            info->nulStrings.emplace(i, QString::fromStdU16String(text).toStdString());
    }
}

std::string ErrorCode(std::uint8_t code)
{
    switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    // Any code not listed falls back to "#N/A".
    default: return "#N/A";
    }
}

} // namespace

bool BiffInfo::isDateXf(std::uint16_t xf) const
{
    // An XF index beyond the ones read is treated as not a date.
    if (xf >= xfFormats.size())
        return false;
    const int id = xfFormats[xf];
    // These built-in format ids are taken as dates without looking at a format code. Other ids are
    // resolved through the workbook's own format records.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58))
        return true;
    for (const auto &f : formats)
        if (f.first == id)
            return IsDateFormatCode(f.second);
    return false;
}

bool ScanBiff(const std::string &stream, BiffInfo *info, QString *why, std::int64_t maxFormulas)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(stream.data());
    const std::size_t n = stream.size();
    // Reports false when the 4-byte header or the body would run past the stream's end. Every
    // record below is read only after this check.
    auto recordAt = [&](std::size_t pos, std::uint16_t *type, std::uint16_t *len) {
        if (pos + 4 > n)
            return false;
        *type = U16(p + pos);
        *len = U16(p + pos + 2);
        return pos + 4 + *len <= n;
    };
    std::uint16_t type, len;
    // Only the low byte of the first record's type is checked, and it must carry at least 4 bytes.
    if (!recordAt(0, &type, &len) || (type & 0xFF) != 0x09 || len < 4) {
        *why = QStringLiteral("поток книги не начинается с заголовка BIFF");
        return false;
    }
    // BIFF8 is detected from the record type together with its version word. Everything else is
    // read as the older single-byte layout.
    info->biff8 = type == 0x0809 && U16(p + 4) == 0x0600;
    std::size_t pos = 4 + len;
    // The globals are scanned until their end record, or until the first record that does not fit.
    while (recordAt(pos, &type, &len)) {
        const std::uint8_t *d = p + pos + 4;
        if (type == 0x000A) // EOF of the globals
            break;
        if (type == 0x002F)
            info->encrypted = true;
        else if (type == 0x003D && len >= 12)
            info->activeTab = U16(d + 10);
        else if (type == 0x0085 && len >= 6)
            info->sheets.push_back({U32(d), d[5], {}, {}, {}});
        else if (type == 0x00E0 && len >= 4)
            info->xfFormats.push_back(U16(d + 2));
        else if (type == 0x00FC && len >= 8 && info->biff8)
            ScanSst(p, n, pos, info);
        else if (type == 0x041E && len >= (info->biff8 ? 5 : 3)) {
            const std::size_t count = info->biff8 ? U16(d + 2) : d[2];
            // In BIFF8, the format id and a 2-byte count come before a flag byte; in BIFF5, a
            // 1-byte count comes directly before the text.
            const std::size_t at = pos + 4 + (info->biff8 ? 4 : 3); // the flags, or the text
            info->formats.emplace_back(
                U16(d), RecordString(p, n, at, pos + 4 + len, count, info->biff8, true));
        }
        pos += 4 + len;
    }
    // The merged ranges of the sheet that will be read: the active one, or the first
    // worksheet when the active one is a chart or a module. Only that one is walked, so that
    // many sheets pointing at one long stream cost one walk.
    std::size_t tab = info->activeTab < info->sheets.size() ? info->activeTab : 0;
    if (tab < info->sheets.size() && info->sheets[tab].type != 0)
        for (std::size_t i = 0; i < info->sheets.size(); ++i)
            if (info->sheets[i].type == 0) {
                tab = i;
                break;
            }
    info->readTab = tab;
    // With no sheets at all, sp is n, so recordAt fails and no sheet is walked.
    std::size_t sp = tab < info->sheets.size() ? info->sheets[tab].offset : n;
    if (recordAt(sp, &type, &len) && (type & 0xFF) == 0x09) {
        auto &sheet = info->sheets[tab];
        // Holds the index into sheet.formulas of the last formula whose text result is awaited, so
        // the following string record can fill it in.
        std::int64_t pendingText = -1; // the formula whose text result is still to come
        sp += 4 + len;
        while (recordAt(sp, &type, &len) && type != 0x000A) {
            const std::uint8_t *d = p + sp + 4;
            if (type == 0x0006 && len >= 20) {
                // The cached result: a number, or a marker 0xFFFF in its top bytes and the kind
                // in the first byte; a text result follows in a STRING record.
                const std::uint8_t *r = d + 6;
                BiffInfo::Formula f;
                f.row = U16(d);
                f.col = U16(d + 2);
                f.xf = U16(d + 4);
                bool keep = true;
                // Any new formula cancels a text still awaited from the previous one.
                pendingText = -1;
                if (U16(r + 6) == 0xFFFF) {
                    switch (r[0]) {
                    case 0: f.kind = BiffInfo::Formula::Text; break;
                    case 1: f.kind = BiffInfo::Formula::Boolean; f.num = r[2] ? 1 : 0; break;
                    case 2: f.kind = BiffInfo::Formula::Error; f.text = ErrorCode(r[2]); break;
                    default: keep = false; break; // an empty text: an empty cell
                    }
                } else {
                    std::memcpy(&f.num, r, 8);
                    // NaN and infinity are not kept.
                    if (!std::isfinite(f.num))
                        keep = false;
                }
                if (keep) {
                    // On reaching the limit, the flag is set and this break leaves only the
                    // formula's branch; the walk goes on, and openXls refuses the file.
                    if (std::int64_t(sheet.formulas.size()) >= maxFormulas) {
                        info->tooManyCells = true;
                        break;
                    }
                    if (f.kind == BiffInfo::Formula::Text)
                        pendingText = std::int64_t(sheet.formulas.size());
                    sheet.formulas.push_back(std::move(f));
                }
            } else if (type == 0x0207 && len >= 2 && pendingText >= 0) {
                // The string record's count is followed by the flag byte at sp + 6, which
                // RecordString reads.
                const std::size_t count = U16(d);
                sheet.formulas[std::size_t(pendingText)].text =
                    RecordString(p, n, sp + 6, sp + 4 + len, count, info->biff8, true);
                pendingText = -1;
            } else if (type == 0x00FD && len >= 10) {
                // A text of the table of strings: kept here when the library would cut it.
                const auto it = info->nulStrings.find(U32(d + 6));
                if (it != info->nulStrings.end())
                    sheet.texts.push_back({U16(d), U16(d + 2), it->second});
            } else if ((type == 0x0204 || type == 0x00D6) && len >= 9 && info->biff8) {
                // A text of its own in the cell (LABEL, RSTRING).
                std::string text = RecordString(p, n, sp + 4 + 8, sp + 4 + len, U16(d + 6), true, true);
                if (text.find('\0') != std::string::npos)
                    sheet.texts.push_back({U16(d), U16(d + 2), std::move(text)});
            } else if (type == 0x00E5 && len >= 2) {
                const int count = U16(d);
                // Each range takes 8 bytes, and the loop never passes the record's own length,
                // whatever the count says.
                for (int i = 0; i < count && 2 + 8 * (i + 1) <= len; ++i) {
                    const std::uint8_t *m = d + 2 + 8 * i;
                    // Each range is stored as first row, last row, first column, last column,
                    // 0-based, hence the + 1.
                    sheet.merges.push_back(
                        CellRange(U16(m) + 1, U16(m + 4) + 1, U16(m + 2) + 1, U16(m + 6) + 1));
                }
            }
            sp += 4 + len;
        }
    }
    return true;
}

namespace {

// What the library read, passed from the reading process.
struct XlsResult
{
    // Locked, TooManyCells and NoSheets end the read early and carry no sheet data after the
    // header.
    enum Status : std::uint32_t { Ok = 0, Locked = 1, TooManyCells = 2, NoSheets = 3 };
    std::uint32_t status = Ok;
    std::int32_t libraryCode = 0;
    std::vector<std::string> names;
    std::uint32_t index = 0;
    struct Value
    {
        std::uint32_t row = 0;
        std::uint16_t col = 0;
        std::uint8_t type = 0;
        double num = 0;
        std::string text;
    };
    std::vector<Value> cells;
};

// Written in native byte order: writer and reader are the same program on either side of a fork,
// so both agree.
void Put32(std::string &b, std::uint32_t v) { b.append(reinterpret_cast<const char *>(&v), 4); }
void PutText(std::string &b, const char *t)
{
    const std::size_t n = t ? std::strlen(t) : 0;
    Put32(b, std::uint32_t(n));
    b.append(t ? t : "", n);
}

// Runs in the reading process: the library's findings, serialized.
std::string ReadInChild(const char *path, const BiffInfo &biff, qint64 maxCells)
{
    std::string b;
    const void *handle = nullptr;
    const int rc = freexl_open(path, &handle);
    // Every reply is the status and library code, then any body built in b. Closing the handle
    // here covers each exit path.
    auto finish = [&](std::uint32_t status, std::int32_t code) {
        std::string head;
        Put32(head, status);
        Put32(head, std::uint32_t(code));
        if (handle)
            freexl_close(handle);
        return head + b;
    };
    // An open failure is sent as Ok with the library's code, which openXls turns into its own
    // message.
    if (rc != FREEXL_OK)
        return finish(XlsResult::Ok, rc);
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED)
        return finish(XlsResult::Locked, 0);
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0
        || count > 65535)
        return finish(XlsResult::NoSheets, 0);

    // The active tab counts every sheet; the library may count worksheets only.
    const std::size_t tab = biff.readTab;
    std::size_t index = tab;
    if (count != biff.sheets.size()) {
        index = 0;
        for (std::size_t i = 0; i < tab && i < biff.sheets.size(); ++i)
            index += biff.sheets[i].type == 0;
    }
    // A mapped index past the library's count falls back to the first sheet.
    if (index >= count)
        index = 0;
    Put32(b, count);
    for (unsigned int i = 0; i < count; ++i) {
        const char *n = nullptr;
        freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &n);
        PutText(b, n);
    }
    Put32(b, std::uint32_t(index));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &cols) != FREEXL_OK)
        return finish(XlsResult::NoSheets, 0);
    qint64 cells = 0;
    // Rows beyond MaxRows are not read.
    for (unsigned int r = 0; r < rows && r < unsigned(CellRange::MaxRows); ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK || v.type == FREEXL_CELL_NULL)
                continue;
            // Counting stops the read as soon as the limit is passed, before the body can grow
            // further.
            if (++cells > maxCells)
                return finish(XlsResult::TooManyCells, 0);
            // Each cell is written as: row (4 bytes), column (2), type (1), then either an 8-byte
            // double (integers converted) or length-prefixed text.
            Put32(b, r);
            b.append(reinterpret_cast<const char *>(&c), 2);
            b += char(v.type);
            if (v.type == FREEXL_CELL_INT) {
                const double d = v.value.int_value;
                b.append(reinterpret_cast<const char *>(&d), 8);
            } else if (v.type == FREEXL_CELL_DOUBLE) {
                b.append(reinterpret_cast<const char *>(&v.value.double_value), 8);
            } else {
                PutText(b, v.value.text_value);
            }
        }
    }
    return finish(XlsResult::Ok, 0);
}

class Reader
{
public:
    Reader(const std::string &b) : b(b) {}
    bool u32(std::uint32_t *v) { return take(v, 4); }
    bool u16(std::uint16_t *v) { return take(v, 2); }
    bool u8(std::uint8_t *v) { return take(v, 1); }
    bool f64(double *v) { return take(v, 8); }
    bool text(std::string *t)
    {
        std::uint32_t n;
        // Compared against the bytes left rather than by adding to pos, so a huge length cannot
        // wrap around.
        if (!u32(&n) || n > b.size() - pos)
            return false;
        t->assign(b, pos, n);
        pos += n;
        return true;
    }
    bool atEnd() const { return pos == b.size(); }

private:
    bool take(void *v, std::size_t n)
    {
        if (b.size() - pos < n)
            return false;
        std::memcpy(v, b.data() + pos, n);
        pos += n;
        return true;
    }
    const std::string &b;
    std::size_t pos = 0;
};

bool Deserialize(const std::string &bytes, XlsResult *res)
{
    Reader r(bytes);
    std::uint32_t code;
    if (!r.u32(&res->status) || !r.u32(&code))
        return false;
    res->libraryCode = std::int32_t(code);
    // An early status or a library error carries no body, and it is still a well-formed reply.
    if (res->status != XlsResult::Ok || res->libraryCode != 0)
        return true;
    std::uint32_t count;
    if (!r.u32(&count) || count > 65535)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string n;
        if (!r.text(&n))
            return false;
        res->names.push_back(std::move(n));
    }
    if (!r.u32(&res->index))
        return false;
    // Cells run to the end of the buffer. A truncated last cell makes the whole reply invalid.
    while (!r.atEnd()) {
        XlsResult::Value v;
        if (!r.u32(&v.row) || !r.u16(&v.col) || !r.u8(&v.type))
            return false;
        if (v.type == FREEXL_CELL_INT || v.type == FREEXL_CELL_DOUBLE) {
            if (!r.f64(&v.num))
                return false;
        } else if (!r.text(&v.text)) {
            return false;
        }
        res->cells.push_back(std::move(v));
    }
    return true;
}

// The library is not hardened against crafted files: it reads in a process of its own, so
// that a crash or an endless loop there costs only that process.
bool RunReader(const QString &filePath, const BiffInfo &biff, XlsResult *res, QString *why)
{
    const WorkbookLimits &limits = Workbook::Limits();
    const QByteArray path = QFile::encodeName(filePath);
    // The child's reply comes back through this pipe.
    int fds[2];
    if (::pipe(fds) != 0) {
        *why = QStringLiteral("не удалось запустить чтение (%1)").arg(SystemReason(errno));
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        *why = QStringLiteral("не удалось запустить чтение (%1)").arg(SystemReason(errno));
        return false;
    }
    // Everything from here to _exit runs in the child. The child never returns into the caller's
    // code.
    if (pid == 0) {
        // A crash here must end only this process, quietly, whatever handlers the
        // program installed.
        for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
            ::signal(sig, SIG_DFL);
        ::close(fds[0]);
        const std::string out = ReadInChild(path.constData(), biff, limits.maxCells);
        std::size_t done = 0;
        // Write may take only part of the buffer, so the loop continues until all is sent. A
        // failure exits with 3, which the parent treats as a spoiled sheet.
        while (done < out.size()) {
            const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                ::_exit(3);
            done += std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string bytes;
    bool timedOut = false, tooBig = false;
    QElapsedTimer timer;
    timer.start();
    char buf[65536];
    for (;;) {
        // One 60-second deadline covers the whole read, not each poll.
        const qint64 left = 60000 - timer.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        // An interrupted poll is retried with the time that remains.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 means the child closed its end. An error also ends reading, and the exit
        // status decides the outcome.
        if (n <= 0)
            break;
        bytes.append(buf, std::size_t(n));
        // Checked after each chunk, so at most one buffer past the limit is held.
        if (qint64(bytes.size()) > limits.maxPartBytes) {
            tooBig = true;
            break;
        }
    }
    ::close(fds[0]);
    // Only a child still running is killed; in the other cases it has finished or exits by itself.
    if (timedOut || tooBig)
        ::kill(pid, SIGKILL);
    int status = 0;
    // The child is always reaped, retrying on interrupts, so no zombie is left behind.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        *why = QStringLiteral("чтение не закончилось за минуту");
        return false;
    }
    if (tooBig) {
        *why = QStringLiteral("прочитанное не помещается в пределы");
        return false;
    }
    // A crash, a nonzero exit or a malformed reply all produce the same message.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !Deserialize(bytes, res)) {
        *why = QStringLiteral("содержимое листа испорчено");
        return false;
    }
    return true;
}

} // namespace

bool WorkbookData::openXls(const QString &filePath, const QByteArray &bytes)
{
    const QString label = FileLabel(filePath);
    auto broken = [&](const QString &reason) {
        return fail(1004, QStringLiteral("Файл %1 не является книгой Excel или повреждён: %2.")
                              .arg(label, reason));
    };
    auto locked = [&]() {
        return fail(1004, QStringLiteral("Файл %1 защищён паролем. Снимите пароль в программе "
                                         "электронных таблиц и сохраните книгу заново.")
                              .arg(label));
    };
    CompoundFile cf;
    QString why;
    if (!cf.parse(bytes, &why))
        return broken(why);
    // Either of these stream names marks an encrypted package, which is reported as
    // password-protected.
    if (cf.find(QStringLiteral("EncryptedPackage")) || cf.find(QStringLiteral("EncryptionInfo")))
        return locked();
    // Both "Workbook" and "Book" are accepted as the name of the workbook stream.
    const CompoundFile::Entry *wbEntry = cf.find(QStringLiteral("Workbook"));
    if (!wbEntry)
        wbEntry = cf.find(QStringLiteral("Book"));
    if (!wbEntry)
        return broken(QStringLiteral("в файле нет потока книги"));
    std::string stream;
    if (!cf.stream(*wbEntry, &stream))
        return broken(QStringLiteral("поток книги повреждён"));
    const WorkbookLimits &limits = Workbook::Limits();
    auto tooManyCells = [&]() {
        return fail(1004, QStringLiteral("Файл %1 слишком велик для чтения: на листе больше "
                                         "%2 ячеек.")
                              .arg(label)
                              .arg(limits.maxCells));
    };
    BiffInfo biff;
    // The formula limit is applied during the scan, so a sheet full of formulas is refused before
    // the child process is started.
    if (!ScanBiff(stream, &biff, &why, limits.maxCells))
        return broken(why);
    if (biff.encrypted)
        return locked();
    if (biff.tooManyCells)
        return tooManyCells();
    stream.clear();

    XlsResult res;
    if (!RunReader(filePath, biff, &res, &why))
        return broken(why);
    // Status outcomes are checked before library codes. Their replies carry a code of 0.
    switch (res.status) {
    case XlsResult::Locked:
        return locked();
    case XlsResult::TooManyCells:
        return tooManyCells();
    case XlsResult::NoSheets:
        return broken(QStringLiteral("в книге нет листов"));
    default:
        break;
    }
    if (res.libraryCode == FREEXL_FILE_NOT_FOUND)
        return fail(1004, QStringLiteral("Файл %1 не найден.").arg(label));
    if (res.libraryCode == FREEXL_INSUFFICIENT_MEMORY)
        return fail(1004, QStringLiteral("Файл %1 слишком велик для чтения.").arg(label));
    if (res.libraryCode != 0)
        return broken(QStringLiteral("библиотека чтения вернула код %1").arg(res.libraryCode));

    // The workbook is rebuilt from a blank one, and only the sheet that was read is filled in.
    makeBlank();
    sheetNames.clear();
    for (const auto &n : res.names)
        sheetNames.append(QString::fromStdString(n));
    // The sheet name is also written into the workbook's "sheets" element, so both carry the same
    // name.
    if (res.index < res.names.size() && !res.names[res.index].empty()) {
        sheet.name = QString::fromStdString(res.names[res.index]);
        if (auto s = FirstElement(Child(FirstElement(workbookDoc), "sheets")))
            s.attribute("name").set_value(res.names[res.index].c_str());
    }
    const int dateXf = styles.dateStyle(0);
    const int dateTimeXf = styles.dateTimeStyle(0);
    StyleChange timeFmt;
    timeFmt.kind = StyleChange::NumFmt;
    timeFmt.sval = "h:mm:ss";
    const int timeXf = styles.derive(0, timeFmt);
    // Serial day 0. A time of "12:00:00" on this date gives 0.0 + 43200 / 86400 = 0.5.
    const QDate epoch(1899, 12, 30);
    for (const auto &v : res.cells) {
        Cell *cell = sheet.cell(int(v.row) + 1, int(v.col) + 1);
        if (!cell)
            continue;
        switch (v.type) {
        case FREEXL_CELL_INT:
        case FREEXL_CELL_DOUBLE:
            cell->type = CtNumber;
            cell->num = v.num;
            break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME: {
            const QString t = QString::fromStdString(v.text);
            // "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or "HH:mm:ss".
            QDate date = epoch;
            QTime time(0, 0);
            // Dates use the first 10 characters, times the last 8. A date-time string uses both.
            if (v.type != FREEXL_CELL_TIME)
                date = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
            if (v.type != FREEXL_CELL_DATE)
                time = QTime::fromString(t.right(8), QStringLiteral("HH:mm:ss"));
            // UTC keeps daylight-saving gaps from invalidating or shifting a local time.
            const QDateTime dt(date, time, Qt::UTC);
            if (dt.isValid()) {
                cell->type = CtNumber;
                cell->num = double(epoch.daysTo(dt.date()))
                            + double(QTime(0, 0).secsTo(dt.time())) / 86400.0;
                cell->style = v.type == FREEXL_CELL_TIME       ? timeXf
                              : v.type == FREEXL_CELL_DATETIME ? dateTimeXf
                                                               : dateXf;
                break;
            }
            // Text that does not parse as a date or time is kept as a string, not dropped.
            cell->type = CtString;
            cell->idx = strings.add(v.text);
            break;
        }
        default:
            cell->type = CtString;
            cell->idx = strings.add(v.text);
            break;
        }
    }
    // Texts the library cut at a NUL, whole again: the reader drops the control characters
    // of every text alike, whatever the format.
    if (biff.readTab < biff.sheets.size()) {
        for (const BiffInfo::Text &t : biff.sheets[biff.readTab].texts) {
            // Coordinates are 0-based here, so a value equal to the maximum would lie past the
            // sheet.
            if (t.row >= std::uint32_t(CellRange::MaxRows) || t.col >= std::uint32_t(CellRange::MaxColumns))
                continue;
            if (Cell *cell = sheet.cell(int(t.row) + 1, int(t.col) + 1)) {
                cell->type = CtString;
                cell->idx = strings.add(t.text);
            }
        }
        // Swapping with an empty vector frees the texts' memory, which clear() would keep.
        std::vector<BiffInfo::Text>().swap(biff.sheets[biff.readTab].texts);
    }
    // Formula cells, with the result they were saved with, as a .xlsx gives them.
    if (biff.readTab < biff.sheets.size()) {
        auto &formulas = biff.sheets[biff.readTab].formulas;
        // Formulas and library cells are counted together against the same cell limit.
        if (qint64(formulas.size() + res.cells.size()) > limits.maxCells)
            return tooManyCells();
        for (const BiffInfo::Formula &f : formulas) {
            // A text result whose string record never came, or came empty, leaves the cell as the
            // library read it.
            if (f.kind == BiffInfo::Formula::Text && f.text.empty())
                continue;
            Cell *cell = sheet.cell(int(f.row) + 1, int(f.col) + 1);
            if (!cell)
                continue;
            switch (f.kind) {
            case BiffInfo::Formula::Number:
                cell->type = CtNumber;
                cell->num = f.num;
                // A date-formatted result gets the date style when it is whole, and the date-time
                // style otherwise.
                if (biff.isDateXf(f.xf))
                    cell->style = f.num == std::floor(f.num) ? dateXf : dateTimeXf;
                break;
            case BiffInfo::Formula::Text:
                cell->type = CtString;
                cell->idx = strings.add(f.text);
                break;
            case BiffInfo::Formula::Boolean:
                cell->type = CtBool;
                cell->num = f.num;
                break;
            case BiffInfo::Formula::Error:
                cell->type = CtError;
                // Error texts go into the sheet's own text list, and idx records their position
                // there.
                cell->idx = std::uint32_t(sheet.texts.size());
                sheet.texts.push_back(f.text);
                break;
            }
        }
        std::vector<BiffInfo::Formula>().swap(formulas);
    }
    // The merged ranges of the sheet read, from the records walked above.
    if (biff.readTab < biff.sheets.size())
        for (const CellRange &m : biff.sheets[biff.readTab].merges)
            if (m.isValid() && !m.isSingleCell())
                sheet.merges.push_back(m);
    // This is called once after all merges are added.
    sheet.mergesChanged();
    // Workbooks read from .xls are always marked read-only.
    readOnly = true;
    path = filePath;
    return true;
}

} // namespace wbk
