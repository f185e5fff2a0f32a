// The .xlsx package: reading the active sheet of a workbook or template, and saving the
// workbook with every part the layer does not change copied as it was.

#include "platform/progress.h"
#include "platform/workbook_data.h"
#include "platform/workbook_xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <unordered_set>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wbk {

namespace {

// Saving writes these URIs into relationships, content-type overrides and the rebuilt cols
// element. Reading does not compare against them: relationship types are matched by their last
// segment through EndsWith, so any type ending in "/worksheet" counts as a worksheet.
const char *const kNsMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char *const kNsRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char *const kNsPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
const char *const kRelOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const char *const kRelWorksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
const char *const kRelStyles =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
const char *const kRelSharedStrings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
const char *const kCtSheetMain =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
const char *const kCtWorksheet =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
const char *const kCtStyles =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
const char *const kCtSharedStrings =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";

// True when s finishes with tail, and always true for an empty tail. For example,
// "…/relationships/styles" ends with "/styles", which is how relationship types are told apart
// when reading and saving.
bool EndsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// ASCII case-folding comparison of part names. It matches the ZIP_FL_NOCASE lookups and the
// case-blind uniqueness check on opening, so "/XL/Styles.xml" and "/xl/styles.xml" name the same
// part. Strings of different lengths fail before any byte is compared.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i]))
            != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Resolves a relationship target against the folder of the part that holds it.
std::string ResolveTarget(const std::string &baseDir, std::string_view target)
{
    // A leading '/' means the package root: "/xl/styles.xml" becomes "xl/styles.xml". Any other
    // target is appended to baseDir, which DirOf gives either empty or ending in '/'.
    std::string t(target);
    std::string path = !t.empty() && t[0] == '/' ? t.substr(1) : baseDir + t;
    std::vector<std::string> parts;
    std::size_t i = 0;
    // The loop runs while i <= size so the piece after the last slash is handled too. For example,
    // "xl/" + "../docProps/app.xml" gives the pieces xl, .., docProps and app.xml, which resolve
    // to "docProps/app.xml". A ".." at the top is dropped, so "../../x" resolves to "x" and never
    // leaves the package. Empty pieces from "a//b" and "." pieces are skipped.
    while (i <= path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        const std::string piece = path.substr(i, j - i);
        if (piece == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto &p : parts) {
        if (!out.empty())
            out += '/';
        out += p;
    }
    return out;
}

// The folder of a part with its trailing slash, e.g. "xl/workbook.xml" gives "xl/". A part at the
// root gives "", so ResolveTarget then takes targets as root paths.
std::string DirOf(const std::string &part)
{
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// The relationships part of a part: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and a
// root part "a.xml" gives "_rels/a.xml.rels".
std::string RelsPartOf(const std::string &part)
{
    const auto slash = part.rfind('/');
    if (slash == std::string::npos)
        return "_rels/" + part + ".rels";
    return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

// A pugixml writer that collects everything into one string, used by Serialize and by the split of
// the sheet part into head and tail.
struct StringWriter : pugi::xml_writer
{
    std::string out;
    void write(const void *data, size_t size) override
    {
        out.append(static_cast<const char *>(data), size);
    }
};

std::string Serialize(const pugi::xml_document &doc)
{
    StringWriter w;
    // format_raw with an empty indent adds no line breaks or indentation, so text and whitespace
    // come out as the tree holds them.
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(w.out);
}

// Parses "B12" quickly; false on anything else.
bool ParseCellRef(const char *s, int *row, int *col)
{
    // Only upper-case letters are accepted, and at most three of them, as bijective base 26. "B12"
    // gives col 2 and row 12, and "AA1" gives col 1*26+1 = 27. Lower case, '$' and a sheet name
    // all fail.
    int c = 0, r = 0, i = 0;
    while (s[i] >= 'A' && s[i] <= 'Z') {
        c = c * 26 + (s[i] - 'A' + 1);
        // The pre-increment makes a fourth letter fail before it is added.
        if (++i > 3)
            return false;
    }
    if (i == 0)
        return false;
    const int d0 = i;
    while (s[i] >= '0' && s[i] <= '9') {
        r = r * 10 + (s[i] - '0');
        if (++i - d0 > 7)
            return false;
    }
    // Anything after the digits, or no digits at all, fails. "B" and "B12x" are both refused.
    if (s[i] != 0 || i == d0)
        return false;
    *row = r;
    *col = c;
    // Row and column are stored before the range check, so a caller sees them even when the result
    // is false. The only caller shown refuses the cell in that case.
    return r >= 1 && r <= CellRange::MaxRows && c >= 1 && c <= CellRange::MaxColumns;
}

void AppendCellRef(std::string &out, int row, int col)
{
    // The letters come out last first and are written in reverse. For col 28: (27 % 26) = 1 gives
    // 'B' and col becomes 27 / 26 = 1; then 0 gives 'A' and col becomes 0; the result is "AB". The
    // buffer holds up to four letters.
    char letters[4];
    int n = 0;
    while (col > 0) {
        letters[n++] = char('A' + (col - 1) % 26);
        col = (col - 1) / 26;
    }
    while (n > 0)
        out += letters[--n];
    AppendNumber(out, row);
}

bool ParseDouble(const char *s, double *out)
{
    // Spaces on both ends are trimmed, and one leading '+' is skipped because from_chars does not
    // accept it. For example, "  +1.5 " gives 1.5.
    while (*s == ' ')
        ++s;
    const char *end = s + std::strlen(s);
    while (end > s && end[-1] == ' ')
        --end;
    if (*s == '+')
        ++s;
    auto r = std::from_chars(s, end, *out);
    // The whole trimmed text must be consumed, so "1.5e" and "12 kg" fail, and an empty text fails
    // as an invalid argument. The number cell then keeps the text instead.
    return r.ec == std::errc() && r.ptr == end;
}

// "2011-05-03T10:20:00" (cells of type d) to a serial number.
bool ParseIsoDate(const char *s, double *out)
{
    // A full date-time is tried first and a bare date second. Both count days from 1899-12-30.
    // "1900-01-01" gives 2, and "1900-01-01T12:00:00" gives 2 + 43200/86400 = 2.5.
    const QDateTime dt = QDateTime::fromString(QString::fromLatin1(s), Qt::ISODate);
    if (!dt.isValid()) {
        const QDate date = QDate::fromString(QString::fromLatin1(s), Qt::ISODate);
        if (!date.isValid())
            return false;
        *out = double(QDate(1899, 12, 30).daysTo(date));
        return true;
    }
    *out = double(QDate(1899, 12, 30).daysTo(dt.date()))
           + double(QTime(0, 0).secsTo(dt.time())) / 86400.0;
    return true;
}

// Why libzip failed, in the program's own words.
QString ZipReason(zip_error_t *e, const QString &dir = QString())
{
    // System errors, such as a full disk or a denied folder, are described by SystemReason with
    // the folder. Everything else maps libzip's code to a short reason. Several codes share one
    // wording, and unknown codes get the generic "archive damaged".
    if (zip_error_system_type(e) == ZIP_ET_SYS && zip_error_code_system(e) != 0)
        return SystemReason(zip_error_code_system(e), dir);
    switch (zip_error_code_zip(e)) {
    case ZIP_ER_CRC: return QStringLiteral("контрольная сумма не сходится");
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("сжатые данные испорчены");
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("неизвестный способ сжатия");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: return QStringLiteral("данные зашифрованы");
    case ZIP_ER_EOF:
    case ZIP_ER_INCONS:
    case ZIP_ER_NOZIP:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK: return QStringLiteral("архив оборван или испорчен");
    case ZIP_ER_MEMORY: return QStringLiteral("не хватает памяти");
    case ZIP_ER_EXISTS: return QStringLiteral("файл уже существует");
    default: return QStringLiteral("архив испорчен");
    }
}

} // namespace

// --- Reading -------------------------------------------------------------------------------

namespace {

// One reader serves every part of an opened package. This lets the unpacked total and the element
// and attribute counts add up across parts. The encrypted and oversized flags are read afterwards
// by the caller to choose between the password message, the too-large message and the damaged-file
// message.
class PartReader
{
public:
    PartReader(zip *z, const WorkbookLimits &limits) : z(z), limits(limits) {}

    // The part's bytes; false with a reason. A missing part sets *missing.
    bool read(const std::string &name, std::string *out, QString *why, bool *missing = nullptr)
    {
        // The stream call also passes out as the reserve target, so the string gets room for the
        // declared size before the first piece is appended.
        out->clear();
        if (!stream(name, [out](const char *p, std::size_t n) { out->append(p, n); return true; },
                    why, missing, out))
            return false;
        // The parsed tree takes many times the memory of the text: what it can grow to is
        // bounded before parsing by the elements and attributes the text can hold, summed
        // over the parts (a cell needs about two elements and three attributes).
        return checkMarkup(name, *out, why);
    }

    bool checkMarkup(const std::string &name, const std::string &text, QString *why)
    {
        // Counts add up over every call, whether from read or from the explicit check on the
        // sheet's leftover text. With maxCells at 1,000,000, the caps are 3,100,000 elements and
        // 4,100,000 attributes over all parts read so far.
        countMarkup(text);
        const qint64 slack = 100000;
        if (elements > 3 * limits.maxCells + slack || attributes > 4 * limits.maxCells + slack) {
            oversized = true;
            *why = QStringLiteral("часть «%1» содержит слишком много элементов")
                       .arg(QString::fromStdString(name));
            return false;
        }
        return true;
    }

    // The part's bytes in pieces, handed to sink as they are unpacked; false with a reason
    // (sink's false stops the reading, its reason already in *why). `reserve`, when given,
    // gets room for the declared size before any byte is read.
    template<typename Sink>
    bool stream(const std::string &name, Sink &&sink, QString *why, bool *missing = nullptr,
                std::string *reserve = nullptr)
    {
        if (missing)
            *missing = false;
        // The lookup ignores letter case. openXlsx refuses packages where two names differ only in
        // case, so the match is unique. *missing is set only here, so a caller can tolerate an
        // absent optional part but still fail on a damaged one.
        const zip_int64_t idx = zip_name_locate(z, name.c_str(), ZIP_FL_NOCASE);
        if (idx < 0) {
            if (missing)
                *missing = true;
            *why = QStringLiteral("в книге нет части «%1»").arg(QString::fromStdString(name));
            return false;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, zip_uint64_t(idx), 0, &st) != 0) {
            *why = QStringLiteral("оглавление архива повреждено");
            return false;
        }
        // Encryption is detected from the directory entry, before any data is read, and the flag
        // makes the caller show the password message.
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            *why = QStringLiteral("часть «%1» зашифрована").arg(QString::fromStdString(name));
            encrypted = true;
            return false;
        }
        const qint64 size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
        const qint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : -1;
        // A size the archive does not state counts as -1 and is refused along with sizes over the
        // limit, since the reading loop below needs a known length.
        if (size > limits.maxPartBytes || size < 0) {
            oversized = true;
            *why = QStringLiteral("часть «%1» слишком велика (%2 МБ после распаковки)")
                       .arg(QString::fromStdString(name))
                       .arg(size >> 20);
            return false;
        }
        // The ratio test only applies above 16 MiB unpacked, so small, highly repetitive parts
        // pass. A packed size of 0 counts as 1. For example, 32 MiB packed into 100 KiB is a ratio
        // of 335.
        if (size > (16LL << 20) && packed >= 0
            && size > limits.maxCompressionRatio * std::max<qint64>(packed, 1)) {
            oversized = true;
            *why = QStringLiteral("часть «%1» сжата в %2 раз — так бывает только у "
                                  "специально испорченных файлов")
                       .arg(QString::fromStdString(name))
                       .arg(size / std::max<qint64>(packed, 1));
            return false;
        }
        // total holds only the parts already read in full, because it grows only after a
        // successful read. The declared size of this part is checked against the remaining budget
        // before any byte is unpacked.
        if (total + size > limits.maxTotalBytes) {
            oversized = true;
            *why = QStringLiteral("книга слишком велика после распаковки");
            return false;
        }
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(idx), 0);
        // Opening can also fail because of a password, which libzip reports only here. That case
        // is reported as encryption rather than as damage.
        if (!f) {
            const int ze = zip_error_code_zip(zip_get_error(z));
            if (ze == ZIP_ER_NOPASSWD || ze == ZIP_ER_WRONGPASSWD || ze == ZIP_ER_ENCRNOTSUPP)
                encrypted = true;
            *why = encrypted ? QStringLiteral("часть «%1» зашифрована")
                                   .arg(QString::fromStdString(name))
                             : QStringLiteral("часть «%1» не читается: %2")
                                   .arg(QString::fromStdString(name),
                                        ZipReason(zip_get_error(z)));
            return false;
        }
        if (reserve)
            reserve->reserve(std::size_t(size)); // bounded above by the limits
        // Never trust the declared size: read in pieces, never more than declared.
        zip_int64_t got = 0;
        // A 256 KiB buffer is reused for every piece, and each read asks for at most the bytes
        // still declared. A part that lies about its size therefore cannot make the loop read past
        // it.
        std::vector<char> chunk(std::size_t(1) << 18);
        bool stopped = false;
        while (got < size) {
            const zip_int64_t n = zip_fread(
                f, chunk.data(), zip_uint64_t(std::min<qint64>(qint64(chunk.size()), size - got)));
            // A short or failed read just ends the loop. The mismatch between got and size is
            // reported below together with the archive's own error.
            if (n <= 0)
                break;
            got += n;
            if (!sink(static_cast<const char *>(chunk.data()), std::size_t(n))) {
                stopped = true;
                break;
            }
        }
        // When the sink stops the read, its reason is already in *why and is left as it is. total
        // does not grow for this part.
        if (stopped) {
            zip_fclose(f);
            return false;
        }
        char extra;
        // One extra byte is requested once the declared size has arrived. Any byte returned means
        // the entry unpacks longer than its table of contents says.
        const zip_int64_t more = got == size ? zip_fread(f, &extra, 1) : 0;
        const bool bad = got != size || more != 0;
        // A part that unpacks to another size than the archive's table of contents says fails
        // with no error of the archive's own.
        const QString reason = !bad ? QString()
                               : zip_error_code_zip(zip_file_get_error(f)) == ZIP_ER_OK
                                   ? QStringLiteral("её размер не совпадает с указанным в оглавлении архива")
                                   : ZipReason(zip_file_get_error(f));
        zip_fclose(f);
        if (bad) {
            *why = QStringLiteral("часть «%1» повреждена (%2)")
                       .arg(QString::fromStdString(name), reason);
            return false;
        }
        // Only a fully read part adds to the budget shared by later parts.
        total += size;
        return true;
    }

    void countMarkup(const std::string &text)
    {
        const char *p = text.data();
        const char *const end = p + text.size();
        while ((p = static_cast<const char *>(std::memchr(p, '<', std::size_t(end - p))))) {
            ++p;
            if (p < end && *p != '/')
                ++elements;
        }
        attributes += std::count(text.begin(), text.end(), '=');
    }

    // limits is held by reference and must outlive the reader. openXlsx passes the object returned
    // by Workbook::Limits().
    zip *z;
    const WorkbookLimits &limits;
    qint64 total = 0;
    qint64 elements = 0, attributes = 0;
    bool encrypted = false;
    bool oversized = false;
};

// A relationship with its target already resolved to a full package path, so targets compare
// directly with part names.
struct Relationship
{
    std::string id, type, target;
};

std::vector<Relationship> ReadRels(const pugi::xml_document &doc, const std::string &baseDir)
{
    std::vector<Relationship> out;
    // Only Relationship children of the root element are taken, whatever their prefix. External
    // targets such as web links name no part and are skipped. File order is kept, so lookups that
    // stop at the first match take the first in the file.
    for (auto r : FirstElement(doc).children()) {
        if (r.type() != pugi::node_element || LocalName(r) != "Relationship")
            continue;
        if (std::string_view(r.attribute("TargetMode").value()) == "External")
            continue;
        out.push_back({r.attribute("Id").value(), r.attribute("Type").value(),
                       ResolveTarget(baseDir, r.attribute("Target").value())});
    }
    return out;
}

// Splits a worksheet part, fed in pieces, into the rows of its sheetData, handed on in batches
// of whole rows, and the rest of the part, kept as text. A part that is not UTF-8 (UTF-16
// from some writers) is kept whole and taken apart at the end.
class SheetReadStream
{
public:
    // what: the part as a refusal names it ("данные листа", "таблица строк").
    SheetReadStream(std::string container, std::string item, std::function<bool(pugi::xml_node)> rows, QString what)
        : container(std::move(container)), item(std::move(item)), rows(std::move(rows)), what(std::move(what)) {}

