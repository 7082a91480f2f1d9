/*
 * Checks that directoryOf and baseName split a path at its last slash: "/a/b/" gives "/a/b" and an
 * empty name, and "NAME" alone gets the directory "/".
 */
#include "io/files/path_parts.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

TEST(PathParts, TheDirectoryAndTheLastName) {
  struct Case {
    std::string path, directory, name;
  } cases[] = {
      {"/home/u/QUILLZAP.CFG", "/home/u", "QUILLZAP.CFG"},
      {"/QUILLZAP.CFG", "/", "QUILLZAP.CFG"},
      {"/", "/", ""},
      {"/a/b/", "/a/b", ""},
      {"NAME", "/", "NAME"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(directoryOf(c.path), c.directory) << c.path;
    EXPECT_EQ(baseName(c.path), c.name) << c.path;
  }
}

}  // namespace
}  // namespace qz
