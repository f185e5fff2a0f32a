/*
 * Measures a word's printed width in points from the font files that fontconfig picks for a
 * family, as a reader sets it. A Library sets up fontconfig and FreeType once for each
 * ReaderFonts. faceOf resolves one Face per family-and-weight key and caches it. points sums the
 * cached per-character advances in font units and scales them to the size. A face that gets no
 * FreeType handle stays cached as null, and missing lists it.
 */
#include "readerfonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <QStringList>

struct ReaderFonts::Library
{
    FT_Library ft = nullptr;
    Library()
    {
        FcInit();
        FT_Init_FreeType(&ft);
    }
    ~Library()
    {
        if (ft)
            FT_Done_FreeType(ft);
    }
};

struct ReaderFonts::Face
{
    QString name;
    FT_Face face = nullptr;
    QHash<uint, FT_Pos> advances; // by character, in font units
    ~Face()
    {
        if (face)
            FT_Done_Face(face);
    }
};

ReaderFonts::ReaderFonts()
    : m_library(std::make_unique<Library>())
{
}

ReaderFonts::~ReaderFonts()
{
    // The faces are released first, because FT_Done_Face needs the FreeType library that m_library
    // still holds.
    m_faces.clear();
}

ReaderFonts::Face *ReaderFonts::faceOf(const QString &name, bool bold)
{
    // The blank workbook's face is Calibri.
    const QString family = name.isEmpty() ? QStringLiteral("Calibri") : name;
    // The key doubles as the fontconfig name, so "Arial" in bold becomes "Arial:bold", a family
    // with a style.
    const QString key = family + (bold ? QStringLiteral(":bold") : QString());
    if (auto it = m_faces.constFind(key); it != m_faces.constEnd())
        return it->get();
    auto face = std::make_shared<Face>();
    face->name = key;
    // The face the system's configuration draws the family in, as the reader asks for it.
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(key.toUtf8().constData()));
    if (pattern && m_library->ft) {
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern *match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8 *file = nullptr;
            // This stays 0 when the match gives no FC_INDEX, which means the file's first face.
            int index = 0;
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch
                && FT_New_Face(m_library->ft, reinterpret_cast<const char *>(file), index, &face->face) != 0)
                face->face = nullptr;
            FcPatternDestroy(match);
        }
    }
    if (pattern)
        FcPatternDestroy(pattern);
    // Found or not, the face is cached, so a missing family is not looked up again and missing()
    // can report it.
    m_faces.insert(key, face);
    return face.get();
}

double ReaderFonts::points(const QString &word, double size, bool bold, const QString &face)
{
    Face *f = faceOf(face, bold);
    // A missing face measures 0.
    if (!f->face)
        return 0;
    FT_Pos units = 0;
    for (const uint c : word.toUcs4()) {
        auto it = f->advances.constFind(c);
        if (it == f->advances.constEnd()) {
            FT_Pos advance = 0;
            // NO_SCALE gives the advance in font units, unhinted. A character that fails to load
            // counts 0 and is cached as 0.
            if (FT_Load_Char(f->face, c, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
                advance = f->face->glyph->advance.x;
            it = f->advances.insert(c, advance);
        }
        units += it.value();
    }
    // For example, 1000 units at 11 points with 2048 units per EM give 1000 × 11 / 2048 ≈ 5.37
    // points.
    return double(units) * size / f->face->units_per_EM;
}

QStringList ReaderFonts::missing() const
{
    QStringList out;
    for (auto it = m_faces.constBegin(); it != m_faces.constEnd(); ++it)
        if (!it.value()->face)
            out << it.key();
    return out;
}
