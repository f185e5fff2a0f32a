#pragma once

// Small XML helpers of the workbook layer: parsing untrusted parts and writing text fast.

#include <QString>

#include <pugixml.hpp>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace wbk {

// Parses a part (in place: the buffer must outlive the document). A document type declaration
// is refused: workbook parts never carry one, so no entity of any kind is ever looked at.
bool ParseXml(pugi::xml_document &doc, char *data, std::size_t size, QString *error,
              bool inplace = false);

pugi::xml_node FirstElement(const pugi::xml_node &parent);
std::string_view LocalName(const pugi::xml_node &node);
std::string Prefix(const pugi::xml_node &node); // "x:" or ""
pugi::xml_node Child(const pugi::xml_node &parent, std::string_view localName);

// Text of a cell or shared string as stored: <t> pieces joined, phonetic runs left out,
// _xHHHH_ escapes decoded.
std::string ElementText(const pugi::xml_node &node);
std::string DecodeEscapes(std::string_view s);

inline void AppendNumber(std::string &out, std::int64_t v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void AppendDouble(std::string &out, double v);
// Escapes markup characters, and characters XML cannot hold as _xHHHH_ (as the format wants).
void AppendEscaped(std::string &out, std::string_view s, bool attribute = false);
// <t>…</t>, with xml:space="preserve" where spaces at the ends or line breaks must survive.
void AppendTextElement(std::string &out, std::string_view s);

} // namespace wbk
