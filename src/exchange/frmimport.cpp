#include "exchange/frmimport.h"

#include "db/database.h"
#include "exchange/importrows.h"
#include "platform/messages.h"
#include "platform/workbook.h"
#include "platform/status.h"
#include "shell/appfolders.h"
#include "shell/filedialogs.h"
#include "base/globals.h"
#include "shell/helpaids.h"
#include "shell/lvhelpers.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"
#include "base/sprkinds.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString SettingsSection = QStringLiteral("User");
constexpr int SheetRowRole = Qt::UserRole;
constexpr int CutCellsRole = Qt::UserRole + 1;

frmImport::FileChoice systemFileDialog(QWidget *parent, const QString &folder, int filterIndex)
{
    QFileDialog dlg(parent, QStringLiteral("Импорт"), folder);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = frmImport::Filters();
    dlg.setNameFilters(filters);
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
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Импорт данных"));
    m_def = ImportKindFor(Hand().TipSpr);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("Спр"));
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
    AddHelpKey(this);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {ok, check, cancel, help}) {
        b->setMinimumWidth(100);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_label);
    layout->addWidget(m_cells);
    layout->addLayout(buttons);
    setFixedSize(900, 560);
}

bool frmImport::Load()
{
    if (!m_def)
        return false;
    const QString folder = GetSetting(SettingsSection, QStringLiteral("frmImpFile"), ProgramDir());
    const int filter = SettingToInt(GetSetting(SettingsSection, QStringLiteral("frmImpFltr"), QStringLiteral("1")), 1);
    const FileChoice choice = FileDialog()(this, folder, filter);
    if (!choice.accepted)
        return false;
    if (choice.file.trimmed().isEmpty()) {
        MsgWarning(QStringLiteral("Не было выбрано имя файла."));
        return false;
    }
    SaveSetting(SettingsSection, QStringLiteral("frmImpFile"), QFileInfo(choice.file).absolutePath());
    SaveSetting(SettingsSection, QStringLiteral("frmImpFltr"), QString::number(choice.filterIndex));
    return LoadFile(choice.file);
}

void frmImport::fillColumns()
{
    m_fields = ImportFieldInfos(Db(), *m_def);
    QStringList captions{QStringLiteral("Сортировка")};
    QList<int> alignments{0};
    for (const ImportColumn &c : m_def->columns) {
        captions << c.caption;
        alignments << c.alignment;
    }
    LvColumns(m_list, captions, alignments);
    // The list's width as the window lays it out, known before the window is shown.
    const QMargins m = layout()->contentsMargins();
    const int listWidth = width() - m.left() - m.right() - 2 * m_list->frameWidth();
    m_list->setColumnWidth(0, 0);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_list->header()->resizeSection(0, 0);
    m_list->setColumnHidden(0, true);
    // Turning sorting off makes the headers unclickable; the window sorts on their clicks.
    m_list->header()->setSectionsClickable(true);
    for (int i = 0; i < int(m_def->columns.size()); ++i) {
        const double d = m_def->columns[std::size_t(i)].widthDivisor;
        m_list->setColumnWidth(i + 1, d > 0 ? int(listWidth / d) : 0);
    }
}

bool frmImport::LoadFile(const QString &path)
{
    if (!m_def)
        return false;
    fillColumns();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ImportSheet sheet;
    WorkbookError error;
    const bool ok = ImportReadWorkbook(path, *m_def, m_fields, &sheet, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        m_list->show();
        MsgWarning(QStringLiteral("Произошла непредвиденная ошибка: %1 %2")
                       .arg(error.number)
                       .arg(error.description));
        return false;
    }
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(sheet.rows.size()));
    const int n = int(m_def->columns.size());
    for (const ImportRow &row : sheet.rows) {
        auto *item = new QTreeWidgetItem;
        item->setData(0, SheetRowRole, row.sheetRow);
        item->setData(0, CutCellsRole, row.cutCells);
        for (int i = 0; i < n; ++i) {
            item->setText(i + 1, row.cells[i]);
            if (m_def->columns[std::size_t(i)].alignment == 2)
                item->setTextAlignment(i + 1, Qt::AlignCenter);
        }
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    m_list->show();
    const QString notes = ImportSheetNotes(*m_def, sheet);
    m_cells->setText(notes);
    m_cells->setVisible(!notes.isEmpty());
    m_label->setText(QStringLiteral("Строк: %1. Требуется проверка качества данных. Нажмите кнопку \"Проверка\".")
                         .arg(m_list->topLevelItemCount()));
    SetStatusText(QStringLiteral("Данные загружены в окно диалога."));
    return true;
}

