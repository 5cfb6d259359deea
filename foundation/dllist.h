// The intrusive circular doubly linked list node every engine object and many engine records
// derive from. A ring is addressed by a pointer to its first node (the head); an empty ring is
// a head of none, and a node alone is a ring of one (both links point to itself). Nothing here
// allocates or counts, and nothing checks that a node is not already in another ring: callers
// remove a node from its ring before appending it elsewhere.
#pragma once

class ZVDLList
{
public:
    ZVDLList *next;
    ZVDLList *prev;

    ZVDLList() : next(this), prev(this) {}
    // Unlinks the node from its ring (its own links are left as they are).
    virtual ~ZVDLList()
    {
        prev->next = next;
        next->prev = prev;
    }
    virtual void nodehook(int argument) { (void)argument; }

    // A copy starts as a ring of one: links are never shared.
    ZVDLList(const ZVDLList &) : next(this), prev(this) {}
    ZVDLList &operator=(const ZVDLList &) { return *this; }
};

// The ring operations, for any node type with next and prev links of its own type.
template <typename Node> inline void ZVRingSplice(Node *head, Node *other)
{
    Node *head_last = head->prev;
    Node *other_last = other->prev;
    head_last->next = other;
    other_last->next = head;
    head->prev = other_last;
    other->prev = head_last;
}
template <typename Node> inline void ZVRingAppendTo(Node *node, Node *&x_head)
{
    if (x_head == nullptr)
        x_head = node;
    else
        ZVRingSplice(x_head, node);
}
template <typename Node> inline void ZVRingInsertTo(Node *node, Node *&x_head)
{
    if (x_head != nullptr)
        ZVRingSplice(x_head, node);
    x_head = node;
}
template <typename Node> inline Node *ZVRingRemove(Node *node, Node *&x_head)
{
    if (x_head == node)
        x_head = node->next == node ? nullptr : node->next;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->next = node;
    node->prev = node;
    return node;
}

// Links the ring headed by other right before head (at the end of head's ring): the two last
// nodes cross their next links and the two heads exchange their prev links.
inline void ZVDLListSpliceRings(ZVDLList *head, ZVDLList *other) { ZVRingSplice(head, other); }
// Appends the node (or the ring it heads) at the end of the ring; an empty ring gets the node
// as its head.
inline void ZVDLListAppendTo(ZVDLList *node, ZVDLList *&x_head) { ZVRingAppendTo(node, x_head); }
// The same splice before the old head; the node becomes the head.
inline void ZVDLListInsertTo(ZVDLList *node, ZVDLList *&x_head) { ZVRingInsertTo(node, x_head); }
// Links the given node (or the ring it heads) right after this node.
inline void ZVDLListAppend(ZVDLList *node, ZVDLList *other) { ZVRingSplice(node->next, other); }
// Links the ring of the given node right before this node.
inline void ZVDLListSplice(ZVDLList *node, ZVDLList *other) { ZVRingSplice(node, other); }
// Unlinks the node and makes it a ring of one; the head moves on when it was the node.
inline ZVDLList *ZVDLListRemove(ZVDLList *node, ZVDLList *&x_head) { return ZVRingRemove(node, x_head); }
// Makes the node the head of the ring it is in (nothing when it is already the head).
inline void ZVDLListMoveToHead(ZVDLList *node, ZVDLList *&x_head)
{
    if (x_head == node)
        return;
    if (x_head != nullptr)
        ZVDLListRemove(node, x_head);
    ZVDLListInsertTo(node, x_head);
}

// The same operations on heads of a derived type (objects, references, records).
template <typename T> inline void ZVDLListAppendTo(T *node, T *&x_head)
{
    ZVDLList *head = x_head;
    ZVDLListAppendTo(static_cast<ZVDLList *>(node), head);
    x_head = static_cast<T *>(head);
}
template <typename T> inline void ZVDLListInsertTo(T *node, T *&x_head)
{
    ZVDLList *head = x_head;
    ZVDLListInsertTo(static_cast<ZVDLList *>(node), head);
    x_head = static_cast<T *>(head);
}
template <typename T> inline T *ZVDLListRemove(T *node, T *&x_head)
{
    ZVDLList *head = x_head;
    ZVDLListRemove(static_cast<ZVDLList *>(node), head);
    x_head = static_cast<T *>(head);
    return node;
}
template <typename T> inline void ZVDLListMoveToHead(T *node, T *&x_head)
{
    ZVDLList *head = x_head;
    ZVDLListMoveToHead(static_cast<ZVDLList *>(node), head);
    x_head = static_cast<T *>(head);
}
template <typename T> inline T *ZVDLListNext(T *node) { return static_cast<T *>(node->next); }
template <typename T> inline T *ZVDLListPrev(T *node) { return static_cast<T *>(node->prev); }
