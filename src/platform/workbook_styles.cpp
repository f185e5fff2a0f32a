// The shared string table and the style table of a workbook.

#include "platform/workbook_data.h"
#include "platform/workbook_xml.h"

#include <charconv>
#include <cstring>

namespace wbk {

// --- Shared strings ------------------------------------------------------------------------

namespace {

// Truncates the standard library hash to 32 bits, because a lookup slot keeps the hash in its
// upper half and the text index in its lower half.
std::uint32_t textHash(std::string_view utf8) { return std::uint32_t(std::hash<std::string_view>{}(utf8)); }

} // namespace

// Uses open addressing with linear probing and returns either the slot holding an equal text or
// the first empty slot (value 0) on the probe path. A slot stores hash << 32 | (index + 1), so
// index 0 is never mistaken for an empty slot. The upper half is compared first to skip most
// string comparisons. The loop ends only because add keeps the table at most half full.
std::uint64_t *SharedStrings::slotOf(std::string_view utf8, std::uint32_t hash)
{
    // lookup.size() is 1024 times a power of two, so the mask wraps positions; for example, size
    // 1024 gives mask 1023, and hash 5000 starts at slot 904.
    const std::size_t mask = lookup.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        std::uint64_t &slot = lookup[at];
        if (slot == 0 || (std::uint32_t(slot >> 32) == hash && texts[std::uint32_t(slot) - 1] == utf8))
            return &slot;
    }
}

void SharedStrings::grow()
{
    // The new table has at least 1024 slots or double the current size; the swap leaves the
    // previous entries in old and the fresh zeroed table in lookup.
    std::vector<std::uint64_t> old(std::max<std::size_t>(1024, lookup.size() * 2), 0);
    old.swap(lookup);
    const std::size_t mask = lookup.size() - 1;
    for (const std::uint64_t slot : old) {
        if (slot == 0)
            continue;
        // Entries are reinserted by their stored hash alone, without comparing texts, because the
        // entries already hold distinct texts.
        std::size_t at = std::uint32_t(slot >> 32) & mask;
        while (lookup[at] != 0)
            at = (at + 1) & mask;
        lookup[at] = slot;
    }
}

// Returns the index of an equal plain text, appending the text when absent. The hash table is
// built lazily on the first call after loading, because addLoaded only appends and clears
// lookupBuilt.
std::uint32_t SharedStrings::add(std::string_view utf8)
{
    if (!lookupBuilt) {
        lookup.assign(1024, 0);
        lookupCount = 0;
        // Sizes the table to at least twice the number of loaded texts before filling it, so the
        // probe loop in slotOf finds an empty slot.
        while (lookup.size() < texts.size() * 2)
            grow();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Rich-text entries stay out of the lookup, so adding their plain text later makes a
            // new plain entry instead of reusing the formatted one.
            if (rich.count(std::uint32_t(i)))
                continue;
            const std::uint32_t hash = textHash(texts[i]);
            std::uint64_t *slot = slotOf(texts[i], hash);
            if (*slot == 0) { // the first of equal texts wins
                *slot = (std::uint64_t(hash) << 32) | (i + 1);
                ++lookupCount;
            }
        }
        lookupBuilt = true;
    }
    const std::uint32_t hash = textHash(utf8);
    std::uint64_t *slot = slotOf(utf8, hash);
    // When found, the low half of the slot minus one is the existing index.
    if (*slot != 0)
        return std::uint32_t(*slot) - 1;
    const auto index = std::uint32_t(texts.size());
    texts.emplace_back(utf8);
    *slot = (std::uint64_t(hash) << 32) | (std::uint64_t(index) + 1);
    // The table grows once more than half its slots are used; with 1024 slots, the 513th entry
    // doubles it to 2048.
    if (++lookupCount * 2 > lookup.size())
        grow();
    return index;
}

// Appends a text read from the file and keeps its raw rich-text XML when there is any, so toXml
// writes that markup back unchanged; the new index is the text's position in texts.
void SharedStrings::addLoaded(std::string text, std::string richXml)
{
    const auto index = std::uint32_t(texts.size());
    texts.push_back(std::move(text));
    if (!richXml.empty())
        rich.emplace(index, std::move(richXml));
    // Invalidates the lookup so the next add rebuilds it with this entry; loadedCount records how
    // many entries came from the file.
    lookupBuilt = false;
    loadedCount = texts.size();
}

