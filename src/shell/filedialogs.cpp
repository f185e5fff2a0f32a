/*
 * Makes Qt's file dialog Russian throughout. Qt's translations are installed once for the
 * application. Each dialog is switched to Qt's own widget, so that a proxy over its file system
 * model can rewrite the size, kind and date columns and their headers. MakeFileDialogRussian
 * builds the side bar from the directory the dialog already has, so that directory must be set
 * before the call if it is to head the side bar.
 */
#include "shell/filedialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QHeaderView>
#include <QTranslator>
#include <QTreeView>
#include <QUrl>

namespace {

// The size and kind columns of the dialog's file list, written in Russian: the file system
// model writes them in the machine's language.
class RussianFileColumns final : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Columns 1 to 3 are size, kind and date; the name column and every other role pass
        // through unchanged.
        if (role == Qt::DisplayRole && index.column() >= 1 && index.column() <= 3) {
            // Only a file system source has file info to read; over any other source model these
            // columns fall through to the base.
            const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
            if (files) {
                const QModelIndex source = mapToSource(index);
                // The file info is read from the name column's sibling of the same row, whichever
                // column was asked for.
                const QFileInfo info = files->fileInfo(source.siblingAtColumn(0));
                if (index.column() == 1)
                    return info.isDir() ? QString() : sizeText(info.size());
                if (index.column() == 3)
                    return info.lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
                // Column 2, the kind, is what is left.
                return kindText(info);
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only horizontal display texts are replaced; vertical headers and sections past 3 keep
        // the base text.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            switch (section) {
            case 0: return QStringLiteral("Имя");
            case 1: return QStringLiteral("Размер");
            case 2: return QStringLiteral("Тип");
            case 3: return QStringLiteral("Дата изменения");
            default: break;
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    // Divides by 1024 until the value is below 1024 or reaches terabytes: 1,572,864 bytes gives
    // 1536 and then 1.5 in unit 2, shown "1,5 МБ" with the Russian decimal comma; 20,480 gives 20,
    // with no decimal since it is not below 10. Plain bytes use the integer overload and are shown
    // whole.
    static QString sizeText(qint64 bytes)
    {
        static const char *const units[] = {"байт", "КБ", "МБ", "ГБ", "ТБ"};
        double v = double(bytes);
        int unit = 0;
        while (v >= 1024 && unit < 4) {
            v /= 1024;
            ++unit;
        }
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        return (unit == 0 ? ru.toString(bytes) : ru.toString(v, 'f', v < 10 ? 1 : 0)) + QLatin1Char(' ')
            + QString::fromUtf8(units[unit]);
    }

    static QString kindText(const QFileInfo &info)
    {
        // isDir is asked first and follows links, so a link to a folder reads as "Папка"; a file
        // "report.xlsx" reads as "Файл XLSX".
        if (info.isDir())
            return QStringLiteral("Папка");
        if (info.isSymLink())
            return QStringLiteral("Ссылка");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Файл") : QStringLiteral("Файл %1").arg(suffix.toUpper());
    }
};

} // namespace

void InstallRussianTranslations(QCoreApplication *app)
{
    // The static pointer keeps a second call from installing another translator; the translator is
    // parented to app and lives as long as it does.
    static QTranslator *installed = nullptr;
    if (installed || !app)
        return;
    auto *translator = new QTranslator(app);
    // When no qtbase Russian file is found in Qt's translations folder, the translator is deleted
    // and installed stays null, so a later call tries again.
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        installed = translator;
    } else {
        delete translator;
    }
}

void MakeFileDialogRussian(QFileDialog *dialog)
{
    InstallRussianTranslations(QCoreApplication::instance());
    // The proxy model and the tree view found below exist only in Qt's own dialog, not in the
    // desktop's.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // The proxy is parented to the dialog and goes with it.
    dialog->setProxyModel(new RussianFileColumns(dialog));
    // The computer entry of the side bar is named in English: home and the root instead.
    QList<QUrl> places{QUrl::fromLocalFile(QDir::homePath()), QUrl::fromLocalFile(QDir::rootPath())};
    // The dialog's current directory, when it has one, heads the side bar before home and the
    // root.
    if (!dialog->directory().absolutePath().isEmpty())
        places.prepend(QUrl::fromLocalFile(dialog->directory().absolutePath()));
    dialog->setSidebarUrls(places);
    // The dates and kinds shown whole.
    if (auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics(view->font());
        // Widths come from the widest expected kind text and the date pattern, plus 24 pixels of
        // margin.
        view->header()->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("Файл XLSX")) + 24);
        view->header()->resizeSection(3, metrics.horizontalAdvance(QStringLiteral("00.00.0000 00:00")) + 24);
    }
}
