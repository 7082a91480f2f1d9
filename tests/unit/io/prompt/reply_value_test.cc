/*
 * Checks how replyValue reads one typed reply: outer blanks go, tabs stay, and a comma outside
 * quotes makes the reply invalid. An opening quote keeps everything up to the closing quote or the
 * end.
 */
#include "io/prompt/reply_value.h"

#include <gtest/gtest.h>

namespace qz {
namespace {

struct ValueCase {
  std::string reply;
  // nullopt means the reply is refused; an empty string is an accepted value.
  std::optional<std::string> value;
};

TEST(ReplyValue, Rule) {
  const ValueCase cases[] = {
      {"  abc  ", "abc"},
      {"", ""},
      {"    ", ""},
      {"a,b", std::nullopt},
      {"abc,", std::nullopt},
      {",", std::nullopt},
      {"\" a, b \"", " a, b "},
      {"  \"x\"   ", "x"},
      {"\"x\"y", std::nullopt},
      {"\"x\" ,", std::nullopt},
      {"\"unclosed, with blanks  ", "unclosed, with blanks  "},
      {"\"", ""},
      {"\"\"", ""},
      {"a\"b", "a\"b"},
      {"a \"b\" c", "a \"b\" c"},
      {"\tx\t", "\tx\t"},
      {"C:\\DL\\NEW  ", "C:\\DL\\NEW"},
  };
  for (const auto& c : cases) EXPECT_EQ(replyValue(c.reply), c.value) << "[" << c.reply << "]";
}

}  // namespace
}  // namespace qz
