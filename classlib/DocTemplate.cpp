/*
 * Makes a document, its frame and its view from runtime classes, and opens files or new documents
 * in them. CSingleDocTemplate creates document and frame on the first open and reuses them later,
 * so OpenDocumentFile tracks which of them it made itself and undoes only those on failure.
 * Document and template point at each other, and whichever dies first clears the other's pointer.
 */
#include "DocView.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* documentClass,
                           const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(documentClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {}

CDocument* CDocTemplate::CreateNewDocument() {
  CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
  auto* document = dynamic_cast<CDocument*>(object);
  if (!document) {
    // An object of the wrong class is deleted here, since nobody else holds it. Deleting null does
    // nothing.
    delete object;
    return nullptr;
  }
  document->m_pDocTemplate = this;
  return document;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* document) {
  CObject* object = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
  auto* frame = dynamic_cast<CFrameWnd*>(object);
  if (!frame) {
    delete object;
    return nullptr;
  }
  // The context travels through LoadFrame so that the frame can make the view for this document
  // during its own creation.
  CCreateContext context;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pCurrentDoc = document;
  context.m_pNewDocTemplate = this;
  context.m_pCurrentFrame = frame;
  // A frame whose window failed has deleted itself.
  if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW, nullptr, &context)) return nullptr;
  return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* document, BOOL makeVisible) {
  frame->InitialUpdateFrame(document, makeVisible);
}

BOOL CDocTemplate::GetDocString(CString& text, DocStringIndex index) const {
  CString all;
  text.Empty();
  if (!all.LoadString(m_nIDResource)) return FALSE;
  int start = 0;
  // Each round moves start past one newline. For "A\nB\nC" and index 1, start becomes 2, rest is
  // "B\nC" and text is "B". Too few parts or an empty part give FALSE.
  for (int i = 0; i < index; ++i) {
    const int next = all.Mid(start).Find('\n');
    if (next < 0) return FALSE;
    start += next + 1;
  }
  CString rest = all.Mid(start);
  const int end = rest.Find('\n');
  text = end < 0 ? rest : rest.Left(end);
  return !text.IsEmpty();
}

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, const CRuntimeClass* documentClass,
                                       const CRuntimeClass* frameClass, const CRuntimeClass* viewClass)
    : CDocTemplate(resourceId, documentClass, frameClass, viewClass), m_pOnlyDoc(nullptr) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  // Without this the document's destructor would call RemoveDocument on a dead template.
  if (m_pOnlyDoc) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::RemoveDocument(CDocument* document) {
  if (m_pOnlyDoc == document) m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char* path, BOOL makeVisible) {
  CDocument* document = m_pOnlyDoc;
  CFrameWnd* frame = nullptr;
  bool documentCreated = false;
  if (document) {
    // Cancel or a failed save stops here with the old document untouched.
    if (!document->SaveModified()) return nullptr;
    POSITION pos = document->GetFirstViewPosition();
    // A document that has lost its views leaves frame null and gets a new frame below.
    if (pos) frame = document->GetNextView(pos)->GetParentFrame();
  } else {
    document = CreateNewDocument();
    if (!document) return nullptr;
    // Stored before the frame is made. If that fails, deleting the document clears this pointer
    // through RemoveDocument.
    m_pOnlyDoc = document;
    documentCreated = true;
  }
  bool frameCreated = false;
  if (!frame) {
    frame = CreateNewFrame(document);
    if (!frame) {
      if (documentCreated) delete document;
      return nullptr;
    }
    frameCreated = true;
    CWinApp* app = AfxGetApp();
    // The first frame becomes the main window unless the program has already set one.
    if (app && !app->m_pMainWnd) app->m_pMainWnd = frame;
  }
  if (!path) {
    if (!document->OnNewDocument()) {
      // A frame from an earlier open stays when the new document is refused.
      if (frameCreated) frame->DestroyWindow();
      return nullptr;
    }
    CString title;
    if (!GetDocString(title, docName)) title = "Untitled";
    document->SetTitle(title);
  } else if (!document->OnOpenDocument(path)) {
    // The emptied document stays in its frame for the next File New.
    return nullptr;
  } else {
    document->SetPathName(path);
  }
  // Comes last so that the views first update from a document that is already filled and named.
  InitialUpdateFrame(frame, document, makeVisible);
  return document;
}
