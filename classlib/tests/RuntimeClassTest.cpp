/*
 * Checks the run-time class records, which the class macros attach to a type, and the library's
 * exceptions. A two-step chain, CBox over CShape over CObject, serves both for kind tests and for
 * creation by name. The exceptions are caught by base pointer, told apart by the same kind test
 * and released with Delete.
 */
#include <gtest/gtest.h>

#include "ClassLib.h"

namespace {

class CShape : public CObject {
  // Gives the class a run-time record for kind tests, but no way to create an object from it.
  DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CBox : public CShape {
  // Adds creation to the record, and with it the entry that FromName finds.
  DECLARE_DYNCREATE(CBox)
};
IMPLEMENT_DYNCREATE(CBox, CShape)

TEST(RuntimeClass, KindTestsFollowTheBaseChain) {
  CBox box;
  EXPECT_TRUE(box.IsKindOf(RUNTIME_CLASS(CBox)));
  EXPECT_TRUE(box.IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(box.IsKindOf(RUNTIME_CLASS(CObject)));
  // CObList also descends from CObject, but on another branch, so a shared root is not enough.
  EXPECT_FALSE(box.IsKindOf(RUNTIME_CLASS(CObList)));
  EXPECT_STREQ(box.GetRuntimeClass()->m_lpszClassName, "CBox");
  EXPECT_FALSE(box.IsSerializable());
  CObList list;
  EXPECT_TRUE(list.IsSerializable());
}

TEST(RuntimeClass, CreatesByNameOnlyWhatIsCreatable) {
  const CRuntimeClass* cls = CRuntimeClass::FromName("CBox");
  ASSERT_EQ(cls, RUNTIME_CLASS(CBox));
  CObject* object = cls->CreateObject();
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(CBox)));
  // CreateObject hands over a heap object that the caller has to delete.
  delete object;
  EXPECT_EQ(RUNTIME_CLASS(CShape)->CreateObject(), nullptr);
  EXPECT_EQ(CRuntimeClass::FromName("CShape"), nullptr);  // not creatable, not registered
  EXPECT_EQ(CRuntimeClass::FromName("CNothing"), nullptr);
}

TEST(Exceptions, CarryTheirCauseAndText) {
  try {
    AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, "a.job");
  } catch (CException* e) {
    ASSERT_TRUE(e->IsKindOf(RUNTIME_CLASS(CFileException)));
    EXPECT_EQ(static_cast<CFileException*>(e)->m_cause, CFileException::diskFull);
    char text[100];
    EXPECT_TRUE(e->GetErrorMessage(text, sizeof text));
    EXPECT_STREQ(text, "Disk full: 'a.job'.");
    // The exception was thrown as a pointer, so the handler that ends it must release it.
    e->Delete();
  }
  try {
    AfxThrowMemoryException();
  } catch (CException* e) {
    EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CMemoryException)));
    e->Delete();
  }
}

}  // namespace
