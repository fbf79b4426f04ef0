/* TCP and UDP sockets. */
#ifndef RUDA_SOCKET_H
#define RUDA_SOCKET_H

#include "ruda_types.h"

RUDA_EXTERN_C_BEGIN

enum ruda_socket_type {
    RUDA_SOCKET_TCP = 0,
    RUDA_SOCKET_UDP = 1
};

enum ruda_socket_mode {
    RUDA_SOCKET_BIND = 0,    /* open binds to the address (TCP: and listens) */
    RUDA_SOCKET_CONNECT = 1  /* open connects to the address */
};

/* A socket record; the caller owns it and may allocate it zeroed. */
typedef struct ruda_socket {
    int fd;            /* -1 when closed */
    int type;          /* enum ruda_socket_type */
    int mode;          /* enum ruda_socket_mode */
    char host[64];
    char service[16];
} ruda_socket_t;

/* Prepares the record for the numeric address and port; opens nothing. */
int ruda_socket_init(ruda_socket_t* socket, int type, int mode, int reserved,
                     const char* host, const char* service);
int ruda_socket_open(ruda_socket_t* socket);
int ruda_socket_set_nonblocking_mode(ruda_socket_t* socket);
/* 0 when data (or a connection) is waiting, RUDA_ERROR_TIMEOUT after the wait. */
int ruda_socket_waitdata(ruda_socket_t* socket, int milliseconds);
/* Accepts a connection of the listening socket into the caller's record. */
int ruda_socket_accept(ruda_socket_t* listening, ruda_socket_t* connection, int flags);
/* Reads what is there, up to size bytes; RUDA_ERROR_END when the peer closed. */
int ruda_socket_read(ruda_socket_t* socket, void* buffer, size_t size, size_t* length);
/* Writes all bytes. */
int ruda_socket_write(ruda_socket_t* socket, const void* bytes, size_t length);
int ruda_socket_close(ruda_socket_t* socket);

RUDA_EXTERN_C_END

#endif
