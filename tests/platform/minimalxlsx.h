/*
 * Holds the XML text of each part of a minimal spreadsheet package, plus fragments to splice in
 * for a table of strings. The root relationships lead to xl/workbook.xml, whose single sheet's
 * r:id rId1 must match the Id in WorkbookRels, which leads to worksheets/sheet1.xml. The sheet
 * texts are alternative bodies for that one sheet part. The shared-strings pieces are not
 * standalone documents: the Override goes inside Types, the Relationship goes inside the
 * workbook's Relationships, and the sheet is built as start, then an index, then end.
 */
#pragma once

// The parts of the smallest workbook: one sheet, no strings, no styles.

namespace {

// Defaults cover every .rels and .xml part; the two Overrides give the workbook and sheet their
// main types. A package with a table of strings needs SharedStringsType inserted before the
// closing </Types>.
const char *const ContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>)";
// This is the package's only root relationship, and it is how a reader finds the workbook part.
const char *const RootRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
// The sheet's r:id must equal the Id in WorkbookRels; changing one without the other leaves the
// sheet without a part.
const char *const WorkbookXml =
    R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
// The target is relative to xl/, so it names xl/worksheets/sheet1.xml; rId1 here leaves rId2 free
// for SharedStringsRel.
const char *const WorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)";

// Every element carries the x: prefix bound to the main namespace, so only a reader that resolves
// namespaces sees the same cells as in an unprefixed sheet: A1 an inline string, A2 the number 12.
const char *const PrefixedSheet = R"(<?xml version="1.0" encoding="UTF-8"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                          R"(<x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>Фамилия</x:t></x:is></x:c></x:row>)"
                          R"(<x:row r="2"><x:c r="A2"><x:v>12</x:v></x:c></x:row></x:sheetData></x:worksheet>)";
const char *const EmptySheet = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)";
// Row 1 is empty, row 2 holds only a custom height, row 3 holds inline text with an escaped &lt;,
// and mergeCells follows sheetData; a comment precedes sheetData.
const char *const RowsSheet = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><!-- sheetData --><sheetData>)"
                          R"(<row r="1"/><row r="2" ht="20" customHeight="1"/><row r="3"><c r="A3" t="inlineStr"><is><t>а&lt;б</t></is></c></row></sheetData>)"
                          R"(<mergeCells count="1"><mergeCell ref="A3:B3"/></mergeCells></worksheet>)";

// What a table of strings adds to the parts above: its content type, its relationship from
// the workbook, and the part itself with the one text "Фамилия".
const char *const SharedStringsType = R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/)"
                                      R"(vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)";
// Id rId2 differs from the rId1 in WorkbookRels, so both can sit in one Relationships element.
const char *const SharedStringsRel = R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/)"
                                     R"(officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
// count and uniqueCount are 1 to match the single si entry, which has index 0.
const char *const SharedStringsPart = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" )"
                                      R"(uniqueCount="1"><si><t>Фамилия</t></si></sst>)";
// A sheet of two cells that name texts of that table: A1 the first, A2 the one given.
const char *const SharedStringsSheetStart = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
                                            R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="s"><v>)";
// This closes the v element that SharedStringsSheetStart leaves open; the text placed between them
// is A2's string index, e.g. "0" gives A2 the same entry as A1.
const char *const SharedStringsSheetEnd = R"(</v></c></row></sheetData></worksheet>)";

} // namespace
