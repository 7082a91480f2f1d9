/*
 * Keystrokes are queued first, then the setup dialogue runs on the real disk inside a scratch
 * working directory, and the tests compare its result, the saved bytes and often the screen left
 * behind. Queue every reply before run(), since waiting on an empty queue throws InputEnded.
 */
#include "setup/setup_program.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace qz::setup {
namespace {

using test::enter;
using test::rowText;
using test::ScriptedKeys;

class Setup : public test::ScratchDir {
 protected:
  int run() { return runSetup(screen_, keys_, posixDisk()); }
  void answer(std::string_view text) { keys_.type(text).press(enter()); }
  bool screenHas(std::string_view text) {
    for (int r = 1; r <= Screen::kRows; ++r) {
      if (std::string(screen_.row(r)).find(text) != std::string::npos) return true;
    }
    return false;
  }
  Screen screen_;
  ScriptedKeys keys_;
};

TEST_F(Setup, FiveQuestionsInFileOrder) {
  for (auto a : {"76543,210", "pa ss", "555-1234", "CD \\", " C:\\TELIX "}) answer(a);
  EXPECT_EQ(run(), 0);
  // The comma forces quotes in the first value and the outer blanks in the last; the inner blank
  // of "pa ss" does not.
  EXPECT_EQ(readFile("QUILLZAP.CFG"), "\"76543,210\"\r\npa ss\r\n555-1234\r\nCD \\\r\n\" C:\\TELIX \"\r\n");
  EXPECT_EQ(rowText(screen_, 4), "User ID: 76543,210");
  // One star per typed character, the blank included: "pa ss" gives five.
  EXPECT_EQ(rowText(screen_, 5), "Password: *****");
  EXPECT_FALSE(screenHas("pa ss"));
}

TEST_F(Setup, EmptyRepliesKeepCurrentValuesAndTheFileKeepsItsName) {
  writeFile("quillzap.cfg", "old id\r\nsecret\r\n555\r\nexit\r\nC:\\\r\n");
  for (auto a : {"", "", "777", "", ""}) answer(a);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(readFile("quillzap.cfg"), "old id\r\nsecret\r\n777\r\nexit\r\nC:\\\r\n");
  EXPECT_FALSE(exists("QUILLZAP.CFG"));
  EXPECT_EQ(rowText(screen_, 4), "User ID [old id]:");
  EXPECT_EQ(rowText(screen_, 5), "Password [Enter keeps the current one]:");
  EXPECT_FALSE(screenHas("secret"));
}

TEST_F(Setup, AValueNoFormCarriesIsRefusedAndAskedAgain) {
  // Six replies serve five questions, because the refused third is followed by "dial" for the same
  // question.
  for (auto a : {"id", "pw", "a,\"b", "dial", "cmd", "dir"}) answer(a);
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(screenHas("Cannot store this: it holds a double quote (\") together with a comma (,)."));
  EXPECT_EQ(readFile("QUILLZAP.CFG"), "id\r\npw\r\ndial\r\ncmd\r\ndir\r\n");
}

TEST_F(Setup, ABreakWritesNothing) {
  writeFile("QUILLZAP.CFG", "keep\r\nme\r\nas\r\nI\r\nam\r\n");
  answer("new");
  // The break comes midway through the second reply, so even the completed "new" must not reach
  // the file.
  keys_.type("x").press(Key::ordinary(kCtrlC));
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(readFile("QUILLZAP.CFG"), "keep\r\nme\r\nas\r\nI\r\nam\r\n");
}

}  // namespace
}  // namespace qz::setup
