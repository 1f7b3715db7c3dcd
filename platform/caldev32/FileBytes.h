// Whole files in and out, as the engine keeps its page files, documents and
// work files.
#pragma once
#include <string>

namespace caldev {

bool readFileBytes(const std::string& path, std::string& bytes);

// Creates or replaces the file; a file not written whole is removed.
bool writeFileBytes(const std::string& path, const std::string& bytes);

}  // namespace caldev
