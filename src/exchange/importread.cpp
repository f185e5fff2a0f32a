#include "exchange/importread.h"

#include "base/textvalues.h"
#include "platform/workbook.h"
#include "shell/sortkeys.h"

#include <QFile>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include <sys/resource.h>

// --- The compact table ------------------------------------------------------------------

namespace {

// A length below this takes one character before its text, a longer one two.
constexpr quint32 ShortLength = 0x8000;

} // namespace

ImportTable::ImportTable(const std::vector<int> &sourceColumns)
{
    m_slot.reserve(sourceColumns.size());
    for (int c : sourceColumns)
        m_slot.push_back(c > 0 ? m_stored++ : -1);
}

QStringView ImportTable::cell(std::size_t row, int column) const
{
    if (row >= size() || !hasTexts(column))
        return {};
    const QChar *p = m_text.constData() + m_at[row];
    quint32 length = 0;
    for (int slot = 0;; ++slot) {
        length = p->unicode();
        ++p;
        if (length >= ShortLength) {
            length = ((length - ShortLength) << 16) | p->unicode();
            ++p;
        }
        if (slot == m_slot[std::size_t(column)])
            break;
        p += length;
    }
    return QStringView(p, qsizetype(length));
}

void ImportTable::rowInto(std::size_t row, ImportRow &out) const
{
    // The texts go into the strings the row already holds: a run over many rows allocates
    // for the first of them only.
    const int columns = columnCount();
    if (out.cells.size() != columns)
        out.cells.resize(columns);
    QVarLengthArray<QStringView, 32> stored(m_stored);
    const QChar *p = m_text.constData() + m_at[row];
    for (QStringView &v : stored) {
        quint32 length = p->unicode();
        ++p;
        if (length >= ShortLength) {
            length = ((length - ShortLength) << 16) | p->unicode();
            ++p;
        }
        v = QStringView(p, qsizetype(length));
        p += length;
    }
    for (int c = 0; c < columns; ++c) {
        const int slot = m_slot[std::size_t(c)];
        const QStringView v = slot >= 0 ? stored[slot] : QStringView();
        QString &t = out.cells[c];
        t.resize(v.size());
        std::copy(v.begin(), v.end(), t.begin());
    }
    out.sheetRow = m_sheetRow[row];
    out.cutCells = m_cut[row];
}

ImportRow ImportTable::operator[](std::size_t row) const
{
    ImportRow out;
    rowInto(row, out);
    return out;
}

void ImportTable::append(const QString *texts, int sheetRow, quint32 cutCells)
{
    // A row's place is kept in 32 bits: a list that would outgrow them is too large to hold.
    qint64 chars = 0;
    for (std::size_t c = 0; c < m_slot.size(); ++c)
        if (m_slot[c] >= 0)
            chars += texts[c].size() + 2;
    if (qint64(m_text.size()) + chars > qint64(std::numeric_limits<quint32>::max()))
        throw std::length_error("import list too large");
    m_at.push_back(quint32(m_text.size()));
    for (std::size_t c = 0; c < m_slot.size(); ++c) {
        if (m_slot[c] < 0)
            continue;
        const QString &t = texts[c];
        const quint32 length = quint32(t.size());
        if (length < ShortLength) {
            m_text.append(QChar(char16_t(length)));
        } else {
            m_text.append(QChar(char16_t(ShortLength + (length >> 16))));
            m_text.append(QChar(char16_t(length & 0xFFFF)));
        }
        m_text.append(t);
    }
    m_sheetRow.push_back(sheetRow);
    m_cut.push_back(cutCells);
}

void ImportTable::keep(const std::vector<bool> &keep)
{
    std::size_t to = 0;
    for (std::size_t from = 0; from < size(); ++from) {
        if (from >= keep.size() || !keep[from])
            continue;
        m_at[to] = m_at[from];
        m_sheetRow[to] = m_sheetRow[from];
        m_cut[to] = m_cut[from];
        ++to;
    }
    m_at.resize(to);
    m_sheetRow.resize(to);
    m_cut.resize(to);
    // The texts of the rows let go stay in the buffer until the list is read again: moving
    // the rest would cost more than the room it gives back.
}

void ImportTable::reorder(const std::vector<int> &order)
{
    if (order.size() != size())
        return;
    std::vector<quint32> at(size());
    std::vector<int> sheetRow(size());
    std::vector<quint32> cut(size());
    for (std::size_t to = 0; to < order.size(); ++to) {
        const std::size_t from = std::size_t(order[to]);
        at[to] = m_at[from];
        sheetRow[to] = m_sheetRow[from];
        cut[to] = m_cut[from];
    }
    m_at.swap(at);
    m_sheetRow.swap(sheetRow);
    m_cut.swap(cut);
}

