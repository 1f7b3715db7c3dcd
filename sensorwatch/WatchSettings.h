// Ostrl.ini in the Windows folder: the names of the registered messages
// the watcher sends and answers, and the front end's command line.
#pragma once
#include <string>

struct WatchSettings {
  std::string selectKey;        // [Ostrel] SelectKey: broadcast on key 1
  std::string optionKey;        // [Ostrel] OptionKey: broadcast on key 2
  std::string enableWatchDog;   // [Ostrel] EnableWatchDog: starts the watcher
  std::string disableWatchDog;  // [Ostrel] DisableWatchDog: stops the watcher
  std::string command;          // [ExeInfo] Ostrel: started when no front end runs

  // Values of up to 49 characters; missing keys read as "".
  static WatchSettings read();
  static std::string iniPath();
};
