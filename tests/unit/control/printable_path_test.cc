#include "control/printable_path.h"

#include <gtest/gtest.h>

#include "control/afterword.h"

namespace qz {
namespace {

TEST(PrintablePath, EveryByteATerminalWouldActOnIsShownAsAQuestionMark) {
  struct Case {
    std::string path, shown;
  };
  const Case cases[] = {
      {"/home/ann/TEST.CMD", "/home/ann/TEST.CMD"},
      {"/tmp/\x1b]0;owned\a/X.CMD", "/tmp/?]0;owned?/X.CMD"},  // an OSC title
      {"a\tb\nc\rd\x7F", "a?b?c?d?"},                          // C0 and DEL
      {"\xC2\x9B"
       "31m",
       "?"
       "?31m"},  // C1 CSI as UTF-8: both bytes
      {"\x9B"
       "31m",
       "?31m"},  // C1 CSI as one byte
      {"M\xC3\xBCller/\xE2\x82\xAC/\xF0\x9F\x98\x80", "M\xC3\xBCller/\xE2\x82\xAC/\xF0\x9F\x98\x80"},
      {"\xC2\xA0", "\xC2\xA0"},  // U+00A0, the first after C1
      {"\xC3", "?"},             // cut short
      {"\xC3"
       "a/\xE2\x82"
       "b",
       "?a/??b"},                    // a lead byte whose next byte does not go on it
      {"\xC0\x9B", "??"},            // an overlong C1
      {"\xED\xA0\x80", "???"},       // a surrogate
      {"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(printablePath(c.path), c.shown) << c.path;
}

// A directory name that holds a terminal's command reaches the line, and the
// terminal, only as question marks.
TEST(PrintablePath, TheLineAfterAFailedWriteOutShowsThePathSo) {
  std::string line = afterFailedWriteOut(61, 61, "/tmp/\x1b]0;owned\a\xC2\x9B/TEST.CMD");
  EXPECT_EQ(line.find_first_of("\x1b\a\x9B"), std::string::npos) << line;
  EXPECT_NE(line.find("/tmp/?]0;owned???"
                      "/TEST.CMD could not be written out"),
            std::string::npos)
      << line;
}

}  // namespace
}  // namespace qz
