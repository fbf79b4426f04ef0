/* The stand-in for the network's mDNS daemon, for tests and machines without
 * one. While it is in use the four adapter calls browse its table instead of
 * the daemon: a running discovery gets every announced service of its type
 * (those announced before the start too) and every withdrawal, delivered in
 * order on the adapter's own thread. */
#ifndef MDNS_FAKE_ANNOUNCER_H
#define MDNS_FAKE_ANNOUNCER_H

#ifdef __cplusplus
extern "C" {
#endif

/* 1: the adapter browses the fake table from the next initialisation on; 0:
 * the daemon again. */
void mdns_fake_announcer_use(int on);
/* Adds or replaces (same type and name) an announced service; 0 on success. */
int mdns_fake_announce(const char* serviceType, const char* name, const unsigned char address[4],
                       unsigned short port);
/* Withdraws an announced service; 1 when it was not announced. */
int mdns_fake_withdraw(const char* serviceType, const char* name);
/* Forgets every announced service. */
void mdns_fake_announcer_clear(void);
/* Waits until every delivery due so far has returned. */
void mdns_fake_announcer_flush(void);

#ifdef __cplusplus
}
#endif

#endif