// Returns the table to its empty state, including the changed flag and the extra namespace
// declarations that toXml writes.
void SharedStrings::clear()
{
    lookup.clear();
    lookupCount = 0;
    lookupBuilt = false;
    rich.clear();
    texts.clear();
    lineEms.clear();
    loadedCount = 0;
    changed = false;
    namespaces.clear();
}

// Writes the shared string part. count is the number of references supplied by the caller, and
// uniqueCount is the number of entries. Entries with rich XML are emitted verbatim; plain ones are
// wrapped in si by AppendTextElement.
std::string SharedStrings::toXml(std::size_t referenceCount) const
{
    std::string out;
    // The reserve is an estimate: 256 bytes for the header plus 16 bytes of markup per entry on
    // top of its text.
    std::size_t total = 256;
    for (const auto &t : texts)
        total += t.size() + 16;
    out.reserve(total);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"";
    AppendNumber(out, std::int64_t(referenceCount));
    out += "\" uniqueCount=\"";
    AppendNumber(out, std::int64_t(texts.size()));
    out += '"';
    // Extra namespace declarations go inside the sst start tag, after the count attributes.
    out += namespaces;
    out += '>';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto r = rich.find(std::uint32_t(i));
        if (r != rich.end()) {
            out += r->second;
            continue;
        }
        out += "<si>";
        AppendTextElement(out, texts[i]);
        out += "</si>";
    }
    out += "</sst>";
    return out;
}

// --- Styles --------------------------------------------------------------------------------

namespace {

// The minimal style sheet used by makeDefault: one font, two fills, one empty border, one cell
// style format and one cell format, so id 0 exists in every table.
const char *const kDefaultStyles =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/>"
    "<family val=\"2\"/><charset val=\"204\"/><scheme val=\"minor\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
    "</cellStyleXfs>"
    "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "</cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Обычный\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium2\" "
    "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";

// A pugixml writer that collects its output in a string; NodeKey and toXml use it.
struct StringWriter : pugi::xml_writer
{
    std::string out;
    void write(const void *data, size_t size) override
    {
        out.append(static_cast<const char *>(data), size);
    }
};

// Maps an alignment constant to its attribute value; nullptr means derive removes the attribute,
// which format reads back as general.
const char *HAlignName(int v)
{
    switch (v) {
    case xlHAlignLeft: return "left";
    case xlHAlignCenter: return "center";
    case xlHAlignRight: return "right";
    case xlHAlignJustify: return "justify";
    case xlHAlignFill: return "fill";
    case xlHAlignCenterAcrossSelection: return "centerContinuous";
    case xlHAlignDistributed: return "distributed";
    default: return nullptr; // general
    }
}

// Reverses HAlignName; an empty or unknown value yields general.
int HAlignValue(std::string_view s)
{
    if (s == "left") return xlHAlignLeft;
    if (s == "center") return xlHAlignCenter;
    if (s == "right") return xlHAlignRight;
    if (s == "justify") return xlHAlignJustify;
    if (s == "fill") return xlHAlignFill;
    if (s == "centerContinuous") return xlHAlignCenterAcrossSelection;
    if (s == "distributed") return xlHAlignDistributed;
    return xlHAlignGeneral;
}

// Works like HAlignName for vertical alignment; bottom has no attribute value and returns nullptr.
const char *VAlignName(int v)
{
    switch (v) {
    case xlVAlignTop: return "top";
    case xlVAlignCenter: return "center";
    case xlVAlignJustify: return "justify";
    case xlVAlignDistributed: return "distributed";
    default: return nullptr; // bottom
    }
}

int VAlignValue(std::string_view s)
{
    if (s == "top") return xlVAlignTop;
    if (s == "center") return xlVAlignCenter;
    if (s == "justify") return xlVAlignJustify;
    if (s == "distributed") return xlVAlignDistributed;
    return xlVAlignBottom;
}

// Gives the format codes of the built-in number format ids this code knows, with ids 14 and 22 in
// day-first form; any other id yields an empty string.
const char *BuiltinFormat(int id)
{
    switch (id) {
    case 0: return "General";
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 14: return "dd.mm.yyyy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "dd.mm.yyyy h:mm";
    case 49: return "@";
    default: return "";
    }
}

// Overwrites an existing attribute or appends a new one, so the attribute is never duplicated.
void SetAttr(pugi::xml_node node, const char *name, const char *value)
{
    auto a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value);
}

