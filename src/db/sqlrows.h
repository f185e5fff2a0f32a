#pragma once

#include "db/database.h"
#include "db/sqlfunctions.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

#include <vector>

// A forward-only read of a statement whose rows come from the driver packed by listrow(), one
// value a row: the lists and printouts that read a campaign's tables whole would otherwise
// spend more on a value object per cell than on the read itself.
class SqlRows
{
public:
    SqlRows(QSqlDatabase db, const QString &sql, const QVariantList &params = {});
    SqlRows(const SqlRows &) = delete;
    SqlRows &operator=(const SqlRows &) = delete;

    bool ok() const { return m_ok; } // run, and no step has failed
    bool done() const { return m_done; } // every row was read
    const DbError &error() const { return m_error; } // why not, when the engine said
    bool next();

    // The statement's columns; of two of one name the second reads "name:1".
    int columns() const { return int(m_names.size()); }
    const QString &name(int col) const { return m_names[std::size_t(col)]; }

    const ListRowCell &cell(int col) const;
    bool isNull(int col) const { return cell(col).tag == ListRowNull; }
    qint64 integer(int col) const; // Null reads 0
    double real(int col) const;    // Null reads 0
    QString text(int col) const;   // Null reads ""
    // The cell as the driver would give it (a number read from a real rounds, as QVariant's).
    QVariant value(int col) const;
    // The same text, seen in place when the cell holds text, else made in `spare`: a long read
    // that only looks at its texts need not copy each.
    QStringView text(int col, QString &spare) const;

private:
    QSqlQuery m_query;
    QStringList m_names;
    QByteArray m_blob;
    std::vector<ListRowCell> m_cells;
    bool m_ok = false;
    bool m_done = false;
    DbError m_error;
};
