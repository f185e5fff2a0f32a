/*
 * Builds a .docx file in memory and writes it out. A pugixml tree of the document's body grows
 * with each AddParagraph, AddParagraphParts, AddTable and AddPageBreak call through the helpers
 * addParagraphNode and addRun. Save works on a copy of that tree: it appends the page section to
 * the copy, serializes it, and packs it with fixed content-types, relationships and styles parts
 * into a zip through libzip. The zip is written to a temporary file, which then replaces the
 * target. The stored tree is never given the section, so Save can be called again and each saved
 * file gets exactly one.
 */
#include "platform/docx.h"
#include "platform/workbook_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <pugixml.hpp>
#include <zip.h>

#include <sstream>

namespace {

// The WordprocessingML main namespace, bound to the "w" prefix on the root element; the styles
// part declares the same namespace in its own literal text.
const char *const kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// XML 1.0 has no place for most control characters; they would make the file unreadable.
std::string xmlText(const QString &text)
{
    // Every character below 0x20 except tab becomes a space. A lone '\r' also ends up as a space
    // here, because addRun has already split the text on '\n' and turned "\r\n" into '\n'.
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text)
        clean += (c.unicode() < 0x20 && c != QLatin1Char('\t')) ? QChar(QLatin1Char(' ')) : c;
    return clean.toStdString();
}

// Centimetres to twentieths of a point, rounded to nearest: 2 cm is 2 * 1440 / 2.54 = 1133.86,
// plus 0.5 gives 1134; A4's 21 cm gives 11906 and 29.7 cm gives 16838.
int twips(double cm) { return int(cm * 1440.0 / 2.54 + 0.5); }
// Font sizes in WordprocessingML count half-points: 12 pt gives 24, 11 pt gives 22, 10.5 pt gives
// 21.
int halfPoints(double pt) { return int(pt * 2 + 0.5); }

const char *alignName(DocxDocument::Align a)
{
    switch (a) {
    case DocxDocument::Align::Center: return "center";
    case DocxDocument::Align::Right: return "right";
    // WordprocessingML names full justification "both".
    case DocxDocument::Align::Justify: return "both";
    case DocxDocument::Align::Left: break;
    }
    // Left, and any value outside the enum, fall through to "left".
    return "left";
}

// Appends one run with its own bold flag and size to paragraph p, so the parts of one paragraph
// can differ in weight.
void addRun(pugi::xml_node p, const QString &text, bool bold, double size)
{
    pugi::xml_node r = p.append_child("w:r");
    pugi::xml_node rpr = r.append_child("w:rPr");
    if (bold)
        rpr.append_child("w:b");
    rpr.append_child("w:sz").append_attribute("w:val") = halfPoints(size);
    // Lines become w:t elements in the same run separated by w:br. This split has to come before
    // xmlText, which would otherwise turn each '\n' into a space.
    const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            r.append_child("w:br");
        pugi::xml_node t = r.append_child("w:t");
        // Without xml:space="preserve", leading and trailing spaces of the text would be dropped,
        // e.g. the space after "Фамилия: ".
        t.append_attribute("xml:space") = "preserve";
        t.text().set(xmlText(lines.at(i)).c_str());
    }
}

// Every paragraph gets explicit spacing and alignment. spaceAfter is in points and w:after in
// twentieths of a point, so the default 4 pt gives 80. Before is always 0.
pugi::xml_node addParagraphNode(pugi::xml_node parent, const DocxDocument::ParagraphStyle &style)
{
    pugi::xml_node p = parent.append_child("w:p");
    pugi::xml_node ppr = p.append_child("w:pPr");
    pugi::xml_node spacing = ppr.append_child("w:spacing");
    spacing.append_attribute("w:before") = 0;
    spacing.append_attribute("w:after") = int(style.spaceAfter * 20);
    ppr.append_child("w:jc").append_attribute("w:val") = alignName(style.align);
    return p;
}

std::string serialize(const pugi::xml_document &doc)
{
    std::ostringstream out;
    // format_raw writes no indentation or newlines between elements. The declaration node added in
    // the constructor is written as well.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return out.str();
}

} // namespace

struct DocxDocument::Data
{
    // Holds only the body content; the section properties are added at save time on a copy.
    pugi::xml_document doc;
    pugi::xml_node body;
    bool landscape = false;
    // Counts AddParagraph and AddParagraphParts calls only; table cells, the paragraph after a
    // table and page breaks are not counted.
    int paragraphs = 0;

