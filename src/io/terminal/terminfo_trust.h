// Which terminal descriptions that the environment points at may be read: the
// strings of one that another user could have written would reach the
// terminal (a title, a key sent back to the shell).
#pragma once

#include <string>
#include <vector>

namespace qz::terminfo {

/// True when the description directory dir, and the entry for term in it,
/// belong to the user or root and nobody else may write them, and every
/// directory above them is the user's or root's and writable by others only
/// with the sticky bit. Links on the way are judged too.
bool trustedDirectory(const std::string& dir, const char* term);

/// env (a null-ended list) for the look-up of term's description: without
/// TERMINFO when its directory is not trusted, without HOME when
/// $HOME/.terminfo is not, and TERMINFO_DIRS with only its trusted entries
/// (and its empty ones, the system's directory), or without it when none is
/// left. The strings are env's own, but for TERMINFO_DIRS, which holds until
/// the next call; the list ends in null.
std::vector<char*> lookUpEnvironment(char** env, const char* term);

}  // namespace qz::terminfo
