/* A media clock: seconds that run with the millisecond tick, moved by hints
 * of the media time from several kinds of source. */
#ifndef RUDA_MH_CLOCK_H
#define RUDA_MH_CLOCK_H

#include "mh_list.h"
#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

#define RUDA_MH_CLOCK_HINT_TYPES 7

typedef struct ruda_mh_clock ruda_mh_clock;

/* Called, with the clock's lock held, on every move: jump is the clock value
 * before the move minus the new time. */
typedef void (*ruda_mh_clock_callback)(double new_time, double jump, unsigned type);

/* A listener record; the clock takes it at registration and frees it when
 * the clock is deleted. */
typedef struct ruda_mh_clock_listener {
    mh_link link;
    ruda_mh_clock_callback callback;
} ruda_mh_clock_listener;

struct ruda_mh_clock {
    void (*register_listener)(ruda_mh_clock* clock, ruda_mh_clock_listener* listener);
    void (*delete_listener)(ruda_mh_clock* clock, ruda_mh_clock_listener* listener);
    void (*hint)(ruda_mh_clock* clock, double time, unsigned type);
    double (*get_last_time)(ruda_mh_clock* clock, int type);
    double (*get_time)(ruda_mh_clock* clock);
    struct ruda_mh_clock_state* state;
};

int ruda_mh_create_clock(ruda_mh_clock** out);
int ruda_mh_delete_clock(ruda_mh_clock* clock);

/* The clocks' source of milliseconds (ruda_time_get_tick when null); tests
 * set their own. */
typedef uint64_t (*ruda_mh_clock_tick_function)(void);
void ruda_mh_clock_set_tick_function(ruda_mh_clock_tick_function tick);

RUDA_EXTERN_C_END

#endif
