#include "io/terminal/terminfo_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "io/files/path_parts.h"

namespace qz::terminfo {
namespace {

bool ownedByUserOrRoot(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

// The path itself nobody else may write; above it, the holder rule: the
// user's or root's, and writable by others only with the sticky bit.
bool chainTrusted(const std::string& path, bool ownEntries) {
  struct stat st {};
  for (std::string at = path;; at = directoryOf(at)) {
    if (::lstat(at.c_str(), &st) != 0 || !ownedByUserOrRoot(st)) return false;
    bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!S_ISLNK(st.st_mode) && othersWrite && (ownEntries || (st.st_mode & S_ISVTX) == 0)) return false;
    ownEntries = false;
    if (at == "/") return true;
  }
}

// As named, every link's owner and holder judged, and as the links resolve.
bool pathTrusted(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  char real[PATH_MAX];
  if (::realpath(path.c_str(), real) == nullptr) return false;
  return chainTrusted(path, true) && chainTrusted(real, true);
}

// The entry's two spellings: by its first letter, or by that letter in hex.
std::vector<std::string> entriesOf(const std::string& dir, const char* term) {
  if (term == nullptr || *term == '\0' || std::strchr(term, '/') != nullptr) return {};
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  return {dir + "/" + term[0], dir + "/" + term[0] + "/" + term, dir + "/" + hex, dir + "/" + hex + "/" + term};
}

const char* valueOf(char** env, std::string_view name) {
  for (char** e = env; *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=') {
      return *e + name.size() + 1;
    }
  }
  return nullptr;
}

// TERMINFO_DIRS with only the directories that are trusted, each judged as
// TERMINFO is; an empty entry (the system's own directory) stays. Null when
// none but empty ones are left: the variable is then left out.
const char* trustedDirs(const char* dirs, const char* term) {
  static std::string kept;  // the environment's entry until the next look-up
  std::vector<std::string> dirsKept;
  bool any = false;
  std::string_view rest(dirs);
  for (;;) {
    size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    if (dir.empty() || trustedDirectory(dir, term)) {
      any = any || !dir.empty();
      dirsKept.push_back(std::move(dir));
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  if (!any) return nullptr;
  kept = "TERMINFO_DIRS=";
  for (size_t i = 0; i < dirsKept.size(); ++i) kept += (i == 0 ? "" : ":") + dirsKept[i];
  return kept.c_str();
}

}  // namespace

bool trustedDirectory(const std::string& dir, const char* term) {
  if (!pathTrusted(dir)) return false;
  struct stat st {};
  for (const std::string& entry : entriesOf(dir, term)) {
    if (::lstat(entry.c_str(), &st) == 0 && !pathTrusted(entry)) return false;
  }
  return true;
}

std::vector<char*> lookUpEnvironment(char** env, const char* term) {
  const char* terminfo = valueOf(env, "TERMINFO");
  const char* home = valueOf(env, "HOME");
  bool dropTerminfo = terminfo != nullptr && !trustedDirectory(terminfo, term);
  bool dropHome = home != nullptr && !trustedDirectory(std::string(home) + "/.terminfo", term);
  const char* dirs = valueOf(env, "TERMINFO_DIRS");
  const char* dirsKept = dirs != nullptr ? trustedDirs(dirs, term) : nullptr;
  std::vector<char*> kept;
  for (char** e = env; *e != nullptr; ++e) {
    if (dropTerminfo && std::strncmp(*e, "TERMINFO=", 9) == 0) continue;
    if (dropHome && std::strncmp(*e, "HOME=", 5) == 0) continue;
    if (std::strncmp(*e, "TERMINFO_DIRS=", 14) == 0) {
      if (dirsKept != nullptr) kept.push_back(const_cast<char*>(dirsKept));
      continue;
    }
    kept.push_back(*e);
  }
  kept.push_back(nullptr);
  return kept;
}

}  // namespace qz::terminfo
