// What an XML text must be before TinyXML reads it. TinyXML's parser and its
// destructor recurse once per level of nesting, so a deep enough document
// overflows the stack; expat reads without recursion and says how deep the
// text goes. Documents with a DOCTYPE or processing instructions are refused
// as well: TinyXML ends both at the first '>', and could then see elements
// that expat took for the instruction's text.
#include <cstring>
#include <expat.h>

#include "ruda_debug.h"
#include "ruda_xml.h"

namespace {

struct Walk {
    XML_Parser parser = nullptr;
    int depth = 0;
    const char* refusal = nullptr;
};

void stop(Walk* walk, const char* why)
{
    if (!walk->refusal)
        walk->refusal = why;
    XML_StopParser(walk->parser, XML_FALSE);
}

void XMLCALL elementStarts(void* user, const XML_Char*, const XML_Char**)
{
    auto* walk = static_cast<Walk*>(user);
    if (++walk->depth > RUDA_XML_MAX_DEPTH)
        stop(walk, "nested too deep");
}

void XMLCALL elementEnds(void* user, const XML_Char*)
{
    static_cast<Walk*>(user)->depth--;
}

void XMLCALL doctypeStarts(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int)
{
    stop(static_cast<Walk*>(user), "has a document type declaration");
}

void XMLCALL instruction(void* user, const XML_Char*, const XML_Char*)
{
    stop(static_cast<Walk*>(user), "has a processing instruction");
}

}

extern "C" {

int ruda_xml_check(const char* bytes, size_t length, const char* what)
{
    const char* name = what ? what : "text";
    if (!bytes && length > 0)
        return RUDA_ERROR_INVALID_ARGUMENT;
    if (length > RUDA_XML_MAX_SIZE) {
        ruda_debug_log("ruda_xml: %s is %zu bytes, more than the %d read; not read", name, length, RUDA_XML_MAX_SIZE);
        return RUDA_ERROR_TOO_LONG;
    }
    // The parser reads past the end of text cut inside a UTF-8 sequence.
    if (!ruda_xml_is_utf8(bytes, length)) {
        ruda_debug_log("ruda_xml: %s is not UTF-8 text; not read", name);
        return RUDA_ERROR;
    }
    Walk walk;
    // UTF-8 whatever the declaration says: these are the bytes TinyXML gets.
    walk.parser = XML_ParserCreate("UTF-8");
    if (!walk.parser)
        return RUDA_ERROR_NO_MEMORY;
    XML_SetUserData(walk.parser, &walk);
    XML_SetElementHandler(walk.parser, elementStarts, elementEnds);
    XML_SetStartDoctypeDeclHandler(walk.parser, doctypeStarts);
    XML_SetProcessingInstructionHandler(walk.parser, instruction);
    bool parsed = XML_Parse(walk.parser, bytes ? bytes : "", static_cast<int>(length), XML_TRUE) == XML_STATUS_OK;
    int result = RUDA_OK;
    if (walk.refusal) {
        ruda_debug_log("ruda_xml: %s %s (line %lu); not read", name, walk.refusal,
                       static_cast<unsigned long>(XML_GetCurrentLineNumber(walk.parser)));
        result = RUDA_ERROR;
    } else if (!parsed) {
        ruda_debug_log("ruda_xml: %s is not XML: %s (line %lu); not read", name,
                       XML_ErrorString(XML_GetErrorCode(walk.parser)),
                       static_cast<unsigned long>(XML_GetCurrentLineNumber(walk.parser)));
        result = RUDA_ERROR;
    }
    XML_ParserFree(walk.parser);
    return result;
}

}
