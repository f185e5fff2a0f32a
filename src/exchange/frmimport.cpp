/*
 * Loads a workbook into a list of rows for one kind of record, lets the clerk check them, then
 * appends them to the database. The kind comes from Hand().TipSpr when the dialog is built; with
 * no import definition for it, Load, LoadFile and ImportRows do nothing. Load asks for a file
 * through a replaceable FileDialog and remembers its folder and filter; LoadFile reads the sheet
 * into the model and resets the state of earlier checks. The check (mode 1) judges all rows, keeps
 * only those that pass and gathers the numbers it took out in m_removedNumbers. The import asks
 * about missing registration dates, appends the rows with those numbers and saves a text report
 * when the message cannot name every remark.
 */
#include "exchange/frmimport.h"
#include "shell/appfolders.h"
#include "platform/textreport.h"

#include "db/database.h"
#include "exchange/importmodel.h"
#include "exchange/importrows.h"
#include "platform/messages.h"
#include "platform/workbook.h"
#include "platform/status.h"
#include "shell/filedialogs.h"
#include "base/globals.h"
#include "shell/helpaids.h"
#include "shell/lvhelpers.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"
#include "base/sprkinds.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString SettingsSection = QStringLiteral("User");

frmImport::FileChoice systemFileDialog(QWidget *parent, const QString &folder, int filterIndex)
{
    QFileDialog dlg(parent, QStringLiteral("Импорт"), folder);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = frmImport::Filters();
    dlg.setNameFilters(filters);
    // The filter index is counted from 1, as it is stored in settings; a stored index out of range
    // is clamped to 1 to 4, and a filter not found in the list comes back as 1.
    dlg.selectNameFilter(filters.value(std::clamp(filterIndex, 1, int(filters.size())) - 1));
    MakeFileDialogRussian(&dlg);
    frmImport::FileChoice c;
    if (dlg.exec() != QDialog::Accepted)
        return c;
    c.accepted = true;
    c.file = dlg.selectedFiles().value(0);
    c.filterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    if (c.filterIndex < 1)
        c.filterIndex = 1;
    return c;
}

} // namespace

frmImport::FileDialogFn &frmImport::FileDialog()
{
    // A static function object that callers can replace through the returned reference; by default
    // it shows the system dialog.
    static FileDialogFn fn = systemFileDialog;
    return fn;
}

QStringList frmImport::Filters()
{
    return {QStringLiteral("Книги Excel (*.xlsx *.xls)"),
            QStringLiteral("Книга Excel 2007 и новее (*.xlsx)"),
            QStringLiteral("Книга Excel 97–2003 (*.xls)"), QStringLiteral("Все файлы (*)")};
}

frmImport::frmImport(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Импорт данных"));
    // When this kind has no import definition, no model is built and every command returns early.
    m_def = ImportKindFor(Hand().TipSpr);

    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("Спр"));
    if (m_def) {
        m_model = new ImportListModel(*m_def, this);
        m_list->setModel(m_model);
    }
    LvCellDelegate(m_list);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSortIndicatorShown(false);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &frmImport::headerClicked);
    m_list->header()->setSectionsClickable(true);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("color: #000080;"));
    m_cells = new QLabel(this);
    m_cells->setObjectName(QStringLiteral("Label1_1"));
    m_cells->setWordWrap(true);
    m_cells->setStyleSheet(QStringLiteral("color: #800000;"));
    m_cells->hide();
    m_reasons = new QLabel(this);
    m_reasons->setObjectName(QStringLiteral("Причины"));
    m_reasons->setWordWrap(true);
    m_reasons->setTextFormat(Qt::PlainText);
    m_reasons->setStyleSheet(QStringLiteral("color: #800000;"));
    m_reasons->hide();

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto *check = new QPushButton(QStringLiteral("Проверка"), this);
    check->setObjectName(QStringLiteral("CheckIt"));
    check->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setAutoDefault(false);
    auto *help = new QPushButton(QStringLiteral("Помощь"), this);
    help->setObjectName(QStringLiteral("Комманда2"));
    help->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &frmImport::OKButton_Click);
    connect(check, &QPushButton::clicked, this, &frmImport::CheckIt_Click);
    connect(cancel, &QPushButton::clicked, this, &frmImport::CancelButton_Click);
    connect(help, &QPushButton::clicked, this, &frmImport::Комманда2_Click);
    AddHelpKey(this, QStringLiteral("import"));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {ok, check, cancel, help}) {
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_label);
    layout->addWidget(m_reasons);
    layout->addWidget(m_cells);
    layout->addLayout(buttons);
    // As large as it was made, within the screen it opens on; a wide workbook may want it
    // larger, a small screen smaller. Its size is not kept: each opening starts so again, and
    // never larger than the screen.
    setSizeGripEnabled(true);
    setMinimumSize(480, 320);
    const QScreen *on = parent ? parent->screen() : screen();
    resize(on ? QSize(900, 560).boundedTo(on->availableGeometry().size()) : QSize(900, 560));
}

