/*
 * Gives ItemReader strings of bytes and compares the items it splits them into with a list. The
 * helper items() calls read() through test::readItems, so a failure such as "#62", past the end of
 * the data, stands in the list like an item and is checked in the same way. A table covers
 * separators, quotes, blanks and special bytes; a second test covers the longest item.
 */
#include "io/files/item_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "io/failure.h"
#include "test_support.h"

namespace qz {
namespace {

// Reads up to n items; a failure is recorded as "#number" and ends the list.
std::vector<std::string> items(const std::string& data, int n = 5) {
  StringSource src(data);
  ItemReader reader(src);
  return test::readItems([&] { return reader.read(); }, n);
}

using V = std::vector<std::string>;

struct ItemCase {
  const char* name;
  // A std::string and not a pointer, so that the case with NUL bytes keeps all 10 of its bytes.
  std::string data;
  // At most five entries, the default limit of items(): data with five items fills the list and
  // shows no "#62", while data with fewer ends in it.
  V expected;
};

TEST(ItemReader, Fixtures) {
  const ItemCase cases[] = {
      {"five plain lines",
       "JOE\r\nsecret\r\n555-1234\r\nexit\r\nC:\\\r\n",
       {"JOE", "secret", "555-1234", "exit", "C:\\"}},
      {"comma in an unquoted line shifts later items",
       "id\r\n123,456\r\ndial\r\ncmd\r\ndir\r\n",
       {"id", "123", "456", "dial", "cmd"}},
      {"quoted item keeps comma and inner blanks", "\" a, b \"\r\nx\r\n", {" a, b ", "x", "#62"}},
      {"quoted item takes CR and LF", "\"a\r\nb\"\r\nc\r\n", {"a\r\nb", "c", "#62"}},
      {"quote without an end runs to the end", "\"abc\r\n", {"abc\r\n", "#62"}},
      {"after the closing quote blanks then a comma", "\"a\"   ,b\r\n", {"a", "b", "#62"}},
      {"after the closing quote another byte starts the next item", "\"a\"b\r\n", {"a", "b", "#62"}},
      {"LF-only lines run together", "a\nb\nc\r\nd\r\n", {"abc", "d", "#62"}},
      {"LF then CR dropped too", "a\n\rb\r\n", {"ab", "#62"}},
      {"last line without CR LF", "1\r\n2\r\n3\r\n4\r\n5", {"1", "2", "3", "4", "5"}},
      {"too few items", "1\r\n2\r\n3\r\n4\r\n", {"1", "2", "3", "4", "#62"}},
      {"0x1A ends the data",
       "1\r\n2\x1A"
       "3\r\n",
       {"1", "2", "#62"}},
      {"0x1A ends a quoted item",
       "\"ab\x1A"
       "c\"",
       {"ab", "#62"}},
      {"empty file", "", {"#62"}},
      {"only blanks", "    ", {"#62"}},
      {"empty line gives empty item", "\r\nx\r\n", {"", "x", "#62"}},
      {"comma at the start gives empty item", ",x\r\n", {"", "x", "#62"}},
      {"leading blanks, tabs and LFs trimmed", "  \t\n x \t  \r\n", {"x \t", "#62"}},
      {"trailing tab kept", "x\t\r\n", {"x\t", "#62"}},
      {"NUL bytes dropped", std::string("a\0b\r\n\"c\0d\"", 10), {"ab", "cd", "#62"}},
      {"CR alone ends the item", "a\rb\r", {"a", "b", "#62"}},
      {"a quote inside an unquoted item is ordinary", "a\"b\r\n", {"a\"b", "#62"}},
      {"bytes of 0x80 and up as they are", "\x82\xCD\xFF\r\n", {"\x82\xCD\xFF", "#62"}},
  };
  for (const auto& c : cases) EXPECT_EQ(items(c.data), c.expected) << c.name;
}

TEST(ItemReader, ItemPastTheStringLimitIsOutOfStringSpace) {
  EXPECT_EQ(items(std::string(32767, 'a') + "\r\n", 1)[0].size(), 32767u);
  // One byte over the limit gives the failure alone: the item is not cut to 32767 bytes and
  // returned.
  EXPECT_EQ(items(std::string(32768, 'a') + "\r\n", 1), V{"#14"});
  // Quoted items must keep to the limit as well, since commas and CR LF do not end them.
  EXPECT_EQ(items("\"" + std::string(32768, 'a') + "\"", 1), V{"#14"});
}

}  // namespace
}  // namespace qz