void SetAttr(pugi::xml_node node, const char *name, int value)
{
    SetAttr(node, name, std::to_string(value).c_str());
}

} // namespace

// Serializes a node without indentation into a string used as its identity key. Two fonts, borders
// or formats count as equal only when their markup is identical, including the order of
// attributes.
std::string NodeKey(pugi::xml_node node)
{
    StringWriter w;
    node.print(w, "", pugi::format_raw | pugi::format_no_declaration);
    return std::move(w.out);
}

// Decides whether a number format code shows a date or time by scanning its first section for a
// date or time letter outside quoted text, escapes and bracketed parts. For example, "[Red]0.00"
// skips the colour and returns false, "[h]:mm" returns true at the bracket, and "0.00;dd" returns
// false at the semicolon.
bool IsDateFormatCode(std::string_view code)
{
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char ch = code[i];
        switch (ch) {
        case '"': {
            // An unclosed quote makes the code count as not a date.
            const auto end = code.find('"', i + 1);
            if (end == std::string_view::npos)
                return false;
            i = end;
            continue;
        }
        case '\\':
        case '_':
        case '*':
            // Together with the loop's own increment, this skips the character after the escape,
            // underscore or asterisk.
            ++i; // the next character is literal or padding
            continue;
        case '[': {
            const auto end = code.find(']', i + 1);
            if (end == std::string_view::npos)
                return false;
            const auto inner = code.substr(i + 1, end - i - 1);
            // Elapsed time ([h], [mm], [ss]) is a time; colours and locales are not.
            if (!inner.empty()
                && inner.find_first_not_of("hHmMsS") == std::string_view::npos)
                return true;
            i = end;
            continue;
        }
        case ';':
            return false; // only the first section decides
        default:
            break;
        }
        // Only characters outside the special cases reach here, and the first date or time letter
        // decides.
        switch (ch) {
        case 'd': case 'D': case 'm': case 'M': case 'y': case 'Y':
        case 'h': case 'H': case 's': case 'S':
            return true;
        default:
            break;
        }
    }
    return false;
}

// Builds a string that identifies the change; derive joins it with the format index to key
// deriveCache. to_chars writes dval in its shortest round-trip form, and only border changes
// append their six side flags and styles.
std::string StyleChange::key() const
{
    std::string k = std::to_string(int(kind)) + ':' + std::to_string(ival) + ':';
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, dval);
    k.append(buf, r.ptr);
    k += ':';
    k += sval;
    if (kind == Borders) {
        for (int i = 0; i < 6; ++i) {
            // Each side flag is written as a single digit, followed by its style and a comma.
            k += char('0' + side[i]);
            k += sideStyle[i];
            k += ',';
        }
    }
    return k;
}

// Parses the style part into doc and indexes it. Because indexAll creates a missing cellXfs table,
// xfsNode stays empty only when there is no styleSheet root.
bool Styles::load(char *data, std::size_t size, QString *error)
{
    if (!ParseXml(doc, data, size, error))
        return false;
    indexAll();
    if (!xfsNode) {
        *error = QStringLiteral("в таблице стилей нет форматов ячеек");
        return false;
    }
    return true;
}

void Styles::makeDefault()
{
    // ParseXml receives a writable copy of the default text, and its error is not checked.
    std::string text(kDefaultStyles);
    QString error;
    ParseXml(doc, text.data(), text.size(), &error);
    indexAll();
}