bool frmImport::Load()
{
    if (!m_def)
        return false;
    // The folder defaults to the program's folder, and the filter starts at the first one unless a
    // stored index says otherwise.
    const QString folder = GetSetting(SettingsSection, QStringLiteral("frmImpFile"), ProgramDir());
    const int filter = SettingToInt(GetSetting(SettingsSection, QStringLiteral("frmImpFltr"), QStringLiteral("1")), 1);
    const FileChoice choice = FileDialog()(this, folder, filter);
    if (!choice.accepted)
        return false;
    // A name that is blank after trimming warns and stops before any setting is saved.
    if (choice.file.trimmed().isEmpty()) {
        MsgWarning(QStringLiteral("Не было выбрано имя файла."));
        return false;
    }
    // Only the folder is remembered, not the file name.
    SaveSetting(SettingsSection, QStringLiteral("frmImpFile"), QFileInfo(choice.file).absolutePath());
    SaveSetting(SettingsSection, QStringLiteral("frmImpFltr"), QString::number(choice.filterIndex));
    return LoadFile(choice.file);
}

void frmImport::fillColumns()
{
    // Field infos are read afresh for each load, and the model is emptied before column widths are
    // worked out.
    m_fields = ImportFieldInfos(Db(), *m_def);
    m_model->setRows(ImportTable());
    // The list's width as the window lays it out, known before the window is shown.
    const QMargins m = layout()->contentsMargins();
    const int listWidth = width() - m.left() - m.right() - 2 * m_list->frameWidth();
    // Column 0 is hidden with zero width; headerClicked ignores clicks on it.
    m_list->setColumnWidth(0, 0);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_list->header()->resizeSection(0, 0);
    m_list->setColumnHidden(0, true);
    // Turning sorting off makes the headers unclickable; the window sorts on their clicks.
    m_list->header()->setSectionsClickable(true);
    for (int i = 0; i < int(m_def->columns.size()); ++i) {
        // Example: a list 860 pixels wide with divisor 4 gives 215 pixels. A divisor of 0 or less
        // gives the column zero width.
        const double d = m_def->columns[std::size_t(i)].widthDivisor;
        m_list->setColumnWidth(i + 1, d > 0 ? int(listWidth / d) : 0);
    }
}

bool frmImport::LoadFile(const QString &path)
{
    if (!m_def)
        return false;
    fillColumns();
    // The wait cursor covers only the read and is restored before any message.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ImportSheet sheet;
    WorkbookError error;
    const bool ok = ImportReadWorkbook(path, *m_def, m_fields, &sheet, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // The reader says its cause in words (no workbook, damaged, too large, not a file): it
        // is shown as it is, not as a failure unforeseen.
        if (!error.description.isEmpty())
            MsgWarning(error.description);
        else
            MsgWarning(QStringLiteral("Произошла непредвиденная ошибка: %1").arg(error.number));
        return false;
    }
    // The notes are taken from the sheet before its rows are moved into the model.
    const QString notes = ImportSheetNotes(*m_def, sheet);
    m_model->setRows(std::move(sheet.rows));
    m_path = path;
    // A new file starts a fresh check: numbers removed by checks of the previous file are dropped.
    m_removedNumbers.clear();
    m_cells->setText(notes);
    m_cells->setVisible(!notes.isEmpty());
    m_reasons->clear();
    m_reasons->hide();
    m_label->setText(QStringLiteral("Строк: %1. Требуется проверка качества данных. Нажмите кнопку \"Проверка\".")
                         .arg(m_model->rowCount()));
    SetStatusText(QStringLiteral("Данные загружены в окно диалога."));
    return true;
}