void frmImport::headerClicked(int section)
{
    if (section <= 0)
        return;
    if (section == m_sortColumn)
        m_descending = !m_descending;
    LvSort(m_list, section + 1, m_descending, SortKind::Text);
    m_list->header()->setSectionsClickable(true);
    m_sortColumn = section;
}

void frmImport::Комманда2_Click()
{
    ManualOpen();
}

QString frmImport::countText() const { return m_label->text(); }
QString frmImport::cellsText() const { return m_cells->isHidden() ? QString() : m_cells->text(); }

void frmImport::ImportRows(int mode)
{
    if (!m_def)
        return;
    const bool check = mode == 1;
    SetStatusText(QStringLiteral("Идет ") + (check ? QStringLiteral("проверка") : QStringLiteral("импорт"))
                  + QStringLiteral(" данных."));

    std::vector<QTreeWidgetItem *> chosen;
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    const bool onlySelected = !check && selected.size() >= 2;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        if (!onlySelected || item->isSelected())
            chosen.push_back(item);
    }
    const int n = int(m_def->columns.size());
    std::vector<ImportRow> rows;
    rows.reserve(chosen.size());
    for (QTreeWidgetItem *item : chosen) {
        ImportRow row;
        row.sheetRow = item->data(0, SheetRowRole).toInt();
        row.cutCells = item->data(0, CutCellsRole).toUInt();
        for (int i = 0; i < n; ++i)
            row.cells << item->text(i + 1);
        rows.push_back(std::move(row));
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (check) {
        const ImportResult r = ImportCheck(Db(), *m_def, m_fields, rows);
        // The check judges every row, in the list's order: the rows are taken out at once and
        // those that stay put back, so a long list does not shift on every removal.
        const QList<QTreeWidgetItem *> all = m_list->invisibleRootItem()->takeChildren();
        QList<QTreeWidgetItem *> kept;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (r.keep[std::size_t(i)])
                kept.append(all[i]);
            else
                delete all[i];
        }
        m_list->invisibleRootItem()->addChildren(kept);
        QApplication::restoreOverrideCursor();
        m_label->setText(QStringLiteral("Строк к добавлению: %1").arg(r.count));
        const QString cells = ImportBadCellsText(*m_def, r);
        m_cells->setText(cells);
        m_cells->setVisible(!cells.isEmpty());
        SetStatusText(QStringLiteral("Проверка завершена."));
        m_list->setFocus();
        return;
    }

    const int total = int(rows.size());
    const ImportResult r = ImportAppend(Db(), *m_def, m_fields, rows, [total](int done) {
        if (done % 500 == 0 && done > 0 && done < total) {
            SetStatusText(QStringLiteral("Идет импорт данных: %1 из %2.").arg(done).arg(total));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        return true;
    });
    QApplication::restoreOverrideCursor();
    if (r.failed) {
        SetStatusText(QStringLiteral("Импорт не выполнен."));
        MsgWarning(r.error + QStringLiteral(" В файл данных ничего не добавлено."));
        return;
    }
    if (m_def->kind == KindAbit && r.lastId > 0)
        SetRecordInHand(KindAbit, r.lastId);
    accept();
    QString text = QStringLiteral("Импортировано строк: %1.").arg(r.count);
    const QString cells = ImportBadCellsText(*m_def, r);
    if (!cells.isEmpty())
        text += QLatin1Char('\n') + cells;
    MsgInfo(text);
    SetStatusText(QStringLiteral("Импорт завершен."));
}

void ImportShow()
{
    frmImport w(MainWindow());
    if (w.Load())
        w.exec();
}
