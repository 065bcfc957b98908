/*
 * Keeps bytes or zero-terminated text in a heap buffer that grows in steps, and parses decimal
 * numbers. Appending makes room with GrowFor, which sizes the buffer by the virtual CalcCapacity,
 * and ends in the virtual UpdateLength, where the classes differ: raw data keeps the count it was
 * given, LVariString measures up to the first zero, LFixedString pads or cuts to its width. Code
 * that writes m_data directly must therefore make room first and call UpdateLength last.
 */
#include "foundation/LVariData.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/LDataStream.h"

namespace {

constexpr LONG kGrowthStep = 16;

}  // namespace

// ---------------------------------------------------------------------------
// LVariData

LVariData::LVariData()
    : m_data(nullptr), m_capacity(0), m_length(0), m_step(kGrowthStep)
{
    m_capacity = LVariData::CalcCapacity(1);
    // Zeroed, so a new LVariString already reads as empty text.
    m_data = new BYTE[m_capacity]();
}

LVariData::LVariData(LDataStream& stream)
    : m_data(nullptr), m_capacity(0), m_length(0), m_step(kGrowthStep)
{
    const ULONG size = stream.GetSize();
    m_capacity = LVariData::CalcCapacity(size ? static_cast<LONG>(size > INT32_MAX ? INT32_MAX : size) : 1);
    m_data = new BYTE[m_capacity]();
    AppendStream(stream);
}

LVariData::LVariData(const LVariData& other) : LVariData()
{
    AppendBytes(other.m_data, static_cast<ULONG>(other.m_length));
}

LVariData& LVariData::operator=(const LVariData& other)
{
    if (this != &other) {
        SetLength(0);
        AppendBytes(other.m_data, static_cast<ULONG>(other.m_length));
    }
    return *this;
}

LVariData::~LVariData()
{
    delete[] m_data;
}

// Empty because raw data may hold zero bytes; the length stays what SetLength was given.
void LVariData::UpdateLength()
{
}

void LVariData::SetLength(LONG n)
{
    m_length = n;
    UpdateLength();
}

ULONG LVariData::CalcCapacity(LONG n) const
{
    if (n <= 0)
        return 0;
    const ULONG step = static_cast<ULONG>(m_step);
    // Rounds up to whole steps: with a step of 16, 16 stays 16 and 17 becomes 32.
    return (static_cast<ULONG>(n) + step - 1) / step * step;
}

// Never shrinks. Growth replaces the buffer, so pointers taken from it earlier are dead
// afterwards.
void LVariData::GrowFor(ULONG needed)
{
    const ULONG cap = CalcCapacity(static_cast<LONG>(needed > INT32_MAX ? INT32_MAX : needed));
    if (m_capacity >= cap)
        return;
    BYTE* fresh = new BYTE[cap]();
    std::memcpy(fresh, m_data, m_capacity);
    delete[] m_data;
    m_data = fresh;
    m_capacity = cap;
}

// Covers the whole capacity, not just the length. Addresses are compared as integers because the
// order of pointers to unrelated objects is unspecified.
bool LVariData::PointsIntoBuffer(const void* p) const
{
    const auto addr = reinterpret_cast<std::uintptr_t>(p);
    const auto begin = reinterpret_cast<std::uintptr_t>(m_data);
    return addr >= begin && addr < begin + m_capacity;
}

void LVariData::AppendByte(BYTE b)
{
    GrowFor(static_cast<ULONG>(m_length) + 1);
    m_data[m_length] = b;
    SetLength(m_length + 1);
}

void LVariData::AppendBytes(const void* bytes, ULONG count)
{
    if (count == 0)
        return;
    if (PointsIntoBuffer(bytes)) {
        // Growing may free the source; copy it out first.
        std::string copy(static_cast<const char*>(bytes), count);
        AppendBytes(copy.data(), count);
        return;
    }
    GrowFor(static_cast<ULONG>(m_length) + count);
    std::memcpy(m_data + m_length, bytes, count);
    SetLength(m_length + static_cast<LONG>(count));
}

