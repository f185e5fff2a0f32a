/*
 * Turns the workbook layer's merged-cell warning into a test failure through QTest::failOnWarning.
 */
#include "common/hiddenwrites.h"

#include <QRegularExpression>
#include <QTest>

void FailOnHiddenCellWrites()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("закрыта объединенными ячейками")));
}
