/*
 * Carries value changes from the code that writes parameters to the listeners that show them.
 * Notify marks the bucket its key belongs to and the wildcard bucket; a later Flush has the
 * listeners of marked buckets re-read their values, and only those that differ from their cache
 * report to pane and parent. An LPrmOfst shifts the effective key of its followers, so a new
 * offset makes them choose their bucket again and re-read at once, without waiting for a flush.
 */
#include "foundation/LPrmListener.h"

#include "foundation/LVariString.h"

namespace {

// An LPrmListener has two links, one for a bucket and one for an offset source; these overloads
// pick the one that belongs to the list in hand.
LObjLinker<LPrmListener>* NodeOf(LPrmListener* listener)
{
    return static_cast<LObjLinker<LPrmListener>*>(listener);
}

LObjLinker<LPrmOfstListener>* NodeOf(LPrmOfstListener* listener)
{
    return static_cast<LObjLinker<LPrmOfstListener>*>(listener);
}

// Key arithmetic wraps instead of overflowing.
PrmKey AddOffset(PrmKey base, LONG offset)
{
    // Negative offsets work through the wrap: base 100 with offset -4 gives 96.
    return static_cast<PrmKey>(static_cast<std::uintptr_t>(base) +
                               static_cast<std::uintptr_t>(static_cast<PrmKey>(offset)));
}

std::atomic<LPrmNotifier*> CurVarNotifier{nullptr};

} // namespace

PrmKey _prm_ref::GetKey() const
{
    // Tested before the offset is added, since -1 plus an offset would look like a real key.
    if (id == PRM_KEY_NONE)
        return PRM_KEY_NONE;
    if (!ofst)
        return id;
    if (!ofst->IsValid())
        return PRM_KEY_NONE;
    return AddOffset(id, ofst->GetOfst());
}

// ---- offset sources ----

LPrmOfstListener::~LPrmOfstListener()
{
    LinkOfstSource(nullptr);
}

void LPrmOfstListener::LinkOfstSource(LPrmOfst* source)
{
    if (m_source)
        m_source->m_followers.Remove(NodeOf(this));
    m_source = source;
    if (m_source)
        m_source->m_followers.AddTail(NodeOf(this));
}

LPrmOfst::~LPrmOfst()
{
    // Takes the head until the list is empty, and clears each follower's link so that its next
    // LinkOfstSource does not reach into this list.
    while (LObjLinkerNode* node = m_followers.GetHead()) {
        LPrmOfstListener* follower = LObjLinker<LPrmOfstListener>::FromNode(node);
        m_followers.Remove(node);
        follower->m_source = nullptr;
    }
}

void LPrmOfst::SetOfst(LONG offset)
{
    // A new source is invalid with offset 0, so a first SetOfst(0) still passes this test and
    // tells the followers that their key is now usable.
    if (m_valid && m_offset == offset)
        return;
    m_offset = offset;
    m_valid = true;
    NotifyListeners();
}

void LPrmOfst::NotifyListeners()
{
    m_followers.Walk<LPrmOfstListener>([](LPrmOfstListener* l) { l->OnOfstChanged(); });
}

// ---- listeners ----

LPrmListener::LPrmListener(PrmKey id, LPrmOfst* ofst)
{
    if (ofst)
        LinkOfstSource(ofst);
    SetPrm(id, ofst);
    m_cached = GetPrmRW()->GetValue(GetPrmID());
}

LPrmListener::~LPrmListener()
{
    DetachBucket();
    LinkOfstSource(nullptr);
}

void LPrmListener::DetachBucket()
{
    if (m_bucket) {
        m_bucket->RemoveListener(this);
        m_bucket = nullptr;
    }
}

void LPrmListener::AttachNotifier(LPrmNotifier* notifier)
{
    // The old bucket is left even when there is no new one to join, so a listener is never in a
    // bucket of a notifier it was detached from.
    DetachBucket();
    if (!notifier)
        return;
    LPrmListenersAnchor* bucket = notifier->GetAnchorOf(GetPrmKey());
    if (bucket) {
        bucket->AddListener(this);
        m_bucket = bucket;
    }
}

int LPrmListener::GetValue()
{
    return GetPrmRW()->GetValue(GetPrmID());
}

int LPrmListener::GetRawValue()
{
    LPrmRW* rw = GetPrmRW();
    const PrmID id = GetPrmID();
    _prm_access a;
    a.id = id;
    a.accessor = nullptr;
    if (!rw->Resolve(id, &a))
        return 0;
    return rw->ReadValue(&a);
}

