#pragma once

#include "core/Types.h"
#include "core/containers/irrAllocator.h"

#include <utility>

namespace qen {
namespace core {

// Ordered map from keys to values, kept as a red-black tree.
//
// Keys are ordered by their less-than alone. The map owns one node per key;
// nodes are only added (insert, operator[]) and all freed together by clear, so
// node pointers stay valid until then. Lookup and insertion are O(log n).
// Inserting a key that is present never replaces its value.
template <typename KeyType, typename ValueType>
class map {
public:
    // One tree node: links, colour, key and value. The key is fixed; the
    // value may be changed in place.
    class RBTree {
    public:
        RBTree(const KeyType& key, const ValueType& value) : Key(key), Value(value) {}
        RBTree(const KeyType& key, ValueType&& value) : Key(key), Value(std::move(value)) {}

        const KeyType& getKey() const { return Key; }
        ValueType& getValue() { return Value; }
        const ValueType& getValue() const { return Value; }
        void setValue(const ValueType& value) { Value = value; }

        RBTree* getParent() const { return Parent; }
        RBTree* getLeftChild() const { return LeftChild; }
        RBTree* getRightChild() const { return RightChild; }
        bool isRed() const { return IsRed; }
        bool isBlack() const { return !IsRed; }
        bool isRoot() const { return Parent == nullptr; }
        bool isLeaf() const { return LeftChild == nullptr && RightChild == nullptr; }
        bool isLeftChild() const { return Parent != nullptr && Parent->LeftChild == this; }
        bool isRightChild() const { return Parent != nullptr && Parent->RightChild == this; }

    private:
        friend class map;

        RBTree* Parent = nullptr;
        RBTree* LeftChild = nullptr;
        RBTree* RightChild = nullptr;
        bool IsRed = true;
        KeyType Key;
        ValueType Value;
    };

    using Node = RBTree;

    // What insert reports: the key's node and whether it was added now.
    struct InsertResult {
        Node* node;
        bool inserted;
    };

    // In-order walk (ascending keys). NodeT is Node or const Node.
    template <typename NodeT>
    class InOrderIterator {
    public:
        InOrderIterator() = default;
        explicit InOrderIterator(NodeT* root) : Root(root) { reset(); }

        // Back to the lowest key, or to the highest for walking down.
        void reset(bool atLowest = true) { Cur = atLowest ? leftmost(Root) : rightmost(Root); }

        bool atEnd() const { return Cur == nullptr; }
        NodeT* getNode() const { return Cur; }
        NodeT* operator->() const { return Cur; }
        NodeT& operator*() const { return *Cur; }

        InOrderIterator& operator++() {
            if (Cur == nullptr)
                return *this;
            if (Cur->getRightChild() != nullptr) {
                Cur = leftmost(Cur->getRightChild());
                return *this;
            }
            while (Cur->isRightChild())
                Cur = Cur->getParent();
            Cur = Cur->getParent();
            return *this;
        }

        InOrderIterator& operator--() {
            if (Cur == nullptr)
                return *this;
            if (Cur->getLeftChild() != nullptr) {
                Cur = rightmost(Cur->getLeftChild());
                return *this;
            }
            while (Cur->isLeftChild())
                Cur = Cur->getParent();
            Cur = Cur->getParent();
            return *this;
        }

    private:
        static NodeT* leftmost(NodeT* node) {
            while (node != nullptr && node->getLeftChild() != nullptr)
                node = node->getLeftChild();
            return node;
        }

        static NodeT* rightmost(NodeT* node) {
            while (node != nullptr && node->getRightChild() != nullptr)
                node = node->getRightChild();
            return node;
        }

        NodeT* Root = nullptr;
        NodeT* Cur = nullptr;
    };

    // Pre-order walk: every node before its children, left subtree first.
    template <typename NodeT>
    class PreOrderIterator {
    public:
        PreOrderIterator() = default;
        explicit PreOrderIterator(NodeT* root) : Root(root), Cur(root) {}

        void reset() { Cur = Root; }
        bool atEnd() const { return Cur == nullptr; }
        NodeT* getNode() const { return Cur; }
        NodeT* operator->() const { return Cur; }
        NodeT& operator*() const { return *Cur; }

