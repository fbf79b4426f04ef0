/* Reading XML documents: load, then walk elements by name. */
#ifndef RUDA_XML_H
#define RUDA_XML_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

typedef struct ruda_xml_document ruda_xml_document;
typedef struct ruda_xml_element ruda_xml_element;

/* What the loads read at most: bytes, and levels of elements nested. */
#define RUDA_XML_MAX_SIZE (1024 * 1024)
#define RUDA_XML_MAX_DEPTH 64

/* Loads and parses a file or a text; RUDA_ERROR (logged with the reason) for
 * a missing file or text that ruda_xml_check refuses (RUDA_ERROR_TOO_LONG
 * when it is too large). */
int ruda_xml_load_file(const char* path, ruda_xml_document** document);
int ruda_xml_load_string(const char* text, ruda_xml_document** document);
/* 1 when the bytes are well-formed UTF-8 (no overlong form, surrogate or
 * value beyond U+10FFFF, no sequence cut short), else 0. The two loads refuse
 * other text before it reaches the parser. */
int ruda_xml_is_utf8(const char* bytes, size_t length);
/* RUDA_OK when the bytes may be parsed: at most RUDA_XML_MAX_SIZE of them,
 * UTF-8, well-formed XML with elements nested RUDA_XML_MAX_DEPTH deep at
 * most, without document type declaration or processing instruction (the XML
 * declaration is fine). Otherwise logged, naming what (null: "text"), and
 * RUDA_ERROR, or RUDA_ERROR_TOO_LONG for too many bytes. Every XML text from
 * outside passes here before it reaches a parser that recurses per level. */
int ruda_xml_check(const char* bytes, size_t length, const char* what);
/* Frees the document; its elements and texts become invalid. Null is ignored. */
void ruda_xml_release_document(ruda_xml_document* document);

/* The root element, or null. */
ruda_xml_element* ruda_xml_root(ruda_xml_document* document);
/* The first element of that name anywhere in the document, in document
 * order; null when there is none. */
ruda_xml_element* ruda_xml_find(ruda_xml_document* document, const char* name);
/* The first child element (of that name; null name: any), the next sibling
 * element (likewise); null at the end. */
ruda_xml_element* ruda_xml_first_child(ruda_xml_element* element, const char* name);
ruda_xml_element* ruda_xml_next_sibling(ruda_xml_element* element, const char* name);
/* The element's name; its text ("" when it has none); an attribute (null when
 * absent). Texts stay valid while the document exists. */
const char* ruda_xml_name(ruda_xml_element* element);
const char* ruda_xml_text(ruda_xml_element* element);
const char* ruda_xml_attribute(ruda_xml_element* element, const char* name);
/* The text of the first child element of that name ("" when absent or empty). */
const char* ruda_xml_child_text(ruda_xml_element* element, const char* name);

/* *escaped gets a new copy of text with & < > " ' written as entities, ready
 * to stand in element text or an attribute (freed with ruda_mem_free).
 * Characters XML 1.0 cannot hold (control characters other than tab, line
 * feed and carriage return, U+FFFE, U+FFFF, bytes that are no UTF-8) are
 * left out; the rest reads back as written. */
int ruda_xml_escape(const char* text, char** escaped);

RUDA_EXTERN_C_END

#endif