int LPrmListener::SetValue(int value)
{
    // The caller gets its own value back even if the read/write object clamps or refuses it;
    // GetValue tells what is really held.
    GetPrmRW()->SetValue(GetPrmID(), value);
    return value;
}

bool LPrmListener::GetText(LVariString& text)
{
    return GetPrmRW()->GetText(GetPrmID(), text);
}

bool LPrmListener::Refresh()
{
    // The new value is cached before anyone is told, so code run from OnPrmChanged sees it through
    // GetCachedValue. A value that goes from 5 to 7 and back between two flushes reports nothing.
    const int v = GetValue();
    const bool changed = v != m_cached;
    m_cached = v;
    return changed;
}

bool LPrmListener::OnNotify()
{
    // Different keys share a bucket, so a mark alone does not prove that this listener's value
    // changed.
    if (!Refresh())
        return false;
    OnPrmChanged();
    return true;
}

void LPrmListener::OnPrmChanged()
{
    if (m_pane)
        m_pane->Redraw();
    // The default OnChildChanged calls OnPrmChanged in turn, so a report climbs the whole parent
    // chain. The chain must not form a loop, or this would recurse without end.
    if (m_parent)
        m_parent->OnChildChanged(this);
}

void LPrmListener::OnChildChanged(LPrmListener*)
{
    OnPrmChanged();
}

void LPrmListener::OnOfstChanged()
{
    // The bucket comes first: the effective key has moved, and later marks for it would otherwise
    // go to a bucket this listener is not in.
    AttachNotifier(GetNotifier());
    OnNotify();
}

void LPrmListener::Bind(PrmKey id, LPrmOfst* ofst)
{
    m_prm.id = id;
    m_prm.ofst = ofst;
    if (!ofst) {
        if (LPrmOfst* def = GetDefaultOfst())
            m_prm.ofst = def;
    }
    // Linking again to the same source would move the listener to the end of that source's list,
    // so it is skipped.
    if (m_prm.ofst != GetOfstSource())
        LinkOfstSource(m_prm.ofst);
}

bool LPrmListener::SetPrm(PrmKey id, LPrmOfst* ofst)
{
    Bind(id, ofst);
    AttachNotifier(GetNotifier());
    return Refresh();
}

void LPrmListener::ChangePrm(PrmKey id, LPrmOfst* ofst)
{
    Bind(id, ofst);
    // A new key calls for the same steps as a new offset: choose the bucket again, re-read, and
    // report a difference.
    OnOfstChanged();
}

int LPrmListener::GetRange(int& minimum, int& maximum)
{
    const PrmKey key = GetPrmKey();
    // The second test also covers an invalid offset source, which gives no key although the base
    // is set.
    if (m_prm.id != PRM_KEY_NONE && key != PRM_KEY_NONE) {
        LPrmRW* rw = GetPrmRW();
        const PrmID id = PrmIDOf(key);
        if (rw->GetRange(id, minimum, maximum))
            return rw->GetValue(id);
    }
    minimum = 0;
    maximum = 127;
    return 0;
}

void LPrmListener::NotifyChanged()
{
    // No notifier (a variable stored before start-up installed one): the
    // value is stored and nobody can be listening through a notifier yet.
    if (LPrmNotifier* notifier = GetNotifier())
        notifier->Notify(GetPrmKey());
}

// ---- buckets and notifiers ----

LPrmListenersAnchor::~LPrmListenersAnchor()
{
    // Each listener's bucket pointer is cleared as it goes, so its own DetachBucket later leaves
    // this bucket alone.
    while (LObjLinkerNode* node = m_listeners.GetHead()) {
        LPrmListener* listener = LObjLinker<LPrmListener>::FromNode(node);
        m_listeners.Remove(node);
        listener->m_bucket = nullptr;
    }
}

void LPrmListenersAnchor::AddListener(LPrmListener* listener)
{
    m_listeners.AddTail(NodeOf(listener));
}

void LPrmListenersAnchor::RemoveListener(LPrmListener* listener)
{
    m_listeners.Remove(NodeOf(listener));
}

void LPrmListenersAnchor::Flush()
{
    // This load spares an unmarked bucket the costlier atomic update.
    if ((m_flags.load(std::memory_order_relaxed) & 1) == 0)
        return;
    // Cleared before the walk, so a mark made while listeners re-read is
    // kept for the next flush; acquire pairs with the writers' release.
    m_flags.fetch_and(static_cast<BYTE>(~1u), std::memory_order_acquire);
    m_listeners.Walk<LPrmListener>([](LPrmListener* l) { l->OnNotify(); });
}