        PreOrderIterator& operator++() {
            if (Cur == nullptr)
                return *this;
            if (Cur->getLeftChild() != nullptr) {
                Cur = Cur->getLeftChild();
            } else if (Cur->getRightChild() != nullptr) {
                Cur = Cur->getRightChild();
            } else {
                // Climb to the first ancestor whose right side is still to come;
                // leaving the root means the walk is over.
                while (Cur != nullptr) {
                    if (Cur->isLeftChild() && Cur->getParent()->getRightChild() != nullptr) {
                        Cur = Cur->getParent()->getRightChild();
                        return *this;
                    }
                    Cur = Cur->getParent();
                }
            }
            return *this;
        }

    private:
        NodeT* Root = nullptr;
        NodeT* Cur = nullptr;
    };

    // Post-order walk: every node after its children, left subtree first.
    // The current node may be freed once the walk has stepped past it.
    template <typename NodeT>
    class PostOrderIterator {
    public:
        PostOrderIterator() = default;
        explicit PostOrderIterator(NodeT* root) : Root(root) { reset(); }

        void reset() { Cur = firstLeaf(Root); }
        bool atEnd() const { return Cur == nullptr; }
        NodeT* getNode() const { return Cur; }
        NodeT* operator->() const { return Cur; }
        NodeT& operator*() const { return *Cur; }

        PostOrderIterator& operator++() {
            if (Cur == nullptr)
                return *this;
            NodeT* parent = Cur->getParent();
            if (parent != nullptr && Cur->isLeftChild() && parent->getRightChild() != nullptr)
                Cur = firstLeaf(parent->getRightChild());
            else
                Cur = parent;
            return *this;
        }

    private:
        // The leaf reached by going left whenever possible, else right.
        static NodeT* firstLeaf(NodeT* node) {
            while (node != nullptr) {
                if (node->getLeftChild() != nullptr)
                    node = node->getLeftChild();
                else if (node->getRightChild() != nullptr)
                    node = node->getRightChild();
                else
                    break;
            }
            return node;
        }

        NodeT* Root = nullptr;
        NodeT* Cur = nullptr;
    };

    using Iterator = InOrderIterator<Node>;
    using ConstIterator = InOrderIterator<const Node>;
    using ParentFirstIterator = PreOrderIterator<Node>;
    using ConstParentFirstIterator = PreOrderIterator<const Node>;
    using ParentLastIterator = PostOrderIterator<Node>;
    using ConstParentLastIterator = PostOrderIterator<const Node>;

    map() = default;

    map(const map& other) { insertAll(other); }

    map(map&& other) noexcept : Root(other.Root), Size(other.Size) {
        other.Root = nullptr;
        other.Size = 0;
    }

    ~map() { clear(); }

    map& operator=(const map& other) {
        if (this != &other) {
            clear();
            insertAll(other);
        }
        return *this;
    }

    map& operator=(map&& other) noexcept {
        if (this != &other) {
            clear();
            swap(other);
        }
        return *this;
    }

    // Adds the key with a copy of `value`. A key already present keeps its
    // node and its stored value; `inserted` tells which happened.
    InsertResult insert(const KeyType& key, const ValueType& value) { return insertValue(key, value); }

    InsertResult insert(const KeyType& key, ValueType&& value) { return insertValue(key, std::move(value)); }

    // The key's value, added default-constructed when the key is absent.
    ValueType& operator[](const KeyType& key) {
        Node* node = find(key);
        if (node == nullptr)
            node = insertValue(key, ValueType()).node;
        return node->Value;
    }

    Node* find(const KeyType& key) { return const_cast<Node*>(static_cast<const map*>(this)->find(key)); }

    const Node* find(const KeyType& key) const {
        const Node* node = Root;
        while (node != nullptr) {
            if (key < node->Key)
                node = node->LeftChild;
            else if (node->Key < key)
                node = node->RightChild;
            else
                return node;
        }
        return nullptr;
    }

    // The key's value, or a shared default value when absent; adds nothing.
    const ValueType& findOrEmpty(const KeyType& key) const {
        static const ValueType empty{};
        const Node* node = find(key);
        return node != nullptr ? node->Value : empty;
    }

    // Frees every node, children before their parent.
    void clear() {
        ParentLastIterator it(Root);
        while (!it.atEnd()) {
            Node* node = it.getNode();
            ++it;
            allocator.destruct(node);
            allocator.deallocate(node);
        }
        Root = nullptr;
        Size = 0;
    }

    void swap(map& other) noexcept {
        std::swap(Root, other.Root);
        std::swap(Size, other.Size);
    }

