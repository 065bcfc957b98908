// Parameter listeners and the deferred change notifiers.
//
// A write only marks the bucket of the changed identifier; the notifier's
// Flush, on the UI tick, lets every listener of a marked bucket re-read its
// value and, on a real change, redraw its pane and tell its parent.
// Marking may happen on any thread; everything else runs on the UI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

#include "foundation/LObjLinker.h"
#include "foundation/LPaneBase.h"
#include "foundation/LPeriodical.h"
#include "foundation/LPrmRW.h"

class LPrmOfst;
class LPrmListener;
class LPrmListenersAnchor;
class LPrmNotifier;
class LVariString;

// A listener's parameter: base key (-1 none) and an optional offset source.
struct _prm_ref {
    PrmKey id = PRM_KEY_NONE;
    LPrmOfst* ofst = nullptr;

    // base, base + offset while the source is valid, -1 while it is invalid.
    PrmKey GetKey() const;
};

// The part of a listener that sits in an offset source's list.
class LPrmOfstListener : public LObjLinker<LPrmOfstListener> {
public:
    LPrmOfstListener() = default;
    LPrmOfstListener(const LPrmOfstListener&) = delete;
    LPrmOfstListener& operator=(const LPrmOfstListener&) = delete;
    ~LPrmOfstListener() override;

    // The source's offset or validity changed.
    virtual void OnOfstChanged() {}

    LPrmOfst* GetOfstSource() const { return m_source; }

protected:
    // Leaves the current source's list (if any) and joins the new one's.
    void LinkOfstSource(LPrmOfst* source);

private:
    friend class LPrmOfst;
    LPrmOfst* m_source = nullptr;
};

// Offset source: followers' effective key is base + offset while valid.
// Starts invalid with offset 0.
class LPrmOfst {
public:
    LPrmOfst() = default;
    LPrmOfst(const LPrmOfst&) = delete;
    LPrmOfst& operator=(const LPrmOfst&) = delete;
    // Followers left behind are unlinked, so none keeps a dangling source.
    ~LPrmOfst();

    // Does nothing when valid with the same offset; otherwise stores it,
    // becomes valid and tells every follower.
    void SetOfst(LONG offset);
    // Tells every follower (after the owner changed the state itself).
    void NotifyListeners();
    // Stores offset and validity without telling anyone.
    void SetState(LONG offset, bool valid)
    {
        m_offset = offset;
        m_valid = valid;
    }

    LONG GetOfst() const { return m_offset; }
    bool IsValid() const { return m_valid; }
    const LObjLinkerAnchor& GetFollowers() const { return m_followers; }

private:
    friend class LPrmOfstListener;

    LONG m_offset = 0;
    bool m_valid = false;
    LObjLinkerAnchor m_followers;
};

class LPrmListener : public LObjLinker<LPrmListener>, public LPrmOfstListener {
public:
    LPrmListener() = default;
    explicit LPrmListener(LPrmListener* parent) : m_parent(parent) {}
    explicit LPrmListener(LPaneBase* pane) : m_pane(pane) {}
    // Binds with the default read/write object and no notifier (the
    // virtuals of this class run during construction); a derived class that
    // names its own binds again once built.
    LPrmListener(PrmKey id, LPrmOfst* ofst);
    LPrmListener(const LPrmListener&) = delete;
    LPrmListener& operator=(const LPrmListener&) = delete;
    ~LPrmListener() override;

    virtual LPrmOfst* GetDefaultOfst() { return nullptr; }
    virtual LPrmRW* GetPrmRW() { return &LPrmRW::Default(); }
    virtual LPrmNotifier* GetNotifier() { return nullptr; }
    // Leaves the current bucket and joins the notifier's bucket of the
    // effective key (none when the notifier is null).
    virtual void AttachNotifier(LPrmNotifier* notifier);
    virtual int GetValue();
    // Resolve and ReadValue, bypassing the read/write object's GetValue.
    virtual int GetRawValue();
    // Returns the value given.
    virtual int SetValue(int value);
    virtual bool GetText(LVariString& text);
    // Re-reads; true when the value differs from the cached one.
    virtual bool Refresh();
    virtual bool OnNotify();
    // Redraws the pane, then tells the parent.
    virtual void OnPrmChanged();
    virtual void OnChildChanged(LPrmListener* child);

    void OnOfstChanged() override;