void LPrmListenersAnchor::Mark()
{
    m_flags.fetch_or(1, std::memory_order_release);
    // After the mark: a flush that takes this note sees the mark.
    if (m_owner)
        m_owner->store(true, std::memory_order_release);
}

// The key is not kept: a bucket has a single flag, so all its listeners re-read whichever key
// changed.
void LPrmListenersAnchor::MarkChanged(PrmKey)
{
    Mark();
}

void LPrmListenersAnchor::MarkAllChanged()
{
    Mark();
}

LPrmNotifier::~LPrmNotifier()
{
    LPrmNotifier* self = this;
    // Clears the pointer only if it still names this notifier; another one installed since then
    // stays.
    CurVarNotifier.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void LPrmNotifier::Notify(PrmKey key)
{
    if (LPrmListenersAnchor* bucket = GetAnchorOf(key))
        bucket->MarkChanged(key);
    // Marked even when the key has no bucket, so listeners joined through AttachToAll hear of
    // every key.
    m_wildcard.MarkChanged(key);
}

void LPrmNotifier::NotifyAll()
{
    const int n = GetAnchorCount();
    for (int i = 0; i < n; ++i) {
        if (LPrmListenersAnchor* bucket = GetAnchor(i))
            bucket->MarkAllChanged();
    }
    m_wildcard.MarkAllChanged();
}

void LPrmNotifier::WatchAnchors()
{
    const int n = GetAnchorCount();
    for (int i = 0; i < n; ++i) {
        if (LPrmListenersAnchor* bucket = GetAnchor(i))
            bucket->m_owner = &m_marked;
    }
    m_wildcard.m_owner = &m_marked;
    m_marked.store(true, std::memory_order_relaxed);   // marks made before still show
    m_watched = true;
}

void LPrmNotifier::Flush()
{
    // Most ticks nothing changed. The note is taken before the walk, so a mark
    // made during it is noted again for the next flush.
    if (m_watched &&
        (!m_marked.load(std::memory_order_relaxed) || !m_marked.exchange(false, std::memory_order_acquire)))
        return;
    const int n = GetAnchorCount();
    for (int i = 0; i < n; ++i) {
        if (LPrmListenersAnchor* bucket = GetAnchor(i))
            bucket->Flush();
    }
    m_wildcard.Flush();
}

LPrmListenersAnchor* LPrmNotifier::AttachToAll(LPrmListener* listener)
{
    listener->DetachBucket();
    m_wildcard.AddListener(listener);
    // Recording the bucket lets a later AttachNotifier or the destructor take the listener out
    // again.
    listener->m_bucket = &m_wildcard;
    return &m_wildcard;
}

LPrmNotifierN::LPrmNotifierN(int count)
    : m_count(count > 0 ? count : 0), m_buckets(new LPrmListenersAnchor[m_count])
{
    // Called once m_count and m_buckets are set and virtual calls reach this class; from the base
    // constructor, GetAnchorCount would still answer 0.
    WatchAnchors();
}

LPrmNotifierN::~LPrmNotifierN()
{
    delete[] m_buckets;
}

LPrmListenersAnchor* LPrmNotifierN::GetAnchor(int index)
{
    return index >= 0 && index < m_count ? &m_buckets[index] : nullptr;
}

LPrmListenersAnchor* LPrmNotifierN::GetAnchorOf(PrmKey key)
{
    // Also keeps BucketIndexOf from dividing by zero. With 31 buckets, key 100 falls in bucket 7.
    if (m_count == 0)
        return nullptr;
    return &m_buckets[BucketIndexOf(key, m_count)];
}

LPrmNotifierN& PrmVarNotifier()
{
    // Built on the first call. It joins the UI service's list like any LHMIPeriodical, but its
    // countdown stays 0 unless it is armed, so Advance passes over it.
    static LPrmNotifierN notifier(31);
    return notifier;
}

LPrmNotifier* GetCurPrmVarNotifier()
{
    // Acquire pairs with the release store below, so a writing thread that sees the pointer also
    // sees the notifier fully built.
    return CurVarNotifier.load(std::memory_order_acquire);
}

void SetCurPrmVarNotifier(LPrmNotifier* notifier)
{
    CurVarNotifier.store(notifier, std::memory_order_release);
}
