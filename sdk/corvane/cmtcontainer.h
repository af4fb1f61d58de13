// The SDK's container templates: an abstract container, a singly linked list and their
// iterators. Elements are compared by value.
#pragma once

#include <new>

#include "corvanetypes.h"

namespace Corvane {

// Provides containers that are searched through iterators. The base container implements at, find
// and occurrences once, on top of the iterator that newIterator creates and the calling function
// deletes. The linked list supplies storage, removal and its own iterator. A search that finds
// nothing answers the address of a shared null cell rather than a null pointer, so callers must
// tell a miss from a hit by other means, such as contains.
template <typename T>
class CmTIterator {
public:
    virtual ~CmTIterator() = default;
    virtual bool isDone() = 0;
    virtual T* next() = 0;      // the current element's address, then moves on
    virtual T* previous() = 0;  // the current element's address, then moves back
    virtual T* current() = 0;
    virtual void first() = 0;
    virtual void last() = 0;
};

template <typename T>
class CmTContainer {
public:
    // The element type needs a default constructor for the null cell. If this allocation fails,
    // the cell is null and so are the answers that use it.
    CmTContainer() : nullCell(new (std::nothrow) T{}) {}
    CmTContainer(const CmTContainer&) = delete;
    CmTContainer& operator=(const CmTContainer&) = delete;
    virtual ~CmTContainer() { delete nullCell; }

    // The caller owns the new container; the linked list answers null when memory runs out.
    virtual CmTContainer* newEmpty() const = 0;
    virtual int32 count() const { return elementCount; }
    virtual int32 size() const { return elementCount; }
    virtual bool isEmpty() const { return elementCount == 0; }
    virtual bool add(const T& element) = 0;
    virtual bool removeCurrent(CmTIterator<T>& iterator) = 0;
    virtual bool remove(const T& element) = 0;
    virtual bool removeIndex(int32 index) = 0;
    virtual void removeAll() = 0;

    // The element's address, or the null cell's when there is none.
    virtual T* at(int32 index) {
        CmTIterator<T>* it = newIterator();
        T* found = nullCell;
        // An index that is negative or too large never equals i, so the walk runs to the end and
        // the null cell is answered.
        for (int32 i = 0; it != nullptr && !it->isDone(); ++i) {
            T* element = it->next();
            if (i == index) {
                found = element;
                break;
            }
        }
        delete it;
        return found;
    }

    virtual T* find(const T& element) {
        CmTIterator<T>* it = newIterator();
        T* found = nullCell;
        while (it != nullptr && !it->isDone()) {
            T* candidate = it->next();
            if (*candidate == element) {
                found = candidate;
                break;
            }
        }
        delete it;
        return found;
    }

    virtual bool contains(const T& element) { return occurrences(element) > 0; }

    // Visits the whole container, and contains does the same because it relies on this count.
    virtual int32 occurrences(const T& element) {
        CmTIterator<T>* it = newIterator();
        int32 matches = 0;
        while (it != nullptr && !it->isDone()) {
            if (*it->next() == element) {
                ++matches;
            }
        }
        delete it;
        return matches;
    }

    virtual CmTIterator<T>* newIterator() = 0;

protected:
    T* nullCell;
    // Derived classes must keep this in step with their elements, since count, size and isEmpty
    // only read it.
    int32 elementCount = 0;
};

// add fills this as an aggregate, so next must stay the first member and element the second.
template <typename T>
struct CmTListNode {
    CmTListNode* next;
    T element;
};

template <typename T>
class CmTLinkedList;

// Refers to the list and to one of its nodes without owning either. Once that node is removed, the
// position must be set again with first or last before it is used. A null node means the walk has
// run off either end.
template <typename T>
class CmTLinkedListIterator : public CmTIterator<T> {
public:
    explicit CmTLinkedListIterator(CmTLinkedList<T>& owner) : list(owner), node(owner.head) {}

    bool isDone() override { return node == nullptr; }

    T* next() override {
        if (node == nullptr) {
            return list.nullCell;
        }
        // The address is taken before the step. With elements a and b, two calls answer a and b,
        // and then isDone is true.
        T* element = &node->element;
        node = node->next;
        return element;
    }

    // Past the end this answers null, where next answers the null cell. A backward walk therefore
    // starts with last, and each step searches from the head for the preceding node.
    T* previous() override {
        if (node == nullptr) {
            return nullptr;
        }
        T* element = &node->element;
        node = list.predecessor(node);
        return element;
    }

    T* current() override { return node != nullptr ? &node->element : nullptr; }
    void first() override { node = list.head; }
    void last() override { node = list.tail; }

private:
    friend class CmTLinkedList<T>;
    CmTLinkedList<T>& list;
    CmTListNode<T>* node;
};

template <typename T>
class CmTLinkedList : public CmTContainer<T> {
public:
    using Node = CmTListNode<T>;
    CmTLinkedList() = default;
    // Frees the nodes here because the base destructor deletes only the null cell.
    ~CmTLinkedList() override { removeAll(); }

    CmTContainer<T>* newEmpty() const override { return new (std::nothrow) CmTLinkedList(); }

    bool add(const T& element) override {
        // The node holds a copy of the element. On failure the list is unchanged; otherwise the
        // node goes behind the tail, or becomes the head of an empty list.
        Node* node = new (std::nothrow) Node{nullptr, element};
        if (node == nullptr) {
            return false;
        }
        (tail != nullptr ? tail->next : head) = node;
        tail = node;
        ++this->elementCount;
        return true;
    }

    bool removeCurrent(CmTIterator<T>& iterator) override {
        T* element = iterator.current();
        return element != nullptr && remove(*element);
    }

    // Removes only the first equal element. The argument may refer to an element inside the list,
    // because it is not read again once removeIndex runs.
    bool remove(const T& element) override {
        int32 index = 0;
        for (Node* node = head; node != nullptr; node = node->next, ++index) {
            if (node->element == element) {
                return removeIndex(index);
            }
        }
        return false;
    }

    bool removeIndex(int32 index) override {
        if (index < 0 || index >= this->elementCount) {
            return false;
        }
        Node* before = nullptr;
        Node* node = head;
        // For index 2 the loop runs twice, leaving before on node 1 and node on node 2. For index
        // 0 before stays null, and the head itself is relinked.
        for (int32 i = 0; i < index; ++i) {
            before = node;
            node = node->next;
        }
        (before != nullptr ? before->next : head) = node->next;
        // Removing the only element sets the tail to null along with the head, which add relies on
        // to recognize an empty list.
        if (node == tail) {
            tail = before;
        }
        delete node;
        --this->elementCount;
        return true;
    }

    void removeAll() override {
        while (head != nullptr) {
            // The link must be read before its node is deleted.
            Node* next = head->next;
            delete head;
            head = next;
        }
        tail = nullptr;
        this->elementCount = 0;
    }

    CmTIterator<T>* newIterator() override { return new (std::nothrow) CmTLinkedListIterator<T>(*this); }

    Node* firstNode() const { return head; }
    Node* lastNode() const { return tail; }

private:
    friend class CmTLinkedListIterator<T>;

    // Nodes link forward only, so this walks from the head. The head has no predecessor and gives
    // null.
    Node* predecessor(const Node* node) const {
        for (Node* walk = head; walk != nullptr; walk = walk->next) {
            if (walk->next == node) {
                return walk;
            }
        }
        return nullptr;
    }

    // Head and tail are both null or both set, and the tail's next is null.
    Node* head = nullptr;
    Node* tail = nullptr;
};

}  // namespace Corvane