    // Binds without reporting; returns whether the value differs from the cache.
    bool SetPrm(PrmKey id, LPrmOfst* ofst = nullptr);
    // Binds and reports: OnPrmChanged follows when the value differs.
    void ChangePrm(PrmKey id, LPrmOfst* ofst = nullptr);
    // Range of the effective parameter; returns its current value. Without a
    // parameter (or when the range cannot be read): 0 to 127 and 0.
    int GetRange(int& minimum, int& maximum);
    // Marks the effective key changed in the notifier (nothing without one).
    void NotifyChanged();

    // Effective key, and the identifier handed to the read/write object.
    PrmKey GetPrmKey() const { return m_prm.GetKey(); }
    PrmID GetPrmID() const { return PrmIDOf(GetPrmKey()); }
    const _prm_ref& GetPrmRef() const { return m_prm; }

    LPrmListener* GetParent() const { return m_parent; }
    void SetParent(LPrmListener* parent) { m_parent = parent; }
    LPaneBase* GetPane() const { return m_pane; }
    void SetPane(LPaneBase* pane) { m_pane = pane; }
    int GetCachedValue() const { return m_cached; }
    void SetCachedValue(int value) { m_cached = value; }
    LPrmListenersAnchor* GetBucket() const { return m_bucket; }

protected:
    // For AttachNotifier overrides: leave the bucket, and record the one joined.
    void DetachBucket();
    void SetBucket(LPrmListenersAnchor* bucket) { m_bucket = bucket; }

private:
    friend class LPrmListenersAnchor;
    friend class LPrmNotifier;

    void Bind(PrmKey id, LPrmOfst* ofst);

    LPrmListener* m_parent = nullptr;
    LPaneBase* m_pane = nullptr;
    int m_cached = 0;
    _prm_ref m_prm;
    LPrmListenersAnchor* m_bucket = nullptr;
};

// One notifier bucket: a changed flag and the listeners.
class LPrmListenersAnchor {
public:
    LPrmListenersAnchor() = default;
    LPrmListenersAnchor(const LPrmListenersAnchor&) = delete;
    LPrmListenersAnchor& operator=(const LPrmListenersAnchor&) = delete;
    // Listeners still in the bucket are let go (they end up in no bucket).
    virtual ~LPrmListenersAnchor();

    // When marked: clears the mark, then lets every listener re-read.
    // Marks made during the walk are delivered by the next Flush.
    virtual void Flush();
    // Any thread. The value must be stored before the mark.
    virtual void MarkChanged(PrmKey key);
    virtual void MarkAllChanged();

    bool IsChanged() const { return (m_flags.load(std::memory_order_relaxed) & 1) != 0; }
    // Joins the listener (moves it to the end when already here).
    void AddListener(LPrmListener* listener);
    void RemoveListener(LPrmListener* listener);
    const LObjLinkerAnchor& GetListeners() const { return m_listeners; }

private:
    friend class LPrmNotifier;
    void Mark();

    std::atomic<BYTE> m_flags{0};
    // Set after each mark: the notifier's note that some bucket of it is marked.
    std::atomic<bool>* m_owner = nullptr;
    LObjLinkerAnchor m_listeners;
};

// Base of all notifiers: a wildcard bucket marked on every change, plus
// whatever hashed buckets a derived class has.
class LPrmNotifier {
public:
    LPrmNotifier() = default;
    LPrmNotifier(const LPrmNotifier&) = delete;
    LPrmNotifier& operator=(const LPrmNotifier&) = delete;
    // Uninstalls itself when it is the current variable notifier.
    virtual ~LPrmNotifier();

    // Any thread (GetAnchorOf and GetAnchor must be safe there too).
    virtual void Notify(PrmKey key);
    virtual void NotifyAll();
    virtual int GetAnchorCount() const { return 0; }
    virtual LPrmListenersAnchor* GetAnchor(int) { return nullptr; }
    virtual LPrmListenersAnchor* GetAnchorOf(PrmKey) { return nullptr; }

    // UI thread: the buckets in index order, then the wildcard bucket.
    void Flush();
    // Moves the listener into the wildcard bucket and returns that bucket.
    LPrmListenersAnchor* AttachToAll(LPrmListener* listener);

    LPrmListenersAnchor& GetWildcard() { return m_wildcard; }

protected:
    // For notifiers whose buckets are all made: from then on every mark of a
    // bucket is noted, and a flush with nothing noted walks no bucket.
    void WatchAnchors();

