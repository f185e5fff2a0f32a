#pragma once

#include <QString>
#include <QTest>

// The blanks a text pasted from a web page, a letter or a workbook brings where the clerk
// sees a space or nothing, and where it stands in a number or a name: after it, before it, or
// in the place of a space inside it. Columns: the blank, and where it stands.
inline void BlankKindRows()
{
    QTest::addColumn<QString>("blank");
    QTest::addColumn<QString>("where");
    const struct { const char *name; char16_t code; } kinds[] = {
        {"tab", 0x0009},           {"no-break space", 0x00A0}, {"narrow no-break space", 0x202F},
        {"thin space", 0x2009},    {"en space", 0x2002},       {"ideographic space", 0x3000},
        {"zero-width space", 0x200B}, {"zero-width no-break space", 0xFEFF}, {"line feed", 0x000A},
    };
    for (const auto &k : kinds)
        for (const char *where : {"after", "before", "inside"})
            QTest::addRow("%s %s", k.name, where) << QString(QChar(k.code)) << QString::fromLatin1(where);
}

// The text with the blank where the row puts it: after it, before it, or in the place of its
// first space.
inline QString WithBlank(QString text, const QString &blank, const QString &where)
{
    if (where == QLatin1String("inside"))
        return text.replace(text.indexOf(QLatin1Char(' ')), 1, blank);
    return where == QLatin1String("before") ? blank + text : text + blank;
}
