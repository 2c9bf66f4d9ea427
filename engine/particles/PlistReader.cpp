// XML property-list reading on top of rapidxml.
//
// rapidxml reports a syntax error by throwing, and the web build runs without exceptions (a
// throw aborts there). So rapidxml is built with RAPIDXML_NO_EXCEPTIONS (project-wide): its error
// handler records the message and longjmps back to the one setjmp in parseDocument(). That
// jump only crosses rapidxml's own parse frames, which hold raw pointers and nothing with a
// destructor; the document and its buffer live in the caller and are released normally.
#ifndef RAPIDXML_NO_EXCEPTIONS
#define RAPIDXML_NO_EXCEPTIONS
#endif
#include "engine/particles/PlistReader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <rapidxml.hpp>

namespace {

// Static storage, not a local of parseDocument(): locals changed between setjmp and longjmp
// are indeterminate afterwards.
struct ParseFailure {
    std::jmp_buf jump;
    bool armed = false;
    const char* what = nullptr;
    const char* where = nullptr;
};

thread_local ParseFailure tFailure;

}  // namespace

namespace rapidxml {

void parse_error_handler(const char* what, void* where) {
    if (!tFailure.armed) std::abort();  // rapidxml used outside parseDocument()
    tFailure.armed = false;
    tFailure.what = what;
    tFailure.where = static_cast<const char*>(where);
    std::longjmp(tFailure.jump, 1);
}

}  // namespace rapidxml

namespace tiplow {
namespace {

using Document = rapidxml::xml_document<char>;
using Element = rapidxml::xml_node<char>;

constexpr int kParseFlags = rapidxml::parse_validate_closing_tags;

int lineOf(const std::vector<char>& buffer, const char* where) {
    if (where < buffer.data() || where > buffer.data() + buffer.size()) return 0;
    return 1 + static_cast<int>(std::count(buffer.data(), where, '\n'));
}

// Parses `buffer` (null-terminated, modified in place) into `doc`; on failure fills `error`.
bool parseDocument(Document& doc, std::vector<char>& buffer, std::string& error) {
    tFailure = ParseFailure{};
    tFailure.armed = true;
    if (setjmp(tFailure.jump) != 0) {
        error = std::string(tFailure.what ? tFailure.what : "parse error") + " (line " +
                std::to_string(lineOf(buffer, tFailure.where)) + ")";
        return false;
    }
    doc.parse<kParseFlags>(buffer.data());
    tFailure.armed = false;
    return true;
}

std::string trimmed(const char* text, std::size_t size) {
    const char* begin = text;
    const char* end = text + size;
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (begin < end && space(*begin)) ++begin;
    while (end > begin && space(end[-1])) --end;
    return std::string(begin, end);
}

bool named(const Element* node, const char* name) {
    return node->type() == rapidxml::node_element && std::strcmp(node->name(), name) == 0;
}

std::string describe(const Element* node) {
    if (node->type() == rapidxml::node_element) return std::string("<") + node->name() + ">";
    return "text";
}

PlistType typeOf(const Element* node) {
    if (named(node, "real")) return PlistType::Real;
    if (named(node, "integer")) return PlistType::Integer;
    if (named(node, "string")) return PlistType::String;
    if (named(node, "data")) return PlistType::Data;
    if (named(node, "true")) return PlistType::True;
    if (named(node, "false")) return PlistType::False;
    return PlistType::Other;
}

}  // namespace

PlistReadResult readPlistDict(const std::string& xmlText) {
    PlistReadResult result;
    std::vector<char> buffer(xmlText.begin(), xmlText.end());
    buffer.push_back('\0');
    if (std::memchr(xmlText.data(), '\0', xmlText.size()) != nullptr) {
        result.error = "contains a NUL byte";
        return result;
    }

    // The document embeds a 64 KiB pool; keep it off the (small, on the web) stack.
    auto doc = std::make_unique<Document>();
    if (!parseDocument(*doc, buffer, result.error)) return result;

    const Element* plist = doc->first_node("plist");
    if (plist == nullptr) {
        result.error = "no <plist> element";
        return result;
    }
    const Element* dict = plist->first_node();
    if (dict == nullptr || !named(dict, "dict")) {
        result.error = "<plist> does not hold a <dict>";
        return result;
    }

    for (const Element* node = dict->first_node(); node != nullptr; node = node->next_sibling()) {
        if (!named(node, "key")) {
            result.error = describe(node) + " where a <key> was expected";
            return result;
        }
        const Element* value = node->next_sibling();
        std::string key = trimmed(node->value(), node->value_size());
        if (value == nullptr) {
            result.error = "key '" + key + "' has no value";
            return result;
        }
        PlistEntry entry;
        entry.key = std::move(key);
        entry.type = typeOf(value);
        if (named(value, "key")) {
            result.error = "key '" + entry.key + "' has no value";
            return result;
        }
        if (entry.type != PlistType::Other)
            entry.text = trimmed(value->value(), value->value_size());
        result.entries.push_back(std::move(entry));
        node = value;
    }
    return result;
}

}  // namespace tiplow
