// The outbox folder: each message is written under a temporary name and
// renamed when complete, so that a mail client never picks up half a file.
#pragma once
#include <windows.h>

#include <string>

namespace mapi {

// A name no other message of this or another process has: time, process
// and a serial number.
std::string newMessageName();

// Writes folder\name.eml; false when the folder cannot be written.
bool deliverToOutbox(const std::string& folder, const std::string& name, const std::string& eml);

}  // namespace mapi
