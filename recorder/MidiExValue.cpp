/*
 * Converts between the 7-bit data bytes of a message and the integers of the parameter model. On
 * receipt ReadExField joins the bytes and DecodeExValue applies the sign or special case of the
 * coding. For sending, EncodeExValue first fits the value to the coding and WriteExField then
 * splits it into bytes.
 */
#include "recorder/MidiExValue.h"

#include <algorithm>

#include "recorder/MidiExAdrsTable.h"

std::uint32_t ReadExField(const std::uint8_t* data, int size)
{
    std::uint32_t r = 0;
    for (int i = 0; i < size; ++i)
        r = r << 7 | (data[i] & 0x7Fu);
    return r;
}

void WriteExField(std::int32_t coded, int size, std::uint8_t* out)
{
    for (int i = size - 1; i >= 0; --i) {
        out[i] = static_cast<std::uint8_t>(coded & 0x7F);
        coded >>= 7;
    }
}

namespace {

std::int32_t SignExtend(std::uint32_t r, int bits)
{
    // bits must be 1 to 31, as a shift by 32 is undefined. With bits 7, 0x3F stays 63 and 0x7F
    // becomes -1.
    const std::uint32_t mask = (1u << bits) - 1;
    const std::uint32_t sign = 1u << (bits - 1);
    r &= mask;
    return static_cast<std::int32_t>((r & sign) ? (r | ~mask) : r);
}

}  // namespace

std::int32_t DecodeExValue(std::uint32_t r, int coding)
{
    switch (coding) {
    case EXCODE_S7:
        return SignExtend(r, 7);
    case EXCODE_S14:
        return SignExtend(r, 14);
    case EXCODE_S28:
        return SignExtend(r, 28);
    case EXCODE_TRK_LEVEL: {
        const std::int32_t v = SignExtend(r, 14);
        // EncodeExValue clamps -32768 to -8192, which comes back here as -32768.
        return v < -905 ? -32768 : v;
    }
    case EXCODE_7F_NEG1: {
        const std::int32_t v = static_cast<std::int8_t>(r & 0xFF);
        return v == 127 ? -1 : v;
    }
    default:  // plain; the nibble codings are plain when received
        return static_cast<std::int32_t>(r);
    }
}

std::int32_t EncodeExValue(std::int32_t v, int coding)
{
    switch (coding) {
    case EXCODE_S7:
        // The low byte is read as signed before clamping: 255 gives -1, 100 gives 63.
        return std::clamp<std::int32_t>(static_cast<std::int8_t>(v & 0xFF), -64, 63);
    case EXCODE_S14:
    case EXCODE_TRK_LEVEL:
        return std::clamp<std::int32_t>(static_cast<std::int16_t>(v & 0xFFFF), -8192, 8191);
    case EXCODE_S28:
        return std::clamp<std::int32_t>(v, -134217728, 134217727);
    case EXCODE_NIBBLE_HI:
        return (v >> 4) & 0xF;
    case EXCODE_NIBBLE_LO:
        return v & 0xF;
    case EXCODE_7F_NEG1:
        return v & 0x7F;
    default:
        return v;
    }
}