    // The page width minus the two 2 cm side margins Save sets: 17.0 cm portrait, 25.7 cm
    // landscape. Tables without given widths share this width.
    double pageWidthCm() const { return landscape ? 29.7 - 4.0 : 21.0 - 4.0; }
};

DocxDocument::DocxDocument()
    : d(std::make_unique<Data>())
{
    pugi::xml_node decl = d->doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    pugi::xml_node root = d->doc.append_child("w:document");
    root.append_attribute("xmlns:w") = kWordNs;
    // All content is appended under this body node, in call order.
    d->body = root.append_child("w:body");
}

DocxDocument::~DocxDocument() = default;

void DocxDocument::SetLandscape(bool landscape) { d->landscape = landscape; }

void DocxDocument::AddParagraph(const QString &text, const ParagraphStyle &style)
{
    // The whole text is one bold-or-plain part taken from style.bold.
    AddParagraphParts({{text, style.bold}}, style);
}

void DocxDocument::AddParagraphParts(const QList<QPair<QString, bool>> &parts, const ParagraphStyle &style)
{
    pugi::xml_node p = addParagraphNode(d->body, style);
    for (const auto &part : parts)
        addRun(p, part.first, part.second, style.size);
    ++d->paragraphs;
}

void DocxDocument::AddTable(const QList<QStringList> &rows, const TableStyle &style)
{
    // The widest row sets the column count; shorter rows get empty cells through value(c).
    int columns = 0;
    for (const QStringList &r : rows)
        columns = std::max(columns, int(r.size()));
    // No rows, or only empty ones, add nothing at all, not even the trailing paragraph.
    if (columns == 0)
        return;
    QList<double> widths = style.widths;
    // Missing widths are filled with equal shares of the whole page, not of what is left. Widths
    // {5} with three portrait columns become 5, 5.67, 5.67 cm. Extra given widths are ignored.
    while (widths.size() < columns)
        widths << d->pageWidthCm() / columns;

    pugi::xml_node tbl = d->body.append_child("w:tbl");
    pugi::xml_node tblPr = tbl.append_child("w:tblPr");
    pugi::xml_node tw = tblPr.append_child("w:tblW");
    // Auto table width lets the grid and cell widths decide.
    tw.append_attribute("w:w") = 0;
    tw.append_attribute("w:type") = "auto";
    if (style.grid) {
        pugi::xml_node borders = tblPr.append_child("w:tblBorders");
        for (const char *side : {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
            pugi::xml_node b = borders.append_child(side);
            b.append_attribute("w:val") = "single";
            // Border size is in eighths of a point, so 4 is a half-point line.
            b.append_attribute("w:sz") = 4;
            b.append_attribute("w:space") = 0;
            b.append_attribute("w:color") = "000000";
        }
    }
    pugi::xml_node grid = tbl.append_child("w:tblGrid");
    for (int c = 0; c < columns; ++c)
        grid.append_child("w:gridCol").append_attribute("w:w") = twips(widths.at(c));

    for (int r = 0; r < rows.size(); ++r) {
        const bool header = r < style.headerRows;
        pugi::xml_node tr = tbl.append_child("w:tr");
        if (header)
            tr.append_child("w:trPr").append_child("w:tblHeader");
        for (int c = 0; c < columns; ++c) {
            pugi::xml_node tc = tr.append_child("w:tc");
            pugi::xml_node tcW = tc.append_child("w:tcPr").append_child("w:tcW");
            tcW.append_attribute("w:w") = twips(widths.at(c));
            tcW.append_attribute("w:type") = "dxa";
            ParagraphStyle ps;
            ps.bold = header;
            ps.size = style.size;
            ps.spaceAfter = 0;
            ps.align = header ? Align::Center : Align::Left;
            pugi::xml_node p = addParagraphNode(tc, ps);
            // Every cell holds one paragraph with no space after it, bold and centred in header
            // rows, plain and left-aligned elsewhere.
            addRun(p, rows.at(r).value(c), header, style.size);
        }
    }
    // A table must not end the body: a paragraph follows it.
    addParagraphNode(d->body, ParagraphStyle());
}

void DocxDocument::AddPageBreak()
{
    // A bare paragraph whose single run holds a page break; it takes the default paragraph spacing
    // from the styles part.
    pugi::xml_node p = d->body.append_child("w:p");
    p.append_child("w:r").append_child("w:br").append_attribute("w:type") = "page";
}

int DocxDocument::ParagraphCount() const { return d->paragraphs; }

bool DocxDocument::Save(const QString &path, QString *error) const
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Не удалось сохранить документ %1: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    // A missing folder is reported before anything is written.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir())
        return fail(QStringLiteral("папка не найдена."));

    // The section: A4, margins of 2 cm, the orientation asked for.
    pugi::xml_document doc;
    // Working on a copy keeps Save const and stops repeated saves from stacking sections.
    doc.reset(d->doc);
    pugi::xml_node sect = doc.child("w:document").child("w:body").append_child("w:sectPr");
    pugi::xml_node size = sect.append_child("w:pgSz");
    // A4 in twips: 11906 by 16838, with the two swapped and orient set for landscape.
    size.append_attribute("w:w") = d->landscape ? twips(29.7) : twips(21.0);
    size.append_attribute("w:h") = d->landscape ? twips(21.0) : twips(29.7);
    if (d->landscape)
        size.append_attribute("w:orient") = "landscape";
    pugi::xml_node mar = sect.append_child("w:pgMar");
    for (const char *side : {"w:top", "w:right", "w:bottom", "w:left"})
        mar.append_attribute(side) = twips(2.0);
    for (const char *side : {"w:header", "w:footer", "w:gutter"})
        mar.append_attribute(side) = side == std::string("w:gutter") ? 0 : twips(1.25);

    const std::string document = serialize(doc);
    const std::string contentTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
        "</Types>";
    const std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    const std::string docRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "styles\" Target=\"styles.xml\"/></Relationships>";
    // Document defaults: Times New Roman at 12 pt (24 half-points), Russian language, single line
    // spacing (240 with rule auto) and no space after. Paragraphs override the spacing with their
    // own.
    const std::string styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\""
        " w:cs=\"Times New Roman\" w:eastAsia=\"Times New Roman\"/><w:sz w:val=\"24\"/><w:lang w:val=\"ru-RU\"/>"
        "</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>"
        "</w:pPr></w:pPrDefault></w:docDefaults>"
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
        "</w:styles>";

    const QString temp = path + QStringLiteral(".part");
    // Clears a leftover from an earlier failed save, although ZIP_TRUNCATE would also empty it.
    QFile::remove(temp);
    // The system's reason (no rights, a full disk) when libzip met one.
    const QString folder = QFileInfo(path).absolutePath();
    auto zipReason = [&](zip_error_t *ze, const char *plain) {
        if (zip_error_system_type(ze) == ZIP_ET_SYS && zip_error_code_system(ze) != 0)
            return wbk::SystemReason(zip_error_code_system(ze), folder) + QLatin1Char('.');
        return QString::fromUtf8(plain);
    };
    int err = 0;
    // On failure libzip gives only an error code in err, which is wrapped in a zip_error_t so
    // zipReason can read any system error.
    zip_t *z = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const QString why = zipReason(&ze, "файл не создается.");
        zip_error_fini(&ze);
        return fail(why);
    }
    const std::pair<const char *, const std::string *> parts[] = {
        {"[Content_Types].xml", &contentTypes}, {"_rels/.rels", &rels}, {"word/_rels/document.xml.rels", &docRels},
        {"word/document.xml", &document}, {"word/styles.xml", &styles}};
    bool ok = true;
    for (const auto &[name, data] : parts) {
        // Last argument 0: libzip does not free these buffers. It reads them at zip_close, so the
        // strings must live until then, as these locals do.
        zip_source_t *src = zip_source_buffer(z, data->data(), data->size(), 0);
        if (!src || zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8) < 0) {
            // When zip_file_add fails, the source is still ours to free.
            if (src)
                zip_source_free(src);
            ok = false;
            break;
        }
    }
    if (!ok) {
        zip_discard(z);
        QFile::remove(temp);
        return fail(QStringLiteral("ошибка записи."));
    }
    // The data is only written during zip_close, so errors such as a full disk show up here. After
    // a failed close the handle is still open and is discarded.
    if (zip_close(z) != 0) {
        const QString why = zipReason(zip_get_error(z), "ошибка записи.");
        zip_discard(z);
        QFile::remove(temp);
        return fail(why);
    }
    // Printouts hold personal data: readable by the owner only, as every other printout.
    QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QFile::rename does not overwrite an existing file, so the old one is removed first.
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        return fail(QStringLiteral("файл не переименовывается."));
    }
    return true;
}
