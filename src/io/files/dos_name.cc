/*
 * Turns a typed name into a path on disk in two stages. normaliseName works on text alone: it
 * upper-cases, splits and shortens the typed parts, then stacks them on those of the working
 * directory. resolveName goes down the parts from the root and asks the Disk which existing entry
 * a typed part means. A failure number found in the first stage travels inside NormalisedName and
 * is handed on by resolveName, so resolveHere can chain the two without a check between them;
 * pathHere turns that number into a raise.
 */
#include "io/files/dos_name.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/cp437.h"
#include "io/failure.h"
#include "io/text.h"

namespace qz {
namespace {

// The dot and the separators are absent because they are judged apart: shorten counts dots after
// split has removed the separators, and isDosPart tests for both itself.
constexpr std::string_view kForbidden = "*?\"+,:;<=>[]|";

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Empty parts are kept: "A//B" gives "A", "" and "B", and an empty text gives one empty part. For
// a typed name shorten then refuses them; for the working directory normaliseName skips them.
std::vector<std::string> split(std::string_view rest) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : rest) {
    if (isSeparator(c)) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(current);
  return parts;
}

// Applies the 8.3 shortening to one part; 0 or the failure it gives.
int shorten(std::string& part) {
  if (part == "." || part == "..") return 0;
  // Refusing a leading dot here also keeps the base below from being empty.
  if (part.empty() || part[0] == '.') return kBadFileName;
  for (char c : part) {
    if (static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos) return kBadFileName;
  }
  if (std::count(part.begin(), part.end(), '.') > 1) return kBadFileName;
  size_t dot = part.find('.');
  std::string base = part.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : part.substr(dot + 1);
  if (base.size() > 8) {
    if (dot != std::string::npos) return kBadFileName;  // the inserted dot would be a second one
    // Without a dot, the letters past the eighth become the extension: LONGFILENAME splits into
    // LONGFILE and NAME, and the cut to three below makes it LONGFILE.NAM.
    ext = base.substr(8);
    base.resize(8);
  }
  if (ext.size() > 3) ext.resize(3);
  // An empty extension takes its dot with it, so "README." becomes "README".
  part = ext.empty() ? base : base + "." + ext;
  return 0;
}

}  // namespace

std::string NormalisedName::path() const {
  if (parts.empty()) return "/";
  std::string out;
  for (const auto& p : parts) out += "/" + p.text;
  return out;
}

// Stricter than shorten: nothing is cut to fit, and lower case is refused. The limit of 12 is 8 +
// 1 + 3; "." and ".." fail because their base is empty.
bool isDosPart(std::string_view part) {
  if (part.empty() || part.size() > 12) return false;
  size_t dot = part.find('.');
  std::string_view base = part.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : part.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string_view::npos) return false;
  for (char c : part) {
    if (c >= 'a' && c <= 'z') return false;
    if (static_cast<unsigned char>(c) < 0x20 || kForbidden.find(c) != std::string_view::npos || isSeparator(c))
      return false;
  }
  return true;
}

NormalisedName normaliseName(std::string_view given, std::string_view cwd) {
  NormalisedName result;
  if (given.empty() || given.size() > kMaxNameLength) return {kBadFileName, {}};
  std::string name = upperCase(given);
  char drive = 'C';
  std::string_view rest = name;
  // The drive prefix says nothing about the root: "C:A.TXT" is still relative to cwd, while
  // "C:\A.TXT" is absolute.
  if (rest.size() >= 2 && rest[1] == ':' && rest[0] >= 'A' && rest[0] <= 'Z') {
    drive = rest[0];
    rest.remove_prefix(2);
  }
  bool absolute = !rest.empty() && isSeparator(rest[0]);
  if (absolute) rest.remove_prefix(1);
  std::vector<std::string> parts = split(rest);
  for (auto& p : parts) {
    if (int failure = shorten(p)) return {failure, {}};
  }
  // Tested after the parts, so a malformed name on another drive gives kBadFileName, not
  // kDeviceUnavailable.
  if (drive != 'C') return {kDeviceUnavailable, {}};
  if (!absolute) {
    for (auto& p : split(cwd)) {
      if (!p.empty()) result.parts.push_back({p, false});
    }
  }
  for (auto& p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      // Works on the text of the parts, and stops at the root: with cwd /home/u, "..\A.TXT" gives
      // /home/A.TXT, and surplus ".." parts have no effect.
      if (!result.parts.empty()) result.parts.pop_back();
      continue;
    }
    result.parts.push_back({p, true});
  }
  if (result.parts.empty() || !result.parts.back().given) return {kBadFileName, {}};  // names a directory
  return result;
}

namespace {

// Case is ignored for a to z only, as upper-casing does; other bytes must match.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace

ResolvedName resolveName(const NormalisedName& name, Disk& disk) {
  if (name.failure != 0) return {name.failure, {}};
  std::string path;
  for (size_t i = 0; i < name.parts.size(); ++i) {
    const PathPart& part = name.parts[i];
    // A typed part is code page 437; on the file system it is spelled in the locale.
    std::string spelled = part.text;
    if (part.given) {
      auto inLocale = cp437::toLocale(part.text);
      if (!inLocale) return {kBadFileName, {}};
      spelled = *inLocale;
    }
    std::string exact = path + "/" + spelled;
    bool last = i + 1 == name.parts.size();
    // Parts from the working directory are taken as spelled. For a typed part the exact upper-case
    // spelling wins, so the directory is listed only when that is absent.
    if (!part.given || disk.exists(exact)) {
      path = exact;
      continue;
    }
    std::vector<std::string> entries;
    int listed = disk.list(path.empty() ? "/" : path, entries);
    if (listed == -ENOENT || listed == -ENOTDIR) return {kPathNotFound, {}};
    // The first match in the order of the list is taken. PosixDisk sorts by byte value, so of
    // "Foo" and "foo" the name FOO finds "Foo".
    auto match = std::find_if(entries.begin(), entries.end(), [&](const std::string& e) {
      auto asTyped = cp437::fromLocale(e);
      return asTyped && sameIgnoringCase(*asTyped, part.text);
    });
    if (match != entries.end()) {
      path += "/" + *match;
    } else if (last) {
      path = exact;  // a new file takes the upper-case name
    } else {
      return {kPathNotFound, {}};
    }
  }
  return {0, path};
}

ResolvedName resolveHere(std::string_view name, Disk& disk) {
  std::string cwd = disk.currentDirectory();
  if (cwd.empty()) return {kPathNotFound, {}};
  return resolveName(normaliseName(name, cwd), disk);
}

std::string pathHere(std::string_view name, Disk& disk, Where where) {
  ResolvedName r = resolveHere(name, disk);
  if (r.failure != 0) raise(r.failure, where);
  return r.path;
}

}  // namespace qz