// Rebuilds every index from doc: node lists, key maps, custom number formats and the per-format
// date flags. All caches are cleared because ids and keys from the old tree may no longer hold,
// and changed is reset.
void Styles::indexAll()
{
    fonts.clear();
    borders.clear();
    xfs.clear();
    fontKeys.clear();
    borderKeys.clear();
    xfKeys.clear();
    numFmtCodes.clear();
    deriveCache.clear();
    dateCache.clear();
    dateTimeCache.clear();
    dateXf.clear();
    changed = false;
    numFmtsNode = fontsNode = bordersNode = xfsNode = pugi::xml_node();
    pugi::xml_node root = FirstElement(doc);
    if (!root || LocalName(root) != "styleSheet")
        return;
    // Every element created here reuses the root's prefix, so new nodes share the root's namespace
    // prefix.
    const std::string prefix = Prefix(root);
    for (auto child : root.children()) {
        const auto name = LocalName(child);
        if (name == "numFmts")
            numFmtsNode = child;
        else if (name == "fonts")
            fontsNode = child;
        else if (name == "borders")
            bordersNode = child;
        else if (name == "cellXfs")
            xfsNode = child;
    }
    // Missing tables are added in schema order so that the part stays valid.
    auto ensure = [&](pugi::xml_node &node, const char *name, pugi::xml_node after) {
        // The lambda inserts the table after the given sibling, or at the start of the root when
        // that sibling does not exist.
        if (node)
            return;
        const std::string full = prefix + name;
        node = after ? root.insert_child_after(full.c_str(), after)
                     : root.prepend_child(full.c_str());
    };
    ensure(fontsNode, "fonts", numFmtsNode);
    // An empty fonts table receives one 11-point Calibri font, so font id 0 refers to a real node.
    if (!fontsNode.first_child()) {
        auto f = fontsNode.append_child((prefix + "font").c_str());
        f.append_child((prefix + "sz").c_str()).append_attribute("val") = "11";
        f.append_child((prefix + "name").c_str()).append_attribute("val") = "Calibri";
    }
    pugi::xml_node fills;
    for (auto child : root.children())
        if (LocalName(child) == "fills")
            fills = child;
    // The borders table goes after fills when fills exists, otherwise after fonts.
    ensure(bordersNode, "borders", fills ? fills : fontsNode);
    if (!bordersNode.first_child())
        bordersNode.append_child((prefix + "border").c_str());
    if (!xfsNode) {
        pugi::xml_node after = bordersNode;
        for (auto child : root.children())
            if (LocalName(child) == "cellStyleXfs")
                after = child;
        // The cellXfs table goes after cellStyleXfs when that exists, otherwise after borders.
        xfsNode = root.insert_child_after((prefix + "cellXfs").c_str(), after);
    }
    // An empty cellXfs receives one format that points at id 0 in each table.
    if (!xfsNode.first_child()) {
        auto xf = xfsNode.append_child((prefix + "xf").c_str());
        SetAttr(xf, "numFmtId", 0);
        SetAttr(xf, "fontId", 0);
        SetAttr(xf, "fillId", 0);
        SetAttr(xf, "borderId", 0);
    }

    for (auto f : fontsNode.children()) {
        if (f.type() != pugi::node_element)
            continue;
        // emplace keeps the first index when two nodes have the same key, so findOrAppend never
        // picks a later duplicate.
        fontKeys.emplace(NodeKey(f), int(fonts.size()));
        fonts.push_back(f);
    }
    for (auto b : bordersNode.children()) {
        if (b.type() != pugi::node_element)
            continue;
        borderKeys.emplace(NodeKey(b), int(borders.size()));
        borders.push_back(b);
    }
    if (numFmtsNode) {
        for (auto n : numFmtsNode.children()) {
            if (n.type() != pugi::node_element)
                continue;
            // Custom codes are keyed by numFmtId, and an entry without that attribute is stored
            // under -1.
            numFmtCodes[n.attribute("numFmtId").as_int(-1)] = n.attribute("formatCode").value();
        }
    }
    for (auto x : xfsNode.children()) {
        if (x.type() != pugi::node_element)
            continue;
        xfKeys.emplace(NodeKey(x), int(xfs.size()));
        xfs.push_back(x);
    }
    // dateXf runs parallel to xfs: entry i tells whether format i shows a date.
    dateXf.resize(xfs.size());
    for (std::size_t i = 0; i < xfs.size(); ++i)
        dateXf[i] = computeIsDate(xfs[i].attribute("numFmtId").as_int(0));
}

