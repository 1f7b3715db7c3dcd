// What the test printers wrote: the PostScript file of a printer's port,
// its jobs and titles, and its pages rendered back into grey images by
// ghostscript (run as a Unix program).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// The files the two test printers' ports append their jobs to.
constexpr char kPrinterFile[] = "C:\\printout\\printer.ps";
constexpr char kFaxFile[] = "C:\\printout\\fax.ps";

struct PrintedPage {
  int width = 0, height = 0;
  std::vector<unsigned char> grey;  // top-down rows
  int at(int x, int y) const { return grey[static_cast<size_t>(y) * width + x]; }
  // The mean grey of a square of side 2 * half around (x, y).
  int meanAround(int x, int y, int half) const;
};

// The whole file as text; empty when nothing was printed.
std::string printoutText(const char* file);
// Lines of the file that start with prefix (e.g. "%%Title:").
std::vector<std::string> printoutLines(const char* file, const std::string& prefix);
// Removes the file, so that the next job starts it again.
void clearPrintout(const char* file);
// Every page of every job in the file, rendered at dpi.
std::vector<PrintedPage> renderPrintout(const char* file, int dpi);
