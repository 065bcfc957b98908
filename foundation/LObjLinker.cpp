/*
 * Links nodes into lists without allocating: each node carries its next link and its list, while
 * the anchor keeps head, tail and the walk's cursor.
 */
#include "foundation/LObjLinker.h"

void LObjLinkerAnchor::AddTail(LObjLinkerNode* node)
{
    // Removing first also corrects m_tail: a sole node added again must find the list empty, or it
    // would link to itself.
    if (node->m_list)
        node->m_list->Remove(node->m_self);
    if (m_tail) {
        node->m_next = nullptr;
        m_tail->m_next = node;
        m_tail = node;
    } else {
        node->m_next = m_head;
        m_head = node;
        m_tail = node;
    }
    node->m_self = node;
    node->m_list = this;
}

void LObjLinkerAnchor::AddHead(LObjLinkerNode* node)
{
    if (node->m_list)
        node->m_list->Remove(node->m_self);
    node->m_next = m_head;
    if (!m_head)
        m_tail = node;
    m_head = node;
    node->m_self = node;
    node->m_list = this;
}

void LObjLinkerAnchor::Remove(LObjLinkerNode* node)
{
    if (!node || node->m_list != this)
        return;
    // Moves a running walk on, so that it does not continue from an unlinked node.
    if (m_cursor == node)
        m_cursor = node->m_next;

    // One pass: unlink the node and find the last node for the tail.
    m_tail = nullptr;
    LObjLinkerNode** link = &m_head;
    LObjLinkerNode* p = m_head;
    while (p && p != node) {
        m_tail = p;
        link = &p->m_next;
        p = p->m_next;
    }
    if (p) {
        *link = node->m_next;
        // Removing B from A, B, C carries the tail from A on to C; removing C leaves it at B.
        for (p = node->m_next; p; p = p->m_next)
            m_tail = p;
    }
    node->m_list = nullptr;
}

void LObjLinkerAnchor::RemoveAll()
{
    for (LObjLinkerNode* p = m_head; p; p = p->m_next)
        p->m_list = nullptr;
    m_head = m_tail = m_cursor = nullptr;
}

int LObjLinkerAnchor::GetCount() const
{
    int n = 0;
    for (LObjLinkerNode* p = m_head; p; p = p->m_next)
        ++n;
    return n;
}
