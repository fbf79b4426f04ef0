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

/* The address of a datagram's sender, as the system gives it. */
typedef struct ruda_socket_address {
    uint8_t bytes[128];
    uint32_t length;   /* 0: no address */
} ruda_socket_address_t;

/* A socket record; the caller owns it and may allocate it zeroed. */
typedef struct ruda_socket {
    int fd;            /* -1 when closed */
    int type;          /* enum ruda_socket_type */
    int mode;          /* enum ruda_socket_mode */
    char host[64];
    char service[16];
    /* Receive buffer given with ruda_socket_set_buffer; reads without a
     * buffer of their own land there. */
    uint8_t* buffer;
    size_t buffer_size;
    /* The last datagram read into that buffer and its length. */
    const uint8_t* datagram;
    size_t datagram_length;
    /* Sender of the last datagram read (UDP). */
    ruda_socket_address_t last_address;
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
/* Reads what is there, up to size bytes; RUDA_ERROR_END when the peer closed.
 * A null buffer reads into the socket's own buffer (ruda_socket_set_buffer)
 * and notes the datagram in the record. A UDP read keeps the sender's address;
 * a datagram longer than the buffer is dropped with RUDA_ERROR_TOO_LONG, its
 * length in *length (nothing is logged: the caller knows what it means). */
int ruda_socket_read(ruda_socket_t* socket, void* buffer, size_t size, size_t* length);
/* Writes all bytes. */
int ruda_socket_write(ruda_socket_t* socket, const void* bytes, size_t length);
int ruda_socket_close(ruda_socket_t* socket);

/* Gives the socket a receive buffer of size bytes that the caller keeps alive
 * while the socket reads; call it after ruda_socket_init. */
int ruda_socket_set_buffer(ruda_socket_t* socket, void* buffer, size_t size);
/* Copies the sender of the last datagram read; RUDA_ERROR_NOT_FOUND before any. */
int ruda_socket_get_last_readaddr(ruda_socket_t* socket, ruda_socket_address_t* address);
/* Sends one datagram to the address (UDP). */
int ruda_socket_writeto(ruda_socket_t* socket, const ruda_socket_address_t* address, const void* bytes,
                        size_t length);

RUDA_EXTERN_C_END

#endif
