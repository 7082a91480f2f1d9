/*
 * Compares the script lines that each block function appends to a Lines list with the full text
 * expected. One sample state feeds a table that covers every block, an empty state shows what
 * remains when fields are missing, and a last test puts two blocks into one list. Lines are
 * compared in order and in full, so a change to spacing, quoting or sequence shows up here.
 */
#include "script/blocks.h"

#include <gtest/gtest.h>

namespace qz::script {
namespace {

// Fields that show where each one lands, quotes and blanks kept as held.
ScriptState sample() {
  ScriptState st;
  st.downloadDirectory = "C:\\DL";
  st.userId = "76543,210";
  st.password = "se \"cret";
  st.dialTarget = "555-1234";
  st.closingCommand = "CD \\";
  st.returnDirectory = " C:\\TELVANE ";
  st.forumName = "IBMNET";
  st.libraryNumber.assign(1, '7');  // g++ 12 warns, falsely, of overlap on "7"
  st.fileName = "a.zip";
  return st;
}

// Every call starts with a new Lines, so no case sees lines left by another.
template <class Build>
std::vector<std::string> linesOf(Build&& build) {
  Lines out;
  build(out);
  return out.strings();
}

// The date and time are arguments, which keeps the connection header the same on every run. The
// closing command goes out as a bare script line after the CHDIR to the return directory, not
// inside quotes.
TEST(Blocks, EachChoicesLinesFromTheStateAlone) {
  const ScriptState st = sample();
  struct Case {
    const char* choice;
    std::vector<std::string> got;
    std::vector<std::string> wanted;
  } cases[] = {
      {"guarded",
       linesOf([](Lines& out) {
         // guarded writes the IF and ENDIF and runs the callback between them. The callback's
         // lines bring their own two blanks of indentation.
         guarded(out, [&] {
           out.add({"  A"});
           out.add({"  B"});
         });
       }),
       {"IF WAITFOR", "  A", "  B", "ENDIF"}},
      {"connection",
       linesOf([&](Lines& out) { connectionLines(st, "12-22-2026", "09:05:07", out); }),
       {"; ",
        "; 12-22-2026",
        "; 09:05:07",
        "; Generated with KPT Telvane Script Generator",
        "; ",
        "SET ALARM OFF",
        "CHDIR \"C:\\DL\"",
        "MESSAGE \"Now Dialing Compuserve....\"",
        "DIAL 555-1234",
        "WAITFOR \"2400\"",
        "IF WAITFOR",
        "  PAUSE 1",
        "  TRANSMIT \"^C\"",
        "ENDIF",
        "WAITFOR \"User ID:\"",
        "IF WAITFOR",
        "  TRANSMIT \"76543,210!\"",
        "ENDIF",
        "WAITFOR \"Password:\"",
        "IF WAITFOR",
        "  TRANSMIT \"se \"cret!\"",
        "ENDIF",
        "PAUSE 10"}},
      {"forum", linesOf([&](Lines& out) { forumLines(st, out); }), {"TRANSMIT \"GO IBMNET!\"", "WAITFOR \"^G\""}},
      {"library",
       linesOf([&](Lines& out) { libraryLines(st, out); }),
       {"IF WAITFOR", "  TRANSMIT \"LIB 7!\"", "ENDIF", "WAITFOR \"LIB 7\""}},
      {"download",
       linesOf([&](Lines& out) { downloadLines(st, out); }),
       {"IF WAITFOR", "  PAUSE 1", "  TRANSMIT \"DOWNLOAD a.zip PROTO:B!\"", "ENDIF", "WAITFOR \"for your computer:\"",
        "IF WAITFOR", "  TRANSMIT \"a.zip!\"", "ENDIF", "PAUSE 1", "GETFILE CISB \"a.zip\"", "WAITFOR \"LIB 7\""}},
      {"sign-off",
       linesOf([&](Lines& out) { signOffLines(st, out); }),
       {"IF WAITFOR", "  TRANSMIT \"OFF!\"", "  PAUSE 10", "  HANGUP", "  CHDIR \" C:\\TELVANE \"", "  CD \\",
        "ENDIF"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.wanted) << c.choice;
}

// An empty field shortens its line but does not drop it, so the indexes below are the same as with
// a filled state. The closing command, for one, leaves just its two blanks of indentation.
TEST(Blocks, EmptyFieldsLeaveTheirPlacesEmpty) {
  ScriptState st;
  auto download = linesOf([&](Lines& out) { downloadLines(st, out); });
  EXPECT_EQ(download[2], "  TRANSMIT \"DOWNLOAD  PROTO:B!\"");
  EXPECT_EQ(download[10], "WAITFOR \"LIB \"");
  EXPECT_EQ(linesOf([&](Lines& out) { connectionLines(st, "", "", out); })[8], "DIAL ");
  EXPECT_EQ(linesOf([&](Lines& out) { signOffLines(st, out); })[5], "  ");
}

TEST(Blocks, ABlockAddsToWhatIsThere) {
  ScriptState st = sample();
  Lines out;
  forumLines(st, out);
  downloadLines(st, out);
  // Two forum lines and eleven download lines, so the last index is 12.
  EXPECT_EQ(out.size(), 13u);
  EXPECT_EQ(out[0], "TRANSMIT \"GO IBMNET!\"");
  EXPECT_EQ(out[12], "WAITFOR \"LIB 7\"");
}

}  // namespace
}  // namespace qz::script
