/*
 * Finds template files, picks the output folder and a free file name in it, and ends each printout
 * by saving, reporting and showing the result. Test overrides and the main-window hook live in
 * function-local statics, where empty means the default or no hook. SaveAndShow is the central
 * path: OutputFolder, then FreeFileName, then the caller's save, then the raise hook, then either
 * the saved report or the not-saved report with a copy shown from the temporary folder.
 */
#include "reports/printout.h"

#include "platform/messages.h"
#include "platform/status.h"
#include "platform/workbook.h"
#include "shell/appfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString &templatesOverride()
{
    static QString dir;
    return dir;
}

std::function<void()> &raiseMain()
{
    static std::function<void()> f;
    return f;
}

QString quoted(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

} // namespace

QString TemplatesDir()
{
    if (!templatesOverride().isEmpty())
        return templatesOverride();
    return QDir(ProgramDir()).filePath(QStringLiteral("Шаблоны ВПО"));
}

void SetTemplatesDirForTests(const QString &dir) { templatesOverride() = dir; }

QString FindTemplate(const QString &name)
{
    const QDir dir(TemplatesDir());
    // The first extension whose file exists wins, so a .xltx hides an .xlt of the same name.
    for (const char *ext : {".xltx", ".xlt", ".xlsx", ".xls"}) {
        const QString path = dir.filePath(name + QLatin1String(ext));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool AskPrintWithoutTemplate(const QString &what, const QString &name)
{
    // The message always names the .xlt file, whichever extensions FindTemplate looks for.
    const QString text = what + QStringLiteral(" Он должен находиться в файле ") + quoted(name + QStringLiteral(".xlt"))
                         + QStringLiteral(" в папке ") + quoted(QStringLiteral("Шаблоны ВПО"))
                         + QStringLiteral(". Выполнить печать без шаблона?");
    return MsgQuestion(text, MsgButtons::YesNo, MsgAnswer::No, MsgIcon::Warning) == MsgAnswer::Yes;
}

QString SafeFileName(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    // A name of dots alone, or one that starts with a dot, would be a folder step or hidden.
    for (int i = 0; i < out.size() && out.at(i) == QLatin1Char('.'); ++i)
        out[i] = QLatin1Char('_');
    // Trimming comes last, so blanks around the name are dropped after the dots are replaced.
    return out.trimmed();
}

static QString &documentsOverride()
{
    static QString dir;
    return dir;
}

void SetDocumentsDirForTests(const QString &dir) { documentsOverride() = dir; }

QString OutputFolder()
{
    const QString docs = documentsOverride().isEmpty() ? DocumentsDir() : documentsOverride();
    if (QFileInfo(docs).isDir())
        return docs;
    return QFileInfo(docs).absolutePath();
}

QString FreeFileName(const QString &folder, const QString &base, const QString &extension)
{
    const QDir dir(folder);
    const QString safe = SafeFileName(base);
    // Tries base, then base (1), base (2) and so on: with "Приказ.xlsx" taken, the result is
    // "Приказ (1).xlsx". The check is made only at this moment, so the name can still be taken
    // before the save.
    for (int n = 0;; ++n) {
        const QString name = safe + (n ? QStringLiteral(" (%1)").arg(n) : QString()) + extension;
        if (!QFileInfo::exists(dir.filePath(name)))
            return name;
    }
}

PrintoutWords PrintoutWordsFor(const QString &genitive)
{
    const QString done = QStringLiteral("Печатная форма ") + genitive + QStringLiteral(" выполнена");
    // The aggregate order follows the struct: saved message, not-saved message, saved status,
    // not-saved status.
    return {done + QStringLiteral(" и сохранена в файле "), done + QStringLiteral(", но не сохранена в файле."),
            done + QLatin1Char('.'), done + QStringLiteral(", но не сохранена.")};
}

QString SaveAndShow(const QString &base, const QString &extension,
                    const std::function<bool(const QString &path)> &save, const PrintoutWords &words)
{
    const QString folder = OutputFolder();
    const QString name = FreeFileName(folder, base, extension);
    const QString path = QDir(folder).filePath(name);
    // A save that reports success but leaves no file counts as not saved.
    const bool saved = save(path) && QFileInfo(path).isFile();
    // Raised before the message box and the workbook are shown.
    if (raiseMain())
        raiseMain()();
    if (saved) {
        MsgInfo(words.savedMessage + quoted(name) + QLatin1Char('.'));
        SetStatusText(words.savedStatus);
        ShowWorkbook(path);
        return path;
    }
    MsgInfo(words.notSavedMessage);
    SetStatusText(words.notSavedStatus);
    // The form is not lost: the user gets it from the temporary folder to save elsewhere.
    const QString tempDir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString tempPath = QDir(tempDir).filePath(FreeFileName(tempDir, base, extension));
    // The temporary copy is shown only when that save succeeds; the result stays empty either way.
    if (save(tempPath))
        ShowWorkbook(tempPath);
    return {};
}

QString SavePrintout(Workbook &book, const QString &base, const PrintoutWords &words)
{
    return SaveAndShow(base, QStringLiteral(".xlsx"), [&](const QString &p) { return book.SaveAs(p); }, words);
}

void SetBringMainWindowForward(std::function<void()> raise) { raiseMain() = std::move(raise); }
