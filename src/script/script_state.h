// Everything a run has read or been told, kept from start-up to the end.
#pragma once

#include <string>

namespace qz {

/// Byte strings, all empty at start, used exactly as read: nothing is ever
/// trimmed, checked or translated after it was read.
struct ScriptState {
  std::string downloadDirectory;
  // The five items of the configuration file, in its order.
  std::string userId;
  std::string password;
  std::string dialTarget;
  std::string closingCommand;
  std::string returnDirectory;
  // The menu's last key, and the choice made from it.
  std::string key;
  std::string choice;
  std::string commandFileName;
  std::string forumName;
  std::string libraryNumber;
  std::string fileName;
};

}  // namespace qz