    std::atomic<bool> m_marked{true};
    bool m_watched = false;
    LPrmListenersAnchor m_wildcard;
};

// Notifier with a fixed number of hashed buckets; the bucket of a key is its
// low 32 bits, taken as unsigned, modulo the count (-1 falls in bucket 3 of 31).
class LPrmNotifierN : public LPrmNotifier, public LHMIPeriodical {
public:
    explicit LPrmNotifierN(int count);
    ~LPrmNotifierN() override;

    int GetAnchorCount() const override { return m_count; }
    LPrmListenersAnchor* GetAnchor(int index) override;
    LPrmListenersAnchor* GetAnchorOf(PrmKey key) override;
    void OnPeriodical() override { Flush(); }

    static int BucketIndexOf(PrmKey key, int count)
    {
        const auto low = static_cast<std::uint32_t>(static_cast<std::uintptr_t>(key));
        return static_cast<int>(low % static_cast<std::uint32_t>(count));
    }

private:
    int m_count;
    LPrmListenersAnchor* m_buckets;
};

// The program-variable notifier (31 buckets). It is not run by the
// periodical service; the UI tick flushes it directly.
LPrmNotifierN& PrmVarNotifier();
// The notifier variable listeners attach to: none until start-up installs it.
LPrmNotifier* GetCurPrmVarNotifier();
void SetCurPrmVarNotifier(LPrmNotifier* notifier);

// A listener of a program variable: its key is the variable's address.
class _LPrmListenerVar : public LPrmListener {
public:
    _LPrmListenerVar() = default;
    explicit _LPrmListenerVar(LPaneBase* pane) : LPrmListener(pane) {}
    explicit _LPrmListenerVar(LPrmListener* parent) : LPrmListener(parent) {}

    LPrmNotifier* GetNotifier() override { return GetCurPrmVarNotifier(); }

    bool BindVar(const volatile void* address) { return SetPrm(PrmKeyOfAddress(address), nullptr); }

protected:
    // The variable at the effective address; null for address -1 or 0.
    void* GetVarAddress() const
    {
        const PrmKey key = GetPrmKey();
        if (key == PRM_KEY_NONE || key == 0)
            return nullptr;
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(key));
    }
};

// Variable listener over a T. A char is signed (as on the original
// platform); other types widen by their own signedness. The variable is
// read and stored as a relaxed atomic: some are written on other threads.
template <class T>
class LPrmListenerVar : public _LPrmListenerVar {
    static_assert(std::is_integral_v<T>, "a variable listener watches an integer");
    using Stored = std::conditional_t<std::is_same_v<T, char>, signed char, T>;

public:
    LPrmListenerVar() = default;
    explicit LPrmListenerVar(LPaneBase* pane) : _LPrmListenerVar(pane) {}
    explicit LPrmListenerVar(LPrmListener* parent) : _LPrmListenerVar(parent) {}
    explicit LPrmListenerVar(T* variable) { BindVar(variable); }

    int GetValue() override
    {
        T* p = Var();
        if (!p)
            return 0;
        const T v = std::atomic_ref<T>(*p).load(std::memory_order_relaxed);
        return static_cast<int>(static_cast<Stored>(v));
    }

    int SetValue(int value) override
    {
        T* p = Var();
        if (!p)
            return value;
        const T v = static_cast<T>(value);
        std::atomic_ref<T> ref(*p);
        if (ref.load(std::memory_order_relaxed) != v) {
            ref.store(v, std::memory_order_relaxed);
            NotifyChanged();
        }
        return value;
    }

    T* GetVariable() const { return Var(); }

    // Stores as SetValue does (a forced store announces an equal value too)
    // without binding a listener, so it may run on any thread: binding joins
    // a notifier bucket, which only the UI thread may do.
    static int StoreVar(T* variable, int value, bool force = false)
    {
        if (!variable)
            return value;
        const T v = static_cast<T>(value);
        std::atomic_ref<T> ref(*variable);
        const bool changed = ref.load(std::memory_order_relaxed) != v;
        if (changed)
            ref.store(v, std::memory_order_relaxed);
        if (changed || force) {
            if (LPrmNotifier* n = GetCurPrmVarNotifier())
                n->Notify(PrmKeyOfAddress(variable));
        }
        return value;
    }

private:
    T* Var() const { return static_cast<T*>(GetVarAddress()); }
};