    // Everything outside the container's children: the prologue, the container's start tag with
    // its attributes, then its end tag and what follows. After finish it is the whole part with an
    // empty container, ready to be parsed as one small document.
    std::string rest;

    bool feed(const char *p, std::size_t n, QString *why)
    {
        // Only the first piece decides the mode. A first byte of 0xFE or 0xFF, or a zero in either
        // of the first two bytes, marks UTF-16. That part is only buffered here and parsed whole
        // by finish. A UTF-8 part, with or without its BOM, is streamed.
        if (first) {
            first = false;
            whole = n >= 2 && (static_cast<unsigned char>(p[0]) == 0xFE || static_cast<unsigned char>(p[0]) == 0xFF
                               || p[0] == 0 || p[1] == 0);
        }
        buf.append(p, n);
        return whole || step(false, why);
    }

    bool finish(QString *why)
    {
        // The last step flushes what is buffered. If the parser is still inside the container, the
        // end tag never arrived and the part is refused as cut off.
        if (whole)
            return takeApartWhole(why);
        if (!step(true, why))
            return false;
        if (phase == Inside) {
            *why = QStringLiteral("данные оборваны");
            return false;
        }
        rest += buf;
        buf.clear();
        return true;
    }

private:
    enum Phase { Before, Inside, After };

