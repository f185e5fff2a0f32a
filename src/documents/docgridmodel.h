#pragma once

#include "documents/docgrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStringList>

class QFontMetrics;

// The document window's grid over GridData: rows the enrolment will not take are drawn in
// grey, their reason as the tooltip.
class DocGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setGrid(GridData grid);
    void clearRows(); // keeps the columns
    // Marks the rows anew, by row (rows past the end of marked are not marked), as they come
    // after the rows are shown; why: each grey row's reason, its cells' tooltip.
    void setMarks(const std::vector<bool> &marked, const std::vector<QString> &why = {});
    const GridData &grid() const { return m_grid; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    GridData m_grid;
};

// The grid's header: a caption wider than its column is shown in lines, broken between
// words, and the header grows to the tallest caption.
class DocGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit DocGridHeader(QWidget *parent = nullptr);

    // The captions as shown, one per column; an empty list shows the model's own.
    void setShownCaptions(const QStringList &captions);
    QString shownCaption(int column) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QStringList m_shown;
};

// The widest word of a caption: the narrowest its column can be with the caption in lines.
int CaptionWordWidth(const QFontMetrics &fm, const QString &caption);
// The caption broken between words into lines no wider than the width where it can be.
QString WrapCaption(const QFontMetrics &fm, const QString &caption, int width);
