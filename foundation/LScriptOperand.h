// Pointer operands of the byte scripts that build panes and controls:
// machine pointers of this build's width, stored little-endian at any byte
// position. Writers and readers both go through these two functions.
#pragma once

#include <cstdint>

#include "foundation/LDataStream.h"
#include "platform/windef.h"

constexpr ULONG SCRIPT_POINTER_SIZE = sizeof(void*);

// Writes SCRIPT_POINTER_SIZE bytes at dst.
inline void PutScriptPointer(BYTE* dst, std::uintptr_t value)
{
    for (ULONG i = 0; i < SCRIPT_POINTER_SIZE; ++i)
        dst[i] = static_cast<BYTE>(value >> (8 * i));
}

// False (and 0) when the stream ran short.
inline bool ReadScriptPointer(LDataStream& stream, std::uintptr_t& value)
{
    BYTE bytes[SCRIPT_POINTER_SIZE] = {};
    const bool ok = stream.Read(bytes, SCRIPT_POINTER_SIZE);
    value = 0;
    if (!ok)
        return false;
    for (ULONG i = 0; i < SCRIPT_POINTER_SIZE; ++i)
        value |= static_cast<std::uintptr_t>(bytes[i]) << (8 * i);
    return true;
}