void LVariData::AppendStream(LDataStream& stream)
{
    if (!stream.Open())
        return;
    const ULONG size = stream.GetSize();
    GrowFor(static_cast<ULONG>(m_length) + size);
    // A text-mode file delivers fewer bytes than its size (CR LF becomes LF),
    // and a file may shrink in between: keep only what was read.
    const ULONG got = size ? stream.ReadRaw(m_data + m_length, size) : 0;
    SetLength(m_length + static_cast<LONG>(got));
    stream.Close();
}

// ---------------------------------------------------------------------------
// LVariString

LVariString::LVariString() : LVariData()
{
}

LVariString::LVariString(LPCSTR text) : LVariData()
{
    Assign(text);
}

LVariString::LVariString(const LVariString& other) : LVariData()
{
    Append(other.GetText());
}

LVariString& LVariString::operator=(const LVariString& other)
{
    if (this != &other)
        AssignFrom(other);
    return *this;
}

LVariString& LVariString::operator=(LPCSTR text)
{
    Assign(text);
    return *this;
}

void LVariString::UpdateLength()
{
    m_length = static_cast<LONG>(std::strlen(GetText()));
}

// The index n must lie inside the buffer. In a plain LVariString this can cut text but not extend
// it: "ab" with n 3 still measures 2.
void LVariString::SetLength(LONG n)
{
    m_data[n] = 0;
    m_length = n;
    UpdateLength();
}

ULONG LVariString::CalcCapacity(LONG n) const
{
    const ULONG step = static_cast<ULONG>(m_step);
    // Gives more than n, unlike the base: 15 gives 16, but 16 gives 32. AppendByte and AppendBytes
    // ask only for the bytes themselves, and SetLength then writes the terminator at index n.
    return (static_cast<ULONG>(n < 0 ? 0 : n) + step) / step * step;
}

void LVariString::ClearText()
{
    // UpdateLength is left to the caller: an LFixedString would pad again, and a following Append
    // would land behind the spaces.
    m_data[0] = 0;
    m_length = 0;
}

bool LVariString::Equals(LPCSTR text) const
{
    return std::strcmp(GetText(), text ? text : "") == 0;
}

void LVariString::Assign(LPCSTR text)
{
    if (text && PointsIntoBuffer(text)) {
        // ClearText would wipe a source inside this buffer, so it is copied first.
        std::string copy(text);
        Assign(copy.c_str());
        return;
    }
    ClearText();
    if (text) {
        const size_t len = std::strlen(text);
        GrowFor(static_cast<ULONG>(len) + 1);
        std::memcpy(m_data, text, len + 1);
    }
    UpdateLength();
}

void LVariString::AssignFrom(const LVariString& other)
{
    if (&other == this)
        return;
    ClearText();
    Append(other.GetText());
}

void LVariString::Append(LPCSTR text)
{
    if (!text) {
        UpdateLength();
        return;
    }
    if (PointsIntoBuffer(text)) {
        std::string copy(text);
        Append(copy.c_str());
        return;
    }
    const size_t len = std::strlen(text);
    GrowFor(static_cast<ULONG>(len + static_cast<size_t>(m_length) + 1));
    std::memcpy(m_data + std::strlen(GetText()), text, len + 1);
    UpdateLength();
}

// Adds at most n characters and stops at the end of text: "abc" with n 2 adds "ab", "a" with n 4
// adds just "a". The unused bytes are zeroed, so nothing stale is measured.
void LVariString::AppendN(LPCSTR text, LONG n)
{
    if (n < 0)
        n = 0;
    if (text && PointsIntoBuffer(text)) {
        std::string copy(text, strnlen(text, static_cast<size_t>(n)));
        AppendN(copy.c_str(), n);
        return;
    }
    GrowFor(static_cast<ULONG>(m_length) + static_cast<ULONG>(n) + 1);
    BYTE* dst = m_data + m_length;
    LONG i = 0;
    if (text)
        for (; i < n && text[i]; ++i)
            dst[i] = static_cast<BYTE>(text[i]);
    for (; i < n; ++i)
        dst[i] = 0;
    dst[n] = 0;
    UpdateLength();
}

