#include "db/journalstamp.h"

#include <QFile>

#include <sqlite3.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Right after the journal header's 28 bytes, which SQLite pads with zeros to a sector (512
// bytes at least) and never reads back.
constexpr int StampAt = 28;
constexpr char Tag[8] = {'A', 'B', 'T', 'J', 'S', 'T', 'M', 'P'};
constexpr int HeaderBytes = 100;
constexpr int StampEnd = StampAt + int(sizeof Tag) + HeaderBytes;
const unsigned char JournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

// What this layer knows of an open file: the methods of SQLite's own layer under ours, and
// for a database its name, for a journal its database's name.
struct OpenFile
{
    const sqlite3_io_methods *real = nullptr;
    bool main = false;
    std::string database;
};

std::mutex g_guard;
std::map<const sqlite3_io_methods *, std::unique_ptr<sqlite3_io_methods>> g_methods; // ours, by the real ones
std::map<sqlite3_file *, OpenFile> g_files;
sqlite3_vfs g_vfs;
sqlite3_vfs *g_real = nullptr;

OpenFile fileOf(sqlite3_file *f)
{
    const std::lock_guard lock(g_guard);
    const auto it = g_files.find(f);
    return it == g_files.end() ? OpenFile() : it->second;
}

int stampClose(sqlite3_file *f)
{
    const sqlite3_io_methods *real = fileOf(f).real;
    {
        const std::lock_guard lock(g_guard);
        g_files.erase(f);
    }
    return real ? real->xClose(f) : SQLITE_OK;
}

// The database's header as it stands on disk, read through the database's own open file (a
// file opened and closed beside it would drop the locks SQLite holds on it).
bool databaseHeader(const std::string &database, unsigned char *out)
{
    sqlite3_file *main = nullptr;
    const sqlite3_io_methods *real = nullptr;
    {
        const std::lock_guard lock(g_guard);
        for (const auto &[file, open] : g_files)
            if (open.main && open.database == database) {
                main = file;
                real = open.real;
                break;
            }
    }
    return main && real->xRead(main, out, HeaderBytes, 0) == SQLITE_OK;
}

int stampWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    const OpenFile open = fileOf(f);
    if (!open.real)
        return SQLITE_IOERR_WRITE;
    // A journal's header is written whole at its start (its magic zeroed until the journal is
    // synced, when those few bytes alone are written again).
    if (!open.main && offset == 0 && amount >= StampEnd) {
        unsigned char header[HeaderBytes];
        if (!open.database.empty() && databaseHeader(open.database, header)) {
            std::string stamped(static_cast<const char *>(data), size_t(amount));
            std::memcpy(&stamped[StampAt], Tag, sizeof Tag);
            std::memcpy(&stamped[StampAt + sizeof Tag], header, HeaderBytes);
            return open.real->xWrite(f, stamped.data(), amount, offset);
        }
    }
    return open.real->xWrite(f, data, amount, offset);
}

const sqlite3_io_methods *ours(const sqlite3_io_methods *real)
{
    auto &m = g_methods[real];
    if (!m) {
        m = std::make_unique<sqlite3_io_methods>(*real);
        m->xClose = stampClose;
        m->xWrite = stampWrite;
    }
    return m.get();
}

int stampOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    const int rc = g_real->xOpen(g_real, name, f, flags, outFlags);
    if (rc != SQLITE_OK || !f->pMethods || !name)
        return rc;
    const bool main = flags & SQLITE_OPEN_MAIN_DB;
    const bool journal = flags & SQLITE_OPEN_MAIN_JOURNAL;
    if (!main && !journal)
        return rc;
    OpenFile open;
    open.real = f->pMethods;
    open.main = main;
    open.database = name;
    if (const std::string suffix = "-journal"; journal) {
        const bool named = open.database.size() > suffix.size()
                           && open.database.compare(open.database.size() - suffix.size(), suffix.size(), suffix) == 0;
        open.database = named ? open.database.substr(0, open.database.size() - suffix.size()) : std::string();
    }
    const std::lock_guard lock(g_guard);
    f->pMethods = ours(open.real);
    g_files[f] = open;
    return rc;
}

} // namespace

void DbStampJournals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_real = sqlite3_vfs_find(nullptr);
        if (!g_real)
            return;
        g_vfs = *g_real;
        g_vfs.zName = "abitorium-stamps";
        g_vfs.xOpen = stampOpen;
        sqlite3_vfs_register(&g_vfs, 1);
    });
}

std::optional<QByteArray> JournalStampedHeader(const QString &journal)
{
    QFile j(journal);
    if (!j.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = j.read(StampEnd);
    if (head.size() < StampEnd || !head.startsWith(QByteArrayView(reinterpret_cast<const char *>(JournalMagic), 8))
        || head.mid(StampAt, int(sizeof Tag)) != QByteArrayView(Tag, int(sizeof Tag)))
        return std::nullopt;
    return head.mid(StampAt + int(sizeof Tag), HeaderBytes);
}
