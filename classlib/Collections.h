// The collection classes: doubly linked lists walked with POSITION values
// and growable arrays. The element-type classes share one list and one
// array template; each named class adds its run-time class and archive form.
#pragma once
#include <memory>
#include <vector>

#include "CString.h"
#include "Exceptions.h"
#include "Object.h"

// A POSITION is a node's address under an opaque type. It stays usable until that element is
// removed or the list is emptied.
struct ListPosition;
typedef ListPosition* POSITION;

// A doubly linked list whose nodes come from blocks and return to a free list when removed, so
// adding and removing rarely allocates. The list owns its nodes and the T values in them; where T
// is a pointer, the objects pointed to stay the caller's to delete.
template <class T>
class ListOf : public CObject {
 public:
  explicit ListOf(int blockSize = 10) : m_nBlockSize(blockSize > 0 ? blockSize : 10) {}
  ~ListOf() override { RemoveAll(); }

  int GetCount() const { return m_nCount; }
  int GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  // The head and tail accessors and removers don't test for an empty list, so check IsEmpty first.
  T& GetHead() { return m_pHead->data; }
  const T& GetHead() const { return m_pHead->data; }
  T& GetTail() { return m_pTail->data; }
  const T& GetTail() const { return m_pTail->data; }

  T RemoveHead() {
    Node* node = m_pHead;
    // Copied out first, because unlink overwrites the node's data.
    T value = node->data;
    unlink(node);
    return value;
  }
  T RemoveTail() {
    Node* node = m_pTail;
    T value = node->data;
    unlink(node);
    return value;
  }

  POSITION AddHead(const T& value) { return InsertBefore(GetHeadPosition(), value); }
  POSITION AddTail(const T& value) { return InsertAfter(GetTailPosition(), value); }
  void AddHead(const ListOf& other) {
    // Walks other backwards so that its order survives: putting 1, 2 ahead of 3 gives 1, 2, 3.
    for (POSITION pos = other.GetTailPosition(); pos;) AddHead(other.GetPrev(pos));
  }
  void AddTail(const ListOf& other) {
    for (POSITION pos = other.GetHeadPosition(); pos;) AddTail(other.GetNext(pos));
  }

  // Inserting before or after no position puts the value at the head or tail.
  POSITION InsertBefore(POSITION pos, const T& value) {
    Node* next = toNode(pos);
    if (!next) next = m_pHead;
    // The node is obtained before any link changes, so an exception from newNode leaves the
    // existing chain intact.
    Node* node = newNode(value);
    node->next = next;
    node->prev = next ? next->prev : nullptr;
    link(node);
    return toPosition(node);
  }
  POSITION InsertAfter(POSITION pos, const T& value) {
    Node* prev = toNode(pos);
    if (!prev) prev = m_pTail;
    Node* node = newNode(value);
    node->prev = prev;
    node->next = prev ? prev->next : nullptr;
    link(node);
    return toPosition(node);
  }

  void RemoveAt(POSITION pos) { unlink(toNode(pos)); }
  void RemoveAll() {
    // The pointers only refer into the blocks, so they are reset together with them; clearing
    // m_blocks destroys every node and its value. All positions become invalid.
    m_pHead = m_pTail = nullptr;
    m_pFree = nullptr;
    m_nCount = 0;
    m_blocks.clear();
  }

  POSITION GetHeadPosition() const { return toPosition(m_pHead); }
  POSITION GetTailPosition() const { return toPosition(m_pTail); }
  // The value at pos; pos moves to the next (previous) one, null past the end.
  T& GetNext(POSITION& pos) { return step(pos, &Node::next)->data; }
  const T& GetNext(POSITION& pos) const { return step(pos, &Node::next)->data; }
  T& GetPrev(POSITION& pos) { return step(pos, &Node::prev)->data; }
  const T& GetPrev(POSITION& pos) const { return step(pos, &Node::prev)->data; }
  T& GetAt(POSITION pos) { return toNode(pos)->data; }
  const T& GetAt(POSITION pos) const { return toNode(pos)->data; }
  void SetAt(POSITION pos, const T& value) { toNode(pos)->data = value; }

