// Growable byte buffer and the program's string types.
#pragma once

#include <cstdarg>

#include "platform/windef.h"

class LDataStream;

// Growable byte buffer. The capacity moves in whole growth steps and never
// shrinks; subclasses change how the length follows the contents.
class LVariData {
public:
    LVariData();
    // First buffer sized for the stream, then the stream's bytes appended.
    explicit LVariData(LDataStream& stream);
    LVariData(const LVariData& other);
    LVariData& operator=(const LVariData& other);
    virtual ~LVariData();

    virtual void UpdateLength();
    virtual void SetLength(LONG n);
    virtual ULONG CalcCapacity(LONG n) const;

    void AppendByte(BYTE b);
    void AppendBytes(const void* bytes, ULONG count);
    void AppendStream(LDataStream& stream);

    // Growth rule shared by the whole family: makes room for `needed` bytes.
    void GrowFor(ULONG needed);

    BYTE* GetData() { return m_data; }
    const BYTE* GetData() const { return m_data; }
    LONG GetLength() const { return m_length; }
    ULONG GetCapacity() const { return m_capacity; }
    LONG GetGrowthStep() const { return m_step; }
    bool IsEmpty() const { return m_length == 0; }

protected:
    // True when p points somewhere into this object's buffer.
    bool PointsIntoBuffer(const void* p) const;

    BYTE* m_data;
    ULONG m_capacity;
    LONG m_length;
    LONG m_step;
};

// NUL-terminated text kept in an LVariData.
class LVariString : public LVariData {
public:
    LVariString();
    LVariString(LPCSTR text);
    LVariString(const LVariString& other);
    LVariString& operator=(const LVariString& other);
    LVariString& operator=(LPCSTR text);
    ~LVariString() override = default;

    void UpdateLength() override;
    void SetLength(LONG n) override;
    ULONG CalcCapacity(LONG n) const override;

    void Assign(LPCSTR text);
    void AssignFrom(const LVariString& other);
    void Append(LPCSTR text);
    void AppendN(LPCSTR text, LONG n);
    void TrimRight();
    void ZeroFill();
    void Replace(LPCSTR pattern, LPCSTR replacement);
    int Format(LPCSTR format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    int FormatV(LPCSTR format, va_list args);

    LPCSTR GetText() const { return reinterpret_cast<LPCSTR>(m_data); }
    LPSTR GetBuffer() { return reinterpret_cast<LPSTR>(m_data); }
    operator LPCSTR() const { return GetText(); }
    bool Equals(LPCSTR text) const;
    // Compare text, not pointers.
    friend bool operator==(const LVariString& a, const LVariString& b) { return a.Equals(b.GetText()); }
    friend bool operator==(const LVariString& a, LPCSTR b) { return a.Equals(b); }

protected:
    // Empties the text without running UpdateLength.
    void ClearText();
};

// Text kept at a fixed width, padded with blanks and cut at the width.
class LFixedString : public LVariString {
public:
    explicit LFixedString(LONG width);
    LFixedString(const LFixedString& other);
    LFixedString& operator=(const LFixedString& other);
    LFixedString& operator=(LPCSTR text);
    ~LFixedString() override = default;

    void UpdateLength() override;
    LONG GetWidth() const { return m_width; }

private:
    LONG m_width;
};

// Decimal text to a number, as atol/atoi read it (leading white space, an
// optional sign, then digits up to the first other byte; no digits or a null
// pointer give 0), but saturated at the 32-bit limits instead of overflowing.
// Every number read from a file or a setting goes through this.
LONG LStrToLong(LPCSTR text);
