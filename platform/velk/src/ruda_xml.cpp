#include "ruda_xml.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <tinyxml.h>

#include "ruda_debug.h"
#include "ruda_mem.h"

// The handles are TinyXML's own objects, seen through opaque C types.
struct ruda_xml_document {
    TiXmlDocument document;
};

namespace {

TiXmlElement* native(ruda_xml_element* element)
{
    return reinterpret_cast<TiXmlElement*>(element);
}

ruda_xml_element* wrap(TiXmlElement* element)
{
    return reinterpret_cast<ruda_xml_element*>(element);
}

TiXmlElement* findIn(TiXmlElement* element, const char* name)
{
    for (; element; element = element->NextSiblingElement()) {
        if (std::strcmp(element->Value(), name) == 0)
            return element;
        if (TiXmlElement* inside = findIn(element->FirstChildElement(), name))
            return inside;
    }
    return nullptr;
}

int finishLoad(ruda_xml_document* made, bool loaded, const char* what, ruda_xml_document** document)
{
    if (!loaded) {
        ruda_debug_log("ruda_xml: %s: %s (line %d)", what, made->document.ErrorDesc(), made->document.ErrorRow());
        delete made;
        return RUDA_ERROR;
    }
    *document = made;
    return RUDA_OK;
}

// Every '&' is escaped (TinyXML's own encoder lets "&#x..." through, which
// reads back as another character), and whitespace that TinyXML's reader
// would trim or condense becomes a character reference, so that element text
// reads back exactly as written.
std::string escapedText(const char* text)
{
    std::string out;
    size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool afterSpace = i > 0 && (text[i - 1] == ' ' || static_cast<unsigned char>(text[i - 1]) < 0x20);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case ' ':
            if (i == 0 || i + 1 == length || afterSpace)
                out += "&#x20;";
            else
                out += ' ';
            break;
        default:
            if (c < 0x20) {
                char reference[8];
                std::snprintf(reference, sizeof reference, "&#x%02X;", c);
                out += reference;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

}

extern "C" {

int ruda_xml_load_file(const char* path, ruda_xml_document** document)
{
    if (!document)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *document = nullptr;
    if (!path)
        return RUDA_ERROR_INVALID_ARGUMENT;
    auto* made = new ruda_xml_document;
    return finishLoad(made, made->document.LoadFile(path, TIXML_ENCODING_UTF8), path, document);
}

int ruda_xml_load_string(const char* text, ruda_xml_document** document)
{
    if (!document)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *document = nullptr;
    if (!text)
        return RUDA_ERROR_INVALID_ARGUMENT;
    auto* made = new ruda_xml_document;
    made->document.Parse(text, nullptr, TIXML_ENCODING_UTF8);
    return finishLoad(made, !made->document.Error(), "text", document);
}

void ruda_xml_release_document(ruda_xml_document* document)
{
    delete document;
}

ruda_xml_element* ruda_xml_root(ruda_xml_document* document)
{
    return document ? wrap(document->document.RootElement()) : nullptr;
}

ruda_xml_element* ruda_xml_find(ruda_xml_document* document, const char* name)
{
    if (!document || !name)
        return nullptr;
    return wrap(findIn(document->document.FirstChildElement(), name));
}

ruda_xml_element* ruda_xml_first_child(ruda_xml_element* element, const char* name)
{
    if (!element)
        return nullptr;
    return wrap(name ? native(element)->FirstChildElement(name) : native(element)->FirstChildElement());
}

ruda_xml_element* ruda_xml_next_sibling(ruda_xml_element* element, const char* name)
{
    if (!element)
        return nullptr;
    return wrap(name ? native(element)->NextSiblingElement(name) : native(element)->NextSiblingElement());
}

const char* ruda_xml_name(ruda_xml_element* element)
{
    return element ? native(element)->Value() : "";
}

const char* ruda_xml_text(ruda_xml_element* element)
{
    const char* text = element ? native(element)->GetText() : nullptr;
    return text ? text : "";
}

const char* ruda_xml_attribute(ruda_xml_element* element, const char* name)
{
    if (!element || !name)
        return nullptr;
    return native(element)->Attribute(name);
}

const char* ruda_xml_child_text(ruda_xml_element* element, const char* name)
{
    return ruda_xml_text(ruda_xml_first_child(element, name));
}

int ruda_xml_escape(const char* text, char** escaped)
{
    if (!escaped)
        return RUDA_ERROR_INVALID_ARGUMENT;
    *escaped = nullptr;
    if (!text)
        return RUDA_ERROR_INVALID_ARGUMENT;
    std::string out = escapedText(text);
    auto* copy = static_cast<char*>(ruda_mem_calloc(out.size() + 1));
    if (!copy)
        return RUDA_ERROR_NO_MEMORY;
    std::memcpy(copy, out.data(), out.size());
    *escaped = copy;
    return RUDA_OK;
}

}
