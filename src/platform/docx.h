#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// A small word-processor document written as .docx (WordprocessingML through libzip and
// pugixml): paragraphs, tables with a grid and page breaks, enough for printed forms.
class DocxDocument
{
public:
    enum class Align { Left, Center, Right, Justify };

    struct ParagraphStyle
    {
        bool bold = false;
        double size = 12;        // points
        Align align = Align::Left;
        double spaceAfter = 4;   // points
    };

    struct TableStyle
    {
        QList<double> widths;    // per column, centimetres; equal shares of the page when empty
        int headerRows = 1;      // bold, centred, repeated on every page
        bool grid = true;
        double size = 11;
    };

    DocxDocument();
    ~DocxDocument();
    DocxDocument(const DocxDocument &) = delete;
    DocxDocument &operator=(const DocxDocument &) = delete;

    void SetLandscape(bool landscape);
    // A line break inside the text starts a new line within the paragraph.
    void AddParagraph(const QString &text, const ParagraphStyle &style);
    void AddParagraph(const QString &text) { AddParagraph(text, ParagraphStyle()); }
    // A paragraph of parts, each bold or not: "Фамилия: " plain, "Иванов" bold.
    void AddParagraphParts(const QList<QPair<QString, bool>> &parts, const ParagraphStyle &style);
    void AddTable(const QList<QStringList> &rows, const TableStyle &style);
    void AddPageBreak();

    int ParagraphCount() const;
    // Saves atomically (a temporary file beside it, then a rename); false with a message.
    bool Save(const QString &path, QString *error = nullptr) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};
