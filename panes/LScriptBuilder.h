// Writing and reading the operands of the byte scripts that build panes and
// paint them: opcodes are bytes, coordinates and ids 16-bit, colours and
// counts 32-bit, all little-endian at any byte position, and pointers are
// machine-wide (foundation/LScriptOperand.h). Scripts are written only
// through LScriptBuilder and read only through the Read* functions below,
// so the two sides cannot disagree on a width.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/LDataStream.h"
#include "foundation/LScriptOperand.h"
#include "platform/windef.h"

// Derived is the builder of one script family, so that its own opcodes and
// these operands chain.
template <class Derived>
class LScriptBuilderT {
public:
    LScriptBuilderT() = default;
    // A script is referenced by address from other scripts: it never moves.
    LScriptBuilderT(const LScriptBuilderT&) = delete;
    LScriptBuilderT& operator=(const LScriptBuilderT&) = delete;

    Derived& Byte(BYTE value)
    {
        m_bytes.push_back(value);
        return static_cast<Derived&>(*this);
    }
    Derived& Int16(int value)
    {
        const auto v = static_cast<WORD>(static_cast<SHORT>(value));
        m_bytes.push_back(static_cast<BYTE>(v & 0xFF));
        m_bytes.push_back(static_cast<BYTE>(v >> 8));
        return static_cast<Derived&>(*this);
    }
    Derived& Int32(LONG value)
    {
        const auto v = static_cast<DWORD>(value);
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<BYTE>(v >> (8 * i)));
        return static_cast<Derived&>(*this);
    }
    Derived& Pointer(const void* pointer) { return PointerValue(reinterpret_cast<std::uintptr_t>(pointer)); }
    template <class R, class... A>
    Derived& Pointer(R (*function)(A...))
    {
        return PointerValue(reinterpret_cast<std::uintptr_t>(function));
    }
    // The bytes of another builder, as a level of this one.
    Derived& Append(const LScriptBuilderT& other)
    {
        m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
        return static_cast<Derived&>(*this);
    }

    const BYTE* GetBytes() const { return m_bytes.data(); }
    ULONG GetSize() const { return static_cast<ULONG>(m_bytes.size()); }
    operator const BYTE*() const { return GetBytes(); }

private:
    Derived& PointerValue(std::uintptr_t value)
    {
        BYTE bytes[SCRIPT_POINTER_SIZE];
        PutScriptPointer(bytes, value);
        m_bytes.insert(m_bytes.end(), bytes, bytes + SCRIPT_POINTER_SIZE);
        return static_cast<Derived&>(*this);
    }

    std::vector<BYTE> m_bytes;
};

// Raw bytes of any script (fixtures of tests, hand-made levels).
class LScriptBuilder : public LScriptBuilderT<LScriptBuilder> {};

// Readers. A short read yields 0 (and sets the stream's result).
inline BYTE ReadScriptByte(LDataStream& stream)
{
    BYTE value = 0;
    stream.Read(&value, 1);
    return value;
}

inline SHORT ReadScriptInt16(LDataStream& stream)
{
    WORD value = 0;
    stream.Read16(value);
    return static_cast<SHORT>(value);
}

inline LONG ReadScriptInt32(LDataStream& stream)
{
    BYTE b[4] = {};
    stream.Read(b, 4);
    return static_cast<LONG>(DWORD(b[0]) | (DWORD(b[1]) << 8) | (DWORD(b[2]) << 16) | (DWORD(b[3]) << 24));
}

// A pointer operand as T (an object or function pointer type).
template <class T>
T ReadScriptPtr(LDataStream& stream)
{
    std::uintptr_t raw = 0;
    ReadScriptPointer(stream, raw);
    return reinterpret_cast<T>(raw);
}
