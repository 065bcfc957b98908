// Preference entries: a value with its profile section and entry name that
// loads from and saves to the application's profile as text.
#pragma once

#include "foundation/LAppProfile.h"
#include "foundation/LObjLinker.h"
#include "foundation/LRect.h"
#include "foundation/LVariString.h"

class LAppPreference : public LObjLinker<LAppPreference> {
public:
    explicit LAppPreference(LPCSTR entryName) : m_entryName(entryName) {}
    LAppPreference(const LAppPreference&) = delete;
    LAppPreference& operator=(const LAppPreference&) = delete;
    ~LAppPreference() override;

    // Reads the entry; the current value (when set) is the default. A
    // non-empty text is parsed and marks the entry set.
    virtual void Load(const LAppProfile& app);
    // Writes the entry when it is set.
    virtual void Save(const LAppProfile& app);
    virtual LPCSTR GetSection() const { return "Preferences"; }

    LPCSTR GetEntryName() const { return m_entryName.GetText(); }
    bool IsSet() const { return m_set; }

protected:
    // The value's text form, and the value from a non-empty text.
    virtual void FormatValue(LVariString& text) const = 0;
    virtual void ParseValue(LPCSTR text) = 0;

    LVariString m_entryName;
    bool m_set = false;
};

template <class T>
class _LAppPreference : public LAppPreference {
public:
    _LAppPreference(LPCSTR entryName, const T& value) : LAppPreference(entryName), m_value(value) {}

    const T& GetValue() const { return m_value; }
    // Assigning marks the entry set.
    void SetValue(const T& value)
    {
        m_value = value;
        m_set = true;
    }

protected:
    T m_value;
};

class LAppPreferenceInt : public _LAppPreference<int> {
public:
    explicit LAppPreferenceInt(LPCSTR entryName, int value = 0) : _LAppPreference(entryName, value) {}

protected:
    void FormatValue(LVariString& text) const override;
    void ParseValue(LPCSTR text) override;
};

class LAppPreferenceRect : public _LAppPreference<LRect> {
public:
    explicit LAppPreferenceRect(LPCSTR entryName, const LRect& value = LRect()) :
        _LAppPreference(entryName, value) {}

protected:
    void FormatValue(LVariString& text) const override;
    void ParseValue(LPCSTR text) override;
};

// A window's rectangle.
class LAppPreferenceWinRect : public LAppPreferenceRect {
public:
    using LAppPreferenceRect::LAppPreferenceRect;
};
