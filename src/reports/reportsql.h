#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Prepares a forward-only query on the working file, binds the values in order and runs it.
bool RunReportQuery(QSqlQuery &q, const QString &sql, const QVariantList &params = {});
