/* The player library: playbacks of services, programmes and recordings on
 * the middleware's player back-end (interface 14). Each player keeps its
 * playback context, opens the live feeds with the provider while it plays
 * and reports its stop as client event 39. Calls answer 0 on success; a
 * null player answers VELK_ERROR_INVALID_ARGUMENT. A player is driven from
 * one thread at a time. */
#ifndef VELK_PLAYER_H
#define VELK_PLAYER_H

#include "velk_attribute.h"

RUDA_EXTERN_C_BEGIN

typedef struct velk_player velk_player;

/* What a player is made for: word 0 reserved (0), word 1 the window. */
typedef struct velk_player_params {
    uintptr_t reserved;
    void* window;
} velk_player_params;

int velk_player_init(void);
int velk_player_deinit(void);

/* A new player on the first registered back-end; VELK_ERROR_NOT_FOUND when
 * none is registered. The user value is the client's and not read. */
int velk_player_create(velk_player** player, const velk_player_params* params, void* user);
int velk_player_destroy(velk_player* player);
int velk_player_feed_add(velk_player* player, const velk_esg_object* feed);
int velk_player_feed_remove(velk_player* player, const velk_esg_object* feed);
/* Starts the back-end and opens the live feeds; when either fails, the
 * player is stopped again and reports client event 40. A time shift starts
 * paused (on its first picture). */
int velk_player_start(velk_player* player, int time_shift);
/* Sends client event 39 after the back-end stopped. */
int velk_player_stop(velk_player* player);
int velk_player_pause(velk_player* player, int pause);
int velk_player_seek(velk_player* player, int position);
int velk_player_size_set(velk_player* player, unsigned width, unsigned height);
/* 0..100 (larger values count as 100), mapped linearly to the decoder's 0..255. */
int velk_player_volume_set(velk_player* player, int volume);
int velk_player_fullscreen_set(velk_player* player, int fullscreen);
/* Seconds; valid only when the call answers 0. */
int velk_player_get_duration(velk_player* player, int* duration);
int velk_player_get_position(velk_player* player, int* position);

RUDA_EXTERN_C_END

#endif
