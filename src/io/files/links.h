// Symbolic links in the last part of a path, read with the care a shared
// directory needs.
#pragma once

#include <string>

namespace qz {

/// Where the link at path points, a relative target placed beside it. 0, or the
/// errno that stopped the read.
int readLinkTarget(const std::string& path, std::string& target);

/// path is given with every link in its last part followed while each is the
/// user's own, the rule Linux applies in sticky directories: another user's
/// link could send the password into a file of their choosing. 0, EACCES for
/// another user's link, ELOOP past 8 links, or the errno of a failed read.
int followOwnLinks(const std::string& given, std::string& path);

}  // namespace qz
