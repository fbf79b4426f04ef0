/* Reading session descriptions (SDP): media, their addresses and attributes. */
#ifndef RUDA_SDP_H
#define RUDA_SDP_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

/* Where a descriptor (an "a=" line) stands. */
enum ruda_sdp_media_kind {
    RUDA_SDP_MEDIA_SESSION = 0, /* before the first "m=" line */
    RUDA_SDP_MEDIA_VIDEO = 1,
    RUDA_SDP_MEDIA_AUDIO = 2,
    RUDA_SDP_MEDIA_OTHER = 3
};

/* Longest description read. */
#define RUDA_SDP_MAX_SIZE 65536

/* A loaded description and a position among its descriptors. The caller owns
 * the record and may allocate it zeroed; ruda_sdp_release_document frees what
 * a load made. */
typedef struct ruda_sdp_document {
    struct ruda_sdp_content* content; /* private */
    /* The current descriptor: its attribute text (what follows "a="), null
     * before the first, and the kind of media it belongs to. */
    const char* attribute;
    int media_kind;
    int position; /* -1 before the first descriptor */
} ruda_sdp_document_t;

/* Reads a description of length bytes. Lines that are not "<letter>=<text>"
 * are skipped with one log line; RUDA_ERROR when no line is usable, or when a
 * number is out of its range (a port beyond 0..65535, a payload type of an
 * "m=", "rtpmap" or "fmtp" line beyond 0..127), logged with its line;
 * RUDA_ERROR_TOO_LONG over RUDA_SDP_MAX_SIZE. The position starts before the
 * first descriptor. */
int ruda_sdp_load_string(ruda_sdp_document_t* document, const char* text, size_t length);
/* The same from a file; RUDA_ERROR_NOT_FOUND when it cannot be opened. */
int ruda_sdp_load_file(ruda_sdp_document_t* document, const char* path);

/* Moves to the next descriptor; RUDA_ERROR_NOT_FOUND (45) after the last. */
int ruda_sdp_descriptor_next(ruda_sdp_document_t* document);
/* Moves back before the first descriptor. */
int ruda_sdp_rewind(ruda_sdp_document_t* document);
/* 1 when the current descriptor's attribute has that name, else 0. */
int ruda_sdp_attribute_is(ruda_sdp_document_t* document, const char* name);
/* Copies the current attribute's value (the text after its "name:"; empty for
 * a flag attribute); RUDA_ERROR_TOO_LONG when it was cut to fit. */
int ruda_sdp_attribute_get_value(ruda_sdp_document_t* document, char* buffer, size_t size);
/* Reads a current "rtpmap" attribute: "<payload type> <encoding>/<clock rate>[/<parameters>]". */
int ruda_sdp_attribute_get_rtpmap_info(ruda_sdp_document_t* document, int* payload_type, char* encoding,
                                       size_t encoding_size, int* clock_rate);
/* Address and port of the index-th medium of that kind (0: the first) that is
 * not disabled (port 0); its own "c=" line, else the session's, gives the
 * address. RUDA_ERROR_NOT_FOUND when there is none, RUDA_ERROR when it has no
 * address. */
int ruda_sdp_get_media_info(ruda_sdp_document_t* document, int media_kind, char* address, size_t address_size,
                            char* port, size_t port_size, int index);
/* Frees what the last load made; the record can be loaded again. */
int ruda_sdp_release_document(ruda_sdp_document_t* document);

RUDA_EXTERN_C_END

#endif
