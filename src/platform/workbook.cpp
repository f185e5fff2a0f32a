// The workbook: opening, making from a template and saving; the rest lives in the
// workbook_*.cpp files.

#include "platform/workbook.h"
#include "platform/workbook_data.h"
#include "platform/workbook_xls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wbk {

// The styles start at the default set, as reset() leaves them, so the data is consistent before
// anything is opened.
WorkbookData::WorkbookData() { styles.makeDefault(); }

WorkbookData::~WorkbookData()
{
    // zip_discard frees the package without writing anything back into the file it was read from.
    if (package)
        zip_discard(package);
}

// Returns every field to the state of a fresh object except error. Callers that must keep the
// error save it before the call and restore it afterwards.
void WorkbookData::reset()
{
    if (package)
        zip_discard(package);
    package = nullptr;
    packageBytes.clear();
    workbookPart.clear();
    stylesPart.clear();
    sharedStringsPart.clear();
    workbookRelsPart.clear();
    workbookDoc.reset();
    contentTypesDoc.reset();
    workbookRelsDoc.reset();
    sheetNames.clear();
    droppedParts.clear();
    strings.clear();
    styles.makeDefault();
    sheet.name.clear();
    sheet.partPath.clear();
    sheet.index = 0;
    sheet.doc.reset();
    sheet.rows.clear();
    sheet.extentChanged();
    sheet.cols.clear();
    sheet.merges.clear();
    sheet.mergesChanged();
    sheet.formulas.clear();
    sheet.texts.clear();
    sheet.rowExtras.clear();
    // The column width is in characters and the row height in points, the units ColumnWidth and
    // RowHeight report.
    sheet.defaultColWidth = 8.43;
    sheet.defaultRowHeight = 15;
    sheet.selection = CellRange(1, 1);
    sheet.topRow = 1;
    sheet.viewChanged = false;
    sheet.structureChanged = false;
    sheet.hasFormulas = false;
    sheet.dateOffset = 0;
    path.clear();
    open = false;
    readOnly = false;
    definedNamesChanged = false;
}

// Always returns false, so a failure path can be written as a single return d->fail(...).
bool WorkbookData::fail(int number, const QString &description)
{
    error.number = number;
    error.description = description;
    return false;
}

QString FileLabel(const QString &path)
{
    return QStringLiteral("«%1»").arg(QFileInfo(path).fileName());
}

// With an empty dir the message speaks of the file itself; with a folder it names that folder,
// e.g. EACCES gives "no right to write in the folder". An unknown errno is shown by its number.
QString SystemReason(int err, const QString &dir)
{
    const QString folder = QDir::toNativeSeparators(dir);
    switch (err) {
    case EACCES:
    case EPERM:
        return folder.isEmpty() ? QStringLiteral("нет прав на доступ к файлу")
                                : QStringLiteral("нет прав на запись в папку «%1»").arg(folder);
    case EROFS: return QStringLiteral("диск доступен только для чтения");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("на диске не хватает места");
    case ENOENT:
    case ENOTDIR:
        return folder.isEmpty() ? QStringLiteral("файл не найден")
                                : QStringLiteral("в папке «%1» не удаётся создать файл").arg(folder);
    case ENAMETOOLONG: return QStringLiteral("слишком длинное имя файла");
    case EIO: return QStringLiteral("ошибка ввода-вывода на диске");
    case ENOMEM: return QStringLiteral("не хватает памяти");
    case EMFILE:
    case ENFILE: return QStringLiteral("открыто слишком много файлов");
    default: return QStringLiteral("системная ошибка %1").arg(err);
    }
}

