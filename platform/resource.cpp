// Resources by type and name: bytes registered by tests first, then the Qt
// resources embedded by ostrel_resources (:/res/<TYPE>/<name>). Global
// memory blocks.
#include "platform/resource.h"

#include "platform/kernel.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace {

// The address of an Entry serves as both its HRSRC and its HGLOBAL, so an Entry must not move and
// its bytes must not change once handed out.
struct Entry {
    std::vector<BYTE> bytes;
};

// Entries are never freed: pointers into them (LockResource) stay valid for
// the run, as a module's resources do. Built on first use, never destroyed.
struct Registry {
    std::mutex m;
    // A deque, because push_back leaves existing elements where they are; a growing vector would
    // move them and break the handles.
    std::deque<Entry> entries;
    // The addresses of the entries, so Checked can test a handle without dereferencing it.
    std::unordered_set<const void*> valid;
    std::map<std::string, const Entry*> registered;   // "TYPE/name"
    std::map<std::string, const Entry*> embedded;     // found, or null when missing
};

Registry& Res()
{
    static Registry* r = new Registry;
    return *r;
}

std::string Upper(std::string s)
{
    // toupper is undefined for negative char values, hence the step through unsigned char.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// RT_BITMAP and "BITMAP" are one type; other integer types are "#<n>".
std::string TypeKey(LPCSTR type)
{
    // Null must be caught first: it also passes IS_INTRESOURCE and would become "#0".
    if (!type)
        return {};
    if (IS_INTRESOURCE(type)) {
        const auto n = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(type));
        if (n == 2)
            return "BITMAP";
        return "#" + std::to_string(n);
    }
    return Upper(type);
}

// Brings integer and "#" names to one decimal form: MAKEINTRESOURCE(101), "#101" and "#0101" all
// give "101". A "#" name without digits, with trailing text or above 65535, such as "#70000",
// stays a plain name. Unlike types, names keep their case.
std::string NameKey(LPCSTR name)
{
    if (!name)
        return {};
    if (IS_INTRESOURCE(name))
        return std::to_string(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name)));
    if (name[0] == '#') {
        char* end = nullptr;
        const unsigned long n = std::strtoul(name + 1, &end, 10);
        if (end && *end == '\0' && end != name + 1 && n <= 0xFFFF)
            return std::to_string(n);
    }
    return name;
}

const Entry* NewEntry(Registry& r, std::vector<BYTE> bytes)   // with r.m held
{
    r.entries.push_back(Entry{std::move(bytes)});
    const Entry* e = &r.entries.back();
    r.valid.insert(e);
    return e;
}

// A missing embedded resource is cached as null, so later lookups of that key do not try the file
// again. A null type or name arrives here as an empty string and finds nothing.
const Entry* Lookup(const std::string& type, const std::string& name)
{
    if (type.empty() || name.empty())
        return nullptr;
    const std::string key = type + "/" + name;
    Registry& r = Res();
    {
        std::lock_guard<std::mutex> lock(r.m);
        if (auto it = r.registered.find(key); it != r.registered.end())
            return it->second;
        if (auto it = r.embedded.find(key); it != r.embedded.end())
            return it->second;
    }
    // Read outside the lock; the first reader to come back keeps its copy.
    QFile f(QStringLiteral(":/res/") + QString::fromStdString(key));
    std::vector<BYTE> bytes;
    bool found = false;
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray data = f.readAll();
        bytes.assign(data.begin(), data.end());
        found = true;
    }
    std::lock_guard<std::mutex> lock(r.m);
    // Asked again, as the key may have been registered while the file was being read.
    if (auto it = r.registered.find(key); it != r.registered.end())
        return it->second;
    // When another reader stored the key first, inserted is false: this call drops its own bytes
    // and returns the stored entry, so an embedded key has one handle.
    auto [it, inserted] = r.embedded.emplace(key, nullptr);
    if (inserted && found)
        it->second = NewEntry(r, std::move(bytes));
    return it->second;
}

const Entry* Checked(const void* handle)
{
    Registry& r = Res();
    std::lock_guard<std::mutex> lock(r.m);
    return r.valid.count(handle) ? static_cast<const Entry*>(handle) : nullptr;
}

