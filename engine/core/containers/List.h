/*
 * Stores each element in its own heap node, linked both ways, with First, Last and Size describing
 * the chain. Pushes build a node and then link it at an end, while erase and clear unlink and
 * free. Iterators are bare node pointers, so they know nothing of their list. Copying rebuilds the
 * chain node by node; moving hands over the chain itself.
 */
#pragma once

#include "core/Types.h"
#include "core/containers/irrAllocator.h"

#include <cassert>
#include <utility>

namespace qen {
namespace core {

// Doubly linked list: one heap node per element, constant-time push at both
// ends and erase at an iterator. The list owns its nodes; an iterator stays
// valid until its own node is erased. end() is the null iterator.
template <typename T>
class list {
    // The links start out null, so linking at an end has to set only the one that faces the
    // existing chain.
    struct SKListNode {
        template <typename U>
        explicit SKListNode(U&& element) : Element(std::forward<U>(element)) {}

        SKListNode* Next = nullptr;
        SKListNode* Prev = nullptr;
        T Element;
    };

public:
    class ConstIterator;

    // Stepping past either end yields the null iterator, the same value as end(). From there it
    // cannot step back into the list.
    class Iterator {
    public:
        Iterator() = default;

        Iterator& operator++() {
            assert(Current != nullptr && "list iterator stepped past the end");
            // Debug builds stop at the assert; with asserts disabled, stepping a null iterator
            // leaves it null.
            if (Current != nullptr)
                Current = Current->Next;
            return *this;
        }

        Iterator& operator--() {
            assert(Current != nullptr && "list iterator stepped back from the end");
            if (Current != nullptr)
                Current = Current->Prev;
            return *this;
        }

        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }

        Iterator operator--(int) {
            Iterator before = *this;
            --*this;
            return before;
        }

        // Unchecked: the iterator must stand on an element, so end() must not be dereferenced.
        T& operator*() const { return Current->Element; }
        T* operator->() const { return &Current->Element; }

        // Compares node addresses, not elements. The end iterators of two different lists are
        // therefore equal.
        bool operator==(const Iterator& other) const { return Current == other.Current; }
        bool operator!=(const Iterator& other) const { return Current != other.Current; }

    private:
        friend class list;
        friend class ConstIterator;
        explicit Iterator(SKListNode* node) : Current(node) {}

        SKListNode* Current = nullptr;
    };

    class ConstIterator {
    public:
        ConstIterator() = default;
        // Left implicit so that an Iterator can be passed where a ConstIterator is expected. There
        // is no conversion the other way.
        ConstIterator(const Iterator& other) : Current(other.Current) {}

        ConstIterator& operator++() {
            assert(Current != nullptr && "list iterator stepped past the end");
            if (Current != nullptr)
                Current = Current->Next;
            return *this;
        }

        ConstIterator& operator--() {
            assert(Current != nullptr && "list iterator stepped back from the end");
            if (Current != nullptr)
                Current = Current->Prev;
            return *this;
        }

        const T& operator*() const { return Current->Element; }
        const T* operator->() const { return &Current->Element; }

        bool operator==(const ConstIterator& other) const { return Current == other.Current; }
        bool operator!=(const ConstIterator& other) const { return Current != other.Current; }

    private:
        friend class list;
        explicit ConstIterator(const SKListNode* node) : Current(node) {}

        const SKListNode* Current = nullptr;
    };

    list() = default;

    list(const list& other) { appendAll(other); }

    // The nodes themselves change owner, so iterators into the source stay usable and now walk
    // this list.
    list(list&& other) noexcept { takeFrom(other); }

    ~list() { clear(); }

    list& operator=(const list& other) {
        // Without this test, self-assignment would free the nodes before copying from them.
        if (this != &other) {
            clear();
            appendAll(other);
        }
        return *this;
    }

    list& operator=(list&& other) noexcept {
        if (this != &other) {
            clear();
            takeFrom(other);
        }
        return *this;
    }

    // The copy is made before anything is linked and existing nodes never move, so the argument
    // may be an element of this list.
    void push_back(const T& element) { linkBack(newNode(element)); }
    void push_back(T&& element) { linkBack(newNode(std::move(element))); }