  // The position of the first element equal to value after startAfter (from
  // the head when null), or null.
  POSITION Find(const T& value, POSITION startAfter = nullptr) const {
    // startAfter itself is not tested, so passing the previous result back in finds the next
    // duplicate.
    Node* node = startAfter ? toNode(startAfter)->next : m_pHead;
    for (; node; node = node->next) {
      if (node->data == value) return toPosition(node);
    }
    return nullptr;
  }
  // The position of the index-th element from 0, or null.
  POSITION FindIndex(int index) const {
    // Nodes can't be indexed directly, so the walk below takes index steps from the head.
    if (index < 0 || index >= m_nCount) return nullptr;
    Node* node = m_pHead;
    while (index--) node = node->next;
    return toPosition(node);
  }

 private:
  struct Node {
    Node* next = nullptr;
    Node* prev = nullptr;
    T data = T();
  };

  static Node* toNode(POSITION pos) { return reinterpret_cast<Node*>(pos); }
  static POSITION toPosition(Node* node) { return reinterpret_cast<POSITION>(node); }
  // The node at pos; pos moves along the given link.
  static Node* step(POSITION& pos, Node* Node::*link) {
    Node* node = toNode(pos);
    // pos moves on before the element is handed out, so a loop may remove the element just
    // returned, at its saved position, and still go on.
    pos = toPosition(node->*link);
    return node;
  }

  // Nodes come from blocks of m_nBlockSize, kept until the list is emptied.
  Node* newNode(const T& value) {
    if (!m_pFree) {
      try {
        m_blocks.emplace_back(new Node[m_nBlockSize]);
      } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
      }
      Node* block = m_blocks.back().get();
      for (int i = 0; i < m_nBlockSize; ++i) {
        // Free nodes are chained through next alone. Each is pushed in front, so a fresh block of
        // 10 hands out block[9] first and block[0] last.
        block[i].next = m_pFree;
        m_pFree = &block[i];
      }
    }
    Node* node = m_pFree;
    m_pFree = node->next;
    // next still points into the free list here, so the insert methods set both next and prev
    // before they call link.
    node->data = value;
    return node;
  }
  void link(Node* node) {
    // Expects the node's own next and prev to be set. A missing neighbour means the node is the
    // new head or tail; in an empty list it becomes both.
    if (node->prev) node->prev->next = node; else m_pHead = node;
    if (node->next) node->next->prev = node; else m_pTail = node;
    ++m_nCount;
  }
  void unlink(Node* node) {
    if (node->prev) node->prev->next = node->next; else m_pHead = node->next;
    if (node->next) node->next->prev = node->prev; else m_pTail = node->prev;
    // Resetting the value releases what it holds, such as a string's text, while the node waits
    // for reuse.
    node->data = T();
    node->prev = nullptr;
    node->next = m_pFree;
    m_pFree = node;
    // Blocks are freed only when the last element goes. With a block size of 10, 25 elements take
    // three blocks, and all three stay until the count reaches 0. RemoveAll also deletes this
    // node, so it must not be touched afterwards.
    if (--m_nCount == 0) RemoveAll();
  }

  int m_nBlockSize;
  int m_nCount = 0;
  Node* m_pHead = nullptr;
  Node* m_pTail = nullptr;
  Node* m_pFree = nullptr;
  // Owns all nodes, both linked and free; the Node pointers above only refer to them.
  std::vector<std::unique_ptr<Node[]>> m_blocks;
};

// An array over std::vector. Indexed access goes through at(), so an index outside the array,
// negative ones included, throws std::out_of_range. Growing may move the elements, which
// invalidates references and the pointer from GetData.
template <class T>
class ArrayOf : public CObject {
 public:
  int GetSize() const { return static_cast<int>(m_data.size()); }
  int GetCount() const { return GetSize(); }
  // -1 for an empty array, so loops running up to and including it do nothing.
  int GetUpperBound() const { return GetSize() - 1; }
  BOOL IsEmpty() const { return m_data.empty(); }
  // growBy is accepted for compatibility; the array grows geometrically.
  void SetSize(int size, int growBy = -1) {
    (void)growBy;
    // Elements added by growing start as T(), so numbers are 0 and pointers null; a negative size
    // empties the array.
    resize(size > 0 ? size : 0);
  }
  void FreeExtra() { m_data.shrink_to_fit(); }
  // Keeps the allocated storage for reuse; FreeExtra asks for it to be given back.
  void RemoveAll() { m_data.clear(); }

