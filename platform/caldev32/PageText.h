// Recognised text: the page files (stem-01.pda, stem-02.pda, ...) that hold
// one page's lines each, UTF-8 with LF line ends, and their export as one
// document in code page 1252.
#pragma once
#include <string>
#include <vector>

#include "Converters.h"

namespace caldev {

// The recogniser's output tidied: no carriage returns or page breaks, no
// trailing blanks or blank lines.
std::string tidyRecognizedText(const std::string& utf8);

// The page files stem-NN.pda from first to last (last -1: as long as they
// exist); empty when the first one is missing or unreadable.
std::vector<std::string> readPageFiles(const std::string& stem, int first, int last);

// The pages (UTF-8) as the bytes of a document in format.
std::string formatDocument(const std::vector<std::string>& pages, TextFormat format);

}  // namespace caldev
