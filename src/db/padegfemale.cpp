#include "db/padegfemale.h"

int PadegFemale(const QString &surname, const QString &name, const QString &patronymic)
{
    for (const QString &s : {patronymic.trimmed(), surname.trimmed(), name.trimmed()}) {
        if (!s.isEmpty())
            return s.back().toUpper() == QChar(0x0410) ? 1 : 0; // Cyrillic capital А
    }
    return 1;
}