std::vector<int> ImportTable::sortedBy(int column, bool descending) const
{
    const SortKeyMaker maker(SortKind::Text, descending);
    std::vector<QString> keys;
    keys.reserve(size());
    for (std::size_t r = 0; r < size(); ++r) {
        const std::optional<QString> key = maker.key(cell(r, column).toString(), false);
        keys.push_back(key ? *key : QString());
    }
    return SortOrder(keys, descending);
}

void ImportTable::reserve(std::size_t rows, qint64 chars)
{
    m_at.reserve(rows);
    m_sheetRow.reserve(rows);
    m_cut.reserve(rows);
    m_text.reserve(qsizetype(std::min<qint64>(chars, std::numeric_limits<int>::max() / 2)));
}

void ImportTable::squeeze()
{
    m_text.squeeze();
    m_at.shrink_to_fit();
    m_sheetRow.shrink_to_fit();
    m_cut.shrink_to_fit();
}

qint64 ImportTable::bytes() const
{
    return qint64(m_text.capacity()) * 2 + qint64(m_at.capacity()) * 4 + qint64(m_sheetRow.capacity()) * 4
           + qint64(m_cut.capacity()) * 4;
}

// --- Memory ------------------------------------------------------------------------------

namespace {

qint64 &roomOverride()
{
    static qint64 room = -1;
    return room;
}

// A figure of /proc in KiB, as bytes; -1 when it is not there.
qint64 procKiB(const char *file, const QByteArray &key)
{
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

QString megabytes(qint64 bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); }

} // namespace

void SetImportMemoryRoom(qint64 bytes) { roomOverride() = bytes; }

qint64 ImportMemoryRoom()
{
    if (roomOverride() >= 0)
        return roomOverride();
    qint64 room = procKiB("/proc/meminfo", "MemAvailable:");
    if (room < 0)
        room = std::numeric_limits<qint64>::max();
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        // The threads that paint the list and serve the window take address space of their
        // own (a stack and an arena of the allocator each): without it the window would hang.
        constexpr qint64 ForThreads = 256LL << 20;
        const qint64 mapped = std::max<qint64>(0, procKiB("/proc/self/status", "VmSize:"));
        room = std::min(room, std::max<qint64>(0, qint64(limit.rlim_cur) - mapped - ForThreads));
    }
    return room;
}

// --- Reading -----------------------------------------------------------------------------

