/*
 * Keeps strings and the dialog, menu and accelerator templates in tables keyed by numeric id.
 * Objects such as PlatformStringTable add their rows as they are constructed, and the lookup
 * functions read the same registries, each guarded by its own mutex. An accelerator handle is only
 * the id cast to a handle, so PlatformAccelTable looks the table up anew on each use.
 */
#include "platform/app_resource.h"

#include "platform/wingdi.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Tables register during static initialisation, from any translation unit:
// each registry is a function-local static, made on first use.
template <typename T>
class Registry {
public:
    void Add(UINT id, T value)
    {
        std::lock_guard lock(m_mutex);
        // A later entry with the same id replaces the earlier one. For strings only the pointer is
        // stored, so the text must outlive the registry's use.
        m_entries[id] = value;
    }
    bool Find(UINT id, T* value) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(id);
        if (it == m_entries.end())
            return false;
        *value = it->second;
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::map<UINT, T> m_entries;
};

Registry<const char*>& Strings()
{
    static Registry<const char*> registry;
    return registry;
}
// Templates are kept as copies (registrars are often given temporaries);
// the rows they point to live for the run.
template <typename T>
class TemplateRegistry {
public:
    void Add(const T& value)
    {
        std::lock_guard lock(m_mutex);
        // A repeated id is overwritten in place, so a pointer that Find gave out earlier then
        // shows the new template.
        m_entries[value.id] = value;
    }
    const T* Find(UINT id) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(id);
        return it == m_entries.end() ? nullptr : &it->second;   // map nodes stay put
    }

private:
    mutable std::mutex m_mutex;
    std::map<UINT, T> m_entries;
};

TemplateRegistry<PlatformDlgTemplate>& Dialogs()
{
    static TemplateRegistry<PlatformDlgTemplate> registry;
    return registry;
}
TemplateRegistry<PlatformMenuTemplate>& Menus()
{
    static TemplateRegistry<PlatformMenuTemplate> registry;
    return registry;
}
TemplateRegistry<PlatformAccelTemplate>& Accels()
{
    static TemplateRegistry<PlatformAccelTemplate> registry;
    return registry;
}

// MAKEINTRESOURCE(id) or "#<id>"; 0 for anything else.
UINT ResourceId(LPCSTR name)
{
    // Must come first: a small integer id is not an address, and reading name[0] from it would
    // crash.
    if (IS_INTRESOURCE(name))
        return static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    if (name[0] != '#')
        return 0;
    UINT id = 0;
    for (const char* p = name + 1; *p; ++p) {
        // The limit is tested before the next digit is added, so id cannot overflow: it reaches at
        // most 65535 * 10 + 9 = 655359, which the final check turns into 0.
        if (*p < '0' || *p > '9' || id > 0xFFFF)
            return 0;
        id = id * 10 + static_cast<UINT>(*p - '0');
    }
    return id <= 0xFFFF ? id : 0;
}

}  // namespace

PlatformStringTable::PlatformStringTable(const PlatformStringRow* rows, std::size_t count)
{
    // A null text is stored as an empty string, because PlatformLoadString assigns from the
    // pointer without a test.
    for (std::size_t i = 0; i < count; ++i)
        Strings().Add(rows[i].id, rows[i].text ? rows[i].text : "");
}

bool PlatformLoadString(UINT id, std::string* text)
{
    const char* found = nullptr;
    if (!Strings().Find(id, &found))
        return false;
    text->assign(found);
    return true;
}

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int size)
{
    std::string text;
    if (!buffer || size <= 0)
        return 0;
    if (!PlatformLoadString(id, &text)) {
        buffer[0] = '\0';
        return 0;
    }
    // One byte is kept for the terminator: with size 5, "Cancel" is cut to "Canc" and 4 is
    // returned.
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

PlatformDialogResource::PlatformDialogResource(const PlatformDlgTemplate& dialog)
{
    Dialogs().Add(dialog);
}

const PlatformDlgTemplate* PlatformFindDialogTemplate(UINT id) { return Dialogs().Find(id); }

// Four horizontal units make one base width, and eight vertical units one base height. With a base
// width of 6, 50 units would give 75 pixels; MulDiv rounds to the nearest.
int PlatformDluToPixelsX(int dlu) { return MulDiv(dlu, PLATFORM_DLG_BASE_X, 4); }
int PlatformDluToPixelsY(int dlu) { return MulDiv(dlu, PLATFORM_DLG_BASE_Y, 8); }

PlatformMenuResource::PlatformMenuResource(const PlatformMenuTemplate& menu) { Menus().Add(menu); }

const PlatformMenuTemplate* PlatformFindMenuTemplate(UINT id) { return Menus().Find(id); }

PlatformAccelResource::PlatformAccelResource(const PlatformAccelTemplate& table)
{
    Accels().Add(table);
}

const PlatformAccelTemplate* PlatformFindAccelTemplate(UINT id) { return Accels().Find(id); }

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name)
{
    const UINT id = name ? ResourceId(name) : 0;
    // ResourceId returns 0 for a name it cannot read, so 0 never names a table.
    if (id == 0 || !PlatformFindAccelTemplate(id))
        return nullptr;
    return reinterpret_cast<HACCEL>(static_cast<ULONG_PTR>(id));
}

const PlatformAccelTemplate* PlatformAccelTable(HACCEL accel)
{
    const ULONG_PTR id = reinterpret_cast<ULONG_PTR>(accel);
    // The range is checked before the cast, which could cut a larger value down to the id of some
    // other table.
    return id != 0 && id <= 0xFFFF ? PlatformFindAccelTemplate(static_cast<UINT>(id)) : nullptr;
}

