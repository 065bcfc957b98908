/*
 * Implements byte streams over nothing, a memory table, a growable buffer and a text file. The
 * base class's Read and Write call the subclass's raw functions and record a short count in the
 * result word, so a subclass only has to return how much it moved. The memory streams keep their
 * own position and check seeks against their size, while the file stream leaves the position to
 * the C library and fails until Open or OpenWrite has succeeded.
 */
#include "foundation/LDataStream.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstring>

// Constant initialisation makes this object usable from the constructors of other static objects,
// whatever order they run in.
constinit LDataStreamNull NullDataStream;

namespace {

// Seek(position + delta) of a memory stream; false when that leaves 0..UINT32_MAX.
bool SeekFrom(LDataStream& stream, ULONG position, LONG delta)
{
    // Worked out in 64 bits, so going back past 0 is seen as negative instead of wrapping.
    const std::int64_t target = std::int64_t(position) + delta;
    if (target < 0 || target > std::int64_t(UINT32_MAX))
        return false;
    return stream.Seek(static_cast<ULONG>(target));
}

}  // namespace

// ---------------------------------------------------------------------------
// LDataStream

bool LDataStream::Read(void* buffer, ULONG n)
{
    if (ReadRaw(buffer, n) < n) {
        SetResult(ResultReadShort);
        return false;
    }
    return true;
}

bool LDataStream::WriteString(LPCSTR text)
{
    // The terminating zero is not written.
    return Write(text, static_cast<ULONG>(std::strlen(text)));
}

bool LDataStream::Write(const void* buffer, ULONG n)
{
    if (WriteRaw(buffer, n) < n) {
        SetResult(ResultWriteShort);
        return false;
    }
    return true;
}

bool LDataStream::Read16(WORD& value)
{
    // Low byte first: 0x34 then 0x12 gives 0x1234. The zeroed array keeps the value defined when
    // the read falls short.
    BYTE b[2] = {0, 0};
    const bool ok = Read(b, 2);
    value = static_cast<WORD>(b[0] | (b[1] << 8));
    return ok;
}

// ---------------------------------------------------------------------------
// LDataStreamNull

ULONG LDataStreamNull::ReadRaw(void* buffer, ULONG n)
{
    // The caller gets zeros to work with, yet the count of 0 makes Read report a short read.
    if (n)
        std::memset(buffer, 0, n);
    return 0;
}

// ---------------------------------------------------------------------------
// LDataStreamTable

void LDataStreamTable::SetTable(const void* start, ULONG size)
{
    m_start = static_cast<const BYTE*>(start);
    m_pos = m_start;
    m_size = size;
}

bool LDataStreamTable::Open()
{
    Seek(0);
    return true;
}

ULONG LDataStreamTable::ReadRaw(void* buffer, ULONG n)
{
    if (!m_start)
        return 0;
    // Size 0 means the length is unknown: neither this function nor Seek then checks the end, and
    // the caller must not read past the table.
    if (m_size) {
        const ULONG left = m_size - GetOffset();
        if (n > left)
            n = left;
    }
    BYTE* out = static_cast<BYTE*>(buffer);
    for (ULONG i = 0; i < n; ++i)
        out[i] = *m_pos++;
    return n;
}

bool LDataStreamTable::Seek(ULONG offset)
{
    // An offset equal to the size is allowed and stands at the end, where reads give 0 bytes.
    if (m_size && offset > m_size)
        return false;
    if (m_start)
        m_pos = m_start + offset;
    return true;
}

bool LDataStreamTable::Skip(LONG delta)
{
    return SeekFrom(*this, GetOffset(), delta);
}

// ---------------------------------------------------------------------------
// LDataStreamVariData

bool LDataStreamVariData::Open()
{
    Seek(0);
    return true;
}

ULONG LDataStreamVariData::GetSize()
{
    return static_cast<ULONG>(m_target->GetLength());
}

ULONG LDataStreamVariData::ReadRaw(void* buffer, ULONG n)
{
    const ULONG length = GetSize();
    // The target may have been shortened since the last call; a position past its end must give 0,
    // not a wrapped count.
    const ULONG left = m_pos < length ? length - m_pos : 0;
    if (n > left)
        n = left;
    if (n)
        std::memcpy(buffer, m_target->GetData() + m_pos, n);
    m_pos += n;
    return n;
}

ULONG LDataStreamVariData::ReadLine(LVariData& target)
{
    // The target must be a different buffer from the one being read, which this would empty.
    target.SetLength(0);
    const ULONG length = GetSize();
    if (m_pos >= length)
        return 0;
    // The raw buffer has no terminator: the line ends at the length at most.
    const BYTE* from = m_target->GetData() + m_pos;
    const ULONG left = length - m_pos;
    const void* lf = std::memchr(from, '\n', left);
    // The line feed is part of the line: "ab\ncd" gives 3 bytes, then 2.
    const ULONG take = lf ? static_cast<ULONG>(static_cast<const BYTE*>(lf) - from) + 1 : left;
    target.AppendBytes(from, take);
    m_pos += take;
    return static_cast<ULONG>(target.GetLength());
}

