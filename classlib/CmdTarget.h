// Objects that receive messages and commands through message maps.
//
// A class lists its handlers between BEGIN_MESSAGE_MAP(class, base) and
// END_MESSAGE_MAP(); a message not in the class's own map is looked up in
// the base class's map, and so on up to CCmdTarget. Handlers are named
// without their class (ON_COMMAND(IDOK, OnOK)); the entry calls them on
// the object's own class, so protected members of the class or its bases
// are fine.
#pragma once
#include <windows.h>

#include "Object.h"

class CCmdTarget;
class CCmdUI;

// One message on its way to a handler.
struct MessageCall {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result;
};

typedef void (*MessageThunk)(CCmdTarget* target, MessageCall& call);

enum MessageEntryKind : UINT {
  MSGMAP_END,
  MSGMAP_MESSAGE,     // window messages nMessage..nLastMessage
  MSGMAP_REGISTERED,  // the message whose number *pMessageId holds when it arrives
  MSGMAP_COMMAND,     // WM_COMMAND with code nCode from ids nID..nLastID
  MSGMAP_UPDATE_UI,   // update handler of commands nID..nLastID
  MSGMAP_NOTIFY,      // WM_NOTIFY with code nCode from ids nID..nLastID
};

struct AFX_MSGMAP_ENTRY {
  UINT kind;
  UINT nMessage;
  UINT nLastMessage;
  UINT nCode;
  UINT nID;
  UINT nLastID;
  const UINT* pMessageId;
  MessageThunk pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Command codes of OnCmdMsg besides the controls' notification codes.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)

// Filled by OnCmdMsg when asked only whether a handler exists.
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
};

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  // Runs the handler of a command (nCode CN_COMMAND or a control's
  // notification code), an update handler (CN_UPDATE_COMMAND_UI, pExtra the
  // CCmdUI) or, with pHandlerInfo, only reports that there is one. Frames
  // and views override it to route commands further.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

  virtual const AFX_MSGMAP* GetMessageMap() const;
  static const AFX_MSGMAP* GetThisMessageMap();

 protected:
  CCmdTarget() = default;

  // The first entry of this object's maps (own class first) for a message,
  // command or notification; null when there is none.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message) const;
  const AFX_MSGMAP_ENTRY* FindCommandEntry(UINT kind, UINT code, UINT id) const;
};

// The state of one command's user interface (menu item or control) while
// its update handler runs.
class CMenu;
class CWnd;

class CCmdUI {
 public:
  CCmdUI();
  virtual ~CCmdUI() = default;

  virtual void Enable(BOOL on = TRUE);
  virtual void SetCheck(int check = 1);  // 0 clear, 1 checked, 2 indeterminate
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(const char* text);
  // Lets the command's routing go on to the next target after this one.
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Runs the update handler of m_nID in target; with disableIfNoHandler an
  // item without update handler is enabled exactly when the command has a
  // handler. TRUE when an update handler ran.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

  UINT m_nID;
  UINT m_nIndex;       // position in m_pMenu
  CMenu* m_pMenu;      // the menu being updated, or null
  CMenu* m_pSubMenu;   // the item's sub-menu, or null
  CWnd* m_pOther;      // the control being updated, or null
  UINT m_nIndexMax;
  BOOL m_bEnableChanged;
  BOOL m_bContinueRouting;
};

// Message map declaration and definition.
#define DECLARE_MESSAGE_MAP()                       \
 protected:                                         \
  static const AFX_MSGMAP* GetThisMessageMap();     \
  const AFX_MSGMAP* GetMessageMap() const override; \
                                                    \
 private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    typedef theClass ThisClass;                                                     \
    typedef baseClass TheBaseClass;                                                 \
    static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                       \
  {MSGMAP_END, 0, 0, 0, 0, 0, nullptr, nullptr}                                 \
  }                                                                             \
  ;                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &messageMap;                                                           \
  }

// The body of a handler entry: self is the object as its own class, call
// the message.
#define CLASSLIB_THUNK(body)                                                              \
  [](CCmdTarget * target, MessageCall & call) {                                           \
    [[maybe_unused]] ThisClass* self = static_cast<ThisClass*>(target);                   \
    [[maybe_unused]] MessageCall& c = call;                                               \
    body;                                                                                 \
  }

#define CLASSLIB_MESSAGE(msg, body) {MSGMAP_MESSAGE, msg, msg, 0, 0, 0, nullptr, CLASSLIB_THUNK(body)},

// Raw and registered message numbers: LRESULT handler(WPARAM, LPARAM). The
// registered form reads the number from the variable when a message comes
// in, so numbers registered at run time (names from an INI file) work;
// a number of 0 (a failed registration) matches nothing.
#define ON_MESSAGE(message, memberFxn) \
  CLASSLIB_MESSAGE(message, c.result = self->memberFxn(c.wParam, c.lParam))
#define ON_REGISTERED_MESSAGE(messageVariable, memberFxn)                     \
  {MSGMAP_REGISTERED, 0, 0, 0, 0, 0, &(messageVariable),                      \
   CLASSLIB_THUNK(c.result = self->memberFxn(c.wParam, c.lParam))},

// Commands: void handler() / void handler(UINT id) for ranges.
#define ON_COMMAND(id, memberFxn) \
  {MSGMAP_COMMAND, WM_COMMAND, WM_COMMAND, CN_COMMAND, id, id, nullptr, CLASSLIB_THUNK(self->memberFxn())},
#define ON_COMMAND_RANGE(id, lastId, memberFxn)                                     \
  {MSGMAP_COMMAND, WM_COMMAND, WM_COMMAND, CN_COMMAND, id, lastId, nullptr,         \
   CLASSLIB_THUNK(self->memberFxn(static_cast<UINT>(c.wParam)))},
// Control notifications (BN_CLICKED, LBN_SELCHANGE, ...): void handler().
#define ON_CONTROL(code, id, memberFxn) \
  {MSGMAP_COMMAND, WM_COMMAND, WM_COMMAND, code, id, id, nullptr, CLASSLIB_THUNK(self->memberFxn())},
#define ON_CONTROL_RANGE(code, id, lastId, memberFxn)                     \
  {MSGMAP_COMMAND, WM_COMMAND, WM_COMMAND, code, id, lastId, nullptr,     \
   CLASSLIB_THUNK(self->memberFxn(static_cast<UINT>(c.wParam)))},
// Update handlers: void handler(CCmdUI*).
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                            \
  {MSGMAP_UPDATE_UI, WM_COMMAND, WM_COMMAND, 0, id, id, nullptr,       \
   CLASSLIB_THUNK(self->memberFxn(reinterpret_cast<CCmdUI*>(c.lParam)))},
#define ON_UPDATE_COMMAND_UI_RANGE(id, lastId, memberFxn)              \
  {MSGMAP_UPDATE_UI, WM_COMMAND, WM_COMMAND, 0, id, lastId, nullptr,   \
   CLASSLIB_THUNK(self->memberFxn(reinterpret_cast<CCmdUI*>(c.lParam)))},
// WM_NOTIFY: void handler(NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, memberFxn)                                                     \
  {MSGMAP_NOTIFY, WM_NOTIFY, WM_NOTIFY, static_cast<UINT>(code), id, id, nullptr,          \
   CLASSLIB_THUNK(self->memberFxn(reinterpret_cast<NMHDR*>(c.lParam), &c.result))},

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