// Built-in date and time ids are recognized by range first. Any other id counts as a date only
// when a custom code with that id passes IsDateFormatCode.
bool Styles::computeIsDate(int id) const
{
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
        || (id >= 50 && id <= 58))
        return true;
    const auto it = numFmtCodes.find(id);
    return it != numFmtCodes.end() && IsDateFormatCode(it->second);
}

std::string Styles::toXml() const
{
    StringWriter w;
    // Saves without indentation and as UTF-8.
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(w.out);
}

namespace {

// The index of a node equal to node among one kind of the styles part's nodes (pool, held
// by parent and found by key); when there is none, a copy is appended, counted and added set.
int findOrAppend(pugi::xml_node node, pugi::xml_node parent, std::vector<pugi::xml_node> &pool,
                 std::unordered_map<std::string, int> &keys, bool &added)
{
    std::string key = NodeKey(node);
    const auto it = keys.find(key);
    if (it != keys.end())
        return it->second;
    // The copy goes at the end of the parent, so its index equals the pool size before push_back,
    // and the count attribute becomes the new pool size.
    auto n = parent.append_copy(node);
    const int id = int(pool.size());
    pool.push_back(n);
    keys.emplace(std::move(key), id);
    SetAttr(parent, "count", int(pool.size()));
    added = true;
    return id;
}

} // namespace

// changed itself is passed as the added flag, so appending a font marks the styles as changed.
int Styles::findOrAddFont(pugi::xml_node font) { return findOrAppend(font, fontsNode, fonts, fontKeys, changed); }

int Styles::findOrAddBorder(pugi::xml_node border)
{
    return findOrAppend(border, bordersNode, borders, borderKeys, changed);
}

// A local flag lets a new format get its date flag computed, which keeps dateXf the same length as
// xfs.
int Styles::findOrAddXf(pugi::xml_node xf)
{
    bool added = false;
    const int id = findOrAppend(xf, xfsNode, xfs, xfKeys, added);
    if (added) {
        dateXf.push_back(computeIsDate(xfs.back().attribute("numFmtId").as_int(0)));
        changed = true;
    }
    return id;
}

// Returns a number format id for the code, trying in turn a built-in id below 50 with the same
// code, an existing custom id, and finally a new custom entry. Ids 14 and 22 are never returned,
// so the day-first codes always get a custom entry. A new id is 164 or one past the largest custom
// id; with customs 164 and 170, the next is 171.
int Styles::findOrAddNumFmt(const std::string &code)
{
    for (int id = 0; id < 50; ++id)
        if (code == BuiltinFormat(id) && id != 14 && id != 22)
            return id;
    for (const auto &[id, c] : numFmtCodes)
        if (c == code)
            return id;
    int id = 164;
    if (!numFmtCodes.empty())
        id = std::max(164, numFmtCodes.rbegin()->first + 1);
    if (!numFmtsNode) {
        pugi::xml_node root = FirstElement(doc);
        // numFmts is prepended because the schema puts it first in styleSheet.
        numFmtsNode = root.prepend_child((Prefix(root) + "numFmts").c_str());
    }
    auto n = numFmtsNode.append_child((Prefix(numFmtsNode) + "numFmt").c_str());
    SetAttr(n, "numFmtId", id);
    SetAttr(n, "formatCode", code.c_str());
    numFmtCodes[id] = code;
    // count is the number of known custom codes.
    SetAttr(numFmtsNode, "count", int(numFmtCodes.size()));
    changed = true;
    return id;
}

