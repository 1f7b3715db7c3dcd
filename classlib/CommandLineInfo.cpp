/*
 * Splits a command line into parameters and passes them in order to ParseParam, which takes the
 * first one that is not a flag as the file to open. Without such a parameter the shell command
 * stays FileNew.
 */
#include <string>
#include <vector>

#include "DocView.h"

CCommandLineInfo::CCommandLineInfo() : m_bShowSplash(TRUE), m_nShellCommand(FileNew) {}

void CCommandLineInfo::ParseParam(const char* text, BOOL isFlag, BOOL) {
  if (isFlag || !m_strFileName.IsEmpty()) return;
  m_strFileName = text;
  m_nShellCommand = FileOpen;
}

void AfxParseCommandLine(const char* commandLine, CCommandLineInfo& info) {
  // Parameters as the C runtime splits them: blanks separate, double
  // quotes group (and are dropped).
  std::vector<std::string> parameters;
  const char* p = commandLine ? commandLine : "";
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string parameter;
    bool quoted = false;
    for (; *p && (quoted || (*p != ' ' && *p != '\t')); ++p) {
      // Quotes may open and close inside a parameter: "a b"c becomes a bc, and a lone pair ""
      // still yields an empty parameter.
      if (*p == '"') {
        quoted = !quoted;
      } else {
        parameter += *p;
      }
    }
    parameters.push_back(parameter);
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    const std::string& parameter = parameters[i];
    const bool isFlag = !parameter.empty() && (parameter[0] == '/' || parameter[0] == '-');
    info.ParseParam(parameter.c_str() + (isFlag ? 1 : 0), isFlag, i + 1 == parameters.size());
  }
}
