// Reading and writing parameters by identifier. The public operations fix
// the order of resolve, read, clamp, compare, store and notification; an
// implementation supplies only the low-level steps.
#pragma once

#include <cstdint>

#include "platform/windef.h"

class LVariString;

// 32-bit parameter identifier; -1 names no parameter.
using PrmID = LONG;

// What a listener is bound to: a PrmID widened sign-extended (so -1 stays all
// ones), or the address of a program variable. Pointer-wide.
using PrmKey = std::intptr_t;

constexpr PrmKey PRM_KEY_NONE = -1;

inline PrmKey PrmKeyOf(PrmID id) { return static_cast<PrmKey>(id); }
// The identifier a read/write object is asked for; a key outside the 32-bit
// range (a variable's address) names no parameter.
inline PrmID PrmIDOf(PrmKey key)
{
    return key >= INT32_MIN && key <= INT32_MAX ? static_cast<PrmID>(key) : -1;
}
inline PrmKey PrmKeyOfAddress(const volatile void* address)
{
    return static_cast<PrmKey>(reinterpret_cast<std::uintptr_t>(address));
}

struct _prm_access;

// Optional worker that a Resolve may install so that the default low-level
// operations do the work.
class LPrmAccessor {
public:
    virtual ~LPrmAccessor() = default;
    virtual bool WriteValue(_prm_access* access, int value) = 0;
    virtual int ReadValue(_prm_access* access) = 0;
    virtual bool WriteText(_prm_access* access, LPCSTR text) = 0;
    virtual bool ReadText(_prm_access* access, LVariString& text) = 0;
};

// Built on the caller's stack by every public operation.
struct _prm_access {
    PrmID id = -1;
    std::uintptr_t reserved = 0;
    void* storage = nullptr;            // for the implementation
    const void* descriptor = nullptr;   // for the implementation
    LPrmAccessor* accessor = nullptr;
};

class LPrmRW {
public:
    LPrmRW() = default;
    LPrmRW(const LPrmRW&) = delete;
    LPrmRW& operator=(const LPrmRW&) = delete;
    virtual ~LPrmRW() = default;

    // The read/write object that resolves nothing: reads give 0, writes false.
    static LPrmRW& Default();

    // Public operations.
    virtual int GetValue(PrmID id);
    virtual int GetDefault(PrmID id);
    // True whenever the identifier resolved, also when nothing was stored.
    virtual bool SetValue(PrmID id, int value);
    virtual bool ForceValue(PrmID id, int value);
    virtual bool ResetValue(PrmID id);
    virtual bool GetRange(PrmID id, int& minimum, int& maximum);
    virtual bool GetText(PrmID id, LVariString& text);
    virtual bool SetText(PrmID id, LPCSTR text);

    // Low-level operations, given the record that Resolve filled.
    virtual bool Resolve(PrmID id, _prm_access* access);
    virtual int ReadValue(_prm_access* access);
    virtual int ReadDefault(_prm_access* access);
    virtual bool WriteValue(_prm_access* access, int value);
    virtual int Clamp(_prm_access* access, int value);
    virtual void ReadRange(_prm_access* access, int& minimum, int& maximum);
    virtual void OnWritten(_prm_access* access, int value);
    virtual bool ReadText(_prm_access* access, LVariString& text);
    virtual bool WriteText(_prm_access* access, LPCSTR text);

    // GetValue's steps without the virtual call (the rule checkers read the
    // model with it even where GetValue is overridden).
    int GetValueBase(PrmID id);

protected:
    // Record for an access: the identifier set, the accessor cleared.
    static _prm_access MakeAccess(PrmID id)
    {
        _prm_access a;
        a.id = id;
        a.accessor = nullptr;
        return a;
    }
};