  T GetAt(int index) const { return m_data.at(index); }
  void SetAt(int index, const T& value) { m_data.at(index) = value; }
  T& ElementAt(int index) { return m_data.at(index); }
  T& operator[](int index) { return m_data.at(index); }
  const T& operator[](int index) const { return m_data.at(index); }
  T* GetData() { return m_data.data(); }
  const T* GetData() const { return m_data.data(); }

  void SetAtGrow(int index, const T& value) {
    // Setting index 5 in an array of 2 makes the size 6 and leaves elements 2 to 4 as T(). A
    // negative index skips the growth and throws in at().
    if (index >= GetSize()) resize(index + 1);
    m_data.at(index) = value;
  }
  int Add(const T& value) {
    SetAtGrow(GetSize(), value);
    return GetUpperBound();
  }
  int Append(const ArrayOf& other) {
    int first = GetSize();
    // Copied first so that an array can be appended to itself; growing m_data would otherwise
    // invalidate the loop's iterators.
    std::vector<T> copy(other.m_data);
    for (const T& value : copy) Add(value);
    return first;
  }
  void Copy(const ArrayOf& other) {
    if (&other != this) m_data = other.m_data;
  }
  // Inserts count copies of value at index; past the end the array grows.
  void InsertAt(int index, const T& value, int count = 1) {
    if (index < 0 || count <= 0) return;
    // Fills the gap with T() values: inserting one value at 5 into an array of 2 gives a size of
    // 6.
    if (index > GetSize()) resize(index);
    try {
      m_data.insert(m_data.begin() + index, count, value);
    } catch (const std::bad_alloc&) {
      AfxThrowMemoryException();
    }
  }
  void InsertAt(int index, const ArrayOf& other) {
    // The copy lets an array be inserted into itself; index + i keeps the elements in order.
    std::vector<T> copy(other.m_data);
    for (int i = 0; i < static_cast<int>(copy.size()); ++i) InsertAt(index + i, copy[i]);
  }
  void RemoveAt(int index, int count = 1) {
    if (index < 0 || count <= 0 || index >= GetSize()) return;
    // Limits count to what is left: size 5, index 3 and count 10 remove 2 elements. Comparing with
    // the remainder avoids overflow in index + count.
    if (count > GetSize() - index) count = GetSize() - index;
    m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
  }

 private:
  void resize(int size) {
    // Turns the standard library's out-of-memory exception into the class library's own, as the
    // list does for its blocks.
    try {
      m_data.resize(size);
    } catch (const std::bad_alloc&) {
      AfxThrowMemoryException();
    }
  }

  std::vector<T> m_data;
};

// Lists --------------------------------------------------------------------

class CObList : public ListOf<CObject*> {
  DECLARE_SERIAL(CObList)

 public:
  explicit CObList(int blockSize = 10) : ListOf<CObject*>(blockSize) {}
  // A count, then every element as an archived object.
  void Serialize(CArchive& ar) override;
};

// Holds untyped pointers, so it has a run-time class but adds no archive form.
class CPtrList : public ListOf<void*> {
  DECLARE_DYNAMIC(CPtrList)

 public:
  explicit CPtrList(int blockSize = 10) : ListOf<void*>(blockSize) {}
};

class CStringList : public ListOf<CString> {
  DECLARE_SERIAL(CStringList)

 public:
  explicit CStringList(int blockSize = 10) : ListOf<CString>(blockSize) {}
  // A count, then every string.
  void Serialize(CArchive& ar) override;
};

// Arrays -------------------------------------------------------------------

class CPtrArray : public ArrayOf<void*> {
  DECLARE_DYNAMIC(CPtrArray)
};

// Stores pointers only: removing elements or destroying the array does not delete the objects.
class CObArray : public ArrayOf<CObject*> {
  DECLARE_SERIAL(CObArray)

 public:
  void Serialize(CArchive& ar) override;
};

class CWordArray : public ArrayOf<WORD> {
  DECLARE_SERIAL(CWordArray)

 public:
  void Serialize(CArchive& ar) override;
};

class CDWordArray : public ArrayOf<DWORD> {
  DECLARE_SERIAL(CDWordArray)

 public:
  void Serialize(CArchive& ar) override;
};

class CStringArray : public ArrayOf<CString> {
  DECLARE_SERIAL(CStringArray)

 public:
  void Serialize(CArchive& ar) override;
};
