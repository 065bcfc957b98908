// Keyboard input of the pane windows: the toolkit's key codes, the one key
// manager that translates Windows keys into them and hands them to a root,
// and the key handlers a root offers them to. UI thread only.
#pragma once

#include <cstdint>

#include "foundation/LObjLinker.h"
#include "platform/windef.h"

class LPaneRoot;

// A key event is a 32-bit word: the key code in the low 16 bits, the
// modifiers above. Handlers that ignore modifiers read GetKeyCode.
enum : LONG {
    LKEY_UP = 0,
    LKEY_DOWN = 1,
    LKEY_LEFT = 2,
    LKEY_RIGHT = 3,
    LKEY_PAGEUP = 258,
    LKEY_PAGEDOWN = 259,
    LKEY_DELETE = 260,
    LKEY_BACKSPACE = 261,
    LKEY_ENTER = 262,      // only from the character 13
    LKEY_SHIFT = 263,
    LKEY_CONTROL = 264,
    LKEY_ESCAPE = 265,     // only from the character 27
    LKEY_F1 = 768,         // .. LKEY_F1 + 11 for F12
    LKEY_CHAR = 1024,      // + the typed character
    LKEY_NONE = -1,        // never dispatched
};
constexpr LONG LKEY_MOD_SHIFT = 0x20000;
constexpr LONG LKEY_MOD_CONTROL = 0x40000;

inline LONG GetKeyCode(LONG key) { return static_cast<SHORT>(key & 0xFFFF); }

// One row of the key table.
struct _key_code_entry {
    int32_t virtualKey;
    int16_t reserved;
    int16_t keyCode;   // negative: end of the table
};

class LKeyManager {
public:
    LKeyManager() = default;
    LKeyManager(const LKeyManager&) = delete;
    LKeyManager& operator=(const LKeyManager&) = delete;
    virtual ~LKeyManager() = default;

    virtual const _key_code_entry* GetKeyTable() const;
    // 13 -> Enter, 27 -> Escape, any other byte c -> LKEY_CHAR + c.
    virtual LONG CharToKeyCode(UINT ch) const;
    // The code of the first table row with the key, else LKEY_NONE.
    virtual LONG VirtualKeyToKeyCode(UINT vk) const;
    // Dispatches to the root; false for no root or LKEY_NONE.
    virtual bool SendKeyDown(LPaneRoot* root, LONG& key);
    virtual bool SendKeyUp(LPaneRoot* root, LONG& key);
    virtual bool IsShiftDown() const;
    virtual bool IsControlDown() const;

    // A code with the modifiers held now; LKEY_NONE stays as it is.
    LONG WithModifiers(LONG code) const;
};

extern LKeyManager g_keyManager;

// Offered the keys of a root (in order of registration) after its focus cursor.
class LKeyHandler : public LObjLinker<LKeyHandler> {
public:
    // With a root: appended to the root's key-handler list.
    explicit LKeyHandler(LPaneRoot* ownerRoot = nullptr);
    LKeyHandler(const LKeyHandler&) = delete;
    LKeyHandler& operator=(const LKeyHandler&) = delete;
    ~LKeyHandler() override;

    // True when the key was consumed.
    virtual bool OnKeyDown(LONG& key);
    virtual bool OnKeyUp(LONG& key);

    LPaneRoot* GetOwnerRoot() const { return m_ownerRoot; }
    void SetOwnerRoot(LPaneRoot* root) { m_ownerRoot = root; }
    // Leaves whatever key-handler list holds it.
    void UnlinkKeyHandler();

private:
    LPaneRoot* m_ownerRoot;
};