namespace {

// Finds the first element child with the given local name, whatever its prefix.
pugi::xml_node ChildByLocalName(pugi::xml_node parent, std::string_view name)
{
    for (auto c : parent.children())
        if (c.type() == pugi::node_element && LocalName(c) == name)
            return c;
    return pugi::xml_node();
}

// The <alignment> child, which the schema puts first in an <xf>.
pugi::xml_node Alignment(pugi::xml_node xf)
{
    // Creates the element when it is missing, and in either case marks the format as applying
    // alignment.
    auto a = ChildByLocalName(xf, "alignment");
    if (!a)
        a = xf.prepend_child((Prefix(xf) + "alignment").c_str());
    SetAttr(xf, "applyAlignment", "1");
    return a;
}

} // namespace

// Returns the index of a cell format equal to xf with one change applied, adding it and any new
// font, border or number format to the tables when needed. An out-of-range xf is treated as 0.
// Results are cached per xf and change key, so repeated calls return the same id without touching
// the tree.
int Styles::derive(int xf, const StyleChange &change)
{
    if (xf < 0 || xf >= int(xfs.size()))
        xf = 0;
    std::string cacheKey = std::to_string(xf) + '|' + change.key();
    const auto cached = deriveCache.find(cacheKey);
    if (cached != deriveCache.end())
        return cached->second;

    // Edits happen on copies in a temporary document, so the stored format and its font or border
    // stay unchanged; findOrAppend copies the result into the style part only when no equal node
    // exists.
    pugi::xml_document tmp;
    pugi::xml_node x = tmp.append_copy(xfs[xf]);
    const std::string prefix = Prefix(x);
    switch (change.kind) {
    case StyleChange::Bold:
    case StyleChange::FontSize: {
        int fontId = x.attribute("fontId").as_int(0);
        if (fontId < 0 || fontId >= int(fonts.size()))
            fontId = 0;
        pugi::xml_node f = tmp.append_copy(fonts[fontId]);
        if (change.kind == StyleChange::Bold) {
            auto b = ChildByLocalName(f, "b");
            // Turning bold on adds b, or drops its val so that a val of 0 no longer disables it;
            // turning bold off removes b.
            if (change.ival && !b)
                f.prepend_child((prefix + "b").c_str());
            else if (change.ival && b)
                b.remove_attribute("val");
            else if (!change.ival && b)
                f.remove_child(b);
        } else {
            auto sz = ChildByLocalName(f, "sz");
            if (!sz) {
                auto name = ChildByLocalName(f, "name");
                // sz is placed before name, following the order of the default font.
                sz = name ? f.insert_child_before((prefix + "sz").c_str(), name)
                          : f.append_child((prefix + "sz").c_str());
            }
            char buf[32];
            // One byte is held back for the terminating zero written after the digits.
            auto r = std::to_chars(buf, buf + sizeof buf - 1, change.dval);
            *r.ptr = 0;
            SetAttr(sz, "val", buf);
        }
        SetAttr(x, "fontId", findOrAddFont(f));
        SetAttr(x, "applyFont", "1");
        break;
    }
    case StyleChange::HAlign: {
        auto a = Alignment(x);
        if (const char *n = HAlignName(change.ival))
            SetAttr(a, "horizontal", n);
        else
            a.remove_attribute("horizontal");
        break;
    }
    case StyleChange::VAlign: {
        auto a = Alignment(x);
        if (const char *n = VAlignName(change.ival))
            SetAttr(a, "vertical", n);
        else
            a.remove_attribute("vertical");
        break;
    }
    case StyleChange::Rotation: {
        auto a = Alignment(x);
        int deg = change.ival;
        // The upward and horizontal constants are first mapped to 90 and 0 degrees.
        if (deg == xlUpward)
            deg = 90;
        else if (deg == xlHorizontal)
            deg = 0;
        // The file stores downward angles as 91..180.
        const int stored = deg >= 0 ? std::min(deg, 90) : std::min(90 - deg, 180);
        // For example, -45 is stored as 135, -100 is capped at 180, and 120 is capped at 90; a
        // stored 0 is written as no attribute.
        if (stored == 0)
            a.remove_attribute("textRotation");
        else
            SetAttr(a, "textRotation", stored);
        break;
    }
    case StyleChange::Wrap:
    case StyleChange::Shrink: {
        auto a = Alignment(x);
        const char *name = change.kind == StyleChange::Wrap ? "wrapText" : "shrinkToFit";
        // Setting the flag writes 1, and clearing it removes the attribute so the default applies.
        if (change.ival)
            SetAttr(a, name, "1");
        else
            a.remove_attribute(name);
        break;
    }
    case StyleChange::NumFmt:
        // The format's numFmtId is replaced by the id for the code in sval, and the format is
        // marked as applying it.
        SetAttr(x, "numFmtId", findOrAddNumFmt(change.sval));
        SetAttr(x, "applyNumberFormat", "1");
        break;
    case StyleChange::Borders: {
        int borderId = x.attribute("borderId").as_int(0);
        if (borderId < 0 || borderId >= int(borders.size()))
            borderId = 0;
        pugi::xml_node b = tmp.append_copy(borders[borderId]);
        // Element names in the order the schema wants inside border; only left through diagonal
        // are created when missing.
        static const char *const order[] = {"start",  "end",      "left",    "right",     "top",
                                            "bottom", "diagonal", "vertical", "horizontal"};
        pugi::xml_node parts[9];
        for (int i = 0; i < 9; ++i) {
            parts[i] = ChildByLocalName(b, order[i]);
            if (!parts[i] && i >= 2 && i < 7)
                parts[i] = b.append_child((prefix + order[i]).c_str());
        }
        pugi::xml_node *sides = parts + 2; // left, right, top, bottom, diagonal
        // Removes the side's children and style, then, for a non-empty style, sets the style and
        // adds a color child with indexed 64; an empty style leaves a bare side element.
        auto setSide = [&](pugi::xml_node side, const std::string &style) {
            while (side.first_child())
                side.remove_child(side.first_child());
            side.remove_attribute("style");
            if (style.empty())
                return;
            SetAttr(side, "style", style.c_str());
            side.append_child((prefix + "color").c_str()).append_attribute("indexed") = "64";
        };
        // For each of the four edges, a flag of 0 leaves the side as it is, 2 applies sideStyle,
        // and any other non-zero value clears it.
        for (int i = 0; i < 4; ++i)
            if (change.side[i])
                setSide(sides[i], change.side[i] == 2 ? change.sideStyle[i] : std::string());
        // Both diagonals share one line style; each has its own switch.
        bool down = b.attribute("diagonalDown").as_bool(false);
        bool up = b.attribute("diagonalUp").as_bool(false);
        std::string diagStyle = sides[4].attribute("style").value();
        // side[4] switches the down diagonal and side[5] the up one; when both set a style,
        // side[5]'s style wins because it is applied last.
        if (change.side[4]) {
            down = change.side[4] == 2;
            if (down)
                diagStyle = change.sideStyle[4];
        }
        if (change.side[5]) {
            up = change.side[5] == 2;
            if (up)
                diagStyle = change.sideStyle[5];
        }
        // The switches are rewritten only when a diagonal flag was given, and the diagonal line
        // keeps a style only while at least one direction is on.
        if (change.side[4] || change.side[5]) {
            b.remove_attribute("diagonalDown");
            b.remove_attribute("diagonalUp");
            if (up)
                SetAttr(b, "diagonalUp", "1");
            if (down)
                SetAttr(b, "diagonalDown", "1");
            setSide(sides[4], up || down ? diagStyle : std::string());
        }
        // Children in schema order.
        for (int i = 0; i < 9; ++i)
            if (parts[i])
                b.append_move(parts[i]);
        // The edited border is deduplicated like fonts, and the format points at its index.
        SetAttr(x, "borderId", findOrAddBorder(b));
        SetAttr(x, "applyBorder", "1");
        break;
    }
    }
    // The schema wants <alignment> before <protection>.
    if (auto a = ChildByLocalName(x, "alignment"))
        x.prepend_move(a);
    // The edited format is deduplicated against the existing ones, so a change that produces an
    // existing format returns that format's index.
    const int id = findOrAddXf(x);
    deriveCache.emplace(std::move(cacheKey), id);
    return id;
}

