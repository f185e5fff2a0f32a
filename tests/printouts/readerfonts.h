#pragma once

#include <QHash>
#include <QString>

#include <memory>

// The fonts LibreOffice draws a printout's faces in (Carlito for Calibri, Liberation Serif for
// Times New Roman, as the system's font configuration substitutes them), read from their
// files: a word's width on one line is the sum of its letters' advances, unkerned and
// unhinted, as the reader sets a cell's text on its pages.
class ReaderFonts
{
public:
    ReaderFonts();
    ~ReaderFonts();
    ReaderFonts(const ReaderFonts &) = delete;
    ReaderFonts &operator=(const ReaderFonts &) = delete;

    // The width of the word in points; a face none of whose files is found counts as missing.
    double points(const QString &word, double size, bool bold, const QString &face);
    // The faces asked for whose font files were not found, by name.
    QStringList missing() const;

private:
    struct Face;
    Face *faceOf(const QString &name, bool bold);
    struct Library;
    std::unique_ptr<Library> m_library;
    QHash<QString, std::shared_ptr<Face>> m_faces;
};
