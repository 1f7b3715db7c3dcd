#include "ComposeWindow.h"

#include "ComposeIds.h"

namespace mapi {
namespace {

HMODULE thisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCSTR>(&runComposeWindow), &module);
  return module;
}

std::string controlText(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  const int length = GetWindowTextLengthA(control);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  GetWindowTextA(control, &text[0], length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

bool hasRecipient(HWND dialog) {
  for (int id : {IDC_COMPOSE_TO, IDC_COMPOSE_CC})
    if (controlText(dialog, id).find_first_not_of(" \t,;") != std::string::npos) return true;
  return false;
}

INT_PTR CALLBACK composeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    switch (message) {
      case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        const auto* mail = reinterpret_cast<const OutgoingMessage*>(lParam);
        SetDlgItemTextA(dialog, IDC_COMPOSE_TO, mail->to.c_str());
        SetDlgItemTextA(dialog, IDC_COMPOSE_CC, mail->cc.c_str());
        SetDlgItemTextA(dialog, IDC_COMPOSE_SUBJECT, mail->subject.c_str());
        SetDlgItemTextA(dialog, IDC_COMPOSE_NOTE, mail->note.c_str());
        for (const Attachment& attachment : mail->attachments)
          SendDlgItemMessageA(dialog, IDC_COMPOSE_ATTACHMENTS, LB_ADDSTRING, 0,
                              reinterpret_cast<LPARAM>(attachment.name.c_str()));
        EnableWindow(GetDlgItem(dialog, IDOK), hasRecipient(dialog));
        // An empty To gets the focus first: it is what the user must fill in.
        SetFocus(GetDlgItem(dialog, mail->to.empty() ? IDC_COMPOSE_TO : IDC_COMPOSE_NOTE));
        return FALSE;
      }
      case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if ((id == IDC_COMPOSE_TO || id == IDC_COMPOSE_CC) && HIWORD(wParam) == EN_CHANGE) {
          EnableWindow(GetDlgItem(dialog, IDOK), hasRecipient(dialog));
          return TRUE;
        }
        if (id == IDOK) {
          if (!hasRecipient(dialog)) return TRUE;
          auto* mail = reinterpret_cast<OutgoingMessage*>(GetWindowLongPtrA(dialog, DWLP_USER));
          mail->to = controlText(dialog, IDC_COMPOSE_TO);
          mail->cc = controlText(dialog, IDC_COMPOSE_CC);
          mail->subject = controlText(dialog, IDC_COMPOSE_SUBJECT);
          mail->note = controlText(dialog, IDC_COMPOSE_NOTE);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        if (id == IDCANCEL) {
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        }
        break;
      }
    }
  } catch (...) {
    EndDialog(dialog, IDCANCEL);
  }
  return FALSE;
}

}  // namespace

bool runComposeWindow(HWND owner, OutgoingMessage& message) {
  OutgoingMessage edited = message;
  const INT_PTR result =
      DialogBoxParamA(thisModule(), MAKEINTRESOURCEA(IDD_COMPOSE), IsWindow(owner) ? owner : nullptr,
                      composeProc, reinterpret_cast<LPARAM>(&edited));
  if (result != IDOK) return false;
  message = edited;
  return true;
}

}  // namespace mapi
