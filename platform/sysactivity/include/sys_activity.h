/* Holding off idle sleep while a player exists. On this system nothing needs to
 * be done; the calls are counted so that tests can see them. */
#ifndef SYS_ACTIVITY_H
#define SYS_ACTIVITY_H

#ifdef __cplusplus
extern "C" {
#endif

enum { OverallAct = 0 };

/* Tells the system that the user is active; answers 0. */
int UpdateSystemActivity(unsigned char activity);
/* How many times UpdateSystemActivity was called in this process. */
unsigned long sys_activity_call_count(void);

#ifdef __cplusplus
}
#endif

#endif