namespace {

WorkbookLimits &CurrentLimits()
{
    static WorkbookLimits limits;
    return limits;
}

// Accepts a local-file-header signature or an end-of-central-directory signature, the latter being
// all an empty archive has.
bool IsZip(const QByteArray &bytes)
{
    return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K'
           && ((bytes[2] == 3 && bytes[3] == 4) || (bytes[2] == 5 && bytes[3] == 6));
}

// Reads the file and opens it by what it holds, not by its extension.
bool OpenAny(WorkbookData *d, const QString &path, bool readOnly)
{
    const QString label = FileLabel(path);
    const QFileInfo info(path);
    // A path of blanks only counts as not found.
    if (path.trimmed().isEmpty() || !info.exists())
        return d->fail(1004, QStringLiteral("Файл %1 не найден.").arg(label));
    if (info.isDir())
        return d->fail(1004, QStringLiteral("%1 — это папка, а не книга.").arg(label));
    // Opened without waiting (a named pipe would block for ever) and taken only when it is a
    // regular file; what is read is what its size declared when opened, no more.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return d->fail(1004, QStringLiteral("Файл %1 не открывается: %2.")
                                 .arg(label, errno == EACCES || errno == EPERM
                                                 ? QStringLiteral("нет прав на чтение файла")
                                                 : SystemReason(errno)));
    struct stat st;
    // The type is checked on the open descriptor, so the check and the read concern the same file
    // even if the path changes meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return d->fail(1004, QStringLiteral("%1 — не обычный файл, а устройство, канал или "
                                            "другой особый файл: книгой он быть не может.")
                                 .arg(label));
    }
    // The size is checked before the buffer is allocated; the message shows megabytes by shifting
    // away 20 bits.
    if (st.st_size > Workbook::Limits().maxFileBytes) {
        ::close(fd);
        return d->fail(1004, QStringLiteral("Файл %1 слишком велик для чтения (%2 МБ).")
                                 .arg(label)
                                 .arg(qint64(st.st_size) >> 20));
    }
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    // Reads until the buffer is full, retrying on EINTR and stopping at end of file or on an
    // error. A file that shrank since fstat leaves got short.
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    // errno is saved before close(), which may overwrite it.
    const int readErrno = errno;
    ::close(fd);
    if (got < bytes.size())
        return d->fail(1004, QStringLiteral("Файл %1 не открывается: %2.")
                                 .arg(label, got == 0 && readErrno != 0 ? SystemReason(readErrno)
                                                                        : QStringLiteral("ошибка чтения файла")));
    bool ok;
    if (IsZip(bytes))
        ok = d->openXlsx(path, bytes, readOnly);
    else if (IsCompoundFile(bytes))
        ok = d->openXls(path, bytes);
    else
        ok = d->fail(1004, QStringLiteral("Файл %1 не является книгой Excel (.xlsx или .xls).")
                               .arg(label));
    // A failed open leaves no half-loaded state, only the error message.
    if (!ok) {
        const WorkbookError e = d->error;
        d->reset();
        d->error = e;
        return false;
    }
    // readOnly and path are set only after a successful open.
    d->readOnly = readOnly;
    d->path = path;
    return true;
}

} // namespace

} // namespace wbk

using namespace wbk;

namespace {

// Reading a file from anywhere must not end the program: an allocation that fails on the way
// (a workbook too large for the memory there is) becomes a refusal of the file.
template<typename F>
bool Guarded(WorkbookData *d, const QString &path, F &&f)
{
    // Only bad_alloc and length_error become a refusal here; any other exception passes on to the
    // caller.
    try {
        return f();
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    d->reset();
    return d->fail(1004, QStringLiteral("Файл %1 слишком велик для чтения: не хватает памяти.")
                             .arg(FileLabel(path)));
}

} // namespace

// The sheet keeps d's raw pointer. d is declared first, so it is built before the sheet and
// destroyed after it.
Workbook::Workbook() : d(std::make_unique<WorkbookData>()), sheet(new Worksheet(d.get())) {}

Workbook::~Workbook() = default;

bool Workbook::Open(const QString &path)
{
    return Guarded(d.get(), path, [&] { return OpenUnguarded(path); });
}

bool Workbook::OpenUnguarded(const QString &path)
{
    // Cleared here because reset() leaves the error untouched.
    d->error.clear();
    d->reset();
    return OpenAny(d.get(), path, true);
}

bool Workbook::Add(const QString &templatePath)
{
    const bool ok = Guarded(d.get(), templatePath, [&] { return AddUnguarded(templatePath); });
    if (!ok && !d->open) { // a template too large for memory: a blank workbook, as for a missing one
        const WorkbookError e = d->error;
        d->makeBlank();
        d->error = e;
    }
    return ok;
}

bool Workbook::AddUnguarded(const QString &templatePath)
{
    d->error.clear();
    d->reset();
    // A template is opened writable, unlike Open, so the new workbook can be edited and saved.
    if (OpenAny(d.get(), templatePath, false))
        return true;
    const WorkbookError e = d->error;
    d->makeBlank();
    d->error = e;
    return false;
}

void Workbook::AddBlank()
{
    d->error.clear();
    d->makeBlank();
}

bool Workbook::SaveAs(const QString &path)
{
    d->error.clear();
    if (!d->open)
        return d->fail(1004, QStringLiteral("Книга не открыта: сохранять нечего."));
    // Only bad_alloc becomes error 1004 here.
    try {
        return d->saveXlsx(path);
    } catch (const std::bad_alloc &) {
        return d->fail(1004, QStringLiteral("Книга не сохранена в файл %1: не хватает памяти.")
                                 .arg(FileLabel(path)));
    }
}

bool Workbook::IsOpen() const { return d->open; }
bool Workbook::IsReadOnly() const { return d->readOnly; }
QString Workbook::Path() const { return d->path; }
QStringList Workbook::SheetNames() const { return d->sheetNames; }
Worksheet &Workbook::ActiveSheet() { return *sheet; }
const WorkbookError &Workbook::LastError() const { return d->error; }

// The limits are shared by the whole process: SetLimits changes them for every later open,
// including the size check in OpenAny.
const WorkbookLimits &Workbook::Limits() { return CurrentLimits(); }
void Workbook::SetLimits(const WorkbookLimits &limits) { CurrentLimits() = limits; }