ULONG LDataStreamVariData::WriteRaw(const void* buffer, ULONG n)
{
    const BYTE* in = static_cast<const BYTE*>(buffer);
    const ULONG length = GetSize();
    ULONG m = 0;
    // Overwrites up to the current end first and appends the rest: at position 8 of 10, a write of
    // 5 replaces 2 bytes and adds 3.
    if (m_pos < length) {
        m = n < length - m_pos ? n : length - m_pos;
        std::memmove(m_target->GetData() + m_pos, in, m);
        m_pos += m;
    }
    if (n > m) {
        m_target->AppendBytes(in + m, n - m);
        m_pos += n - m;
    }
    return n;
}

bool LDataStreamVariData::Seek(ULONG offset)
{
    if (offset > GetSize())
        return false;
    m_pos = offset;
    return true;
}

bool LDataStreamVariData::Skip(LONG delta)
{
    return SeekFrom(*this, m_pos, delta);
}

// ---------------------------------------------------------------------------
// LDataStreamFile

LDataStreamFile::~LDataStreamFile()
{
    Close();
}

bool LDataStreamFile::Open()
{
    Close();
    m_file = std::fopen(m_path.GetText(), "r");
    return m_file != nullptr;
}

bool LDataStreamFile::OpenWrite()
{
    Close();
    // Mode "w" empties an existing file at once, before anything is written.
    m_file = std::fopen(m_path.GetText(), "w");
    return m_file != nullptr;
}

void LDataStreamFile::Close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

ULONG LDataStreamFile::GetSize()
{
    struct stat st;
    // Asks by path, so the file need not be open. Each CR LF pair counts as two bytes, so the size
    // can exceed what ReadRaw delivers.
    if (::stat(m_path.GetText(), &st) != 0 || st.st_size < 0)
        return 0;
    if (static_cast<std::uint64_t>(st.st_size) > UINT32_MAX)
        return UINT32_MAX;
    return static_cast<ULONG>(st.st_size);
}

ULONG LDataStreamFile::ReadRaw(void* buffer, ULONG n)
{
    if (!m_file)
        return 0;
    BYTE* out = static_cast<BYTE*>(buffer);
    ULONG got = 0;
    // Fill the buffer with translated bytes: each CR LF pair becomes LF.
    while (got < n) {
        // Translation shrinks a chunk, so reading repeats until the request is filled; a short
        // count therefore means end of file or an error. For "a\r\nb" and n = 4, the first pass
        // keeps 3 bytes and the next asks for 1 more.
        const size_t r = std::fread(out + got, 1, n - got, m_file);
        if (r == 0)
            break;
        const ULONG end = got + static_cast<ULONG>(r);
        // The chunk is compacted in place; w never overtakes i, so no unread byte is overwritten.
        ULONG w = got;
        for (ULONG i = got; i < end; ++i) {
            const BYTE b = out[i];
            if (b == '\r') {
                if (i + 1 < end) {
                    // Drops only the CR; the LF is copied on the next turn. A CR without an LF
                    // after it is kept.
                    if (out[i + 1] == '\n')
                        continue;
                } else {
                    // The pair may straddle the chunk: look at the next byte.
                    const int next = std::getc(m_file);
                    // The LF is already taken from the file and is stored in place of the CR, so
                    // the count still stays within n.
                    if (next == '\n') {
                        out[w++] = '\n';
                        continue;
                    }
                    // Pushed back so that the next read starts with this byte.
                    if (next != EOF)
                        std::ungetc(next, m_file);
                }
            }
            out[w++] = b;
        }
        got = w;
    }
    return got;
}

ULONG LDataStreamFile::ReadLine(LVariData& target)
{
    target.SetLength(0);
    if (!m_file)
        return 0;
    char piece[64];
    // Each piece holds at most 63 characters, so a longer line is joined from several.
    while (std::fgets(piece, sizeof piece, m_file)) {
        const size_t len = std::strlen(piece);
        target.AppendBytes(piece, static_cast<ULONG>(len));
        if (len && piece[len - 1] == '\n')
            break;
    }
    // Text mode: a line ended by CR LF ends in LF alone.
    const LONG length = target.GetLength();
    // Checked on the joined line, because CR and LF may arrive in different pieces. "abc\r\n"
    // shrinks from 5 bytes to 4.
    if (length >= 2 && target.GetData()[length - 1] == '\n' && target.GetData()[length - 2] == '\r') {
        target.GetData()[length - 2] = '\n';
        target.SetLength(length - 1);
    }
    return static_cast<ULONG>(target.GetLength());
}

bool LDataStreamFile::WriteString(LPCSTR text)
{
    if (!m_file)
        return false;
    // Bypasses Write, so a failure shows only in the return value and not in the result word.
    return std::fputs(text, m_file) >= 0;
}

ULONG LDataStreamFile::WriteRaw(const void* buffer, ULONG n)
{
    if (!m_file)
        return 0;
    return static_cast<ULONG>(std::fwrite(buffer, 1, n, m_file));
}

bool LDataStreamFile::Seek(ULONG offset)
{
    if (!m_file)
        return false;
    // Offsets count the file's own bytes, CRs included, and unlike in the memory streams a seek
    // past the end can succeed.
    return std::fseek(m_file, static_cast<long>(offset), SEEK_SET) == 0;
}

bool LDataStreamFile::Skip(LONG delta)
{
    if (!m_file)
        return false;
    return std::fseek(m_file, delta, SEEK_CUR) == 0;
}
