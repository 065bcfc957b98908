// Memory streams of the bulk-dump serialiser, reporting in a result word.
#pragma once

#include "foundation/LDataStream.h"
#include "platform/windef.h"

// The same result word as the LDataStream family's, a type of its own.
class CExceptionResult : public LResultWord<CExceptionResult> {
public:
    constexpr CExceptionResult() = default;
};

// Read side.
class CDataStream : public CExceptionResult {
public:
    virtual bool OpenRead() = 0;
    virtual void Free() = 0;
    virtual ULONG GetSize() = 0;
    virtual int ReadRaw(void* buffer, ULONG n) = 0;
    // ReadRaw gave exactly n.
    virtual bool Read(void* buffer, ULONG n);
    // ReadRaw; another count than n sets -1.
    virtual void ReadChecked(void* buffer, ULONG n);
    virtual bool Seek(ULONG offset) = 0;
    virtual bool Skip(LONG delta) = 0;
    // One byte (0 to 255), or -1 when none could be read.
    virtual int ReadByte();
    virtual bool GoToMark() = 0;
    virtual void SetMark() = 0;
};

// Adds the write side.
class CDataStreamRW : public CDataStream {
public:
    virtual bool OpenWrite() = 0;
    virtual int WriteRaw(const void* buffer, ULONG n) = 0;
    // WriteRaw took exactly n.
    virtual bool Write(const void* buffer, ULONG n);
    // WriteRaw; another count than n sets -2.
    virtual void WriteChecked(const void* buffer, ULONG n);
};

// Both sides over memory: an owned buffer that grows in steps, or an outside
// buffer attached by a subclass (writes are then cut at its end).
class CDataStreamBuffer : public CDataStreamRW {
public:
    explicit CDataStreamBuffer(ULONG growthStep = 16);
    CDataStreamBuffer(const CDataStreamBuffer&) = delete;
    CDataStreamBuffer& operator=(const CDataStreamBuffer&) = delete;
    ~CDataStreamBuffer() override;

    bool OpenRead() override;
    void Free() override;
    ULONG GetSize() override;
    int ReadRaw(void* buffer, ULONG n) override;
    bool Seek(ULONG offset) override;
    bool Skip(LONG delta) override;
    bool GoToMark() override;
    void SetMark() override;
    bool OpenWrite() override;
    int WriteRaw(const void* buffer, ULONG n) override;

    // Uses an outside buffer of `size` bytes (not owned); frees an owned one.
    void Attach(void* data, ULONG size);

    BYTE* GetData() { return m_data; }
    ULONG GetPosition() const { return m_position; }
    ULONG GetCapacity() const { return m_capacity; }
    bool IsOwned() const { return m_owned != nullptr; }

protected:
    BYTE* m_data = nullptr;
    ULONG m_capacity = 0;
    BYTE* m_owned = nullptr;
    ULONG m_written = 0;
    ULONG m_position = 0;
    ULONG m_mark = 0;
    ULONG m_step;
};

// Read side of an endless run of zeros.
class CDataStreamZero : public CDataStream {
public:
    bool OpenRead() override { return false; }
    void Free() override {}
    ULONG GetSize() override { return 0; }
    int ReadRaw(void* buffer, ULONG n) override;
    bool Seek(ULONG) override { return true; }
    bool Skip(LONG) override { return true; }
    bool GoToMark() override { return true; }
    void SetMark() override {}
};