void Styles::explicitDateFormats()
{
    // The built-in short date (14) and date-time (22) show as the reader's desktop wants
    // ("6/9/2025" on an English one): they are written out as the Russian forms.
    bool any = false;
    // The loop edits the stored format nodes in place, which makes xfKeys stale; indexAll then
    // rebuilds every key and cache.
    for (auto x : xfs) {
        const int id = x.attribute("numFmtId").as_int(0);
        if (id != 14 && id != 22)
            continue;
        x.attribute("numFmtId").set_value(findOrAddNumFmt(id == 14 ? "dd.mm.yyyy" : "dd.mm.yyyy h:mm"));
        any = true;
    }
    if (any)
        indexAll();
}

// Returns a format like xf but showing a day-first date; the result is cached per xf on top of
// derive's own cache.
int Styles::dateStyle(int xf)
{
    if (auto it = dateCache.find(xf); it != dateCache.end())
        return it->second;
    StyleChange c;
    c.kind = StyleChange::NumFmt;
    c.sval = "dd.mm.yyyy";
    return dateCache[xf] = derive(xf, c);
}

// Works like dateStyle, using a code with a date and a time that includes seconds.
int Styles::dateTimeStyle(int xf)
{
    if (auto it = dateTimeCache.find(xf); it != dateTimeCache.end())
        return it->second;
    StyleChange c;
    c.kind = StyleChange::NumFmt;
    c.sval = "dd.mm.yyyy h:mm:ss";
    return dateTimeCache[xf] = derive(xf, c);
}

