/* Interface 14: a player back-end, and the playback context that the player
 * library (libvelk_player) keeps for each of its players and passes to every
 * operation. The back-end reads the context and writes only its position. */
#ifndef VELK_PLAYER_INTERFACE_H
#define VELK_PLAYER_INTERFACE_H

#include "velk_attribute.h"

RUDA_EXTERN_C_BEGIN

/* One feed of a playback; the list runs in the order the feeds were added. */
typedef struct velk_player_feed_node {
    struct velk_player_feed_node* next;
    velk_esg_object feed;
} velk_player_feed_node;

enum velk_player_state {
    VELK_PLAYER_STATE_IDLE = 0,
    VELK_PLAYER_STATE_RUNNING = 1
};

typedef struct velk_player_context {
    int32_t state;                 /* enum velk_player_state */
    velk_player_feed_node* feeds;
    int32_t display_form;          /* 1: the two further display words apply */
    uintptr_t display_target;      /* the window the playback is shown in */
    uintptr_t display_first_word;
    uintptr_t display_second_word;
    int32_t event_word;            /* carried with the playback's status events */
    int32_t width;
    int32_t height;
    uint8_t volume;                /* 0..255 */
    int32_t position;              /* seconds: where a recording starts, and the target of a seek */
    int32_t pause;                 /* 1 pause, otherwise resume */
    int32_t time_shift;            /* 1: the recording is still being written */
    void* client_player;           /* the client's player handle, carried with status events */
} velk_player_context;

/* Every operation answers 0 on success. The instance is the back-end's own
 * record, made by create and freed by destroy. */
typedef struct velk_player_interface {
    const char* name;
    int32_t flags;
    int32_t reserved1[2];
    int (*create)(void** instance, velk_player_context* context);
    int (*destroy)(void* instance);
    int (*feed_add)(void* instance, velk_player_context* context, const velk_esg_object* feed);
    int (*feed_remove)(void* instance, velk_player_context* context, const velk_esg_object* feed);
    int (*start)(void* instance, velk_player_context* context);
    int (*stop)(void* instance, velk_player_context* context);
    int (*fullscreen_set)(void* instance, velk_player_context* context, int flag);
    int (*mute_set)(void* instance, velk_player_context* context, int mute);
    int (*volume_set)(void* instance, velk_player_context* context);
    int (*size_set)(void* instance, velk_player_context* context);
    int (*seek)(void* instance, velk_player_context* context);
    int (*pause)(void* instance, velk_player_context* context);
    int (*get_duration)(void* instance, velk_player_context* context, int* out);
    int (*get_position)(void* instance, velk_player_context* context, int* out);
    void* reserved2[7];
} velk_player_interface;

RUDA_EXTERN_C_END

#endif