    // Name characters are used to walk back from a found container name to its '<', so that the
    // prefix before the name, such as "x:", is recovered.
    static bool isNameChar(char c)
    {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    }
    // A name must be followed by one of these characters to be the element itself, so "<row" is
    // not taken for the start of "<rowBreaks".
    static bool isTagEnd(char c) { return c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\r' || c == '\n'; }

    // The start of the element `name` (with this part's prefix) at or before `from`; npos if none.
    std::size_t lastStart(const std::string &tag, std::size_t from) const
    {
        // A match that ends exactly at the end of the buffer is passed over, because the character
        // after it has not arrived yet. The search then moves to an earlier row start.
        std::size_t pos = buf.rfind(tag, from);
        while (pos != std::string::npos) {
            if (pos + tag.size() < buf.size() && isTagEnd(buf[pos + tag.size()]))
                return pos;
            if (pos == 0)
                break;
            pos = buf.rfind(tag, pos - 1);
        }
        return std::string::npos;
    }

    bool step(bool last, QString *why)
    {
        // Before the container: the search looks for its bare name anywhere and checks that '<'
        // plus an optional prefix comes right before it. For example, in "<x:sheetData>" the walk
        // back passes over "x:" and finds the '<'. The same name inside text or an attribute value
        // has no '<' before it and is skipped.
        if (phase == Before) {
            std::size_t at = 0;
            for (;;) {
                const std::size_t pos = buf.find(container, at);
                const std::size_t len = container.size();
                // Either the name is not in the buffer, or the character after it has not arrived.
                // Nothing can be decided yet.
                if (pos == std::string::npos || pos + len >= buf.size()) {
                    // Keep only what may hold the beginning of the start tag.
                    const std::size_t lt = buf.rfind('<');
                    // Text before the last '<' can be moved to rest, since the start tag cannot
                    // begin there. From that '<' on, it is kept for the next piece. On the last
                    // step everything goes to rest.
                    const std::size_t keep = last ? buf.size() : lt == std::string::npos ? buf.size() : lt;
                    rest.append(buf, 0, keep);
                    buf.erase(0, keep);
                    return true;
                }
                std::size_t lt = pos;
                while (lt > 0 && (isNameChar(buf[lt - 1]) || buf[lt - 1] == ':'))
                    --lt;
                if (lt == 0 || buf[lt - 1] != '<' || !isTagEnd(buf[pos + len])) {
                    at = pos + len;
                    continue;
                }
                --lt;
                const std::size_t gt = buf.find('>', pos);
                // The start tag is not closed yet. The text before its '<' is moved to rest and
                // the tag waits for more bytes. The search restarts from the buffer's start on the
                // next step.
                if (gt == std::string::npos) {
                    rest.append(buf, 0, lt);
                    buf.erase(0, lt);
                    return true;
                }
                prefix = buf.substr(lt + 1, pos - lt - 1);
                // A self-closing container such as "<sheetData/>" has no rows, so parsing goes
                // straight to After with the tag kept in rest.
                const bool empty = buf[gt - 1] == '/';
                rest.append(buf, 0, gt + 1);
                buf.erase(0, gt + 1);
                phase = empty ? After : Inside;
                // The row and end tags carry the container's prefix. The end tag has no '>', so
                // "</x:sheetData >" is found as well.
                rowTag = '<' + prefix + item;
                endTag = "</" + prefix + container;
                break;
            }
        }
        if (phase == Inside) {
            // Once the end tag is in the buffer, all rows before it are parsed in one batch, and
            // the end tag and everything after it stay for rest.
            const std::size_t end = buf.find(endTag);
            if (end != std::string::npos) {
                if (!parse(end, why))
                    return false;
                phase = After;
            } else if (!buf.empty() && (buf.size() >= (std::size_t(1) << 20) || last)) {
                // Whole rows only: everything before the last row that has begun.
                const std::size_t cut = last ? std::string::npos : lastStart(rowTag, buf.size() - 1);
                if (cut != std::string::npos && cut > 0 && !parse(cut, why))
                    return false;
            }
        }
        if (phase == After) {
            rest += buf;
            buf.clear();
        }
        return true;
    }

    // Parses buf[0, n) as rows of sheetData and drops it from the buffer.
    bool parse(std::size_t n, QString *why)
    {
        // The batch is wrapped in a bare container tag with the same prefix and no namespace
        // declarations. The rows callback receives that wrapper as its container, and its false
        // result passes through unchanged with the reason it set.
        std::string text;
        text.reserve(n + 2 * prefix.size() + 24);
        text += '<';
        text += prefix;
        text += container;
        text += '>';
        text.append(buf, 0, n);
        text += "</";
        text += prefix;
        text += container;
        text += '>';
        buf.erase(0, n);
        pugi::xml_document doc;
        QString perr;
        if (!ParseXml(doc, text.data(), text.size(), &perr, true)) {
            *why = QStringLiteral("%1: %2").arg(what, perr);
            return false;
        }
        return rows(FirstElement(doc));
    }

    bool takeApartWhole(QString *why)
    {
        // The whole part is parsed at once. The container is either the root itself (the string
        // table's "sst") or a child of it ("sheetData" under the worksheet). Its rows are handed
        // over in one call, it is emptied, and the tree is written back as UTF-8 into rest. A part
        // without the container keeps every element in rest.
        pugi::xml_document full;
        QString perr;
        if (!ParseXml(full, buf.data(), buf.size(), &perr, true)) {
            *why = QStringLiteral("%1: %2").arg(what, perr);
            return false;
        }
        pugi::xml_node root = FirstElement(full);
        pugi::xml_node data = LocalName(root) == container ? root : Child(root, container);
        if (data && !rows(data))
            return false;
        while (data && data.first_child())
            data.remove_child(data.first_child());
        rest = Serialize(full);
        buf.clear();
        return true;
    }

    // container and item are bare local names such as "sheetData" and "row". buf holds the text
    // not yet consumed. prefix, rowTag and endTag are set only once the start tag is found.
    std::string container, item;
    std::function<bool(pugi::xml_node)> rows;
    QString what;
    std::string buf, prefix, rowTag, endTag;
    Phase phase = Before;
    bool first = true;
    bool whole = false;
};

} // namespace

bool WorkbookData::openXlsx(const QString &filePath, const QByteArray &bytes, bool ro)
{
    // packageBytes keeps the bytes alive: the buffer source reads them in place, and saving later
    // copies unchanged parts from the same open package.
    reset();
    const WorkbookLimits &limits = Workbook::Limits();
    const QString label = FileLabel(filePath);
    packageBytes = bytes;
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t *src = zip_source_buffer_create(packageBytes.constData(),
                                                 zip_uint64_t(packageBytes.size()), 0, &zerr);
    if (src)
        package = zip_open_from_source(src, ZIP_RDONLY, &zerr);
    // If opening fails, the source is freed here. Once opening succeeds, the archive owns the
    // source.
    if (!package) {
        if (src)
            zip_source_free(src);
        zip_error_fini(&zerr);
        return fail(1004, QStringLiteral("Файл %1 не является книгой Excel или повреждён "
                                         "(архив книги не читается).")
                              .arg(label));
    }
    zip_error_fini(&zerr);
    // The number of entries is bounded before any name is examined or any set is sized from it.
    if (zip_get_num_entries(package, 0) > limits.maxEntries)
        return fail(1004, QStringLiteral("Файл %1 не читается: в архиве книги слишком много "
                                         "частей.")
                              .arg(label));

    // Part names are unique (letter case ignored) and stay inside the package: a repeated name
    // could not be written back, and "../x" or "/x" must never travel into a saved workbook.
    {
        // Each name is split on both '/' and '\\'. A piece "." or "..", a leading separator, or a
        // null or empty name is refused. Empty pieces, as in "a//b", and the trailing slash of a
        // folder entry, as in "xl/", are allowed. Keys are lower-cased, so "xl/Sheet1.xml" and
        // "xl/sheet1.xml" count as a repeat.
        const zip_int64_t count = zip_get_num_entries(package, 0);
        std::unordered_set<std::string> seen;
        seen.reserve(std::size_t(std::max<zip_int64_t>(count, 0)));
        for (zip_int64_t i = 0; i < count; ++i) {
            const char *raw = zip_get_name(package, zip_uint64_t(i), ZIP_FL_ENC_RAW);
            const std::string name = raw ? raw : "";
            const QString shown = QString::fromUtf8(name.c_str());
            bool outside = name.empty() || name[0] == '/' || name[0] == '\\';
            for (std::size_t at = 0; !outside && at <= name.size();) {
                const std::size_t slash = std::min(name.find_first_of("/\\", at), name.size());
                const std::string_view piece(name.data() + at, slash - at);
                outside = piece == ".." || piece == ".";
                at = slash + 1;
            }
            if (outside)
                return fail(1004, QStringLiteral("Файл %1 не является книгой Excel или повреждён: "
                                                 "часть архива «%2» названа недопустимо.")
                                      .arg(label, shown));
            std::string key = name;
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            if (!seen.insert(std::move(key)).second)
                return fail(1004, QStringLiteral("Файл %1 не является книгой Excel или повреждён: "
                                                 "часть «%2» повторяется в архиве книги.")
                                      .arg(label, shown));
        }
    }

    // One reader for every part, so the size, ratio and markup limits add up over the whole
    // workbook and not per part.
    PartReader reader(package, limits);
    QString why;
    // The reason is chosen by priority: a password message first, then too large, then damaged.
    // Each one fails with the same code and the file's label.
    auto broken = [&](const QString &reason) {
        if (reader.encrypted)
            return fail(1004, QStringLiteral("Файл %1 защищён паролем. Снимите пароль в "
                                             "программе электронных таблиц и сохраните "
                                             "книгу заново.")
                                  .arg(label));
        if (reader.oversized)
            return fail(1004, QStringLiteral("Файл %1 слишком велик для чтения: %2.")
                                  .arg(label, reason));
        return fail(1004, QStringLiteral("Файл %1 не является книгой Excel или повреждён: %2.")
                              .arg(label, reason));
    };
    // The part is read through the shared reader, with its markup bounded, and then parsed. A
    // failure leaves its reason in why, and *missing tells an absent part from a damaged one.
    auto parsePart = [&](const std::string &name, pugi::xml_document &doc, bool *missing) {
        std::string bytes;
        if (!reader.read(name, &bytes, &why, missing))
            return false;
        QString perr;
        if (!ParseXml(doc, bytes.data(), bytes.size(), &perr)) {
            why = QStringLiteral("часть «%1»: %2").arg(QString::fromStdString(name), perr);
            return false;
        }
        return true;
    };

    bool missing = false;
    // The content types are required, and their tree is kept so saving can update the overrides.
    if (!parsePart("[Content_Types].xml", contentTypesDoc, &missing))
        return broken(why);

    // The workbook part, found through the package relationships.
    pugi::xml_document rootRels;
    // The usual main part is assumed when the package relationships are absent or name no
    // officeDocument. If the relationships part is present but unreadable, opening fails.
    workbookPart = "xl/workbook.xml";
    if (parsePart("_rels/.rels", rootRels, &missing)) {
        for (const auto &r : ReadRels(rootRels, std::string()))
            if (EndsWith(r.type, "/officeDocument")) {
                workbookPart = r.target;
                break;
            }
    } else if (!missing) {
        return broken(why);
    }
    if (!parsePart(workbookPart, workbookDoc, &missing))
        return broken(why);
    const pugi::xml_node wb = FirstElement(workbookDoc);
    if (LocalName(wb) != "workbook")
        return broken(QStringLiteral("главная часть не описывает книгу"));

    // The workbook's relationships are required. Their targets are resolved against the workbook's
    // folder, e.g. "worksheets/sheet1.xml" from "xl/" gives "xl/worksheets/sheet1.xml".
    workbookRelsPart = RelsPartOf(workbookPart);
    if (!parsePart(workbookRelsPart, workbookRelsDoc, &missing))
        return broken(why);
    const auto rels = ReadRels(workbookRelsDoc, DirOf(workbookPart));
    auto relById = [&](std::string_view id) -> const Relationship * {
        for (const auto &r : rels)
            if (r.id == id)
                return &r;
        return nullptr;
    };
    // There is no break, so if several relationships of one type exist, the last one names the
    // part.
    for (const auto &r : rels) {
        if (EndsWith(r.type, "/styles"))
            stylesPart = r.target;
        else if (EndsWith(r.type, "/sharedStrings"))
            sharedStringsPart = r.target;
    }

    // The active sheet (bookViews), or the first worksheet when that one is not a worksheet.
    struct SheetEntry
    {
        QString name;
        const Relationship *rel;
    };
    std::vector<SheetEntry> sheets;
    // Every sheet element is listed, charts included, so sheetNames follows the workbook's own
    // order. The relationship id comes from "r:id" or any attribute ending in ":id", the last one
    // found winning. A sheet without a known id gets a null relationship.
    for (auto s : Child(wb, "sheets").children()) {
        if (s.type() != pugi::node_element)
            continue;
        const char *rid = nullptr;
        for (auto a : s.attributes()) {
            std::string_view n = a.name();
            if (n == "r:id" || EndsWith(n, ":id"))
                rid = a.value();
        }
        const QString name = QString::fromUtf8(s.attribute("name").value());
        sheetNames.append(name);
        sheets.push_back({name, rid ? relById(rid) : nullptr});
    }
    // activeTab defaults to 0. If it points outside the list, at a sheet with no relationship, or
    // at a chart sheet, the first worksheet is read instead. For example, activeTab 2 on a chart
    // falls back to the first worksheet, and a workbook of charts only is refused.
    int active = Child(Child(wb, "bookViews"), "workbookView").attribute("activeTab").as_int(0);
    if (active < 0 || active >= int(sheets.size()) || !sheets[std::size_t(active)].rel
        || !EndsWith(sheets[std::size_t(active)].rel->type, "/worksheet")) {
        active = -1;
        for (std::size_t i = 0; i < sheets.size(); ++i)
            if (sheets[i].rel && EndsWith(sheets[i].rel->type, "/worksheet")) {
                active = int(i);
                break;
            }
    }
    if (active < 0)
        return broken(QStringLiteral("в книге нет ни одного листа с ячейками"));
    sheet.name = sheets[std::size_t(active)].name;
    sheet.partPath = sheets[std::size_t(active)].rel->target;
    sheet.index = active;
    // For workbooks with date1904 set, this offset is subtracted from dates read from cells of
    // type d.
    if (Child(wb, "workbookPr").attribute("date1904").as_bool(false))
        sheet.dateOffset = 1462;

    // Shared strings.
    if (!sharedStringsPart.empty()) {
        // Streamed like the sheet: the strings are taken a batch at a time.
        auto addStrings = [&](pugi::xml_node sst) {
            // An item whose only element children are "t" is plain text. Any other child, such as
            // a run or a phonetic hint, marks it rich, and NodeKey keeps its markup alongside the
            // flat text. The table's size is bounded by the same cell limit as the sheet.
            for (auto si : sst.children()) {
                if (si.type() != pugi::node_element || LocalName(si) != "si")
                    continue;
                bool rich = false;
                for (auto c : si.children())
                    if (c.type() == pugi::node_element && LocalName(c) != "t")
                        rich = true;
                strings.addLoaded(ElementText(si), rich ? NodeKey(si) : std::string());
                if (qint64(strings.size()) > limits.maxCells) {
                    reader.oversized = true;
                    why = QStringLiteral("в таблице строк слишком много строк");
                    return false;
                }
            }
            return true;
        };
        SheetReadStream sst("sst", "si", addStrings, QStringLiteral("таблица строк"));
        // A missing string table is tolerated: the name is cleared and saving writes a new table
        // at the default place. A table that is present but broken fails the whole open.
        if (!reader.stream(sharedStringsPart,
                           [&](const char *p, std::size_t n) { return sst.feed(p, n, &why); }, &why,
                           &missing)) {
            if (!missing)
                return broken(why);
            sharedStringsPart.clear();
        } else {
            if (!sst.finish(&why))
                return broken(QStringLiteral("таблица строк: %1").arg(why));
            // The leftover of the table is its root with no items. Only its prefixed "xmlns:"
            // declarations are collected, escaped, so the saved table can declare them again. The
            // default namespace is not collected.
            pugi::xml_document head;
            QString perr;
            std::string rest = std::move(sst.rest);
            if (!ParseXml(head, rest.data(), rest.size(), &perr, true))
                return broken(QStringLiteral("таблица строк: %1").arg(perr));
            for (auto a : FirstElement(head).attributes()) {
                const std::string_view n = a.name();
                if (n.substr(0, 6) == "xmlns:") {
                    strings.namespaces += ' ';
                    strings.namespaces += n;
                    strings.namespaces += "=\"";
                    AppendEscaped(strings.namespaces, a.value(), true);
                    strings.namespaces += '"';
                }
            }
        }
    }

    // Styles.
    if (!stylesPart.empty()) {
        std::string bytes;
        // As with the strings, a missing styles part falls back to default styles, but a damaged
        // one fails the open.
        if (!reader.read(stylesPart, &bytes, &why, &missing)) {
            if (!missing)
                return broken(why);
            stylesPart.clear();
            styles.makeDefault();
        } else {
            QString perr;
            if (!styles.load(bytes.data(), bytes.size(), &perr))
                return broken(QStringLiteral("таблица стилей: %1").arg(perr));
        }
    } else {
        styles.makeDefault();
    }

    const int xfCount = styles.xfCount();
    // A cell or row style outside the loaded cell formats, or a negative one, becomes style 0, so
    // later lookups always land on an existing format.
    auto styleOf = [&](pugi::xml_node n) {
        const int s = n.attribute("s").as_int(0);
        return s >= 0 && s < xfCount ? s : 0;
    };
    // The sheet itself, streamed: its rows are parsed a batch at a time as they are unpacked,
    // so neither the whole text nor the whole tree of a large sheet is ever held.
    std::int64_t cells = 0;
    int lastRow = 0;
    bool unordered = false;
    auto refuse = [&](const QString &reason) {
        why = reason;
        return false;
    };
    auto addRows = [&](pugi::xml_node data) -> bool {
        for (auto rowNode : data.children()) {
            if (rowNode.type() != pugi::node_element || LocalName(rowNode) != "row")
                continue;
            // A row without r follows the previous one. A row number at or below the previous one,
            // whether repeated or going back, marks the sheet unordered.
            int r = rowNode.attribute("r").as_int(lastRow + 1);
            if (r < 1 || r > CellRange::MaxRows)
                return refuse(QStringLiteral("лист «%1»: неверный номер строки").arg(sheet.name));
            if (r <= lastRow)
                unordered = true;
            lastRow = r;
            Row *row = sheet.row(r);
            // Known attributes are decoded into flags and values. Any other attribute is kept as
            // raw text ` name="value"` in rowExtras and written back unchanged after the known
            // ones. spans and r are not kept, since saving writes r itself.
            for (auto a : rowNode.attributes()) {
                const std::string_view n = a.name();
                if (n == "r" || n == "spans")
                    continue;
                if (n == "ht") {
                    row->ht = a.as_double(0);
                } else if (n == "customHeight") {
                    if (a.as_bool())
                        row->flags |= RowCustomHeight;
                } else if (n == "s") {
                    row->style = styleOf(rowNode);
                } else if (n == "customFormat") {
                    if (a.as_bool())
                        row->flags |= RowCustomFormat;
                } else if (n == "hidden") {
                    if (a.as_bool())
                        row->flags |= RowHidden;
                } else {
                    if (row->extra < 0) {
                        row->extra = int(sheet.rowExtras.size());
                        sheet.rowExtras.emplace_back();
                    }
                    std::string &x = sheet.rowExtras[std::size_t(row->extra)];
                    x += ' ';
                    x += a.name();
                    x += "=\"";
                    AppendEscaped(x, a.value(), true);
                    x += '"';
                }
            }
            if (row->ht > 0 && !(row->flags & RowCustomHeight))
                row->flags |= RowCustomHeight; // a height without the flag is still a height
            row->flags |= RowPresent;
            int lastCol = 0;
            {
                // Room for the row's cells at once: growing by doubling wastes a third.
                std::size_t n = 0;
                // Every child is counted, text and comments included, so the count is an upper
                // bound on the row's cells.
                for (auto c = rowNode.first_child(); c; c = c.next_sibling())
                    ++n;
                row->cells.reserve(row->cells.size() + n);
            }
            for (auto c : rowNode.children()) {
                if (c.type() != pugi::node_element || LocalName(c) != "c")
                    continue;
                // A cell without r takes the next column, so three bare cells land in A, B and C.
                // A cell with r takes its own place, and its row may differ from the row
                // element's.
                int cr = r, cc = lastCol + 1;
                if (auto ra = c.attribute("r")) {
                    if (!ParseCellRef(ra.value(), &cr, &cc))
                        return refuse(QStringLiteral("лист «%1»: неверный адрес ячейки «%2»")
                                          .arg(sheet.name, QString::fromUtf8(ra.value())));
                }
                // Only a cell without r can get here, when the previous cell already sat in the
                // last column. ParseCellRef keeps addressed cells in range.
                if (cc > CellRange::MaxColumns)
                    return refuse(QStringLiteral("лист «%1»: слишком много столбцов").arg(sheet.name));
                if (++cells > limits.maxCells) {
                    reader.oversized = true;
                    return refuse(QStringLiteral("на листе больше %1 ячеек").arg(limits.maxCells));
                }
                // Looked up afresh: a cell that names a later row grows the table, which may move
                // every row, this one included.
                Row *target = sheet.row(cr);
                // A cell that names another row, or a column at or before the previous one, is
                // placed where it says, and the later sort restores column order.
                if (cc <= lastCol || cr != r)
                    unordered = true;
                lastCol = cc;
                target->cells.emplace_back();
                Cell &cell = target->cells.back();
                cell.col = cc;
                cell.style = styleOf(c);
                const std::string_view t = c.attribute("t").value();
                const pugi::xml_node v = Child(c, "v");
                const char *vtext = v.child_value();
                // The formula is kept as its text plus its attributes, as raw ` name="value" `
                // text written back as they were. The cached value is still read below as the
                // cell's result.
                if (auto f = Child(c, "f")) {
                    Formula fm;
                    for (auto a : f.attributes()) {
                        fm.attrs += a.name();
                        fm.attrs += "=\"";
                        AppendEscaped(fm.attrs, a.value(), true);
                        fm.attrs += "\" ";
                    }
                    fm.text = f.child_value();
                    cell.formula = int(sheet.formulas.size());
                    sheet.formulas.push_back(std::move(fm));
                    sheet.hasFormulas = true;
                }
                // Shared strings are read before the sheet, so the index can be checked here. A
                // cell with t="s" but no v stays blank, keeping any formula.
                if (t == "s") {
                    char *end = nullptr;
                    const unsigned long idx = std::strtoul(vtext, &end, 10);
                    if (v && end != vtext && idx < strings.size()) {
                        cell.type = CtString;
                        cell.idx = std::uint32_t(idx);
                    } else if (v) {
                        // A text that is not in the table of strings: the book is damaged, and
                        // its row must not pass for an empty one.
                        return refuse(QStringLiteral("лист «%1»: ячейка %2 ссылается на строку %3, которой нет в "
                                                     "таблице строк")
                                          .arg(sheet.name, CellAddress(cr, cc), QString::fromUtf8(vtext).left(20)));
                    }
                } else if (t == "inlineStr") {
                    // An inline string is moved into the table of strings, so the cell is saved
                    // with t="s".
                    const std::string text = ElementText(Child(c, "is"));
                    cell.type = CtString;
                    cell.idx = strings.add(text);
                } else if (t == "str") {
                    if (v) {
                        cell.type = CtFormulaText;
                        cell.idx = std::uint32_t(sheet.texts.size());
                        sheet.texts.push_back(DecodeEscapes(vtext));
                    }
                } else if (t == "b") {
                    if (v) {
                        cell.type = CtBool;
                        // Any non-zero integer is true. A text such as "true" parses to 0 and
                        // reads as false.
                        cell.num = std::strtol(vtext, nullptr, 10) != 0 ? 1 : 0;
                    }
                } else if (t == "e") {
                    // The error code is kept as text. A missing v gives an empty code, since
                    // child_value of a missing node is "".
                    cell.type = CtError;
                    cell.idx = std::uint32_t(sheet.texts.size());
                    sheet.texts.emplace_back(vtext);
                } else if (t == "d") {
                    double serial;
                    if (v && ParseIsoDate(vtext, &serial)) {
                        cell.type = CtNumber;
                        // The date becomes a serial number in the workbook's own date system. A
                        // style that is not a date style is swapped for a date style, so the value
                        // still shows as a date. An unparseable date leaves the cell blank.
                        cell.num = serial - sheet.dateOffset;
                        if (!styles.isDate(cell.style))
                            cell.style = styles.dateStyle(cell.style);
                    }
                } else if (v) {
                    double num;
                    // Untyped cells are numbers. A non-empty value that does not parse is kept as
                    // a string, and an empty v leaves the cell blank.
                    if (ParseDouble(vtext, &num)) {
                        cell.type = CtNumber;
                        cell.num = num;
                    } else if (*vtext) {
                        // Another program's text in a number cell: keep it as text.
                        cell.type = CtString;
                        cell.idx = strings.add(vtext);
                    }
                }
            }
        }
        return true;
    };
    SheetReadStream streamer("sheetData", "row", addRows, QStringLiteral("данные листа"));
    if (!reader.stream(sheet.partPath, [&](const char *p, std::size_t n) { return streamer.feed(p, n, &why); },
                       &why, &missing))
        return broken(why.isEmpty() ? QStringLiteral("лист «%1» не читается").arg(sheet.name) : why);
    if (!streamer.finish(&why))
        return broken(why);
    {
        // What remains is the worksheet without its rows. Its markup is counted against the same
        // limits, and its tree is kept in sheet.doc for saving.
        std::string rest = std::move(streamer.rest);
        QString perr;
        if (!reader.checkMarkup(sheet.partPath, rest, &why))
            return broken(why);
        if (!ParseXml(sheet.doc, rest.data(), rest.size(), &perr))
            return broken(QStringLiteral("лист «%1»: %2").arg(sheet.name, perr));
    }
    const pugi::xml_node ws = FirstElement(sheet.doc);
    if (LocalName(ws) != "worksheet")
        return broken(QStringLiteral("лист «%1» не описывает ячейки").arg(sheet.name));

    // With no defaultColWidth, the width is derived from baseColWidth, e.g. 8 gives 8.43. The
    // default row height falls back to 15.
    if (auto fmt = Child(ws, "sheetFormatPr")) {
        if (auto a = fmt.attribute("defaultColWidth"))
            sheet.defaultColWidth = a.as_double(8.43);
        else if (auto b = fmt.attribute("baseColWidth"))
            sheet.defaultColWidth = b.as_double(8) + 0.43;
        sheet.defaultRowHeight = fmt.attribute("defaultRowHeight").as_double(15);
    }
    for (auto col : Child(ws, "cols").children()) {
        if (col.type() != pugi::node_element)
            continue;
        ColSpan span;
        span.min = col.attribute("min").as_int(0);
        span.max = col.attribute("max").as_int(0);
        // Spans out of range, reversed or empty are skipped. A span starting at or before the
        // previous one's end is skipped too, so spans 1–3 then 2–5 keep only 1–3, and spans listed
        // out of order lose the later ones.
        if (span.min < 1 || span.max < span.min || span.max > CellRange::MaxColumns)
            continue;
        if (!sheet.cols.empty() && span.min <= sheet.cols.back().max)
            continue; // overlapping spans: the first one counts
        for (auto a : col.attributes()) {
            const std::string_view n = a.name();
            if (n == "min" || n == "max")
                continue;
            if (n == "width") {
                span.width = a.as_double(0);
                span.flags |= ColHasWidth;
            } else if (n == "style") {
                const int s = a.as_int(0);
                span.style = s >= 0 && s < xfCount ? s : 0;
            } else if (n == "customWidth") {
                if (a.as_bool())
                    span.flags |= ColCustomWidth;
            } else if (n == "hidden") {
                if (a.as_bool())
                    span.flags |= ColHidden;
            } else if (n == "bestFit") {
                if (a.as_bool())
                    span.flags |= ColBestFit;
            } else if (n == "collapsed") {
                if (a.as_bool())
                    span.flags |= ColCollapsed;
            } else if (n == "outlineLevel") {
                // The outline level is clamped to 0–7, e.g. "9" is kept as 7 and "-1" as 0.
                span.outline = std::uint8_t(std::clamp(a.as_int(0), 0, 7));
            } else {
                span.extra += ' ';
                span.extra += a.name();
                span.extra += "=\"";
                AppendEscaped(span.extra, a.value(), true);
                span.extra += '"';
            }
        }
        sheet.cols.push_back(std::move(span));
    }

    if (unordered) {
        sheet.rows.forEach([&](std::size_t, Row &row) {
            // The sort is stable, so cells with the same column stay in file order, and keeping
            // the last one means the last in the file wins. For example, cells C, A, C in that
            // order give A, C, with the second C.
            std::stable_sort(row.cells.begin(), row.cells.end(),
                             [](const Cell &a, const Cell &b) { return a.col < b.col; });
            // The last of duplicate cells wins.
            std::vector<Cell> unique;
            for (const Cell &c : row.cells) {
                if (!unique.empty() && unique.back().col == c.col)
                    unique.back() = c;
                else
                    unique.push_back(c);
            }
            row.cells.swap(unique);
        });
    }

    for (auto m : Child(ws, "mergeCells").children()) {
        if (m.type() != pugi::node_element)
            continue;
        const CellRange r = CellRange::A1(QString::fromUtf8(m.attribute("ref").value()));
        // Invalid references and single-cell ranges are dropped, since a merge of one cell merges
        // nothing.
        if (r.isValid() && !r.isSingleCell())
            sheet.merges.push_back(r);
    }
    sheet.mergesChanged();

    // Only the first sheetView and its first selection are read. The first range of sqref is
    // preferred over activeCell, e.g. "B2:C3 E5" gives B2:C3.
    if (auto view = Child(Child(ws, "sheetViews"), "sheetView")) {
        if (auto top = view.attribute("topLeftCell")) {
            const CellRange t = CellRange::A1(QString::fromUtf8(top.value()));
            if (t.isValid())
                sheet.topRow = t.row1;
        }
        if (auto sel = Child(view, "selection")) {
            QString sq = QString::fromUtf8(sel.attribute("sqref").value()).section(' ', 0, 0);
            if (sq.isEmpty())
                sq = QString::fromUtf8(sel.attribute("activeCell").value());
            const CellRange s = CellRange::A1(sq);
            if (s.isValid())
                sheet.selection = s;
        }
    }

    // A worksheet without sheetData gets an empty one, so saving always has a place to split the
    // part around the rows.
    if (!Child(FirstElement(sheet.doc), "sheetData"))
        FirstElement(sheet.doc).append_child((Prefix(FirstElement(sheet.doc)) + "sheetData").c_str());

    // These are set only after every step has passed, so a failed open leaves no path and no open
    // flag.
    readOnly = ro;
    open = true;
    path = filePath;
    return true;
}

// --- A blank workbook ----------------------------------------------------------------------

void WorkbookData::makeBlank()
{
    reset();
    // The fixed texts below are known to parse, so their parse errors are not checked.
    auto load = [](pugi::xml_document &doc, const char *text) {
        std::string s(text);
        QString e;
        ParseXml(doc, s.data(), s.size(), &e);
    };
    load(contentTypesDoc,
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
         "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
         "</Types>");
    load(workbookDoc,
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<bookViews><workbookView/></bookViews>"
         "<sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
         "</workbook>");
    load(workbookRelsDoc,
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
         "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "</Relationships>");
    load(sheet.doc,
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
         "<dimension ref=\"A1\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/>"
         "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/><sheetData/>"
         "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
         "footer=\"0.3\"/></worksheet>");
    // With no package open, saving generates the package relationships. With no styles or strings
    // part named, it writes them under the workbook's folder.
    workbookPart = "xl/workbook.xml";
    workbookRelsPart = "xl/_rels/workbook.xml.rels";
    sheet.partPath = "xl/worksheets/sheet1.xml";
    sheet.name = QStringLiteral("Лист1");
    sheetNames = QStringList{sheet.name};
    styles.makeDefault();
    open = true;
}

// --- Saving --------------------------------------------------------------------------------

namespace {

// The schema order of worksheet children, used so that EnsureChild inserts a missing element where
// readers expect it.
const char *const kSheetOrder[] = {
    "sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData", "sheetCalcPr",
    "sheetProtection", "protectedRanges", "scenarios", "autoFilter", "sortState",
    "dataConsolidate", "customSheetViews", "mergeCells", "phoneticPr", "conditionalFormatting",
    "dataValidations", "hyperlinks", "printOptions", "pageMargins", "pageSetup", "headerFooter",
    "rowBreaks", "colBreaks", "customProperties", "cellWatches", "ignoredErrors", "smartTags",
    "drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture", "oleObjects",
    "controls", "webPublishItems", "tableParts", "extLst"};

// The same ordering for the children of the workbook element.
const char *const kWorkbookOrder[] = {
    "fileVersion", "fileSharing", "workbookPr", "workbookProtection", "bookViews", "sheets",
    "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize",
    "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing",
    "fileRecoveryPr", "webPublishObjects", "extLst"};

template <std::size_t N>
int OrderOf(const char *const (&order)[N], std::string_view name)
{
    // Unknown names get N, which sorts after every known name.
    for (std::size_t i = 0; i < N; ++i)
        if (name == order[i])
            return int(i);
    return int(N);
}

// The child `name` of root, created at its place in the schema order when missing.
template <std::size_t N>
pugi::xml_node EnsureChild(pugi::xml_node root, const char *name, const char *const (&order)[N])
{
    if (auto c = Child(root, name))
        return c;
    const int mine = OrderOf(order, name);
    const std::string full = Prefix(root) + name;
    // The new element goes before the first child that belongs later, an unknown one included. For
    // example, mergeCells (14) added to sheetData (5) and pageMargins (20) lands before
    // pageMargins. Only when no later child exists is it appended at the end.
    for (auto c : root.children()) {
        if (c.type() == pugi::node_element && OrderOf(order, LocalName(c)) > mine)
            return root.insert_child_before(full.c_str(), c);
    }
    return root.append_child(full.c_str());
}

// Creates the attribute when missing, or overwrites the value in place, so the attribute keeps its
// position.
void SetAttr(pugi::xml_node node, const char *name, const std::string &value)
{
    auto a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value.c_str());
}

std::string FormatDouble(double v)
{
    std::string s;
    AppendDouble(s, v);
    return s;
}

// Streams the rows of the sheet into the package while it is written.
class SheetStream
{
public:
    // libzip pulls the sheet through Callback while zip_close runs, so the stream must outlive
    // zip_close. The sheet data it refers to must not change meanwhile. Phases run 0 head, 1 rows,
    // 2 tail, 3 done.
    SheetStream(const SheetData &s, std::string head, std::string tail, std::string prefix)
        : s(s), head(std::move(head)), tail(std::move(tail)), p(std::move(prefix))
    {
        zip_error_init(&error);
    }
    ~SheetStream() { zip_error_fini(&error); }

    static zip_int64_t Callback(void *ud, void *data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto *self = static_cast<SheetStream *>(ud);
        switch (cmd) {
        // Opening resets everything, so if libzip opens the source again it gets the same bytes
        // from the start.
        case ZIP_SOURCE_OPEN:
            self->phase = 0;
            self->row = 0;
            self->buf.clear();
            self->pos = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return self->read(static_cast<char *>(data), len);
        case ZIP_SOURCE_CLOSE:
            return 0;
        // Only a modification time is reported and no size, so libzip takes the data as having
        // unknown length and compresses it as it arrives.
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->mtime = std::time(nullptr);
            st->valid |= ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error, data, len);
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            // Commands not in the supported set fail with "operation not supported", and libzip
            // reads that back through ZIP_SOURCE_ERROR.
            zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

private:
    zip_int64_t read(char *out, zip_uint64_t len)
    {
        zip_uint64_t done = 0;
        while (done < len) {
            if (pos == buf.size()) {
                buf.clear();
                pos = 0;
                if (!produce())
                    break;
            }
            const std::size_t n = std::min<std::size_t>(buf.size() - pos, std::size_t(len - done));
            std::memcpy(out + done, buf.data() + pos, n);
            pos += n;
            done += n;
        }
        return zip_int64_t(done);
    }

    // Appends the next piece; false when everything was written.
    bool produce()
    {
        // Each call leaves one piece in buf. The rows phase stops after about 256 KiB, so memory
        // stays bounded whatever the size of the sheet. A batch that writes nothing is still true,
        // and read simply calls again.
        switch (phase) {
        case 0:
            buf = head;
            phase = 1;
            return true;
        case 1:
            // A step a row: a large sheet takes seconds to pack, and its progress moves on.
            while ((row = s.rows.nextStored(row)) < s.rows.size() && buf.size() < (256u << 10)) {
                ProgressStep();
                writeRow(int(row + 1), s.rows.at(row)), ++row;
            }
            if (row >= s.rows.size())
                phase = 2;
            return true;
        case 2:
            buf = tail;
            phase = 3;
            return true;
        default:
            return false;
        }
    }

    void openV()
    {
        buf += '<';
        buf += p;
        buf += "v>";
    }
    void closeV()
    {
        buf += "</";
        buf += p;
        buf += "v>";
    }

    void writeRow(int r, const Row &row)
    {
        bool anyCell = false;
        for (const Cell &c : row.cells)
            if (c.type != CtBlank || c.style != 0 || c.formula >= 0) {
                anyCell = true;
                break;
            }
        const bool attrs =
            (row.flags & (RowCustomHeight | RowCustomFormat | RowHidden)) || row.extra >= 0;
        if (!anyCell && !attrs)
            return;
        buf += '<';
        buf += p;
        buf += "row r=\"";
        AppendNumber(buf, r);
        buf += '"';
        // The row style is written only together with customFormat, since without it a reader
        // would not apply it.
        if (row.style && (row.flags & RowCustomFormat)) {
            buf += " s=\"";
            AppendNumber(buf, row.style);
            buf += "\" customFormat=\"1\"";
        }
        if (row.flags & RowCustomHeight) {
            buf += " ht=\"";
            AppendDouble(buf, row.ht);
            buf += "\" customHeight=\"1\"";
        }
        if (row.flags & RowHidden)
            buf += " hidden=\"1\"";
        if (row.extra >= 0)
            buf += s.rowExtras[std::size_t(row.extra)];
        // A row that only carries attributes is written self-closing, e.g. `<row r="7"
        // hidden="1"/>`.
        if (!anyCell) {
            buf += "/>";
            return;
        }
        buf += '>';
        for (const Cell &c : row.cells) {
            if (c.type == CtBlank && c.style == 0 && c.formula < 0)
                continue;
            buf += '<';
            buf += p;
            buf += "c r=\"";
            AppendCellRef(buf, r, c.col);
            buf += '"';
            if (c.style) {
                buf += " s=\"";
                AppendNumber(buf, c.style);
                buf += '"';
            }
            switch (c.type) {
            case CtString: buf += " t=\"s\""; break;
            case CtBool: buf += " t=\"b\""; break;
            case CtError: buf += " t=\"e\""; break;
            case CtFormulaText: buf += " t=\"str\""; break;
            default: break;
            }
            // A styled cell without a value or formula is written self-closing, such as `<c r="B2"
            // s="3"/>`. A formula cell without a cached value gets its f and no v.
            if (c.type == CtBlank && c.formula < 0) {
                buf += "/>";
                continue;
            }
            buf += '>';
            if (c.formula >= 0) {
                const Formula &f = s.formulas[std::size_t(c.formula)];
                buf += '<';
                buf += p;
                buf += 'f';
                if (!f.attrs.empty()) {
                    buf += ' ';
                    buf += f.attrs;
                }
                buf += '>';
                AppendEscaped(buf, f.text);
                buf += "</";
                buf += p;
                buf += "f>";
            }
            switch (c.type) {
            case CtNumber:
                openV();
                AppendDouble(buf, c.num);
                closeV();
                break;
            case CtString:
                openV();
                AppendNumber(buf, c.idx);
                closeV();
                break;
            case CtBool:
                openV();
                buf += c.num != 0 ? '1' : '0';
                closeV();
                break;
            case CtError:
            case CtFormulaText:
                openV();
                // Error codes and formula texts are indexes into the sheet's own text list, not
                // into the table of strings.
                AppendEscaped(buf, s.texts[c.idx]);
                closeV();
                break;
            default:
                break;
            }
            buf += "</";
            buf += p;
            buf += "c>";
        }
        buf += "</";
        buf += p;
        buf += "row>";
    }

    const SheetData &s;
    std::string head, tail;
    // p is added in front of every element name written, so the rows match the prefix of the
    // worksheet they are spliced into.
    std::string p; // the sheet's namespace prefix, "x:" or ""
    zip_error_t error;
    int phase = 0;
    std::size_t row = 0;
    std::string buf;
    std::size_t pos = 0;
};

// Prepares the sheet part around its cells; returns the text before and after the cells.
void SheetHeadTail(SheetData &s, std::string *head, std::string *tail)
{
    pugi::xml_node root = FirstElement(s.doc);
    // The used area.
    int minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;
    // The used area covers only cells that writeRow would write. For example, cells at B2 and D5
    // give "B2:D5", and a sheet without such cells is saved as "A1".
    s.rows.forEach([&](std::size_t i, const Row &row) {
        for (const Cell &c : row.cells) {
            if (c.type == CtBlank && c.style == 0 && c.formula < 0)
                continue;
            const int r = int(i + 1);
            if (!minRow)
                minRow = r;
            maxRow = r;
            minCol = minCol ? std::min(minCol, c.col) : c.col;
            maxCol = std::max(maxCol, c.col);
        }
    });
    const std::string dim = minRow ? CellRange(minRow, minCol, maxRow, maxCol).a1().toStdString()
                                   : std::string("A1");
    SetAttr(EnsureChild(root, "dimension", kSheetOrder), "ref", dim);

    // View: the selection and the first row shown.
    if (s.viewChanged) {
        pugi::xml_node views = EnsureChild(root, "sheetViews", kSheetOrder);
        pugi::xml_node view = Child(views, "sheetView");
        if (!view) {
            view = views.append_child((Prefix(root) + "sheetView").c_str());
            SetAttr(view, "workbookViewId", "0");
        }
        pugi::xml_node pane = Child(view, "pane");
        if (!pane) {
            std::string top = "A" + std::to_string(s.topRow);
            if (s.topRow > 1)
                SetAttr(view, "topLeftCell", top);
            else
                view.remove_attribute("topLeftCell");
        }
        // Every earlier selection is removed and one is written. If a pane names its active pane,
        // the selection is tied to it.
        for (pugi::xml_node sel = Child(view, "selection"); sel; sel = Child(view, "selection"))
            view.remove_child(sel);
        pugi::xml_node sel = view.append_child((Prefix(root) + "selection").c_str());
        if (pane && pane.attribute("activePane"))
            SetAttr(sel, "pane", pane.attribute("activePane").value());
        const CellRange &r = s.selection;
        SetAttr(sel, "activeCell", CellAddress(r.row1, r.col1).toStdString());
        SetAttr(sel, "sqref", r.a1().toStdString());
    }

    // Columns.
    if (pugi::xml_node cols = Child(root, "cols"))
        root.remove_child(cols);
    // The element is built as text so the raw extra attributes can be included. It is parsed in a
    // scratch document with the main namespace, then each col is copied in and renamed with the
    // sheet's prefix.
    if (!s.cols.empty()) {
        // Build the element text ourselves: the spans carry raw attributes.
        std::string text = "<cols xmlns=\"";
        text += kNsMain;
        text += "\">";
        for (const ColSpan &c : s.cols) {
            text += "<col min=\"" + std::to_string(c.min) + "\" max=\"" + std::to_string(c.max)
                    + '"';
            if (c.flags & ColHasWidth)
                text += " width=\"" + FormatDouble(c.width) + '"';
            if (c.style)
                text += " style=\"" + std::to_string(c.style) + '"';
            if (c.flags & ColHidden)
                text += " hidden=\"1\"";
            if (c.flags & ColBestFit)
                text += " bestFit=\"1\"";
            if (c.flags & ColCustomWidth)
                text += " customWidth=\"1\"";
            if (c.outline)
                text += " outlineLevel=\"" + std::to_string(c.outline) + '"';
            if (c.flags & ColCollapsed)
                text += " collapsed=\"1\"";
            text += c.extra;
            text += "/>";
        }
        text += "</cols>";
        pugi::xml_document tmp;
        tmp.load_buffer(text.data(), text.size());
        pugi::xml_node made = EnsureChild(root, "cols", kSheetOrder);
        for (auto col : tmp.first_child().children()) {
            auto n = made.append_copy(col);
            n.set_name((Prefix(root) + "col").c_str());
        }
    }

    // Merged ranges.
    if (pugi::xml_node m = Child(root, "mergeCells"))
        root.remove_child(m);
    // Merges are rebuilt from the program's list, with count matching the number of mergeCell
    // children.
    if (!s.merges.empty()) {
        pugi::xml_node m = EnsureChild(root, "mergeCells", kSheetOrder);
        SetAttr(m, "count", std::to_string(s.merges.size()));
        for (const CellRange &r : s.merges)
            SetAttr(m.append_child((Prefix(root) + "mergeCell").c_str()), "ref",
                    r.a1().toStdString());
    }

    // The rows never live in the tree, so sheetData is empty here. Renamed to a marker, it
    // serializes as a self-closing marker element. The text before the marker, plus an open tag,
    // becomes head; a close tag plus the text after it becomes tail. The real name, prefix
    // included, is restored on the tree.
    pugi::xml_node data = EnsureChild(root, "sheetData", kSheetOrder);
    const std::string dataName = data.name();
    data.set_name("abitoriumSheetDataMark");
    StringWriter w;
    s.doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    data.set_name(dataName.c_str());
    const std::string mark = "<abitoriumSheetDataMark/>";
    const auto at = w.out.find(mark);
    *head = w.out.substr(0, at) + '<' + dataName + '>';
    *tail = "</" + dataName + '>' + w.out.substr(at + mark.size());
}

// Opens the file, or the folder with O_DIRECTORY, read-only, and flushes it to disk. The result is
// false if either opening or flushing fails.
bool FsyncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool WorkbookData::saveXlsx(const QString &target)
{
    const QFileInfo info(target);
    const QString label = FileLabel(target);
    const QString dir = info.absolutePath();
    if (!QFileInfo(dir).isDir())
        return fail(1004, QStringLiteral("Не удалось сохранить книгу %1: папка «%2» не найдена.")
                              .arg(label, QDir::toNativeSeparators(dir)));
    if (info.isDir())
        return fail(1004, QStringLiteral("Не удалось сохранить книгу %1: под этим именем "
                                         "находится папка.")
                              .arg(label));
    // The rename below would put the workbook in place of a device or a pipe.
    if (info.exists() && !info.isFile())
        return fail(1004, QStringLiteral("Не удалось сохранить книгу %1: под этим именем "
                                         "находится не обычный файл.")
                              .arg(label));

    // Parts to drop: the calculation chain (rebuilt by the program) and macros (not allowed
    // in .xlsx); the main part becomes a workbook even when it came from a template.
    std::vector<std::string> &dropped = droppedParts;
    pugi::xml_node relsRoot = FirstElement(workbookRelsDoc);
    bool hasStylesRel = false, hasStringsRel = false;
    // The next sibling is taken before any removal, so the walk goes on. The calculation chain and
    // macro relationships are removed and their resolved parts recorded. Existing styles and
    // strings relationships are noted, so new ones are added only when absent.
    for (pugi::xml_node r = relsRoot.first_child(); r;) {
        pugi::xml_node next = r.next_sibling();
        const std::string_view type = r.attribute("Type").value();
        if (EndsWith(type, "/calcChain") || EndsWith(type, "/vbaProject")) {
            dropped.push_back(ResolveTarget(DirOf(workbookPart), r.attribute("Target").value()));
            relsRoot.remove_child(r);
        } else if (EndsWith(type, "/styles")) {
            hasStylesRel = true;
        } else if (EndsWith(type, "/sharedStrings")) {
            hasStringsRel = true;
        }
        r = next;
    }
    // Tries "rIdAbt1", "rIdAbt2" and so on, and returns the first id no relationship uses. Each
    // try scans every relationship.
    auto freeRelId = [&]() {
        for (int i = 1;; ++i) {
            const std::string id = "rIdAbt" + std::to_string(i);
            bool used = false;
            for (auto r : relsRoot.children())
                if (id == r.attribute("Id").value())
                    used = true;
            if (!used)
                return id;
        }
    };
    const std::string wbDir = DirOf(workbookPart);
    // Parts in the workbook's folder get a relative target, e.g. "xl/styles.xml" from "xl/" gives
    // "styles.xml". Others get a root path such as "/other/styles.xml".
    auto relativeToWb = [&](const std::string &part) {
        return part.compare(0, wbDir.size(), wbDir) == 0 ? part.substr(wbDir.size()) : "/" + part;
    };
    // A styles part is always written, at the default place when the workbook had none.
    if (stylesPart.empty()) {
        stylesPart = wbDir + "styles.xml";
    }
    if (!hasStylesRel) {
        auto r = relsRoot.append_child((Prefix(relsRoot) + "Relationship").c_str());
        SetAttr(r, "Id", freeRelId());
        SetAttr(r, "Type", kRelStyles);
        SetAttr(r, "Target", relativeToWb(stylesPart));
    }
    // The table of strings is written when any string exists or the workbook already had the part.
    // The default name is set either way but only used when the table is written.
    const bool writeStrings = strings.size() > 0 || !sharedStringsPart.empty();
    if (sharedStringsPart.empty())
        sharedStringsPart = wbDir + "sharedStrings.xml";
    if (writeStrings && !hasStringsRel) {
        auto r = relsRoot.append_child((Prefix(relsRoot) + "Relationship").c_str());
        SetAttr(r, "Id", freeRelId());
        SetAttr(r, "Type", kRelSharedStrings);
        SetAttr(r, "Target", relativeToWb(sharedStringsPart));
    }

    // Content types.
    pugi::xml_node types = FirstElement(contentTypesDoc);
    // Finds the override for a part by PartName, ignoring case, or appends one. Existing entries
    // keep their position and other attributes.
    auto overrideFor = [&](const std::string &part) {
        for (auto o : types.children())
            if (LocalName(o) == "Override"
                && EqualsNoCase(std::string_view(o.attribute("PartName").value()), "/" + part))
                return o;
        auto o = types.append_child((Prefix(types) + "Override").c_str());
        SetAttr(o, "PartName", "/" + part);
        return o;
    };
    // Overrides of the dropped parts are removed, so no content type points at a part that is not
    // saved.
    for (pugi::xml_node o = types.first_child(); o;) {
        pugi::xml_node next = o.next_sibling();
        std::string_view name = o.attribute("PartName").value();
        for (const auto &d : dropped)
            if (EqualsNoCase(name, "/" + d))
                types.remove_child(o);
        o = next;
    }
    // The content type of all four written parts is set whatever it was. This is what turns a
    // template's main part into a workbook part.
    SetAttr(overrideFor(workbookPart), "ContentType", kCtSheetMain);
    SetAttr(overrideFor(sheet.partPath), "ContentType", kCtWorksheet);
    SetAttr(overrideFor(stylesPart), "ContentType", kCtStyles);
    if (writeStrings)
        SetAttr(overrideFor(sharedStringsPart), "ContentType", kCtSharedStrings);

    // The workbook part: recalculation after rows or columns moved under formulas.
    pugi::xml_node wb = FirstElement(workbookDoc);
    // Forces the workbook to recalculate on load, since formulas whose rows or columns moved keep
    // only stale cached results.
    if (sheet.structureChanged && sheet.hasFormulas)
        SetAttr(EnsureChild(wb, "calcPr", kWorkbookOrder), "fullCalcOnLoad", "1");
    // A definedNames element with no names left is removed rather than saved empty.
    if (pugi::xml_node names = Child(wb, "definedNames"); names && !FirstElement(names))
        wb.remove_child(names);

    // Generated parts.
    std::vector<std::pair<std::string, std::string>> generated;
    // The first entry is the content types, which is added to the archive first. The package
    // relationships are generated only for a blank workbook; an opened one copies its own.
    generated.emplace_back("[Content_Types].xml", Serialize(contentTypesDoc));
    if (!package)
        generated.emplace_back(
            "_rels/.rels",
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                        "<Relationships xmlns=\"")
                + kNsPkgRel + "\"><Relationship Id=\"rId1\" Type=\"" + kRelOfficeDocument
                + "\" Target=\"" + workbookPart + "\"/></Relationships>");
    generated.emplace_back(workbookPart, Serialize(workbookDoc));
    generated.emplace_back(workbookRelsPart, Serialize(workbookRelsDoc));
    styles.explicitDateFormats();
    generated.emplace_back(stylesPart, styles.toXml());
    if (writeStrings) {
        // The number of string cells is counted and handed to toXml, with the table's size as a
        // floor.
        std::size_t refs = 0;
        sheet.rows.forEach([&](std::size_t, const Row &r) {
            for (const Cell &c : r.cells)
                refs += c.type == CtString;
        });
        generated.emplace_back(sharedStringsPart, strings.toXml(std::max(refs, strings.size())));
    }
    std::string head, tail;
    // The head and tail are taken now, after the workbook-level changes above and after the
    // sheet's own elements were updated in its tree.
    SheetHeadTail(sheet, &head, &tail);
    SheetStream stream(sheet, std::move(head), std::move(tail),
                       Prefix(FirstElement(sheet.doc)));

    // Write beside the target, then move into place.
    const QString tmp = QDir(dir).filePath(
        QStringLiteral(".%1.%2.tmp")
            .arg(info.fileName())
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    int zerr = 0;
    zip *out = zip_open(QFile::encodeName(tmp).constData(), ZIP_CREATE | ZIP_EXCL, &zerr);
    if (!out) {
        zip_error_t e;
        zip_error_init_with_code(&e, zerr);
        const QString why = ZipReason(&e, dir);
        zip_error_fini(&e);
        return fail(1004, QStringLiteral("Не удалось сохранить книгу %1: %2.").arg(label, why));
    }
    bool ok = true;
    QString why;
    // The generated parts and the sheet are compared ignoring case, so the package's own copies of
    // them are skipped when the rest is copied.
    auto isGenerated = [&](std::string_view name) {
        for (const auto &g : generated)
            if (EqualsNoCase(g.first, name))
                return true;
        return EqualsNoCase(sheet.partPath, name);
    };
    auto addBuffer = [&](const std::string &name, const std::string &bytes) {
        // The buffer source reads the bytes in place. The strings live in generated until the
        // function returns, which is after zip_close has written them.
        zip_source_t *src = zip_source_buffer(out, bytes.data(), bytes.size(), 0);
        const zip_int64_t idx = src ? zip_file_add(out, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (idx < 0) {
            if (src)
                zip_source_free(src);
            why = ZipReason(zip_get_error(out), dir);
            return false;
        }
        // The fastest level, as the sheet's: a large printout's shared texts take seconds at
        // the library's default and are saved a fifth smaller at most.
        zip_set_file_compression(out, zip_uint64_t(idx), ZIP_CM_DEFLATE, 1);
        return true;
    };
    // [Content_Types].xml goes first, as readers expect.
    ok = addBuffer(generated.front().first, generated.front().second);
    for (std::size_t i = 1; ok && i < generated.size(); ++i)
        ok = addBuffer(generated[i].first, generated[i].second);
    if (ok) {
        // The sheet is added as a function source, so its rows are produced only when zip_close
        // writes the archive.
        zip_source_t *src = zip_source_function(out, &SheetStream::Callback, &stream);
        const zip_int64_t idx = src ? zip_file_add(out, sheet.partPath.c_str(), src,
                                                   ZIP_FL_ENC_UTF_8)
                                    : -1;
        if (idx < 0) {
            if (src)
                zip_source_free(src);
            why = ZipReason(zip_get_error(out), dir);
            ok = false;
        } else {
            zip_set_file_compression(out, zip_uint64_t(idx), ZIP_CM_DEFLATE, 1);
        }
    }
    if (ok && package) {
        const zip_int64_t n = zip_get_num_entries(package, 0);
        // Every other entry of the opened package is copied: folder entries, generated parts and
        // dropped parts are skipped. Names are passed as stored, raw, with the entry's flags left
        // at 0.
        for (zip_int64_t i = 0; ok && i < n; ++i) {
            const char *name = zip_get_name(package, zip_uint64_t(i), ZIP_FL_ENC_RAW);
            if (!name || EndsWith(name, "/") || isGenerated(name))
                continue;
            bool drop = false;
            for (const auto &d : dropped)
                drop = drop || EqualsNoCase(d, name);
            if (drop)
                continue;
            zip_source_t *src = zip_source_zip(out, package, zip_uint64_t(i), 0, 0, -1);
            if (!src || zip_file_add(out, name, src, 0) < 0) {
                if (src)
                    zip_source_free(src);
                why = ZipReason(zip_get_error(out), dir);
                ok = false;
            }
        }
    }
    // The archive is written here: the sheet stream is pulled and the copied entries are read. On
    // failure the half-written archive is discarded and the temporary file removed, so the target
    // is never touched.
    if (ok && zip_close(out) != 0) {
        why = ZipReason(zip_get_error(out), dir);
        ok = false;
    }
    if (!ok) {
        zip_discard(out);
        QFile::remove(tmp);
        return fail(1004, QStringLiteral("Не удалось сохранить книгу %1: %2.").arg(label, why));
    }
    // Printouts hold personal data: readable by the owner only, or as the file replaced was.
    struct stat old;
    // The permission bits of the file being replaced carry over to the new one. A new file gets
    // 0600.
    const bool replacing = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    ::chmod(QFile::encodeName(tmp).constData(), replacing ? (old.st_mode & 07777) : 0600);
    // The new file's data is flushed before the rename, so the name never points at a file whose
    // content is not yet on disk. The folder is flushed after, so the rename itself persists.
    FsyncPath(tmp, false);
    // If the rename fails, the target stays as it was, and the temporary file is removed.
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0) {
        why = SystemReason(errno, dir);
        QFile::remove(tmp);
        return fail(1004, QStringLiteral("Не удалось сохранить книгу %1: %2.").arg(label, why));
    }
    FsyncPath(dir, true);
    return true;
}

} // namespace wbk

namespace wbk {

// Lets other files insert a worksheet child at its schema place, using the same ordering as
// saving.
pugi::xml_node EnsureSheetChild(pugi::xml_node root, const char *name)
{
    return EnsureChild(root, name, kSheetOrder);
}

// The same for children of the workbook element.
pugi::xml_node EnsureWorkbookChild(pugi::xml_node root, const char *name)
{
    return EnsureChild(root, name, kWorkbookOrder);
}

} // namespace wbk
