// Unit addresses and the value codings of parameter fields.
#pragma once

#include <cstdint>

// Packed unit address: a0 << 21 | a1 << 14 | a2 << 7 | a3, 7 bits each.
constexpr std::uint32_t PackExAddress(int a0, int a1, int a2, int a3)
{
    return (static_cast<std::uint32_t>(a0) & 0x7F) << 21 | (static_cast<std::uint32_t>(a1) & 0x7F) << 14 |
           (static_cast<std::uint32_t>(a2) & 0x7F) << 7 | (static_cast<std::uint32_t>(a3) & 0x7F);
}

// The four address bytes, most significant first.
inline void SplitExAddress(std::uint32_t address, std::uint8_t out[4])
{
    out[0] = static_cast<std::uint8_t>((address >> 21) & 0x7F);
    out[1] = static_cast<std::uint8_t>((address >> 14) & 0x7F);
    out[2] = static_cast<std::uint8_t>((address >> 7) & 0x7F);
    out[3] = static_cast<std::uint8_t>(address & 0x7F);
}

constexpr int ExAddressArea(std::uint32_t address) { return static_cast<int>((address >> 21) & 0x7F); }
constexpr int ExAddressIndex(std::uint32_t address) { return static_cast<int>((address >> 14) & 0x7F); }
constexpr int ExAddressPosition(std::uint32_t address) { return static_cast<int>(address & 0x3FFF); }

// The field's bytes as base-128 digits, most significant first. Accumulated unsigned: a five-byte field
// carries 35 bits and wraps modulo 2^32, which keeps every bit that the codings look at.
std::uint32_t ReadExField(const std::uint8_t* data, int size);

// Writes a coded value as `size` 7-bit bytes: the last holds bits 0-6, each earlier byte the next 7 bits
// of the arithmetically shifted value (a negative value fills the leading bytes with 7F).
void WriteExField(std::int32_t coded, int size, std::uint8_t* out);

// Received integer r to the model's value, and the model's value to the integer to send.
std::int32_t DecodeExValue(std::uint32_t r, int coding);
std::int32_t EncodeExValue(std::int32_t v, int coding);