namespace {

bool readSheet(const Worksheet &sheet, const ImportKindDef &def, const std::vector<ImportFieldInfo> &fields,
               ImportSheet *out, WorkbookError *error)
{
    *out = ImportSheet();
    const int columns = int(def.columns.size());
    out->sourceColumns.assign(std::size_t(columns), 0);
    out->blank = sheet.NextValueRow(0) == 0;

    QHash<QString, std::vector<int>> byCaption; // a caption may serve several definitions
    for (int i = 0; i < columns; ++i)
        byCaption[def.columns[std::size_t(i)].caption].push_back(i);

    // Only rows and cells that hold something are read: a stray cell far down or far right
    // neither makes a million rows of the list nor a million cells to look at.
    QString text;
    for (int r = sheet.NextValueRow(0); r > 0 && out->headerRow == 0; r = sheet.NextValueRow(r))
        for (int c : sheet.ValueColumns(r)) {
            if (!sheet.Text(r, c, &text, error))
                return false;
            const auto it = byCaption.constFind(TrimBlanks(text));
            if (it == byCaption.constEnd())
                continue;
            for (int i : *it)
                out->sourceColumns[std::size_t(i)] = c; // the rightmost wins
            out->headerRow = r;
        }
    out->rows = ImportTable(out->sourceColumns);

    std::vector<QString> texts(static_cast<std::size_t>(columns));
    auto readRow = [&](int r, quint32 *cut, bool *any) {
        *cut = 0;
        *any = false;
        for (int i = 0; i < columns; ++i) {
            QString &t = texts[std::size_t(i)];
            t.clear();
            const int c = out->sourceColumns[std::size_t(i)];
            if (c <= 0)
                continue;
            if (!sheet.Text(r, c, &t, error))
                return false;
            t = StripControlChars(t); // a NUL read from "_x0000_" is no surname
            const ImportFieldInfo &f = fields[std::size_t(i)];
            if (f.isText() && f.size > 0 && t.size() > f.size) {
                t.truncate(f.size);
                *cut |= 1u << i;
            }
            *any = *any || !TrimBlanks(t).isEmpty();
        }
        return true;
    };

    // What the list will take is judged before it is read, from the rows below the header
    // and the texts of the first of them: a sheet too large is said to be so, not read until
    // the memory runs out.
    qint64 rows = 0, sampled = 0, sampledChars = 0;
    for (int r = sheet.NextValueRow(out->headerRow); r > 0; r = sheet.NextValueRow(r)) {
        if (sampled < 256) {
            quint32 cut;
            bool any;
            if (!readRow(r, &cut, &any))
                return false;
            for (const QString &t : texts)
                sampledChars += t.size();
            ++sampled;
        }
        ++rows;
    }
    int stored = 0;
    for (int c : out->sourceColumns)
        stored += c > 0;
    const qint64 charsPerRow = stored + (sampled > 0 ? (sampledChars + sampled - 1) / sampled : 0);
    const qint64 needed = rows * (charsPerRow * 2 + 12);
    // The list keeps its rows while the check judges them and a sort orders them, which take
    // about as much again.
    const qint64 room = ImportMemoryRoom();
    if (needed * 2 > room) {
        if (error) {
            error->number = 7;
            error->description = QStringLiteral("Лист «%1» слишком велик для окна импорта: его %2 строк займут около "
                                                "%3 МБ памяти, а свободно около %4 МБ. Разделите книгу на несколько "
                                                "книг поменьше и загрузите их по очереди.")
                                     .arg(sheet.Name())
                                     .arg(rows)
                                     .arg(megabytes(needed * 2), megabytes(room));
        }
        return false;
    }
    out->rows.reserve(std::size_t(rows), charsPerRow * rows + charsPerRow * rows / 8);

    for (int r = sheet.NextValueRow(out->headerRow); r > 0; r = sheet.NextValueRow(r)) {
        quint32 cut;
        bool any;
        if (!readRow(r, &cut, &any))
            return false;
        if (any)
            out->rows.append(texts.data(), r, cut);
    }
    out->rows.squeeze();
    return true;
}

} // namespace

bool ImportReadSheet(const Worksheet &sheet, const ImportKindDef &def,
                     const std::vector<ImportFieldInfo> &fields, ImportSheet *out,
                     WorkbookError *error)
{
    try {
        return readSheet(sheet, def, fields, out, error);
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    *out = ImportSheet();
    if (error) {
        error->number = 7;
        error->description = QStringLiteral("Лист «%1» слишком велик для окна импорта: не хватает памяти. Разделите "
                                            "книгу на несколько книг поменьше и загрузите их по очереди.")
                                 .arg(sheet.Name());
    }
    return false;
}

bool ImportReadWorkbook(const QString &path, const ImportKindDef &def,
                        const std::vector<ImportFieldInfo> &fields, ImportSheet *out,
                        WorkbookError *error)
{
    Workbook book;
    if (!book.Open(path)) {
        if (error)
            *error = book.LastError();
        return false;
    }
    return ImportReadSheet(book.ActiveSheet(), def, fields, out, error);
}

QString ImportSheetNotes(const ImportKindDef &def, const ImportSheet &sheet)
{
    QStringList notes;
    QStringList all, missing;
    for (std::size_t i = 0; i < def.columns.size(); ++i) {
        const QString caption = QStringLiteral("«%1»").arg(def.columns[i].caption);
        if (!all.contains(caption))
            all << caption;
        if (def.columns[i].flag != ImportOptional && sheet.sourceColumns[i] == 0 && !missing.contains(caption))
            missing << caption;
    }
    if (sheet.blank) {
        notes << QStringLiteral("Лист книги пуст.");
    } else if (sheet.headerRow == 0) {
        notes << QStringLiteral("На листе нет ни одного заголовка столбцов; ожидаются: %1.")
                     .arg(all.join(QLatin1String(", ")));
    } else if (!missing.isEmpty()) {
        notes << QStringLiteral("На листе нет обязательных столбцов: %1 — без них ни одна строка "
                                "не будет добавлена.")
                     .arg(missing.join(QLatin1String(", ")));
    }
    int cut = 0;
    for (std::size_t r = 0; r < sheet.rows.size(); ++r)
        for (quint32 m = sheet.rows.cutCells(r); m; m &= m - 1)
            ++cut;
    if (cut > 0)
        notes << QStringLiteral("Тексты длиннее своих полей обрезаны: %1.").arg(cut);
    return notes.join(QLatin1Char(' '));
}
