// Byte and line streams over memory, an LVariData or a file.
#pragma once

#include <cstdio>

#include "foundation/LVariData.h"
#include "platform/windef.h"

// Result word of both stream families: 0 good, -1 short read, -2 short write.
// It is sticky: once set it stays until ClearResult or SetResult(0). Family
// keeps the two families' bases distinct types.
template <class Family>
class LResultWord {
public:
    enum : int { ResultOK = 0, ResultReadShort = -1, ResultWriteShort = -2 };

    constexpr LResultWord() = default;
    virtual ~LResultWord() = default;

    virtual bool IsOK() const { return m_result == 0; }
    virtual bool IsError() const { return m_result != 0; }
    virtual int GetResult() const { return m_result; }
    virtual bool SetResult(int code)
    {
        m_result = code;
        return IsOK();
    }
    virtual bool ClearResult() { return SetResult(0); }

private:
    LONG m_result = 0;
};

class LDataStreamResult : public LResultWord<LDataStreamResult> {
public:
    constexpr LDataStreamResult() = default;
};

class LDataStream : public LDataStreamResult {
public:
    constexpr LDataStream() = default;

    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual ULONG GetSize() = 0;
    virtual ULONG ReadRaw(void* buffer, ULONG n) = 0;
    // Exactly n bytes; a short read sets -1.
    virtual bool Read(void* buffer, ULONG n);
    // One line with its line feed into the target; 0 at the end.
    virtual ULONG ReadLine(LVariData& target) = 0;
    virtual bool WriteString(LPCSTR text);
    virtual ULONG WriteRaw(const void* buffer, ULONG n) = 0;
    // Exactly n bytes; a short write sets -2.
    virtual bool Write(const void* buffer, ULONG n);
    virtual bool Seek(ULONG offset) = 0;
    virtual bool Skip(LONG delta) = 0;
    virtual bool IsStreamValid() const { return true; }

    // Two bytes in memory order (little-endian).
    bool Read16(WORD& value);
};

// Reads nothing and takes nothing: every read yields zeros and fails.
class LDataStreamNull : public LDataStream {
public:
    constexpr LDataStreamNull() = default;

    bool Open() override { return false; }
    void Close() override {}
    ULONG GetSize() override { return 0; }
    ULONG ReadRaw(void* buffer, ULONG n) override;
    ULONG ReadLine(LVariData&) override { return 0; }
    ULONG WriteRaw(const void*, ULONG) override { return 0; }
    bool Seek(ULONG) override { return true; }
    bool Skip(LONG) override { return true; }
};

// The one null stream of the run, handed to panes built in code.
extern LDataStreamNull NullDataStream;

// Read-only stream over a block of memory; a size of 0 means unbounded.
class LDataStreamTable : public LDataStream {
public:
    constexpr LDataStreamTable() = default;

    // Points the stream at a block (start and position at its first byte).
    void SetTable(const void* start, ULONG size);

    bool Open() override;
    void Close() override {}
    ULONG GetSize() override { return m_size; }
    ULONG ReadRaw(void* buffer, ULONG n) override;
    ULONG ReadLine(LVariData&) override { return 0; }
    ULONG WriteRaw(const void*, ULONG) override { return 0; }
    bool Seek(ULONG offset) override;
    bool Skip(LONG delta) override;

    const BYTE* GetStart() const { return m_start; }
    const BYTE* GetCurrent() const { return m_pos; }
    ULONG GetOffset() const { return static_cast<ULONG>(m_pos - m_start); }

protected:
    const BYTE* m_start = nullptr;
    const BYTE* m_pos = nullptr;
    ULONG m_size = 0;
};

// Table stream over a script in static storage (pane, draw and menu scripts).
class LDataStreamScript : public LDataStreamTable {
public:
    explicit LDataStreamScript(const void* script, ULONG size = 0) { SetTable(script, size); }
};

// Reads and writes an LVariData it does not own.
class LDataStreamVariData : public LDataStream {
public:
    explicit LDataStreamVariData(LVariData& target) : m_target(&target) {}

    bool Open() override;
    void Close() override {}
    ULONG GetSize() override;
    ULONG ReadRaw(void* buffer, ULONG n) override;
    ULONG ReadLine(LVariData& target) override;
    ULONG WriteRaw(const void* buffer, ULONG n) override;
    bool Seek(ULONG offset) override;
    bool Skip(LONG delta) override;

    ULONG GetPosition() const { return m_pos; }

private:
    LVariData* m_target;
    ULONG m_pos = 0;
};

// A file by path. Reading works as a text-mode read of a Windows file did:
// CR LF comes out as LF (line and raw reads).
class LDataStreamFile : public LDataStream {
public:
    explicit LDataStreamFile(LPCSTR path) : m_path(path) {}
    LDataStreamFile(const LDataStreamFile&) = delete;
    LDataStreamFile& operator=(const LDataStreamFile&) = delete;
    ~LDataStreamFile() override;

    bool Open() override;
    bool OpenWrite();
    void Close() override;
    ULONG GetSize() override;
    ULONG ReadRaw(void* buffer, ULONG n) override;
    ULONG ReadLine(LVariData& target) override;
    bool WriteString(LPCSTR text) override;
    ULONG WriteRaw(const void* buffer, ULONG n) override;
    bool Seek(ULONG offset) override;
    bool Skip(LONG delta) override;

    LPCSTR GetPath() const { return m_path.GetText(); }
    bool IsOpen() const { return m_file != nullptr; }

private:
    LVariString m_path;
    std::FILE* m_file = nullptr;
};
