/*
 * Pins down the byte format of archives and checks that stored objects, strings and values load
 * back. Most tests build the expected bytes with the little-endian helpers, compare them with what
 * storeBytes wrote through a real file, and feed bytes back through loadFile. Two classes serve as
 * subjects, one with a fixed schema and one that is versionable and can form shared or cyclic
 * graphs. The fixture shares one path and one loading file, so a test that loads repeatedly must
 * close that file between rounds.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ClassLib.h"
#include "TempFolder.h"
#include "ThrownCause.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// A fixed-schema record of two 32-bit values.
class CTestPoint : public CObject {
  DECLARE_SERIAL(CTestPoint)

 public:
  CTestPoint() = default;
  CTestPoint(LONG x, LONG y) : x(x), y(y) {}
  // Both branches must keep the same order, since the archive holds no field names.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << x << y;
    } else {
      ar >> x >> y;
    }
  }
  LONG x = 0, y = 0;
};
// Without VERSIONABLE_SCHEMA only a record stored as schema 1 is accepted; the damage test below
// feeds it a 2.
IMPLEMENT_SERIAL(CTestPoint, CObject, 1)

// A versionable node that owns a list of children and refers to a peer.
class CTestNode : public CObject {
  DECLARE_SERIAL(CTestNode)

 public:
  ~CTestNode() override {
    // GetNext moves pos on before the delete. The children are owned and the peer is not, so an
    // object listed under two nodes must be taken out of one list first or it is deleted twice.
    for (POSITION pos = children.GetHeadPosition(); pos;) delete children.GetNext(pos);
  }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << name;
      children.Serialize(ar);
      ar << peer;
    } else {
      // Fetched before the children load, because their classes bring schemas of their own.
      loadedSchema = ar.GetObjectSchema();
      ar >> name;
      children.Serialize(ar);
      ar >> peer;
    }
  }
  CString name;
  // Blocks of two nodes, so that three children need a second block.
  CObList children{2};
  CObject* peer = nullptr;
  UINT loadedSchema = 0;
};
IMPLEMENT_SERIAL(CTestNode, CObject, VERSIONABLE_SCHEMA | 3)

Bytes name(const char* text) { return Bytes(text, text + strlen(text)); }

// The left operand is taken by value, so appending changes a copy and the operands stay as they
// were.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Low byte first: 0x3456 becomes 0x56, 0x34.
Bytes word(unsigned value) { return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)}; }

Bytes dword(unsigned long value) { return word(value & 0xFFFF) + word(value >> 16); }

class ArchiveTest : public ::testing::Test {
 protected:
  // Runs store against a fresh archive file and returns its bytes.
  template <class Store>
  Bytes storeBytes(Store store) {
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    store(ar);
    // Closing the archive flushes its buffer into the file, so it must come before the file is
    // closed and read back.
    ar.Close();
    file.Close();
    return TempFolder::readFile(path);
  }

  // Opens an archive for loading over the given bytes.
  CFile& loadFile(const Bytes& bytes) {
    // The archive keeps using the file after this returns, which is why it opens the fixture's
    // member and not a local.
    TempFolder::writeFile(path, bytes);
    file.Open(path.c_str(), CFile::modeRead);
    return file;
  }

  // The cause of the archive exception that reading the bytes throws, or -1.
  template <class Load>
  int loadFailure(const Bytes& bytes, Load load) {
    CArchive ar(&loadFile(bytes), CArchive::load);
    return thrownCause<CArchiveException>([&] { load(ar); });
  }

  TempFolder folder;
  std::string path = folder.file("test.arc");
  CFile file;
};

TEST_F(ArchiveTest, TagsForNewClassClassReferenceObjectReferenceAndNull) {
  CTestPoint a(1, 2), b(-1, 0x10000);
  Bytes bytes = storeBytes([&](CArchive& ar) {
    ar << &a << &b << &a << static_cast<CObject*>(nullptr);
  });
  // A new class is the tag 0xFFFF, its schema, the name length and the name without a terminator.
  // Classes and objects share one numbering: the class is 1, a is 2 and b is 3. A known class is
  // its index with the top bit set, 1 | 0x8000 = 0x8001, and null is 0.
  Bytes expected = word(0xFFFF) + word(1) + word(10) + name("CTestPoint") + dword(1) + dword(2) +
                   word(0x8001) + dword(0xFFFFFFFF) + dword(0x10000) +  // class 1; b is object 3
                   word(2) +                                            // a is object 2
                   word(0);
  EXPECT_EQ(bytes, expected);

  CArchive ar(&loadFile(bytes), CArchive::load);
  CTestPoint *p1, *p2, *p3;
  // Starts as a non-null value, so the check shows that loading really wrote the null.
  CObject* none = reinterpret_cast<CObject*>(1);
  ar >> p1 >> p2 >> p3 >> none;
  EXPECT_EQ(p1->y, 2);
  EXPECT_EQ(p2->x, -1);
  EXPECT_EQ(p3, p1);
  EXPECT_EQ(none, nullptr);
  // p3 is the same object as p1, so there are only two to delete.
  delete p1;
  delete p2;
}

TEST_F(ArchiveTest, IndexesOf0x7FFFAndAboveUseTheEscapeTag) {
  // Class index 1, points 2 .. 0x7FFF; the node class then takes 0x8000.
  std::vector<CTestPoint> points(0x7FFE);
  CTestNode first, second;
  Bytes bytes = storeBytes([&](CArchive& ar) {
    for (CTestPoint& p : points) ar << &p;
    ar << &first << &second << &points.back() << &points.front();
  });
  // The first point carries the class record: tag, schema, length, 10 letters and 8 data bytes, 24
  // in all. The other 32765 take a 2-byte class tag and 8 data bytes, so the points end at 327674.
  size_t pointsEnd = 2 + 2 + 2 + 10 + 8 + (points.size() - 1) * (2 + 8);
  ASSERT_GT(bytes.size(), pointsEnd);
  Bytes nodeRecord = Bytes{0} + word(0) + word(0);  // empty name, no children, no peer
  // The word 0x7FFF announces a 32-bit index, in which bit 31 marks a class: 0x80000000 | 0x8000 =
  // 0x80008000. The last point's own index is 0x7FFF, which as a plain word would read as the
  // escape, so it needs the long form too.
  Bytes expectedTail = word(0xFFFF) + word(3) + word(9) + name("CTestNode") + nodeRecord +
                       word(0x7FFF) + dword(0x80008000) + nodeRecord +  // class 0x8000
                       word(0x7FFF) + dword(0x7FFF) +                   // last point
                       word(2);                                         // first point
  EXPECT_EQ(Bytes(bytes.begin() + pointsEnd, bytes.end()), expectedTail);

  CArchive ar(&loadFile(bytes), CArchive::load);
  std::vector<CObject*> loaded;
  for (size_t i = 0; i < points.size() + 4; ++i) loaded.push_back(ar.ReadObject(nullptr));
  EXPECT_TRUE(loaded[points.size()]->IsKindOf(RUNTIME_CLASS(CTestNode)));
  EXPECT_TRUE(loaded[points.size() + 1]->IsKindOf(RUNTIME_CLASS(CTestNode)));
  EXPECT_EQ(loaded[points.size() + 2], loaded[points.size() - 1]);
  EXPECT_EQ(loaded[points.size() + 3], loaded[0]);
  // The last two entries repeat points already in the list, so they are left out of the deletion.
  for (size_t i = 0; i < points.size() + 2; ++i) delete loaded[i];
}

TEST_F(ArchiveTest, ObjectGraphRoundTripsWithSharedAndCyclicReferences) {
  auto* root = new CTestNode;
  root->name = "root";
  auto* left = new CTestNode;
  left->name = CString('x', 300);  // needs the long string form
  auto* shared = new CTestPoint(7, -7);
  left->children.AddTail(shared);
  root->children.AddTail(left);
  root->children.AddTail(shared);
  root->children.AddTail(nullptr);
  // Loading this link works only if an object gets its index before its contents are read, since
  // left is read while root is unfinished.
  left->peer = root;  // back to an object still being stored
  root->peer = shared;

  Bytes bytes = storeBytes([&](CArchive& ar) { ar << root; });
  // Clears only the links; otherwise both destructors would delete the shared point.
  left->children.RemoveAll();  // the point is owned by the root's list
  delete root;

  CArchive ar(&loadFile(bytes), CArchive::load);
  CTestNode* copy = nullptr;
  ar >> copy;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->loadedSchema, 3u);
  EXPECT_EQ(copy->name, "root");
  ASSERT_EQ(copy->children.GetCount(), 3);
  POSITION pos = copy->children.GetHeadPosition();
  auto* leftCopy = static_cast<CTestNode*>(copy->children.GetNext(pos));
  auto* sharedCopy = static_cast<CTestPoint*>(copy->children.GetNext(pos));
  EXPECT_EQ(copy->children.GetNext(pos), nullptr);
  EXPECT_EQ(leftCopy->name, CString('x', 300));
  EXPECT_EQ(leftCopy->peer, copy);
  EXPECT_EQ(leftCopy->children.GetHead(), sharedCopy);
  EXPECT_EQ(copy->peer, sharedCopy);
  EXPECT_EQ(sharedCopy->x, 7);
  EXPECT_EQ(sharedCopy->y, -7);
  leftCopy->children.RemoveAll();  // the point is owned by the root's list
  delete copy;
}

// Up to 254 the length is one byte; 0xFF then leads to a word, and 0xFFFF after it to a 32-bit
// length. Strings go to 32 bits at 0xFFFE already, although that value would fit a word.
TEST_F(ArchiveTest, StringLengthsAndCountsSwitchFormAtTheirLimits) {
  struct Case {
    int length;
    Bytes prefix;
  } cases[] = {
      {0, {0}},
      {254, {254}},
      {255, Bytes{0xFF} + word(255)},
      {0xFFFD, Bytes{0xFF} + word(0xFFFD)},
      {0xFFFE, Bytes{0xFF} + word(0xFFFF) + dword(0xFFFE)},
  };
  for (const Case& c : cases) {
    CString text('a', c.length);
    Bytes bytes = storeBytes([&](CArchive& ar) { ar << text; });
    ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix) << c.length;
    CArchive ar(&loadFile(bytes), CArchive::load);
    CString back;
    ar >> back;
    EXPECT_EQ(back, text) << c.length;
    ar.Close();
    // The next round opens the same member again, so it has to be closed here.
    file.Close();
  }

  // Plain counts switch one later than strings: 0xFFFE is still a word, and 0xFFFF is the first to
  // need the long form.
  Bytes counts = storeBytes([](CArchive& ar) {
    ar.WriteCount(0xFFFE);
    ar.WriteCount(0xFFFF);
  });
  EXPECT_EQ(counts, word(0xFFFE) + word(0xFFFF) + dword(0xFFFF));
}

TEST_F(ArchiveTest, ValuesAreLittleEndian) {
  Bytes bytes = storeBytes([](CArchive& ar) {
    ar << static_cast<BYTE>(0x12) << static_cast<WORD>(0x3456) << static_cast<LONG>(-2)
       << static_cast<DWORD>(0x89ABCDEF) << 1.5f << 7;
  });
  // -2 is 0xFFFFFFFE in two's complement, 1.5f has the IEEE bits 0x3FC00000, and the plain int 7
  // takes four bytes.
  EXPECT_EQ(bytes, Bytes{0x12} + word(0x3456) + dword(0xFFFFFFFE) + dword(0x89ABCDEF) +
                       dword(0x3FC00000) + dword(7));
}

// Empty lists, a version word, two counters and a plain record of nine
// names: the shape of a fresh desktop file, 125 bytes.
TEST_F(ArchiveTest, EmptyListsAndAPlainRecordKeepTheirExactSize) {
  CObList desktop, bin;
  CStringArray names;
  for (const char* n : {"Bank", "Clippings", "Contacts", "Home", "Investments", "Medical",
                        "Receipts", "Taxes", "Travel"}) {
    names.Add(n);
  }
  Bytes bytes = storeBytes([&](CArchive& ar) {
    ar << static_cast<WORD>(1) << static_cast<DWORD>(0) << static_cast<DWORD>(0);
    desktop.Serialize(ar);
    bin.Serialize(ar);
    ar << static_cast<DWORD>(names.GetSize());
    for (int i = 0; i < names.GetSize(); ++i) ar << names[i] << static_cast<DWORD>(i + 1);
  });
  // The three leading values take 10 bytes, the empty lists 2 each and the name count 4, making
  // 18. The names have 62 letters, 9 length bytes and 36 bytes of numbers, so 18 + 107 = 125.
  EXPECT_EQ(bytes.size(), 125u);
}

TEST_F(ArchiveTest, DamagedArchivesThrowTheMatchingCause) {
  Bytes pointClass = word(0xFFFF) + word(1) + word(10) + name("CTestPoint");
  struct Case {
    const char* what;
    Bytes bytes;
    const CRuntimeClass* requested;
    int cause;
  } cases[] = {
      {"unknown class", word(0xFFFF) + word(1) + word(7) + name("CNobody"), nullptr,
       CArchiveException::badClass},
      {"fixed schema stored as 2", word(0xFFFF) + word(2) + word(10) + name("CTestPoint") +
                                       dword(0) + dword(0),
       nullptr, CArchiveException::badSchema},
      {"other class than asked", pointClass + dword(0) + dword(0), RUNTIME_CLASS(CTestNode),
       CArchiveException::badClass},
      {"reference to nothing", word(5), nullptr, CArchiveException::badIndex},
      {"class reference to nothing", word(0x8003), nullptr, CArchiveException::badIndex},
      {"object index used as class", pointClass + dword(0) + dword(0) + word(0x8002), nullptr,
       CArchiveException::badIndex},
      {"cut short", pointClass + dword(0), nullptr, CArchiveException::endOfFile},
  };
  for (const Case& c : cases) {
    // Kept outside the lambda so that objects read before the failure survive the exception and
    // can be deleted.
    std::vector<CObject*> read;
    int cause = loadFailure(c.bytes, [&](CArchive& ar) {
      // The loop has no end of its own: each case reads until the archive throws. In the case with
      // tag 0x8002 the first point loads well, and the second read fails because index 2 is that
      // point and not a class.
      for (;;) read.push_back(ar.ReadObject(c.requested));
    });
    EXPECT_EQ(cause, c.cause) << c.what;
    for (CObject* object : read) delete object;
    file.Close();
  }
}

TEST_F(ArchiveTest, VersionableClassReadsAnyStoredSchema) {
  // The record claims schema 7 while the class declares 3. VERSIONABLE_SCHEMA lets it load, and
  // the object sees the stored number.
  Bytes bytes = word(0xFFFF) + word(7) + word(9) + name("CTestNode") + Bytes{0} + word(0) + word(0);
  CArchive ar(&loadFile(bytes), CArchive::load);
  CTestNode* node = nullptr;
  ar >> node;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->loadedSchema, 7u);
  delete node;
}

}  // namespace
