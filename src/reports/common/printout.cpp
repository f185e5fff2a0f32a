/*
 * Ends printouts: a printout is saved under a free name in the printout folder and reported, or,
 * when saving fails, a copy saved in the temporary folder is shown. SafeFileName and FreeFileName
 * build the names both ways use. FinishFilePrintout drives a writer's save callback, while
 * FinishFormPrintout uses the workbook's own finish and falls back on SaveAs.
 */
#include "reports/common/printout.h"

#include "platform/messages.h"
#include "platform/status.h"
#include "reports/common/reportseams.h"
#include "reports/common/xlhelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString quoted(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// A form that could not be saved is still put before the user, from the temporary folder,
// to be saved elsewhere by hand.
void showUnsaved(const QString &base, const QString &extension, const PrintoutSave &save)
{
    const QString temp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString path = QDir(temp).filePath(FreeFileName(temp, base, extension));
    // No reason is asked for; the copy is shown only when it was saved, otherwise nothing more
    // happens.
    if (save(path, nullptr))
        ShowSavedPrintout(path);
}

} // namespace

QString FormMissingQuestion(const QString &what, const QString &name)
{
    // The file the program looks for first, as the folder of templates holds it.
    return what + QStringLiteral(" Он должен находиться в файле ") + quoted(name + TemplateExtension())
           + QStringLiteral(" в папке ") + quoted(QStringLiteral("Шаблоны ВПО"))
           + QStringLiteral(". Выполнить печать без шаблона?");
}

bool StartFormPrintout(Workbook &book, const QString &name, const QString &what)
{
    const QString found = FindTemplate(name);
    // Where no template is found, the expected path still goes to StartPrintout, which asks the
    // question.
    return StartPrintout(book, found.isEmpty() ? TemplatePath(name) : found, FormMissingQuestion(what, name));
}

QString SafeFileName(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Each bad character gives one underscore, so the length is kept.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    // Leading dots would make a folder step or a hidden file.
    for (int i = 0; i < out.size() && out.at(i) == QLatin1Char('.'); ++i)
        out[i] = QLatin1Char('_');
    // "../a" gives ".._a", then "___a".
    return out.trimmed();
}

QString FreeFileName(const QString &folder, const QString &base, const QString &extension)
{
    const QDir dir(folder);
    const QString safe = SafeFileName(base);
    for (int n = 0;; ++n) {
        // The bare name comes first, then " (1)", " (2)": when "Лист.xlsx" exists, "Лист (1).xlsx"
        // is returned.
        const QString name = safe + (n ? QStringLiteral(" (%1)").arg(n) : QString()) + extension;
        if (!QFileInfo::exists(dir.filePath(name)))
            return name;
    }
}

QString FinishFilePrintout(const QString &base, const QString &extension, const PrintoutSave &save,
                           const PrintoutTexts &texts)
{
    if (PrintoutReadFailed(texts.subject))
        return {};
    const QString folder = PrintoutDir();
    const QString name = FreeFileName(folder, base, extension);
    const QString path = QDir(folder).filePath(name);
    QString why;
    // A save that reports success still counts only when the file then exists.
    const bool saved = save(path, &why) && QFileInfo(path).isFile();
    ReportDialogs().bringMainWindowForward();
    if (!saved) {
        SetStatusText(texts.notSavedStatus());
        MsgWarning(texts.notSavedMessage(path, why));
        showUnsaved(base, extension, save);
        return {};
    }
    SetStatusText(texts.doneStatus());
    MsgInfo(texts.savedMessage(path));
    ShowSavedPrintout(path);
    return path;
}

QString FinishFormPrintout(Workbook &book, const QString &base, const PrintoutTexts &texts)
{
    if (PrintoutReadFailed(texts.subject))
        return {};
    const QString path = FinishPrintout(book, SafeFileName(base), texts);
    if (path.isEmpty())
        showUnsaved(base, PrintoutExtension(), [&](const QString &p, QString *) { return book.SaveAs(p); });
    return path;
}