// Reads a cell format back into WbCellFormat. An out-of-range index falls back to 0, and with no
// formats a default-constructed result is returned.
WbCellFormat Styles::format(int xf) const
{
    WbCellFormat f;
    if (xf < 0 || xf >= int(xfs.size()))
        xf = 0;
    if (xfs.empty())
        return f;
    pugi::xml_node x = xfs[xf];
    const int fontId = x.attribute("fontId").as_int(0);
    if (fontId >= 0 && fontId < int(fonts.size())) {
        auto font = fonts[fontId];
        auto b = ChildByLocalName(font, "b");
        // A b element without val counts as bold, while val="0" does not.
        f.bold = b && b.attribute("val").as_bool(true);
        // A missing sz gives a font size of 0.
        f.fontSize = ChildByLocalName(font, "sz").attribute("val").as_double(0);
        f.fontName = QString::fromUtf8(ChildByLocalName(font, "name").attribute("val").value());
    }
    if (auto a = ChildByLocalName(x, "alignment")) {
        f.horizontalAlignment = HAlignValue(a.attribute("horizontal").value());
        f.verticalAlignment = VAlignValue(a.attribute("vertical").value());
        const int rot = a.attribute("textRotation").as_int(0);
        // Inverts the Rotation mapping: a stored 135 reads back as -45, and values up to 90 stay
        // as they are.
        f.orientation = rot > 90 && rot <= 180 ? 90 - rot : rot;
        f.wrapText = a.attribute("wrapText").as_bool(false);
        f.shrinkToFit = a.attribute("shrinkToFit").as_bool(false);
    }
    const int numFmt = x.attribute("numFmtId").as_int(0);
    const auto code = numFmtCodes.find(numFmt);
    // Custom codes take precedence over built-in ones, and an unknown built-in id gives an empty
    // format string.
    f.numberFormat = QString::fromUtf8(code != numFmtCodes.end() ? code->second.c_str()
                                                                 : BuiltinFormat(numFmt));
    const int borderId = x.attribute("borderId").as_int(0);
    if (borderId >= 0 && borderId < int(borders.size())) {
        auto b = borders[borderId];
        auto style = [&](const char *name) {
            return QString::fromUtf8(ChildByLocalName(b, name).attribute("style").value());
        };
        f.borderLeft = style("left");
        f.borderRight = style("right");
        f.borderTop = style("top");
        f.borderBottom = style("bottom");
        // The diagonal flags count only when the diagonal element has a line style.
        const bool diag = !style("diagonal").isEmpty();
        f.diagonalUp = diag && b.attribute("diagonalUp").as_bool(false);
        f.diagonalDown = diag && b.attribute("diagonalDown").as_bool(false);
    }
    return f;
}

} // namespace wbk
