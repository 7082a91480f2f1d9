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
  st.libraryNumber = "7";
  st.fileName = "a.zip";
  return st;
}

TEST(Blocks, EachChoicesLinesFromTheStateAlone) {
  const ScriptState st = sample();
  struct Case {
    const char* choice;
    Lines got;
    Lines wanted;
  } cases[] = {
      {"guarded", guarded({"  A", "  B"}), {"IF WAITFOR", "  A", "  B", "ENDIF"}},
      {"connection",
       connectionLines(st, "12-22-2026", "09:05:07"),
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
      {"forum", forumLines(st), {"TRANSMIT \"GO IBMNET!\"", "WAITFOR \"^G\""}},
      {"library", libraryLines(st), {"IF WAITFOR", "  TRANSMIT \"LIB 7!\"", "ENDIF", "WAITFOR \"LIB 7\""}},
      {"download",
       downloadLines(st),
       {"IF WAITFOR", "  PAUSE 1", "  TRANSMIT \"DOWNLOAD a.zip PROTO:B!\"", "ENDIF", "WAITFOR \"for your computer:\"",
        "IF WAITFOR", "  TRANSMIT \"a.zip!\"", "ENDIF", "PAUSE 1", "GETFILE CISB \"a.zip\"", "WAITFOR \"LIB 7\""}},
      {"sign-off",
       signOffLines(st),
       {"IF WAITFOR", "  TRANSMIT \"OFF!\"", "  PAUSE 10", "  HANGUP", "  CHDIR \" C:\\TELVANE \"", "  CD \\",
        "ENDIF"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.wanted) << c.choice;
}

TEST(Blocks, EmptyFieldsLeaveTheirPlacesEmpty) {
  ScriptState st;
  EXPECT_EQ(downloadLines(st)[2], "  TRANSMIT \"DOWNLOAD  PROTO:B!\"");
  EXPECT_EQ(downloadLines(st)[10], "WAITFOR \"LIB \"");
  EXPECT_EQ(connectionLines(st, "", "")[8], "DIAL ");
  EXPECT_EQ(signOffLines(st)[5], "  ");
}

}  // namespace
}  // namespace qz::script