void frmImport::headerClicked(int section)
{
    if (section <= 0)
        return;
    // A second click on the same column flips the direction; a click on another column keeps the
    // current direction.
    if (section == m_sortColumn)
        m_descending = !m_descending;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_model->sortByColumn(section, m_descending);
    QApplication::restoreOverrideCursor();
    m_list->header()->setSortIndicator(section, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_list->header()->setSortIndicatorShown(true);
    m_sortColumn = section;
}

void frmImport::Комманда2_Click()
{
    ManualOpenFor(this);
}

QString frmImport::countText() const { return m_label->text(); }
// A hidden label reads as empty.
QString frmImport::cellsText() const { return m_cells->isHidden() ? QString() : m_cells->text(); }
QString frmImport::reasonsText() const { return m_reasons->isHidden() ? QString() : m_reasons->text(); }

void frmImport::ImportRows(int mode)
{
    if (!m_def)
        return;
    // Mode 1 is the check; any other value imports.
    const bool check = mode == 1;
    SetStatusText(QStringLiteral("Идет ") + (check ? QStringLiteral("проверка") : QStringLiteral("импорт"))
                  + QStringLiteral(" данных."));

    // Two or more rows selected import only those, in the list's order; otherwise every row.
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    // The check ignores the selection and always judges every row; a single selected row also
    // imports every row.
    const bool onlySelected = !check && selected.size() >= 2;
    std::vector<std::size_t> picked;
    if (onlySelected) {
        for (const QModelIndex &i : selected)
            picked.push_back(std::size_t(i.row()));
        // Sorting makes picked rows follow the list's order, not the order in which they were
        // selected.
        std::sort(picked.begin(), picked.end());
    }
    const ImportTable &table = m_model->rows();
    const ImportRowSet rows = onlySelected ? ImportRowSet(table, std::move(picked)) : ImportRowSet(table);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (check) {
        const ImportResult r = ImportCheck(Db(), *m_def, m_fields, rows);
        // The check judges every row, in the list's order; those that stay are kept at once.
        // The numbers of those it takes out are on their papers still: the import gives them
        // to nobody.
        m_removedNumbers.resize(std::max(m_removedNumbers.size(), r.removedNumbers.size()));
        // Merged column by column, so numbers removed by earlier checks of the same file are kept;
        // the vector grows to the longer of the two.
        for (std::size_t c = 0; c < r.removedNumbers.size(); ++c)
            m_removedNumbers[c].unite(r.removedNumbers[c]);
        // Rows not kept leave the model, so a later check or the import sees only the rows that
        // passed.
        m_model->keep(r.keep);
        QApplication::restoreOverrideCursor();
        m_label->setText(QStringLiteral("Строк к добавлению: %1").arg(r.count));
        const QString reasons = ImportReasonsText(*m_def, r, false);
        m_reasons->setText(reasons);
        m_reasons->setVisible(!reasons.isEmpty());
        const QString cells = ImportBadCellsText(*m_def, r);
        m_cells->setText(cells);
        m_cells->setVisible(!cells.isEmpty());
        SetStatusText(QStringLiteral("Проверка завершена."));
        m_list->setFocus();
        return;
    }

    // An applicant without a registration day falls into no intake year: the import's day
    // is offered for those rows, and for those whose day names none, each kind named apart.
    QDate regDay;
    const std::vector<ImportReason> undated = ImportRowsWithoutRegDate(*m_def, m_fields, rows);
    if (!undated.empty()) {
        QStringList kinds;
        for (const ImportReason &reason : undated)
            kinds << (reason.why == ImportWhy::NoRegDate ? QStringLiteral("строк без даты регистрации: %1 (%2)")
                                                          : QStringLiteral("строк, в которых не распознана дата регистрации: %1 (%2)"))
                         .arg(reason.count)
                         .arg(ImportRowsNamed(reason));
        // The kinds are joined with "; " and the first letter is raised, since this text opens the
        // question; undated is not empty here, so there is a first letter.
        QString rowsSaid = kinds.join(QStringLiteral("; "));
        rowsSaid[0] = rowsSaid[0].toUpper();
        const QDate today = QDate::currentDate();
        // The cursor is restored so the clerk can answer, and set again before the append.
        QApplication::restoreOverrideCursor();
        const MsgAnswer a = MsgQuestion(
            QStringLiteral("%1. Без неё абитуриент не войдёт ни в один год приёма и ни в "
                           "один отчёт года. Поставить им дату импорта, %2? \"Да\" - поставить, \"Нет\" - оставить "
                           "дату пустой, \"Отмена\" - вернуться к списку.")
                .arg(rowsSaid, today.toString(QStringLiteral("dd.MM.yyyy"))),
            MsgButtons::YesNoCancel, MsgAnswer::Yes);
        // Cancel writes nothing and keeps the rows and the check's state.
        if (a == MsgAnswer::Cancel) {
            SetStatusText(QStringLiteral("Импорт не выполнен."));
            m_list->setFocus();
            return;
        }
        // On "Нет", regDay stays an invalid QDate, which passes no date to the append.
        if (a == MsgAnswer::Yes)
            regDay = today;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }

    const int total = int(rows.size());
    // Progress is shown every 500 rows, never at 0 or at the end: 1200 rows report at 500 and
    // 1000. Processing events without user input keeps the window painted while the clerk cannot
    // act on it; returning true always continues.
    const ImportResult r = ImportAppend(Db(), *m_def, m_fields, rows, [total](int done) {
        if (done % 500 == 0 && done > 0 && done < total) {
            SetStatusText(QStringLiteral("Идет импорт данных: %1 из %2.").arg(done).arg(total));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        return true;
    }, regDay, m_removedNumbers);
    QApplication::restoreOverrideCursor();
    // On failure the dialog stays open with its rows.
    if (r.failed) {
        SetStatusText(QStringLiteral("Импорт не выполнен."));
        MsgWarning(r.error + QStringLiteral(" В файл данных ничего не добавлено."));
        return;
    }
    // The last applicant imported becomes the record in hand.
    if (m_def->kind == KindAbit && r.lastId > 0)
        SetRecordInHand(KindAbit, r.lastId);
    // The dialog closes before the summary is shown.
    accept();
    QString text = QStringLiteral("Импортировано строк: %1.").arg(r.count);
    const QString reasons = ImportReasonsText(*m_def, r, true);
    if (!reasons.isEmpty())
        text += QLatin1Char('\n') + reasons;
    const QString cells = ImportBadCellsText(*m_def, r);
    if (!cells.isEmpty())
        text += QLatin1Char('\n') + cells;
    // More rows than the message names: every one of them goes to a report of its own.
    if (ImportReasonsCut(r)) {
        QString error;
        // The report is written only when the message had to leave rows out.
        const QString report = saveReport(r, &error);
        text += QLatin1Char('\n')
                + (error.isEmpty() ? QStringLiteral("Все строки с замечаниями перечислены в отчёте: %1").arg(QDir::toNativeSeparators(report))
                                   : QStringLiteral("Отчёт со всеми строками не удалось сохранить (%1): %2")
                                         .arg(QDir::toNativeSeparators(report), error));
    }
    MsgInfo(text);
    SetStatusText(QStringLiteral("Импорт завершен."));
}

QString frmImport::saveReport(const ImportResult &r, QString *error) const
{
    const QDateTime now = QDateTime::currentDateTime();
    QStringList lines{QStringLiteral("Импортировано строк: %1.").arg(r.count), ImportReasonsText(*m_def, r, true, true)};
    const QString cells = ImportBadCellsText(*m_def, r, true);
    if (!cells.isEmpty())
        lines << cells;
    const TextReport report = SaveTextReport(QStringLiteral("Импорт"),
                                             QStringLiteral("Импорт данных из файла «%1», %2.")
                                                 .arg(QDir::toNativeSeparators(m_path), now.toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
                                             lines);
    *error = report.error;
    return report.path;
}

void ImportShow()
{
    // The dialog lives on ImportShow's stack, and exec runs only when a file was loaded.
    frmImport w(MainWindow());
    if (w.Load())
        w.exec();
}
