/* Which back-end answers the chip library's calls. Each start of the library
 * (SmsLiteMsLibInit) chooses again:
 *
 *   ORVIK_TUNER        "auto" (default): the DVB adapter when one receives
 *                      ISDB-T, else the virtual stick (sms_virtual_stick.h);
 *                      "dvb": only a DVB adapter (the library does not start
 *                      without one); "virtual": only the virtual stick
 *   ORVIK_DVB_ADAPTER  the adapter folder to use ("/dev/dvb/adapter1");
 *                      default: the first adapter under /dev/dvb whose
 *                      frontend receives ISDB-T
 *
 * The calls below override them at run time (tests). */
#ifndef SMS_TUNER_H
#define SMS_TUNER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Back to the settings, the kernel's devices and a time scale of 1. */
void sms_tuner_reset(void);
/* "auto", "dvb" or "virtual" (null: the setting). */
void sms_tuner_set_backend(const char* backend);
/* The folder searched for adapters (null: "/dev/dvb"). */
void sms_tuner_set_dvb_root(const char* folder);
/* The library's waits (its events, the adapter's lock wait and polls) last
 * scale times as long (tests use small scales). */
void sms_tuner_set_time_scale(double scale);

#ifdef __cplusplus
}
#endif

#endif
