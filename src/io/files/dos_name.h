// DOS-style file names on a Linux file system: upper-cased, checked against the
// 8.3 rules, and matched to existing entries without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "io/failure.h"
#include "io/files/disk.h"

namespace qz {

struct PathPart {
  std::string text;
  bool given;  ///< from the typed name (case to be matched), not from the working directory
};

struct NormalisedName {
  int failure = 0;              ///< 0, or the failure number the name gives
  std::vector<PathPart> parts;  ///< from the root down

  /// The Linux path as the parts spell it ("/" joined).
  std::string path() const;
};

/// The longest name a program may give, counted as given.
inline constexpr std::size_t kMaxNameLength = 129;

/// Upper-cases, splits on "/" and "\", checks every part, applies 8.3 shortening,
/// and places a relative name in cwd. C: is the only drive; its root is "/".
NormalisedName normaliseName(std::string_view name, std::string_view cwd);

/// True when one name part obeys the 8.3 rules (for tests and fuzzing).
bool isDosPart(std::string_view part);

struct ResolvedName {
  int failure = 0;
  std::string path;
};

/// Each typed part becomes the existing entry of the same name in any case, or
/// stays upper-case when none exists; a missing directory on the way gives 76.
ResolvedName resolveName(const NormalisedName& name, Disk& disk);

/// A name as the program gives it, normalised and resolved in the current
/// directory; 76 when that directory cannot be named (never another in its place).
ResolvedName resolveHere(std::string_view name, Disk& disk);

/// The path resolveHere gives, for a step that opens it: the failure the name
/// gives is raised at where.
std::string pathHere(std::string_view name, Disk& disk, Where where = Where::current());

}  // namespace qz
