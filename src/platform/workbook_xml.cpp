#include "platform/workbook_xml.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <new>

#include <cstdio>

namespace wbk {

namespace {

// The first reference to an entity XML does not define (&xxe;): the parser would keep it as
// text, so a cell would read "&xxe;". Character references and the five predefined entities
// pass; comments, processing instructions and CDATA sections hold '&' as text. Empty: none.
std::string_view undefinedEntity(std::string_view s, std::size_t *at)
{
    static constexpr std::string_view predefined[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t next = s.find_first_of("&<", i);
        if (next == std::string_view::npos)
            break;
        i = next + 1;
        if (s[next] == '<') {
            const std::string_view rest = s.substr(next);
            std::string_view end;
            if (rest.substr(0, 9) == "<![CDATA[")
                end = "]]>";
            else if (rest.substr(0, 4) == "<!--")
                end = "-->";
            else if (rest.substr(0, 2) == "<?")
                end = "?>";
            if (!end.empty()) {
                const std::size_t close = s.find(end, next + 2);
                i = close == std::string_view::npos ? s.size() : close + end.size();
            }
            continue;
        }
        const std::string_view rest = s.substr(i);
        bool known = false;
        for (std::string_view p : predefined)
            known = known || rest.substr(0, p.size()) == p;
        if (!known && !rest.empty() && rest[0] == '#') {
            const bool hex = rest.size() > 1 && rest[1] == 'x';
            std::size_t j = hex ? 2 : 1;
            const std::size_t first = j;
            while (j < rest.size() && (hex ? std::isxdigit(uchar(rest[j])) : std::isdigit(uchar(rest[j]))))
                ++j;
            known = j > first && j < rest.size() && rest[j] == ';';
        }
        if (!known) {
            *at = next;
            const std::size_t semicolon = rest.find_first_of(";<& \t\r\n");
            const std::size_t length = semicolon != std::string_view::npos && rest[semicolon] == ';'
                                           ? std::min<std::size_t>(semicolon + 1, 40)
                                           : std::min<std::size_t>(rest.size(), 20);
            return s.substr(next, length + 1);
        }
    }
    return {};
}

} // namespace

bool ParseXml(pugi::xml_document &doc, char *data, std::size_t size, QString *error,
              bool inplace)
{
    // Single whitespace text nodes stay: a cell holding one blank is a real value.
    const unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype;
    // Parts in UTF-16 (a BOM, or a zero byte beside the first '<') are looked at as UTF-8.
    const bool utf16 = size >= 2 && ((uchar(data[0]) == 0xFF && uchar(data[1]) == 0xFE)
                                     || (uchar(data[0]) == 0xFE && uchar(data[1]) == 0xFF) || data[0] == 0 || data[1] == 0);
    const QByteArray converted =
        utf16 ? QString::fromUtf16(reinterpret_cast<const char16_t *>(data), qsizetype(size / 2)).toUtf8() : QByteArray();
    std::size_t at = 0;
    const std::string_view entity = undefinedEntity(
        utf16 ? std::string_view(converted.constData(), std::size_t(converted.size())) : std::string_view(data, size), &at);
    if (!entity.empty()) {
        *error = QStringLiteral("в тексте ссылка на неизвестную сущность «%1» (позиция %2)")
                     .arg(QString::fromUtf8(entity.data(), qsizetype(entity.size())))
                     .arg(qint64(at));
        return false;
    }
    const pugi::xml_parse_result r =
        inplace ? doc.load_buffer_inplace(data, size, flags, pugi::encoding_auto)
                : doc.load_buffer(data, size, flags, pugi::encoding_auto);
    if (r.status == pugi::status_out_of_memory)
        throw std::bad_alloc(); // too large for the memory there is, not broken
    if (!r) {
        *error = QStringLiteral("нарушена разметка XML (позиция %1)").arg(qint64(r.offset));
        return false;
    }
    for (auto child : doc.children()) {
        if (child.type() == pugi::node_doctype) {
            *error = QStringLiteral("часть содержит объявление типа документа (DOCTYPE), "
                                    "которого в книге быть не может");
            return false;
        }
    }
    if (!FirstElement(doc)) {
        *error = QStringLiteral("часть пуста");
        return false;
    }
    return true;
}

pugi::xml_node FirstElement(const pugi::xml_node &parent)
{
    for (auto c : parent.children())
        if (c.type() == pugi::node_element)
            return c;
    return pugi::xml_node();
}

std::string_view LocalName(const pugi::xml_node &node)
{
    std::string_view n = node.name();
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

std::string Prefix(const pugi::xml_node &node)
{
    std::string_view n = node.name();
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(n.substr(0, colon + 1));
}

pugi::xml_node Child(const pugi::xml_node &parent, std::string_view localName)
{
    for (auto c : parent.children())
        if (c.type() == pugi::node_element && LocalName(c) == localName)
            return c;
    return pugi::xml_node();
}

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsEscapeAt(std::string_view s, std::size_t i)
{
    if (i + 7 > s.size() || s[i] != '_' || (s[i + 1] != 'x' && s[i + 1] != 'X') || s[i + 6] != '_')
        return false;
    for (int k = 2; k < 6; ++k)
        if (HexValue(s[i + k]) < 0)
            return false;
    return true;
}

void AppendUtf8(std::string &out, unsigned cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string DecodeEscapes(std::string_view s)
{
    if (s.find('_') == std::string_view::npos)
        return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (IsEscapeAt(s, i)) {
            unsigned cp = 0;
            for (int k = 2; k < 6; ++k)
                cp = cp * 16 + unsigned(HexValue(s[i + k]));
            if (cp >= 0xD800 && cp <= 0xDFFF)
                cp = 0xFFFD;
            AppendUtf8(out, cp);
            i += 6;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string ElementText(const pugi::xml_node &node)
{
    std::string out;
    for (auto c : node.children()) {
        if (c.type() != pugi::node_element)
            continue;
        const auto name = LocalName(c);
        if (name == "t") {
            out += c.child_value();
        } else if (name == "r") {
            for (auto t : c.children())
                if (t.type() == pugi::node_element && LocalName(t) == "t")
                    out += t.child_value();
        }
    }
    return DecodeEscapes(out);
}

void AppendDouble(std::string &out, double v)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void AppendEscaped(std::string &out, std::string_view s, bool attribute)
{
    std::size_t start = 0;
    auto flush = [&](std::size_t i) {
        if (i > start)
            out.append(s.data() + start, i - start);
        start = i + 1;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '<': flush(i); out += "&lt;"; break;
        case '>': flush(i); out += "&gt;"; break;
        case '&': flush(i); out += "&amp;"; break;
        case '"':
            if (attribute) {
                flush(i);
                out += "&quot;";
            }
            break;
        case '\t':
        case '\n':
        case '\r':
            if (attribute) {
                flush(i);
                out += c == '\t' ? "&#9;" : c == '\n' ? "&#10;" : "&#13;";
            } else if (c == '\r') {
                flush(i); // a bare CR would read back as LF
                out += "_x000D_";
            }
            break;
        case '_':
            if (!attribute && IsEscapeAt(s, i)) {
                flush(i); // a literal "_x0041_" must not read back as "A"
                out += "_x005F_";
            }
            break;
        default:
            if (c < 0x20) {
                flush(i);
                char buf[8];
                std::snprintf(buf, sizeof buf, "_x%04X_", unsigned(c));
                out += buf;
            }
            break;
        }
    }
    flush(s.size());
}

void AppendTextElement(std::string &out, std::string_view s)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    if (!s.empty() && (isSpace(s.front()) || isSpace(s.back())))
        out += "<t xml:space=\"preserve\">";
    else
        out += "<t>";
    AppendEscaped(out, s);
    out += "</t>";
}

} // namespace wbk
