// Intrusive singly linked lists: every observer list and registry is one.
#pragma once

class LObjLinkerAnchor;

// The link fields shared by every LObjLinker<T>. A class that sits in several
// lists derives from several LObjLinker<T>; pass it to an anchor through the
// LObjLinker<T> of the list meant (static_cast<LObjLinker<X>*>(obj)).
class LObjLinkerNode {
public:
    LObjLinkerNode() = default;
    // A copy is a new object: it is in no list.
    LObjLinkerNode(const LObjLinkerNode&) {}
    LObjLinkerNode& operator=(const LObjLinkerNode&) { return *this; }
    // Does not unlink: the deriving class removes itself in its own destructor.
    virtual ~LObjLinkerNode() = default;

    LObjLinkerNode* GetNext() const { return m_next; }
    LObjLinkerAnchor* GetList() const { return m_list; }
    bool IsLinked() const { return m_list != nullptr; }

private:
    friend class LObjLinkerAnchor;

    LObjLinkerNode* m_next = nullptr;
    LObjLinkerNode* m_self = nullptr;
    LObjLinkerAnchor* m_list = nullptr;
};

template <class T>
class LObjLinker : public LObjLinkerNode {
public:
    T* GetObj() { return static_cast<T*>(this); }

    // The listed object behind a node of a list of T (null stays null).
    static T* FromNode(LObjLinkerNode* node)
    {
        return node ? static_cast<LObjLinker<T>*>(node)->GetObj() : nullptr;
    }
};

// List head: head, tail and the cursor of the walk in progress.
class LObjLinkerAnchor {
public:
    LObjLinkerAnchor() = default;
    LObjLinkerAnchor(const LObjLinkerAnchor&) = delete;
    LObjLinkerAnchor& operator=(const LObjLinkerAnchor&) = delete;

    // Links at the end; a node already in a list (this one too) moves here.
    void AddTail(LObjLinkerNode* node);
    // Links at the front; a node already in a list (this one too) moves here.
    void AddHead(LObjLinkerNode* node);
    // Unlinks the node when it is in this list; safe during a walk.
    void Remove(LObjLinkerNode* node);
    // Empties the list in one pass; the nodes' next links stay as they were,
    // so the old chain can still be followed from the old head.
    void RemoveAll();

    LObjLinkerNode* GetHead() const { return m_head; }
    LObjLinkerNode* GetTail() const { return m_tail; }
    LObjLinkerNode* GetCursor() const { return m_cursor; }
    bool IsEmpty() const { return m_head == nullptr; }
    int GetCount() const;

    // A walk: for (p = WalkFirst(); p; p = WalkNext()) visit(p);
    // The visited node may remove itself or others and may append nodes.
    // One walk at a time per list.
    LObjLinkerNode* WalkFirst() { return WalkFrom(m_head); }
    LObjLinkerNode* WalkNext() { return WalkFrom(m_cursor); }

    // Walks the list calling fn(T*) for every element of a list of T.
    template <class T, class Fn>
    void Walk(Fn&& fn)
    {
        for (LObjLinkerNode* p = WalkFirst(); p; p = WalkNext())
            fn(LObjLinker<T>::FromNode(p));
    }

private:
    LObjLinkerNode* WalkFrom(LObjLinkerNode* p)
    {
        m_cursor = p ? p->m_next : nullptr;
        return p;
    }

    LObjLinkerNode* m_head = nullptr;
    LObjLinkerNode* m_tail = nullptr;
    LObjLinkerNode* m_cursor = nullptr;
};
