// The one bounds-checked reader through which the table handlers and
// descriptor readers take bytes of a section. A read past the end yields 0
// and marks the reader failed, so a handler checks once after a group of
// reads instead of before each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ruda_bit.h"

namespace mpeg2_si {

class SiReader {
public:
    SiReader() = default;
    SiReader(const uint8_t* data, size_t length) : m_data(data), m_length(data ? length : 0) {}

    uint8_t u8()
    {
        uint8_t value = 0;
        take(1, ruda_bit_get8(m_data, m_length, m_at, &value));
        return value;
    }
    uint16_t u16()
    {
        uint16_t value = 0;
        take(2, ruda_bit_get16(m_data, m_length, m_at, &value));
        return value;
    }
    uint32_t u32()
    {
        uint32_t value = 0;
        take(4, ruda_bit_get32(m_data, m_length, m_at, &value));
        return value;
    }
    // The 12-bit length of a loop or section (the low bits of two bytes).
    uint16_t length12() { return static_cast<uint16_t>(u16() & 0x0FFF); }

    // Skips count bytes; fails (and moves to the end) when fewer are left.
    bool skip(size_t count)
    {
        if (count > left()) {
            m_failed = true;
            m_at = m_length;
            return false;
        }
        m_at += count;
        return true;
    }
    // A reader over the next count bytes, which this one passes; a count
    // running past the end fails both and gives an empty reader.
    SiReader sub(size_t count)
    {
        if (count > left()) {
            m_failed = true;
            m_at = m_length;
            SiReader empty;
            empty.m_failed = true;
            return empty;
        }
        SiReader part(m_data + m_at, count);
        m_at += count;
        return part;
    }
    // The next count bytes as a pointer (null and failed past the end).
    const uint8_t* bytes(size_t count)
    {
        const uint8_t* at = here();
        return skip(count) ? at : nullptr;
    }

    const uint8_t* here() const { return m_data ? m_data + m_at : nullptr; }
    size_t left() const { return m_length - m_at; }
    size_t offset() const { return m_at; }
    bool failed() const { return m_failed; }

private:
    void take(size_t count, int result)
    {
        if (result == RUDA_OK)
            m_at += count;
        else {
            m_failed = true;
            m_at = m_length;
        }
    }

    const uint8_t* m_data = nullptr;
    size_t m_length = 0;
    size_t m_at = 0;
    bool m_failed = false;
};

}
