#pragma once
// An intrusive doubly linked list: a node carries its own links, so an object
// can sit in a list without an allocation, and leave it in constant time. A
// list is a circular chain through a head node that is not an element.
class DLListNode {
public:
    DLListNode* m_pPrev = nullptr;
    DLListNode* m_pNext = nullptr;

    // Whether the node sits in a list.
    bool IsLinked() const { return m_pNext != nullptr; }
    // Leaves the list it is in; nothing when unlinked.
    void Unlink() {
        if (!m_pNext) return;
        m_pPrev->m_pNext = m_pNext;
        m_pNext->m_pPrev = m_pPrev;
        m_pPrev = m_pNext = nullptr;
    }
};

class DLList {
public:
    DLListNode m_head;

    DLList() { m_head.m_pPrev = m_head.m_pNext = &m_head; }
    DLList(const DLList&) = delete;
    DLList& operator=(const DLList&) = delete;

    bool IsEmpty() const { return m_head.m_pNext == &m_head; }
    // Appends an unlinked node; a linked one is moved to the end.
    void Append(DLListNode* n) {
        n->Unlink();
        n->m_pPrev = m_head.m_pPrev;
        n->m_pNext = &m_head;
        m_head.m_pPrev->m_pNext = n;
        m_head.m_pPrev = n;
    }
    // The first element, or null.
    DLListNode* First() const { return IsEmpty() ? nullptr : m_head.m_pNext; }
    // The element after n, or null at the end.
    DLListNode* Next(const DLListNode* n) const { return n->m_pNext == &m_head ? nullptr : n->m_pNext; }
    // Unlinks every element.
    void Clear() {
        while (DLListNode* n = First()) n->Unlink();
    }
};
