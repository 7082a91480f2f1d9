/*
 * Checks the text of each line shape, then a line of exactly 32767 characters and ones that go
 * past that limit.
 */
#include "script/line_shapes.h"

#include <gtest/gtest.h>

#include "io/failure.h"

namespace qz::script {
namespace {

TEST(LineShapes, Shapes) {
  Lines out;
  waitLine(out, {"User ID:"});
  guardedSend(out, {"abc", kSendEnd});
  plainSend(out, {kGo, "X", kSendEnd});
  comment(out, "");
  out.addQuoted("", {""});
  guardedSend(out, {" a\"b ", kSendEnd});
  EXPECT_EQ(out.strings(), (std::vector<std::string>{"WAITFOR \"User ID:\"", "  TRANSMIT \"abc!\"",
                                                     "TRANSMIT \"GO X!\"", "; ", "\"\"", "  TRANSMIT \" a\"b !\""}))
      << "fields go in as held";
}

TEST(LineShapes, ALinePastTheStringLimitIsOutOfStringSpace) {
  // The 13 are what guardedSend adds: two blanks, TRANSMIT, a blank and two quotes.
  std::string big(32767 - 13, 'x');
  Lines out;
  guardedSend(out, {big});
  EXPECT_EQ(out[0].size(), 32767u);
  try {
    guardedSend(out, {big, "!"});
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), kOutOfStringSpace);
  }
  EXPECT_EQ(out.size(), 1u) << "the line that did not fit is not kept";
  // 32754 + 14 = 32768, one too many, so join fails by itself.
  EXPECT_THROW(join({big, "12345678901234"}), Failure);
}

}  // namespace
}  // namespace qz::script
