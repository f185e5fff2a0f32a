#pragma once

#include "exchange/importdefs.h"
#include "exchange/importread.h"
#include "exchange/importrows.h"

#include <QDialog>

#include <functional>
#include <vector>

class ImportListModel;
class QLabel;
class QPushButton;
class QTreeView;

// The import window: lists the rows of a workbook for the kind Hand().TipSpr, checks them
// and appends them to the kind's table.
class frmImport : public QDialog
{
    Q_OBJECT

public:
    explicit frmImport(QWidget *parent = nullptr);

    // What the window does as it loads: asks for the workbook and reads it. False when the
    // window is not to be shown (dialog cancelled, no name, a failure already reported).
    bool Load();
    // The same from a chosen file, the settings left alone.
    bool LoadFile(const QString &path);

    // 1 check, 0 import.
    void ImportRows(int mode);

    void OKButton_Click() { ImportRows(0); }
    void CheckIt_Click() { ImportRows(1); }
    void CancelButton_Click() { reject(); }
    void Комманда2_Click();

    // The open-file dialog; tests put their own in place.
    struct FileChoice
    {
        bool accepted = false;
        QString file;
        int filterIndex = 1; // 1-based, as stored in "frmImpFltr"
    };
    using FileDialogFn = std::function<FileChoice(QWidget *parent, const QString &folder, int filterIndex)>;
    static FileDialogFn &FileDialog();
    static QStringList Filters();

    QTreeView *list() const { return m_list; }
    QString countText() const;
    QString cellsText() const;
    QString reasonsText() const;

private:
    void headerClicked(int section);
    void fillColumns();
    QString saveReport(const ImportResult &r, QString *error) const;

    const ImportKindDef *m_def = nullptr;
    std::vector<ImportFieldInfo> m_fields;
    QTreeView *m_list = nullptr;
    ImportListModel *m_model = nullptr;
    QLabel *m_label = nullptr; // Label1(0)
    QLabel *m_cells = nullptr; // the cells a field cannot take whole
    QLabel *m_reasons = nullptr; // the rows the check leaves out or remarks on, and why
    QString m_path; // the workbook
    ImportCarried m_removedNumbers; // the numbers of the rows the checks took out of the list
    int m_sortColumn = -1;
    bool m_descending = false;
};

// The import button of a list window: shows the import window for Hand().TipSpr.
void ImportShow();
