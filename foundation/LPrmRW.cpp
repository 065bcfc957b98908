/*
 * Reads, writes, clamps and resets parameters by identifier. Each call builds a _prm_access, has
 * Resolve fill it in and gives up with 0 or false when that fails; the remaining steps work on the
 * access, and its accessor does the actual reading and writing. Resolve as written here always
 * fails, so the object from Default reads 0 and stores nothing.
 */
#include "foundation/LPrmRW.h"

#include "foundation/LVariString.h"

LPrmRW& LPrmRW::Default()
{
    // Never destroyed: listeners may still name it during static destruction.
    static LPrmRW* const instance = new LPrmRW;
    return *instance;
}

int LPrmRW::GetValue(PrmID id)
{
    return GetValueBase(id);
}

int LPrmRW::GetValueBase(PrmID id)
{
    _prm_access a = MakeAccess(id);
    if (!Resolve(id, &a))
        return 0;
    return ReadValue(&a);
}

int LPrmRW::GetDefault(PrmID id)
{
    _prm_access a = MakeAccess(id);
    if (!Resolve(id, &a))
        return 0;
    int lo = 0;
    int hi = 0;
    ReadRange(&a, lo, hi);
    const int def = ReadDefault(&a);
    // A default outside the range is pulled to the nearer end: 0 in a range of 10 to 20 gives 10.
    if (def < lo)
        return lo;
    if (def > hi)
        return hi;
    return def;
}

bool LPrmRW::SetValue(PrmID id, int value)
{
    _prm_access a = MakeAccess(id);
    if (!Resolve(id, &a))
        return false;
    const int old = ReadValue(&a);
    // Clamped before the comparison, so 200 sent to a parameter already at its maximum of 127
    // writes nothing and OnWritten is not called.
    const int v = Clamp(&a, value);
    if (v != old && WriteValue(&a, v))
        OnWritten(&a, v);
    // True means the identifier was resolved, not that something was written.
    return true;
}

bool LPrmRW::ForceValue(PrmID id, int value)
{
    _prm_access a = MakeAccess(id);
    if (!Resolve(id, &a))
        return false;
    const int v = Clamp(&a, value);
    WriteValue(&a, v);
    // Runs even for an equal value and whatever WriteValue returned, unlike in SetValue.
    OnWritten(&a, v);
    return true;
}

bool LPrmRW::ResetValue(PrmID id)
{
    _prm_access a = MakeAccess(id);
    if (!Resolve(id, &a))
        return false;
    const int cur = ReadValue(&a);
    const int def = ReadDefault(&a);
    if (def != cur) {
        WriteValue(&a, def);
        OnWritten(&a, def);
    }
    return true;
}

bool LPrmRW::GetRange(PrmID id, int& minimum, int& maximum)
{
    _prm_access a = MakeAccess(id);
    // On failure the outputs are left untouched; LPrmListener::GetRange then fills in its own 0 to
    // 127.
    if (!Resolve(id, &a))
        return false;
    ReadRange(&a, minimum, maximum);
    return true;
}

bool LPrmRW::GetText(PrmID id, LVariString& text)
{
    _prm_access a = MakeAccess(id);
    if (!Resolve(id, &a))
        return false;
    return ReadText(&a, text);
}

bool LPrmRW::SetText(PrmID id, LPCSTR text)
{
    _prm_access a = MakeAccess(id);
    if (!Resolve(id, &a))
        return false;
    return WriteText(&a, text);
}

bool LPrmRW::Resolve(PrmID, _prm_access*)
{
    return false;
}

int LPrmRW::ReadValue(_prm_access* access)
{
    return access->accessor ? access->accessor->ReadValue(access) : 0;
}

int LPrmRW::ReadDefault(_prm_access*)
{
    return 0;
}

bool LPrmRW::WriteValue(_prm_access* access, int value)
{
    return access->accessor ? access->accessor->WriteValue(access, value) : false;
}

int LPrmRW::Clamp(_prm_access* access, int value)
{
    int lo = 0;
    int hi = 0;
    ReadRange(access, lo, hi);
    if (value < lo)
        return lo;
    if (value > hi)
        return hi;
    return value;
}

void LPrmRW::ReadRange(_prm_access*, int& minimum, int& maximum)
{
    // With this range Clamp turns every value into 0, so a settable parameter needs a range of its
    // own.
    minimum = 0;
    maximum = 0;
}

void LPrmRW::OnWritten(_prm_access*, int)
{
}

bool LPrmRW::ReadText(_prm_access* access, LVariString& text)
{
    // Emptied first, so a missing accessor does not leave the caller's old text behind.
    text.SetLength(0);
    return access->accessor ? access->accessor->ReadText(access, text) : false;
}

bool LPrmRW::WriteText(_prm_access* access, LPCSTR text)
{
    return access->accessor ? access->accessor->WriteText(access, text) : false;
}
