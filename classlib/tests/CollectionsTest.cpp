/*
 * Checks the order, positions and growth of the list and array classes, and the bytes two of them
 * write to an archive. The list tests share a fixture whose items are stored by address, so
 * identity is what gets compared and the lists never own them. The helpers turn a list into ids in
 * both directions, which exposes a broken link in either chain.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ClassLib.h"
#include "TempFolder.h"

namespace {

class CItem : public CObject {
 public:
  explicit CItem(int id) : id(id) {}
  int id;
};

std::vector<int> ids(const CObList& list) {
  std::vector<int> result;
  // GetNext returns the current element and moves pos on; pos becomes null after the tail, which
  // ends the loop. An empty list starts with null.
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    result.push_back(static_cast<CItem*>(list.GetNext(pos))->id);
  }
  return result;
}

std::vector<int> idsBackwards(const CObList& list) {
  std::vector<int> result;
  for (POSITION pos = list.GetTailPosition(); pos;) {
    result.push_back(static_cast<CItem*>(list.GetPrev(pos))->id);
  }
  return result;
}

class ObListTest : public ::testing::Test {
 protected:
  CItem items[8] = {CItem(0), CItem(1), CItem(2), CItem(3), CItem(4), CItem(5), CItem(6), CItem(7)};
  CObList list{2};  // small blocks, so that nodes come from several of them
};

TEST_F(ObListTest, AddInsertAndWalkBothWays) {
  list.AddTail(&items[1]);
  list.AddTail(&items[3]);
  list.AddHead(&items[0]);
  // This position stays valid while neighbours are inserted, so it serves for both calls: 0, 1, 3
  // becomes 0, 1, 2, 3 and then 0, 1, 2, 3, 4.
  POSITION three = list.Find(&items[3]);
  list.InsertBefore(three, &items[2]);
  list.InsertAfter(three, &items[4]);
  list.InsertAfter(nullptr, &items[5]);  // no position: the tail
  list.InsertBefore(nullptr, &items[6]);  // no position: the head
  EXPECT_EQ(ids(list), (std::vector<int>{6, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(idsBackwards(list), (std::vector<int>{5, 4, 3, 2, 1, 0, 6}));
  EXPECT_EQ(list.GetCount(), 7);
  EXPECT_EQ(list.GetHead(), &items[6]);
  EXPECT_EQ(list.GetTail(), &items[5]);
}

TEST_F(ObListTest, RemoveFindAndIndex) {
  for (int i = 0; i < 6; ++i) list.AddTail(&items[i]);
  list.AddTail(&items[2]);  // a second entry of the same object
  POSITION first = list.Find(&items[2]);
  EXPECT_EQ(list.FindIndex(2), first);
  // The search begins after the given position, so it finds the second entry at index 6 and not
  // first again.
  EXPECT_EQ(list.Find(&items[2], first), list.FindIndex(6));
  EXPECT_EQ(list.Find(&items[7]), nullptr);
  EXPECT_EQ(list.FindIndex(7), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);

  // Removes one entry by position, not every entry of the object: 0, 1, 3, 4, 5, 2 remain. The
  // tail removed below is thus the second entry of item 2. The position first must not be used
  // after this.
  list.RemoveAt(first);
  EXPECT_EQ(list.RemoveHead(), &items[0]);
  EXPECT_EQ(list.RemoveTail(), &items[2]);
  EXPECT_EQ(ids(list), (std::vector<int>{1, 3, 4, 5}));
  list.SetAt(list.FindIndex(1), &items[7]);
  EXPECT_EQ(list.GetAt(list.FindIndex(1)), &items[7]);

  while (!list.IsEmpty()) list.RemoveHead();
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  EXPECT_EQ(list.GetTailPosition(), nullptr);
  list.AddTail(&items[4]);  // usable again after emptying
  EXPECT_EQ(ids(list), (std::vector<int>{4}));
}

TEST_F(ObListTest, AppendsWholeLists) {
  CObList other;
  other.AddTail(&items[1]);
  other.AddTail(&items[2]);
  list.AddTail(&items[0]);
  list.AddTail(other);
  // The other list goes in front as a block in its own order, 1, 2, and not reversed as adding its
  // elements one at a time would do.
  list.AddHead(other);
  EXPECT_EQ(ids(list), (std::vector<int>{1, 2, 0, 1, 2}));
}

TEST(Arrays, InsertRemoveAndGrow) {
  CObArray array;
  CItem a(1), b(2), c(3);
  EXPECT_EQ(array.Add(&a), 0);
  EXPECT_EQ(array.Add(&c), 1);
  array.InsertAt(1, &b);
  // Writing at index 4 of a three-element array grows it to five and fills the gap at index 3 with
  // null.
  array.SetAtGrow(4, &a);
  EXPECT_EQ(array.GetSize(), 5);
  EXPECT_EQ(array[1], &b);
  EXPECT_EQ(array[3], nullptr);
  // A count past the end is cut to what is there: two elements go, leaving three and an upper
  // bound of 2.
  array.RemoveAt(3, 10);
  EXPECT_EQ(array.GetUpperBound(), 2);
  array.RemoveAt(0);
  EXPECT_EQ(array.GetAt(0), &b);

  CPtrArray pointers;
  pointers.SetSize(3);
  EXPECT_EQ(pointers.GetData()[2], nullptr);
  // Inserts the same pointer twice, so three elements become five.
  pointers.InsertAt(0, &a, 2);
  EXPECT_EQ(pointers.GetSize(), 5);
  EXPECT_EQ(pointers[1], &a);
}

TEST(Arrays, WordsAndStringsRoundTripThroughAnArchive) {
  TempFolder folder;
  std::string path = folder.file("lists.arc");
  CWordArray words;
  words.Add(0x1234);
  words.Add(0xFFFF);
  CStringList strings;
  strings.AddTail("one");
  strings.AddTail("");
  {
    // The enclosing block destroys the file at its end, so it is closed before the bytes are read.
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    words.Serialize(ar);
    strings.Serialize(ar);
    ar.Close();
  }
  // Both collections begin with their count as a word. The elements follow as low byte first
  // words, 0x1234 as 0x34, 0x12, or as strings with a length byte, so the empty string is a single
  // 0.
  EXPECT_EQ(TempFolder::readFile(path),
            (std::vector<unsigned char>{2, 0, 0x34, 0x12, 0xFF, 0xFF, 2, 0, 3, 'o', 'n', 'e', 0}));

  CFile file(path.c_str(), CFile::modeRead);
  CArchive ar(&file, CArchive::load);
  CWordArray wordsBack;
  CStringList stringsBack;
  // The collections must be read in the order they were stored, since nothing in the bytes tells
  // them apart.
  wordsBack.Serialize(ar);
  stringsBack.Serialize(ar);
  EXPECT_EQ(wordsBack.GetSize(), 2);
  EXPECT_EQ(wordsBack[1], 0xFFFF);
  EXPECT_EQ(stringsBack.GetHead(), "one");
  EXPECT_EQ(stringsBack.GetTail(), "");
}

}  // namespace
