// The two parts of an absolute path: the directory that holds its last name,
// and that name.
#pragma once

#include <string>

namespace qz {

/// "/" for a name right under the root (or a path without a slash).
inline std::string directoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

/// The last name: all of a path without a slash.
inline std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace qz
