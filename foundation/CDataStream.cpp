/*
 * Implements memory streams over a single byte buffer, plus the exact-count helpers that sit on
 * their raw calls. ReadRaw and WriteRaw return the number of bytes moved; Read and Write turn that
 * into true or false, and the Checked forms put a shortfall in the result word. Reading, writing
 * and seeking share one position. The buffer is either owned and growing or attached and fixed,
 * and that decides where the data ends. Without an attached buffer, OpenWrite must come before the
 * first write, and OpenRead then rewinds for reading back.
 */
#include "foundation/CDataStream.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// Counts are returned as int: keep one call below INT_MAX.
ULONG ClampCount(ULONG n)
{
    return n > static_cast<ULONG>(INT_MAX) ? static_cast<ULONG>(INT_MAX) : n;
}

}  // namespace

// ---------------------------------------------------------------------------
// CDataStream / CDataStreamRW

bool CDataStream::Read(void* buffer, ULONG n)
{
    // A larger count is refused before ReadRaw, which would clamp it. A failed Read may still have
    // filled part of the buffer and moved the position.
    return n <= static_cast<ULONG>(INT_MAX) && ReadRaw(buffer, n) == static_cast<int>(n);
}

void CDataStream::ReadChecked(void* buffer, ULONG n)
{
    if (!Read(buffer, n))
        SetResult(ResultReadShort);
}

int CDataStream::ReadByte()
{
    BYTE b = 0;
    return ReadRaw(&b, 1) == 1 ? b : -1;
}

bool CDataStreamRW::Write(const void* buffer, ULONG n)
{
    return n <= static_cast<ULONG>(INT_MAX) && WriteRaw(buffer, n) == static_cast<int>(n);
}

void CDataStreamRW::WriteChecked(const void* buffer, ULONG n)
{
    if (!Write(buffer, n))
        SetResult(ResultWriteShort);
}

// ---------------------------------------------------------------------------
// CDataStreamBuffer

CDataStreamBuffer::CDataStreamBuffer(ULONG growthStep) : m_step(growthStep ? growthStep : 16)
{
}

CDataStreamBuffer::~CDataStreamBuffer()
{
    delete[] m_owned;
}

void CDataStreamBuffer::Attach(void* data, ULONG size)
{
    delete[] m_owned;
    m_owned = nullptr;
    m_data = static_cast<BYTE*>(data);
    m_capacity = data ? size : 0;
    m_written = 0;
    m_position = 0;
    m_mark = 0;
}

bool CDataStreamBuffer::OpenRead()
{
    m_position = 0;
    return m_data != nullptr;
}

void CDataStreamBuffer::Free()
{
    // Only an owned buffer is released; an attached one stays usable, with its position and mark
    // back at 0.
    if (m_owned) {
        delete[] m_owned;
        m_owned = nullptr;
        m_data = nullptr;
        m_capacity = 0;
    }
    m_position = 0;
    m_mark = 0;
    m_written = 0;
}

ULONG CDataStreamBuffer::GetSize()
{
    // An attached buffer counts as full from the start, whatever has been written; an owned one
    // ends at the highest byte written.
    return m_owned ? m_written : m_capacity;
}

int CDataStreamBuffer::ReadRaw(void* buffer, ULONG n)
{
    if (!m_data)
        return -1;
    const ULONG size = GetSize();
    const ULONG left = m_position < size ? size - m_position : 0;
    n = ClampCount(n);
    if (n > left)
        n = left;
    if (n)
        std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return static_cast<int>(n);
}

bool CDataStreamBuffer::Seek(ULONG offset)
{
    if (offset > GetSize())
        return false;
    m_position = offset;
    return true;
}

bool CDataStreamBuffer::Skip(LONG delta)
{
    // The sum is taken in 64 bits so that a negative delta cannot wrap round to a large
    // valid-looking offset.
    const std::int64_t target = std::int64_t(m_position) + delta;
    if (target < 0 || target > std::int64_t(UINT32_MAX))
        return false;
    return Seek(static_cast<ULONG>(target));
}

bool CDataStreamBuffer::GoToMark()
{
    // OpenWrite leaves the mark alone, so in an owned buffer an old mark of 20 is refused until 20
    // bytes are written again.
    return Seek(m_mark);
}

void CDataStreamBuffer::SetMark()
{
    m_mark = m_position;
}

bool CDataStreamBuffer::OpenWrite()
{
    m_position = 0;
    m_written = 0;
    if (!m_data) {
        m_owned = new BYTE[m_step]();
        m_data = m_owned;
        m_capacity = m_step;
    }
    return true;
}

int CDataStreamBuffer::WriteRaw(const void* buffer, ULONG n)
{
    if (!m_data)
        return -2;
    n = ClampCount(n);
    if (m_owned) {
        const std::uint64_t end = std::uint64_t(m_position) + n;
        // Rounds the end up to whole steps: with step 16, position 10 and 10 more bytes, the end
        // is 20 and the capacity becomes 32.
        const std::uint64_t needed = (end + m_step - 1) / m_step * m_step;
        if (needed > UINT32_MAX)
            return -2;
        if (m_capacity < needed) {
            BYTE* fresh = new BYTE[needed]();
            // Bytes beyond m_written are already zero from the allocation, so only the written
            // part is carried over.
            std::memcpy(fresh, m_owned, m_written);
            delete[] m_owned;
            m_owned = fresh;
            m_data = fresh;
            m_capacity = static_cast<ULONG>(needed);
        }
    } else if (std::uint64_t(m_position) + n > m_capacity) {
        // With capacity 8 and position 6, a write of 5 stores 2 and returns 2, which Write reports
        // as false.
        n = m_position < m_capacity ? m_capacity - m_position : 0;
    }
    if (n)
        std::memcpy(m_data + m_position, buffer, n);
    m_position += n;
    // Overwriting after a seek backwards must not shorten the data, so the end only moves up here.
    if (m_written < m_position)
        m_written = m_position;
    return static_cast<int>(n);
}

// ---------------------------------------------------------------------------
// CDataStreamZero

int CDataStreamZero::ReadRaw(void* buffer, ULONG n)
{
    n = ClampCount(n);
    if (n)
        std::memset(buffer, 0, n);
    return static_cast<int>(n);
}
