/* Holding off idle sleep and screen blanking while something plays.
 *
 * On this system the desktop's idle inhibitor does it: org.freedesktop.
 * ScreenSaver on the session bus, else logind's "idle" inhibitor on the system
 * bus. The buses are found as the desktop announces them
 * (DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus; DBUS_SYSTEM_BUS_ADDRESS,
 * else the standard system socket); no bus, or no service on it, is not an
 * error: nothing is held then. Every call is safe from any thread. */
#ifndef SYS_ACTIVITY_H
#define SYS_ACTIVITY_H

#ifdef __cplusplus
extern "C" {
#endif

enum { OverallAct = 0 };

/* Opens a keep-awake hold; holds nest. While any is open the idle inhibitor
 * is kept. Answers 1 when the inhibitor is held, 0 when no desktop service
 * took it. */
int sys_activity_hold(const char* reason);
/* Closes one hold; closing the last releases the inhibitor. */
void sys_activity_release(void);
/* Tells the system that the user is active: while a hold is open, takes the
 * inhibitor again when it was lost or never had (the desktop's service came
 * later or restarted its bus). Answers 0. */
int UpdateSystemActivity(unsigned char activity);
/* 1 while this process holds the desktop's idle inhibitor. */
int sys_activity_inhibited(void);
/* How many times UpdateSystemActivity was called in this process. */
unsigned long sys_activity_call_count(void);

#ifdef __cplusplus
}
#endif

#endif
