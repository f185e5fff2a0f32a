#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// One set of seed rows for one table. Values are kept as one text, separated by "'",
// row after row; an empty value leaves the field unset (Null).
struct SeedSet
{
    QString table;
    QStringList fields;
    std::vector<int> kinds; // 0 text, 1 number (Boolean: 0 or 1)
    QString values;

    int rowCount() const;
    QStringList row(int index) const;
};

const std::vector<SeedSet> &ReferenceSeed();