void LVariString::TrimRight()
{
    for (LONG i = m_length - 1; i >= 0; --i) {
        // The bytes are unsigned, as isspace needs; a negative char would be undefined.
        if (!std::isspace(m_data[i]))
            break;
        m_data[i] = 0;
    }
    // An LFixedString gets its trailing spaces back here.
    UpdateLength();
}

// Works anywhere in the text, not just in front: " _7" becomes "007" and "1 2" becomes "102".
void LVariString::ZeroFill()
{
    for (LONG i = 0; i < m_length; ++i)
        if (m_data[i] == ' ' || m_data[i] == '_')
            m_data[i] = '0';
    UpdateLength();
}

// Builds the result apart, so inserted text is not searched again and both arguments may point
// into this buffer. Replacing "aa" by "a" in "aaa" gives "aa", as the search goes on behind the
// first hit.
void LVariString::Replace(LPCSTR pattern, LPCSTR replacement)
{
    // An empty pattern would match everywhere without advancing.
    if (!pattern || !*pattern)
        return;
    if (!replacement)
        replacement = "";
    const size_t patLen = std::strlen(pattern);
    LVariString result;
    LPCSTR pos = GetText();
    for (LPCSTR hit = std::strstr(pos, pattern); hit; hit = std::strstr(pos, pattern)) {
        result.AppendN(pos, static_cast<LONG>(hit - pos));
        result.Append(replacement);
        pos = hit + patLen;
    }
    result.Append(pos);
    ClearText();
    Append(result.GetText());
}

int LVariString::Format(LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = FormatV(format, args);
    va_end(args);
    return result;
}

// Measures, grows, then prints. Neither format nor a string argument may point into this buffer,
// which GrowFor can free and the second pass overwrites.
int LVariString::FormatV(LPCSTR format, va_list args)
{
    // The measuring pass consumes its own copy of the arguments.
    va_list measure;
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed < 0) {
        ClearText();
        UpdateLength();
        return needed;
    }
    GrowFor(static_cast<ULONG>(needed) + 1);
    // The count returned is what was printed, before an LFixedString pads or cuts it.
    const int result = std::vsnprintf(GetBuffer(), m_capacity, format, args);
    UpdateLength();
    return result;
}

// ---------------------------------------------------------------------------
// LFixedString

LFixedString::LFixedString(LONG width) : LVariString(), m_width(width < 0 ? 0 : width)
{
    // UpdateLength writes up to index m_width without growing, so the room must exist first.
    GrowFor(static_cast<ULONG>(m_width) + 1);
    ClearText();
    UpdateLength();
}

LFixedString::LFixedString(const LFixedString& other) : LFixedString(other.m_width)
{
    Assign(other.GetText());
}

LFixedString& LFixedString::operator=(const LFixedString& other)
{
    if (this != &other) {
        m_width = other.m_width;
        GrowFor(static_cast<ULONG>(m_width) + 1);
        Assign(other.GetText());
    }
    return *this;
}

LFixedString& LFixedString::operator=(LPCSTR text)
{
    Assign(text);
    return *this;
}

// With width 5, "abc" gains two spaces and "abcdefg" becomes "abcde". Text appended to a padded
// field lands behind the width and is cut off again.
void LFixedString::UpdateLength()
{
    size_t len = std::strlen(GetText());
    const size_t width = static_cast<size_t>(m_width);
    for (; len < width; ++len)
        m_data[len] = ' ';
    m_data[width] = 0;
    m_length = static_cast<LONG>(std::strlen(GetText()));
}

// ---------------------------------------------------------------------------

LONG LStrToLong(LPCSTR text)
{
    if (!text)
        return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (std::isspace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Accumulate the magnitude, stopping the growth once past the limit.
    constexpr std::int64_t kLimit = std::int64_t(INT32_MAX) + 1;
    std::int64_t value = 0;
    // Stops at the first non-digit, so "12ab" gives 12. Once at the limit the value grows no
    // further, which keeps it well inside 64 bits; "-2147483648" just reaches the limit and comes
    // out exact.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value < kLimit)
            value = value * 10 + (*p - '0');
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<LONG>(value);
}
