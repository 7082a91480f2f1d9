#include "io/console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "fake_terminal.h"
#include "io/console/exits.h"
#include "io/prompt/key_prompt.h"
#include "io/prompt/prompt.h"
#include "test_support.h"

namespace qz {
namespace {

using test::FakeTerminal;

TEST(Console, WaitDrawsOnlyWhenAboutToBlock) {
  FakeTerminal t;
  t.queueInput("ab");
  Console c(t, t.setup());
  c.screen().writeText("x");
  EXPECT_EQ(c.wait(), Key::ordinary('a'));
  size_t drawn = t.screenBytes.size();
  EXPECT_GT(drawn, 0u);
  c.screen().writeText("y");
  EXPECT_EQ(c.wait(), Key::ordinary('b')) << "type-ahead is already decoded";
  EXPECT_EQ(t.screenBytes.size(), drawn) << "no frame while keys are waiting";
}

TEST(Console, EndOfRedirectedInputEndsTheProgram) {
  FakeTerminal t(false);
  t.queueInput("a");
  t.endInput();
  Console c(t, t.setup());
  EXPECT_EQ(c.wait(), Key::ordinary('a'));
  EXPECT_THROW(c.wait(), InputEnded);
  EXPECT_THROW(c.wait(), InputEnded) << "and stays ended";
}

TEST(Console, AFailedReadEndsTheInputSayingWhy) {
  FakeTerminal t(false);
  t.queueInput("a");
  ReadResult failed;
  failed.ended = true;
  failed.readError = EIO;
  t.queue(failed);
  Console c(t, t.setup());
  EXPECT_EQ(c.wait(), Key::ordinary('a'));
  int err = 0;
  try {
    c.wait();
  } catch (const InputEnded& e) {
    err = e.err;
  }
  EXPECT_EQ(err, EIO);
}

TEST(Console, PendingEscResolvesAtTheEndOfInput) {
  FakeTerminal t(false);
  t.queueInput("\x1B");
  t.endInput();
  Console c(t, t.setup());
  EXPECT_EQ(c.wait(), Key::ordinary(kEsc));
}

TEST(Console, RedirectedOutputGetsTheFinalScreenAsText) {
  FakeTerminal t(false);
  Console c(t, t.setup());
  c.screen().place(2, 3);
  c.screen().writeText("\xC9\xCD hi  ");
  c.shutdown();
  EXPECT_EQ(t.screenBytes, "");
  EXPECT_EQ(t.output, "\n  \u2554\u2550 hi\n");
  c.screen().place(4, 1);
  c.screen().writeText("more");
  c.shutdown();
  EXPECT_EQ(t.output, "\n  \u2554\u2550 hi\n\nmore\n") << "a second dump adds only the rows after the first";
}

// A reply that wraps onto the next row, then input that ends: the text dump
// shows both rows of it.
TEST(Console, TheRedirectedScreenKeepsTheRowAReplyWrappedOnto) {
  FakeTerminal t(false);
  std::string reply(60, 'n');
  t.queueInput(reply);
  t.endInput();
  Console c(t, t.setup());
  c.screen().place(22, 1);
  EXPECT_THROW(promptedReply(c.screen(), c, "    Enter Filename to Download: "), InputEnded);
  c.shutdown();
  std::string shown = "    Enter Filename to Download: " + reply;
  EXPECT_EQ(t.output, std::string(21, '\n') + shown.substr(0, 80) + "\n" + shown.substr(80) + "\n");
}

// The VT220's F13 to F20 (Shift+F1 to F8 on the Linux console and in
// terminfo) are function keys: ignored at a prompt, without a beep.
TEST(Console, ShiftedFunctionKeysOfTheVt220AreIgnoredWithoutABeep) {
  for (const char* key :
       {"\x1B[25~", "\x1B[26~", "\x1B[28~", "\x1B[29~", "\x1B[31~", "\x1B[32~", "\x1B[33~", "\x1B[34~"}) {
    FakeTerminal t(false);
    t.queueInput(std::string("a") + key + "b\r");
    Console c(t, t.setup());
    LineEditor editor(c.screen());
    EXPECT_EQ(editReply(c.screen(), c, "? ", editor), "ab") << key + 1;
    EXPECT_EQ(c.screen().takeBeeps(), 0) << key + 1;
  }
}

// A paste far longer than a reply, in one read: the reply keeps its first 255
// bytes, each one past them beeps, and the rest of the paste is the next reply.
TEST(Console, APasteLongerThanAReplyInOneReadKeepsTheFirst255) {
  FakeTerminal t(false);
  t.queueInput(std::string(1000, 'p') + "\r" + std::string(300, 'q') + "\r");
  Console c(t, t.setup());
  EXPECT_EQ(promptedReply(c.screen(), c, "? "), std::string(255, 'p'));
  EXPECT_EQ(c.screen().takeBeeps(), 1000 - 255);
  EXPECT_EQ(promptedReply(c.screen(), c, "? "), std::string(255, 'q'));
}

// The control keys a PC stores in a reply (Ctrl+A to Ctrl+_ but for Ctrl+C,
// the break, Backspace, Tab, Enter and its LF, and Esc) arrive from the terminal as their bytes and
// are kept and shown as their glyphs: none ends the reply or edits it.
TEST(Console, ControlKeysAreStoredAsTheirGlyphs) {
  for (int b = 0x01; b < 0x20; ++b) {
    if (b == 0x03 || b == kBackspace || b == kTab || b == '\n' || b == kEnter || b == kEsc) continue;
    FakeTerminal t(false);
    t.queueInput(std::string("a") + static_cast<char>(b) + "b\r");
    Console c(t, t.setup());
    c.screen().place(22, 1);
    LineEditor editor(c.screen());
    std::string reply = editReply(c.screen(), c, "? ", editor);
    EXPECT_EQ(reply, std::string("a") + static_cast<char>(b) + "b") << "Ctrl+" << static_cast<char>('@' + b);
    EXPECT_EQ(c.screen().cell(22, 4), b) << "Ctrl+" << static_cast<char>('@' + b);
  }
}

TEST(Console, ResizeRedrawsTheWholeScreen) {
  FakeTerminal t;
  Console c(t, t.setup());
  c.screen().writeText("menu");
  c.present();
  t.screenBytes.clear();
  t.resize(30, 90);
  t.queueInput("a");
  EXPECT_EQ(c.wait(), Key::ordinary('a'));
  EXPECT_EQ(t.screenBytes.substr(0, 13), "\x1B(B\x1B[m\x1B[H\x1B[2J");
  EXPECT_NE(t.screenBytes.find("menu"), std::string::npos);
}

// Signals come through the terminal's reads, so a fake one can deliver them.
TEST(Console, ABreakATerminationAndAStopArriveThroughTheTerminal) {
  FakeTerminal t;
  ReadResult brk;
  brk.interrupted = true;
  t.queueInput("a");
  t.queue(brk);
  Console c(t, t.setup());
  EXPECT_EQ(c.wait(), Key::ordinary('a'));
  EXPECT_EQ(c.wait(), Key::breakKey());

  ReadResult stop;
  stop.stopRequested = true;
  ReadResult resumed;
  resumed.resumed = true;
  t.queue(stop);
  t.queue(resumed);  // the read after the screen was given back
  t.queueInput("b");
  c.screen().writeText("menu");
  t.screenBytes.clear();
  EXPECT_EQ(c.wait(), Key::ordinary('b'));
  EXPECT_EQ(t.restores, 1) << "the terminal's modes were given back before the stop";
  size_t shown = t.screenBytes.find("\x1B[?25h");
  size_t redrawn = t.screenBytes.find("\x1B[H\x1B[2J");
  EXPECT_NE(shown, std::string::npos) << "the cursor shown while stopped";
  ASSERT_NE(redrawn, std::string::npos) << "the whole screen again after the resume";
  EXPECT_LT(shown, redrawn);

  ReadResult term;
  term.terminatedBy = 15;
  t.queue(term);
  try {
    c.wait();
    FAIL() << "no termination";
  } catch (const Terminated& e) {
    EXPECT_EQ(e.signo, 15);
  }
}

// A stop gives the terminal its own modes back, which turn CR into LF: an
// Enter typed while stopped, or just after fg before the modes are raw again,
// arrives as LF. It is an Enter of its own, not the rest of the CR LF that
// ended the reply before; a CR LF sent by the terminal stays one Enter.
TEST(Console, AnEnterTypedAcrossAStopIsKept) {
  struct Case {
    const char* name;
    std::vector<std::string> reads;  // "stop" stops and resumes the program
    int enters;
  };
  const std::vector<Case> cases = {
      {"LF typed while stopped, after a CR", {"a\r", "stop", "\n"}, 2},
      {"CR and LF typed while stopped", {"a\r", "stop", "\n\n"}, 3},
      {"CR LF in one read after the stop", {"a\r", "stop", "\r\n"}, 2},
      {"CR LF split over two reads after a stop", {"a", "stop", "\r", "\n"}, 1},
      {"CR LF in one read", {"a\r\n"}, 1},
      {"CR LF split over two reads", {"a\r", "\n"}, 1},
  };
  for (const auto& k : cases) {
    FakeTerminal t;
    for (const auto& read : k.reads) {
      if (read != "stop") {
        t.queueInput(read);
        continue;
      }
      ReadResult stop;
      stop.stopRequested = true;
      ReadResult resumed;
      resumed.resumed = true;
      t.queue(stop);
      t.queue(resumed);
    }
    Console c(t, t.setup());
    EXPECT_EQ(c.wait(), Key::ordinary('a')) << k.name;
    int enters = 0;
    try {
      for (;;) {
        Key key = c.wait();
        EXPECT_EQ(key, Key::ordinary(kEnter)) << k.name;
        ++enters;
      }
    } catch (const InputEnded&) {
    }
    EXPECT_EQ(enters, k.enters) << k.name;
  }
}

TEST(Console, PromptThroughTheDecoder) {
  FakeTerminal t(false);
  t.queueInput("ab\x1B[Dc\x7F\r");  // a b Left c Backspace Enter
  Console c(t, t.setup());
  EXPECT_EQ(promptedReply(c.screen(), c, "? "), "a") << "c overwrote b, Backspace took c";
}

// Esc alone erases the reply once the delay has passed with nothing after it;
// a sequence whose rest comes a millisecond sooner is a key.
TEST(Console, AnEscAtAPromptIsResolvedByTheTimeTheTerminalWaited) {
  FakeTerminal t;
  int delay = t.setup().escapeDelayMs.value_or(KeyDecoder::kEscapeDelayMs);
  struct Case {
    int quietMs;  // between the Esc and "[D"
    const char* reply;
  } cases[] = {{delay - 1, "aX"}, {delay, "[DX"}};
  for (const auto& c : cases) {
    FakeTerminal term;
    term.queueInput("ab\x1B");
    ReadResult quiet;
    quiet.waitedMs = c.quietMs;
    term.queue(quiet);
    term.queueInput("[DX\r");
    Console console(term, term.setup());
    EXPECT_EQ(promptedReply(console.screen(), console, "? "), c.reply) << c.quietMs << " ms";
  }
}

TEST(Console, ALoneEscThenNothingErasesTheReplyWithoutAnotherKey) {
  FakeTerminal t;
  t.queueInput("ab\x1B");
  t.queueIdle();
  t.queueInput("x\r");
  Console c(t, t.setup());
  EXPECT_EQ(promptedReply(c.screen(), c, "? "), "x");
  EXPECT_EQ(t.blockedWhileIdle, 0) << "the wait after a lone Esc has a limit";
}

// A sequence cut short as the last bytes read (Alt+[ is ESC [), then nothing
// for a long while: once the delay has passed it is one refused key, and the
// waits meanwhile each have a limit, so the program neither spins nor blocks.
TEST(Console, ASequenceCutShortResolvesAfterTheDelayWithoutSpinning) {
  for (const char* cut : {"\x1B[", "\x1BO", "\x1B[1;", "\x1B[[", "\x1B[12", "\x1B[?"}) {
    FakeTerminal t;
    t.queueInput(std::string("ab") + cut);
    t.queueQuiet(60 * 1000);
    t.queueInput("x\r");
    Console c(t, t.setup());
    EXPECT_EQ(promptedReply(c.screen(), c, "? "), "abx") << cut + 1;
    EXPECT_EQ(std::count(t.screenBytes.begin(), t.screenBytes.end(), '\a'), 1) << cut + 1 << ": one refused key";
    EXPECT_LE(t.readCount, 8) << cut + 1 << ": reads while nothing came";
  }
}

// The pause before the last key prompt lasts its 300 ms: a key typed at any
// moment of it, up to the one it ends at, is thrown away, and the first key
// typed after it is the one the prompt gets.
TEST(Console, APauseWaitsItsTimeAndTheKeysTypedMeanwhileAreThrownAway) {
  struct Typed {
    int quietMsBefore;
    char key;
  };
  const struct {
    std::vector<Typed> typed;
    char wanted;
  } cases[] = {
      {{{0, 'a'}}, 'z'},
      {{{150, 'a'}, {149, 'b'}}, 'z'},
      {{{299, 'b'}, {1, 'c'}}, 'z'},
      {{{0, 'a'}, {299, 'b'}, {2, 'c'}}, 'c'},
      {{{301, 'c'}}, 'c'},
  };
  for (const auto& c : cases) {
    FakeTerminal t;
    std::string script;
    for (const Typed& k : c.typed) {
      if (k.quietMsBefore > 0) t.queueQuiet(k.quietMsBefore);
      t.queueInput(std::string(1, k.key));
      script += std::to_string(k.quietMsBefore) + " ms, " + k.key + "; ";
    }
    t.queueQuiet(1000);  // the pause may end inside this
    t.queueInput("z");
    Console console(t, t.setup());
    console.pause(300);
    console.discardPending();
    EXPECT_EQ(console.wait(), Key::ordinary(c.wanted)) << script;
  }
}

// A break at a prompt empties the keyboard of what was typed before the key
// prompt's pause ends (a second break among it too); the key prompt then takes
// the next key alone, and what follows it is left for whatever reads next.
TEST(Console, ABreakDropsTheKeysTypedBeforeTheKeyPromptAndNoMore) {
  ReadResult brk;
  brk.interrupted = true;
  ReadResult brkWithKeys = brk;
  brkWithKeys.bytes = "more";
  ReadResult more;
  more.bytes = "more";
  const struct {
    const char* what;
    std::vector<ReadResult> afterTheBreak;
  } cases[] = {
      {"keys after the break", {more}},
      {"keys in the break's read", {brkWithKeys}},
      {"a second break in the pause", {more, brk, more}},
  };
  for (const auto& c : cases) {
    FakeTerminal t;
    t.queueInput("half");
    t.queue(brk);
    for (const ReadResult& r : c.afterTheBreak) t.queue(r);
    t.queueQuiet(1000);
    t.queueInput("xy");
    Console console(t, t.setup());
    console.screen().place(1, 1);
    EXPECT_THROW(promptedReply(console.screen(), console, "Q: "), BreakRequested) << c.what;
    EXPECT_EQ(test::rowText(console.screen(), 1), "Q: half*Break*") << c.what;
    endOfRunKeyPrompt(console.screen(), console);
    EXPECT_EQ(console.wait(), Key::ordinary('y')) << c.what << ": the key prompt took x alone";
  }
}

}  // namespace
}  // namespace qz