    void push_front(const T& element) { linkFront(newNode(element)); }
    void push_front(T&& element) { linkFront(newNode(std::move(element))); }

    // Unlinks and frees the iterator's node, clears the iterator and returns
    // the node that followed it. Erasing end() does nothing.
    Iterator erase(Iterator& it) {
        // The iterator is taken by reference so it can be cleared, which means a temporary such as
        // begin() cannot be passed. In a loop, assign the result back to the iterator and do not
        // step it as well.
        SKListNode* node = it.Current;
        if (node == nullptr)
            return Iterator();
        // Read before the node is freed, as it is needed for relinking and for the result.
        SKListNode* next = node->Next;
        // A missing neighbour means the node was at that end, so First or Last moves instead.
        // Erasing the only node takes both of these paths and leaves both null.
        if (node->Prev != nullptr)
            node->Prev->Next = next;
        else
            First = next;
        if (next != nullptr)
            next->Prev = node->Prev;
        else
            Last = node->Prev;
        freeNode(node);
        --Size;
        it.Current = nullptr;
        return Iterator(next);
    }

    // Frees every node, first to last.
    void clear() {
        SKListNode* node = First;
        while (node != nullptr) {
            // The link has to be saved first, since freeing the node destroys it.
            SKListNode* next = node->Next;
            freeNode(node);
            node = next;
        }
        First = nullptr;
        Last = nullptr;
        Size = 0;
    }

    // The list must not be empty; this is checked by assert only.
    T& getFirst() {
        assert(First != nullptr && "list::getFirst on an empty list");
        return First->Element;
    }

    const T& getFirst() const {
        assert(First != nullptr && "list::getFirst on an empty list");
        return First->Element;
    }

    T& getLast() {
        assert(Last != nullptr && "list::getLast on an empty list");
        return Last->Element;
    }

    const T& getLast() const {
        assert(Last != nullptr && "list::getLast on an empty list");
        return Last->Element;
    }

    Iterator begin() { return Iterator(First); }
    // Null rather than a node behind the last one, so a backward walk starts from
    // getLastIterator() and ends when it equals end().
    Iterator end() { return Iterator(); }
    ConstIterator begin() const { return ConstIterator(First); }
    ConstIterator end() const { return ConstIterator(); }

    // Iterator at the last element, for walking backwards.
    Iterator getLastIterator() { return Iterator(Last); }
    ConstIterator getLastIterator() const { return ConstIterator(Last); }

    u32 size() const { return Size; }
    bool empty() const { return Size == 0; }

private:
    template <typename U>
    SKListNode* newNode(U&& element) {
        // The allocator gives raw memory, so the node is constructed in a separate step. freeNode
        // undoes the two in reverse order.
        SKListNode* node = allocator.allocate(1);
        allocator.construct(node, std::forward<U>(element));
        return node;
    }

    void freeNode(SKListNode* node) {
        allocator.destruct(node);
        allocator.deallocate(node);
    }

    // Expects a new, unlinked node. On an empty list it becomes both First and Last.
    void linkBack(SKListNode* node) {
        node->Prev = Last;
        if (Last != nullptr)
            Last->Next = node;
        else
            First = node;
        Last = node;
        ++Size;
    }

    // Mirror of linkBack: the old first node gets its Prev, or Last is set when there was none.
    void linkFront(SKListNode* node) {
        node->Next = First;
        if (First != nullptr)
            First->Prev = node;
        else
            Last = node;
        First = node;
        ++Size;
    }

    // Adds behind whatever is already here, so assignment clears the list first.
    void appendAll(const list& other) {
        for (const SKListNode* node = other.First; node != nullptr; node = node->Next)
            push_back(node->Element);
    }

    // Overwrites the members without freeing anything, so this list must be empty beforehand.
    void takeFrom(list& other) {
        First = other.First;
        Last = other.Last;
        Size = other.Size;
        // The source is left empty and usable. If it kept the pointers, both destructors would
        // free the same nodes.
        other.First = nullptr;
        other.Last = nullptr;
        other.Size = 0;
    }

    SKListNode* First = nullptr;
    SKListNode* Last = nullptr;
    // Kept up to date by each link and erase, so size() need not walk the chain.
    u32 Size = 0;
    irrAllocator<SKListNode> allocator;
};

} // namespace core
} // namespace qen
