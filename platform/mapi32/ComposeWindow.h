// The compose window shown for MAPI_DIALOG: the user checks and edits the
// recipients, the subject and the note, sees the attachments' names, and
// sends or cancels. Send stays greyed while there is no recipient.
#pragma once
#include <windows.h>

#include "OutgoingMessage.h"

namespace mapi {

// True when the user pressed Send; message then holds the edited fields.
bool runComposeWindow(HWND owner, OutgoingMessage& message);

}  // namespace mapi