    u32 size() const { return Size; }
    bool empty() const { return Root == nullptr; }
    Node* getRoot() const { return Root; }

    Iterator getIterator() { return Iterator(Root); }
    ConstIterator getIterator() const { return ConstIterator(Root); }
    ConstIterator getConstIterator() const { return ConstIterator(Root); }
    ParentFirstIterator getParentFirstIterator() { return ParentFirstIterator(Root); }
    ConstParentFirstIterator getParentFirstIterator() const { return ConstParentFirstIterator(Root); }
    ParentLastIterator getParentLastIterator() { return ParentLastIterator(Root); }
    ConstParentLastIterator getParentLastIterator() const { return ConstParentLastIterator(Root); }

private:
    void insertAll(const map& other) {
        for (ConstParentFirstIterator it = other.getParentFirstIterator(); !it.atEnd(); ++it)
            insertValue(it->Key, it->Value);
    }

    template <typename V>
    InsertResult insertValue(const KeyType& key, V&& value) {
        Node* parent = nullptr;
        Node* walk = Root;
        bool goLeft = false;
        while (walk != nullptr) {
            parent = walk;
            if (key < walk->Key)
                goLeft = true;
            else if (walk->Key < key)
                goLeft = false;
            else
                return {walk, false};
            walk = goLeft ? walk->LeftChild : walk->RightChild;
        }

        Node* node = allocator.allocate(1);
        allocator.construct(node, key, std::forward<V>(value));
        node->Parent = parent;
        if (parent == nullptr)
            Root = node;
        else if (goLeft)
            parent->LeftChild = node;
        else
            parent->RightChild = node;
        ++Size;
        rebalanceAfterInsert(node);
        return {node, true};
    }

    // Restores the red-black rules after `node` was linked in red: no red node
    // has a red child, and every path down has the same number of black nodes.
    void rebalanceAfterInsert(Node* node) {
        while (node != Root && node->Parent->IsRed) {
            Node* parent = node->Parent;
            Node* grandparent = parent->Parent; // exists: a red node is never the root
            if (parent == grandparent->LeftChild) {
                Node* uncle = grandparent->RightChild;
                if (uncle != nullptr && uncle->IsRed) {
                    parent->IsRed = false;
                    uncle->IsRed = false;
                    grandparent->IsRed = true;
                    node = grandparent;
                    continue;
                }
                if (node == parent->RightChild) {
                    rotateLeft(parent);
                    parent = node;
                }
                parent->IsRed = false;
                grandparent->IsRed = true;
                rotateRight(grandparent);
            } else {
                Node* uncle = grandparent->LeftChild;
                if (uncle != nullptr && uncle->IsRed) {
                    parent->IsRed = false;
                    uncle->IsRed = false;
                    grandparent->IsRed = true;
                    node = grandparent;
                    continue;
                }
                if (node == parent->LeftChild) {
                    rotateRight(parent);
                    parent = node;
                }
                parent->IsRed = false;
                grandparent->IsRed = true;
                rotateLeft(grandparent);
            }
            break;
        }
        Root->IsRed = false;
    }

    // Puts `top`'s right child in its place, with `top` as that child's left.
    void rotateLeft(Node* top) {
        Node* raised = top->RightChild;
        top->RightChild = raised->LeftChild;
        if (raised->LeftChild != nullptr)
            raised->LeftChild->Parent = top;
        replaceChild(top, raised);
        raised->LeftChild = top;
        top->Parent = raised;
    }

    // Puts `top`'s left child in its place, with `top` as that child's right.
    void rotateRight(Node* top) {
        Node* raised = top->LeftChild;
        top->LeftChild = raised->RightChild;
        if (raised->RightChild != nullptr)
            raised->RightChild->Parent = top;
        replaceChild(top, raised);
        raised->RightChild = top;
        top->Parent = raised;
    }

    // Links `replacement` where `old` hangs from its parent (or as the root).
    void replaceChild(Node* old, Node* replacement) {
        Node* parent = old->Parent;
        replacement->Parent = parent;
        if (parent == nullptr)
            Root = replacement;
        else if (parent->LeftChild == old)
            parent->LeftChild = replacement;
        else
            parent->RightChild = replacement;
    }

    Node* Root = nullptr;
    u32 Size = 0;
    irrAllocator<Node> allocator;
};

} // namespace core
} // namespace qen
