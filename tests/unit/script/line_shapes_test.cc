#include "script/line_shapes.h"

#include <gtest/gtest.h>

#include "io/failure.h"

namespace qz::script {
namespace {

TEST(LineShapes, Shapes) {
  EXPECT_EQ(waitLine({"User ID:"}), "WAITFOR \"User ID:\"");
  EXPECT_EQ(guardedSend({"abc", kSendEnd}), "  TRANSMIT \"abc!\"");
  EXPECT_EQ(plainSend({kGo, "X", kSendEnd}), "TRANSMIT \"GO X!\"");
  EXPECT_EQ(comment(""), "; ");
  EXPECT_EQ(quoted({""}), "\"\"");
  EXPECT_EQ(guardedSend({" a\"b ", kSendEnd}), "  TRANSMIT \" a\"b !\"") << "fields go in as held";
}

TEST(LineShapes, ALinePastTheStringLimitIsOutOfStringSpace) {
  std::string big(32767 - 13, 'x');
  EXPECT_EQ(guardedSend({big}).size(), 32767u);
  try {
    guardedSend({big, "!"});
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), kOutOfStringSpace);
  }
}

}  // namespace
}  // namespace qz::script
