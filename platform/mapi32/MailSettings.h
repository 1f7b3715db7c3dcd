// The mail settings: the file named by MAPI32_INI, else MAPI32.INI in the
// Windows folder; section [Settings], keys "Outbox" (the folder that gets
// the messages, default the Windows folder's Outbox) and "From" (the
// sender's address, default the user's name at localhost).
#pragma once
#include <string>

namespace mapi {

struct MailSettings {
  std::string outbox;
  std::string from;
};

MailSettings readMailSettings();

}  // namespace mapi
