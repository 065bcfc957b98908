/*
 * Moves preferences between memory and the profile as text: the base class does the profile
 * access, and the derived classes convert the value through FormatValue and ParseValue.
 */
#include "foundation/LAppPreference.h"

#include <cstring>

LAppPreference::~LAppPreference()
{
    // Unlinks the entry so that its list keeps no pointer to a destroyed object.
    if (LObjLinkerAnchor* list = GetList())
        list->Remove(this);
}

void LAppPreference::Load(const LAppProfile& app)
{
    LVariString defaultText;
    // An unset entry offers an empty default, so if the profile has nothing either, the
    // constructor's value stays and m_set remains false.
    if (m_set)
        FormatValue(defaultText);
    LVariString s = app.GetProfileString(GetSection(), GetEntryName(), defaultText.GetText());
    if (s.IsEmpty())
        return;
    ParseValue(s.GetText());
    m_set = true;
}

void LAppPreference::Save(const LAppProfile& app)
{
    if (!m_set)
        return;
    LVariString text;
    FormatValue(text);
    app.WriteProfileString(GetSection(), GetEntryName(), text.GetText());
}

void LAppPreferenceInt::FormatValue(LVariString& text) const
{
    text.Format("%d", m_value);
}

void LAppPreferenceInt::ParseValue(LPCSTR text)
{
    m_value = LStrToLong(text);
}

void LAppPreferenceRect::FormatValue(LVariString& text) const
{
    text.Format("%d,%d,%d,%d", int(m_value.left), int(m_value.top), int(m_value.right),
                int(m_value.bottom));
}

void LAppPreferenceRect::ParseValue(LPCSTR text)
{
    // Each edge is read after the next comma; a missing comma gives 0.
    LONG* edges[4] = {&m_value.left, &m_value.top, &m_value.right, &m_value.bottom};
    // "10,20,300" gives left 10, top 20, right 300 and bottom 0.
    LPCSTR p = text;
    for (LONG* edge : edges) {
        *edge = p ? LStrToLong(p) : 0;
        if (p) {
            p = std::strchr(p, ',');
            if (p)
                ++p;
        }
    }
}
