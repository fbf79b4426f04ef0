#pragma once

#include <cstddef>
#include <cstdint>

// Reads bytes from outside without passing their end: a read past it gives
// 0 and marks the reader as overrun.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : _data(data), _size(data ? size : 0) {}

    uint8_t u8() { return _at < _size ? _data[_at++] : (_overrun = true, 0); }
    void skip(size_t count)
    {
        if (count > _size - _at) {
            _overrun = true;
            _at = _size;
        } else {
            _at += count;
        }
    }
    size_t left() const { return _size - _at; }
    const uint8_t* here() const { return _data + _at; }
    bool ok() const { return !_overrun; }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _at = 0;
    bool _overrun = false;
};