// Only the address of its one object is used, to give the module a non-null handle.
struct HInstanceTag {};
HInstanceTag g_module;

}  // namespace

HINSTANCE AfxGetResourceHandle() { return reinterpret_cast<HINSTANCE>(&g_module); }

HINSTANCE AfxFindResourceHandle(LPCSTR, LPCSTR) { return AfxGetResourceHandle(); }

HRSRC FindResource(HMODULE, LPCSTR name, LPCSTR type)
{
    const Entry* e = Lookup(TypeKey(type), NameKey(name));
    if (!e) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HRSRC>(const_cast<Entry*>(e));
}

// The loaded handle is the HRSRC itself: nothing is copied or counted, so there is nothing to
// release.
HGLOBAL LoadResource(HMODULE, HRSRC res) { return Checked(res) ? static_cast<HGLOBAL>(res) : nullptr; }

LPVOID LockResource(HGLOBAL loaded)
{
    const Entry* e = Checked(loaded);
    if (!e)
        return nullptr;
    return const_cast<BYTE*>(e->bytes.data());
}

DWORD SizeofResource(HMODULE, HRSRC res)
{
    const Entry* e = Checked(res);
    return e ? static_cast<DWORD>(e->bytes.size()) : 0;
}

// Null bytes or a zero size register an empty resource: FindResource succeeds and SizeofResource
// gives 0. Registering a key again points it at a new Entry, while the old one stays in entries
// and valid.
void PlatformRegisterResource(LPCSTR type, UINT id, const void* bytes, std::size_t size)
{
    const std::string key = TypeKey(type) + "/" + std::to_string(id);
    std::vector<BYTE> copy;
    if (bytes && size)
        copy.assign(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
    Registry& r = Res();
    std::lock_guard<std::mutex> lock(r.m);
    r.registered[key] = NewEntry(r, std::move(copy));
}

void PlatformRegisterResource(LPCSTR type, UINT id, const std::vector<BYTE>& bytes)
{
    PlatformRegisterResource(type, id, bytes.data(), bytes.size());
}

void PlatformUnregisterResources(LPCSTR type)
{
    Registry& r = Res();
    std::lock_guard<std::mutex> lock(r.m);
    // Handled before TypeKey, which turns null into an empty string and not into a match for every
    // type.
    if (!type) {
        r.registered.clear();
        return;
    }
    // The slash keeps type "PNG" from also matching a type such as "PNG2". Only the map's pointers
    // are erased, so handles found earlier still work.
    const std::string prefix = TypeKey(type) + "/";
    for (auto it = r.registered.begin(); it != r.registered.end();)
        it = it->first.compare(0, prefix.size(), prefix) == 0 ? r.registered.erase(it) : std::next(it);
}

std::vector<int> PlatformIconSizes(UINT id)
{
    std::vector<int> sizes;
    const std::string prefix = std::to_string(id) + "-";
    {
        Registry& r = Res();
        std::lock_guard<std::mutex> lock(r.m);
        for (const auto& [key, entry] : r.registered) {
            if (key.compare(0, 5, "ICON/") == 0 && key.compare(5, prefix.size(), prefix) == 0)
                sizes.push_back(std::atoi(key.c_str() + 5 + prefix.size()));
        }
    }
    // For id 128 the prefix is "128-", so the name "128-32" gives 32, and the dash keeps "1280-32"
    // out.
    const QStringList files = QDir(QStringLiteral(":/res/ICON")).entryList(QDir::Files);
    for (const QString& f : files) {
        const std::string name = f.toStdString();
        if (name.compare(0, prefix.size(), prefix) == 0)
            sizes.push_back(std::atoi(name.c_str() + prefix.size()));
    }
    // atoi gives 0 for text that does not start with a number, which is dropped here. Sorting must
    // come before unique, which removes only neighbouring duplicates: 32, 16, 0, 32 becomes 16,
    // 32.
    sizes.erase(std::remove_if(sizes.begin(), sizes.end(), [](int px) { return px <= 0; }), sizes.end());
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

// Asks for the name "<id>-<px>" exactly, with no fallback to a near size. On false the outputs are
// left untouched.
bool PlatformIconBytes(UINT id, int px, const BYTE** bytes, std::size_t* size)
{
    const Entry* e = Lookup("ICON", std::to_string(id) + "-" + std::to_string(px));
    if (!e || !bytes || !size)
        return false;
    *bytes = e->bytes.data();
    *size = e->bytes.size();
    return true;
}

// ---- global memory ---------------------------------------------------------------

namespace {

struct Block {
    std::vector<BYTE> data;
    int locks = 0;
};

// The one mutex guards the map, the counter and the lock counts of the blocks.
struct Blocks {
    std::mutex m;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Block>> map;
    // Handles are numbers from this counter, not addresses; the first is 0x30000010. It only
    // rises, so a freed handle is not found instead of naming a newer block.
    std::uintptr_t next = 0x30000000;
};

Blocks& Mem()
{
    static Blocks* b = new Blocks;
    return *b;
}

// Takes the mutex itself, so a caller must not hold it yet. The returned shared_ptr keeps the
// block alive if GlobalFree removes it meanwhile.
std::shared_ptr<Block> FindBlock(HGLOBAL mem)
{
    Blocks& b = Mem();
    std::lock_guard<std::mutex> lock(b.m);
    auto it = b.map.find(reinterpret_cast<std::uintptr_t>(mem));
    return it == b.map.end() ? nullptr : it->second;
}

}  // namespace

namespace ostrel_platform {
// For the stream on a block (gdiplus.cpp): the block's bytes, shared.
std::shared_ptr<std::vector<BYTE>> GlobalBlockBytes(HGLOBAL mem);
}  // namespace ostrel_platform

// The flags are ignored: the memory is zeroed and reached through GlobalLock whatever they say.
HGLOBAL GlobalAlloc(UINT, SIZE_T bytes)
{
    auto block = std::make_shared<Block>();
    try {
        // A size that cannot be had throws bad_alloc or length_error; both end in the null return.
        block->data.assign(bytes, 0);
    } catch (const std::exception&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Blocks& b = Mem();
    std::lock_guard<std::mutex> lock(b.m);
    b.next += 16;
    b.map.emplace(b.next, std::move(block));
    return reinterpret_cast<HGLOBAL>(b.next);
}

LPVOID GlobalLock(HGLOBAL mem)
{
    auto block = FindBlock(mem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(Mem().m);
    ++block->locks;
    // A zero-length block has no bytes to point at; any non-null pointer will do.
    return block->data.empty() ? static_cast<LPVOID>(block.get()) : block->data.data();
}

// With two locks held, the first call returns TRUE and the second FALSE; a further call leaves the
// count at 0. A bad handle gives FALSE too, but sets the error.
BOOL GlobalUnlock(HGLOBAL mem)
{
    auto block = FindBlock(mem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(Mem().m);
    if (block->locks > 0)
        --block->locks;
    return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
    // Declared before the lock and so destroyed after it: the bytes are released with the mutex
    // free.
    std::shared_ptr<Block> gone;
    Blocks& b = Mem();
    std::lock_guard<std::mutex> lock(b.m);
    auto it = b.map.find(reinterpret_cast<std::uintptr_t>(mem));
    if (it == b.map.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return mem;
    }
    gone = std::move(it->second);
    b.map.erase(it);
    return nullptr;
}

// 0 means either a bad handle or an empty block.
SIZE_T GlobalSize(HGLOBAL mem)
{
    auto block = FindBlock(mem);
    return block ? block->data.size() : 0;
}

namespace ostrel_platform {

// The result points at the bytes but shares ownership of the whole Block, so they outlive a
// GlobalFree for as long as it is held.
std::shared_ptr<std::vector<BYTE>> GlobalBlockBytes(HGLOBAL mem)
{
    auto block = FindBlock(mem);
    if (!block)
        return nullptr;
    return std::shared_ptr<std::vector<BYTE>>(block, &block->data);
}

}  // namespace ostrel_platform
