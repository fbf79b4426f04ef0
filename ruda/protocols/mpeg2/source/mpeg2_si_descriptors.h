/* Descriptor readers of the table handlers. Each reader takes a descriptor's
 * payload (the bytes after its tag and length byte) and that length, and
 * appends what it finds to a middleware list of fixed-size elements (zeroed
 * blocks, freed by the caller with ruda_list_clear). Readers answer 1 for a
 * malformed descriptor and 0 when it was read. */
#ifndef MPEG2_SI_DESCRIPTORS_H
#define MPEG2_SI_DESCRIPTORS_H

#include "ruda_db.h"
#include "ruda_list.h"

RUDA_EXTERN_C_BEGIN

#define MPEG2_SI_TEXT_SIZE 4096
#define MPEG2_SI_CHANNEL_ID_SIZE 32

/* A name of a service (service and multilingual service name descriptors);
 * also the program record that the PMT handler hands to the program update. */
typedef struct mpeg2_name_element {
    ruda_list_link link;
    char language[4];                 /* three letters, empty without one */
    int32_t service_type;             /* -1: not given */
    int32_t logical_channel_number;   /* -1: not given */
    int32_t source_id;                /* 0: not given */
    char channel_id[MPEG2_SI_CHANNEL_ID_SIZE];
    uint8_t provider_name[MPEG2_SI_TEXT_SIZE];
    uint8_t service_name[MPEG2_SI_TEXT_SIZE];
    int32_t service_name_length;
    int32_t provider_name_length;
} mpeg2_name_element;

/* The name and text of an event in one language (short event descriptor),
 * with what extended event descriptors add after the text: their items, as
 * UTF-8 lines "description: item", and their text as broadcast. */
typedef struct mpeg2_event_text_element {
    ruda_list_link link;
    char language[4];
    uint8_t name[MPEG2_SI_TEXT_SIZE];
    uint8_t text[MPEG2_SI_TEXT_SIZE];
    int32_t name_length;
    int32_t text_length;
    char items[MPEG2_SI_TEXT_SIZE];
    int32_t items_length;
    uint8_t extended[MPEG2_SI_TEXT_SIZE];
    int32_t extended_length;
} mpeg2_event_text_element;

/* ISDB-T terrestrial delivery system descriptor (0xFA). */
#define MPEG2_SI_MAX_FREQUENCIES 16
typedef struct mpeg2_isdbt_delivery {
    uint16_t area_code;           /* 12 bits */
    uint8_t guard_interval;       /* 0 1/32, 1 1/16, 2 1/8, 3 1/4 */
    uint8_t transmission_mode;    /* 0 mode 1, 1 mode 2, 2 mode 3 */
    int32_t frequency_count;
    uint32_t frequencies[MPEG2_SI_MAX_FREQUENCIES]; /* Hz (broadcast in units of 1/7 MHz) */
} mpeg2_isdbt_delivery;

typedef struct mpeg2_subtitling_element {
    ruda_list_link link;
    char language[4];
    uint16_t composition_page_id;
    uint16_t ancillary_page_id;
    uint8_t subtitling_type;
} mpeg2_subtitling_element;

typedef struct mpeg2_teletext_element {
    ruda_list_link link;
    char language[4];
    uint8_t type;
    uint8_t magazine;
    uint8_t page;
} mpeg2_teletext_element;

typedef struct mpeg2_parental_rating_element {
    ruda_list_link link;
    uint8_t rating;
    char country[4];
} mpeg2_parental_rating_element;

typedef struct mpeg2_component_element {
    ruda_list_link link;
    char language[4];
    uint8_t component_type;
    uint8_t component_tag;
    uint8_t stream_content;
    uint8_t text[MPEG2_SI_TEXT_SIZE];
    int32_t text_length;
} mpeg2_component_element;

/* One entry of a logical channel list; an array of them ends with the entry
 * whose last flag is 1. */
typedef struct mpeg2_logical_channel {
    uint16_t service_id;
    uint16_t logical_channel_number;
    int32_t last;
} mpeg2_logical_channel;

int _handle_service_descriptor(const uint8_t* payload, int length, ruda_list_t* names);
int _handle_multilingual_service_name_descriptor(const uint8_t* payload, int length, ruda_list_t* names);
int _handle_short_event_descriptor(const uint8_t* payload, int length, ruda_list_t* texts);
int _handle_extended_event_descriptor(const uint8_t* payload, int length, ruda_list_t* texts);
int _handle_component_descriptor(const uint8_t* payload, int length, ruda_list_t* components);
int _handle_teletext_descriptor(const uint8_t* payload, int length, ruda_list_t* teletexts);
int _handle_subtitling_descriptor(const uint8_t* payload, int length, ruda_list_t* subtitlings);
int _handle_parental_rating_descriptor(const uint8_t* payload, int length, ruda_list_t* ratings);
/* Length checks by logo transmission type; nothing is kept. */
int _handle_logo_transmission_descriptor(const uint8_t* payload, int length);
/* The frequency in Hz of a cable (BCD, units of 100 Hz) or terrestrial
 * (units of 10 Hz) delivery descriptor, 0 outside 177.5 to 862 MHz. */
int _handle_cable_delivery_system_descriptor(const uint8_t* payload, int length, uint32_t* frequency);
int _handle_terrestrial_delivery_system_descriptor(const uint8_t* payload, int length, uint32_t* frequency);
/* The ISDB-T delivery descriptor (0xFA); 1 when shorter than its fixed part. */
int _handle_isdbt_delivery_system_descriptor(const uint8_t* payload, int length, mpeg2_isdbt_delivery* delivery);

/* New UTF-8 texts (ruda_mem_free) of an event text element: the description
 * is the short event's text followed by the extended items and text; the
 * name is the short event's, or, without one, the first line of the
 * description. */
char* ruda_mpeg2_event_description(const mpeg2_event_text_element* element);
char* ruda_mpeg2_event_name(const mpeg2_event_text_element* element);

/* Walks a NIT descriptor loop (whole descriptors): the network name into
 * name (NUL-terminated, name_size bytes of room) and *name_length, a delivery
 * frequency into *frequency, a new logical channel list into *channels (when
 * channels is not null; freed with ruda_mem_free), and *skip set for a
 * satellite delivery, or a cable one when the receiver word is not 2.
 * The remote control key of a TS information descriptor belongs to every
 * service of the transport stream (an entry of service id 0); logical
 * channel descriptor entries follow it and win for the services they name.
 * 1 when a descriptor runs past the loop. */
int _handle_nit_descriptors(const uint8_t* descriptors, int length, int receiver_word, char* name, int name_size,
                            int* name_length, uint32_t* frequency, mpeg2_logical_channel** channels, int* skip);

/* Gives the programs of the multiplex that the list names their logical
 * channel numbers, in list order (an entry of service id 0 names every
 * program); 1 when no program answered any entry. */
int _update_program_logical_numbers(ruda_db_t* database, int multiplex_id, const mpeg2_logical_channel* channels);

RUDA_EXTERN_C_END

#endif
