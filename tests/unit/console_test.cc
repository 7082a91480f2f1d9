/*
 * Runs a Console over a FakeTerminal with scripted input and checks when it blocks, draws, decodes
 * and gives up. Tests that pass false to the terminal cover redirected input and output, where the
 * screen comes out as plain text instead of frames.
 */
#include "io/console.h"

#include <gtest/gtest.h>

#include "fake_terminal.h"
#include "io/exits.h"
#include "io/prompt.h"

namespace qz {
namespace {

using test::FakeTerminal;

TEST(Console, PollWithNothingWaitingReturnsEmptyAtOnce) {
  FakeTerminal t;
  Console c(t);
  Key k = c.poll();
  EXPECT_EQ(k.kind, Key::Kind::Text);
  EXPECT_TRUE(k.text.empty());
  EXPECT_EQ(t.blockingReads_, 0);
}

TEST(Console, WaitDrawsOnlyWhenAboutToBlock) {
  FakeTerminal t;
  // Both bytes are queued together, so the first wait decodes b along with a, and the second
  // returns without drawing y.
  t.queueInput("ab");
  Console c(t);
  c.screen().writeText("x");
  EXPECT_EQ(c.wait(), Key::ordinary('a'));
  size_t drawn = t.screenBytes_.size();
  EXPECT_GT(drawn, 0u);
  c.screen().writeText("y");
  EXPECT_EQ(c.wait(), Key::ordinary('b')) << "type-ahead is already decoded";
  EXPECT_EQ(t.screenBytes_.size(), drawn) << "no frame while keys are waiting";
}

TEST(Console, EndOfRedirectedInputEndsTheProgram) {
  FakeTerminal t(false);
  t.queueInput("a");
  t.endInput();
  Console c(t);
  EXPECT_EQ(c.wait(), Key::ordinary('a'));
  EXPECT_THROW(c.wait(), InputEnded);
  // Once input has ended poll throws too, unlike the empty key it gives when nothing is waiting
  // yet.
  EXPECT_THROW(c.poll(), InputEnded);
}

TEST(Console, PendingEscResolvesAtTheEndOfInput) {
  FakeTerminal t(false);
  // A lone ESC could still begin a sequence; only the end of input settles it as a key.
  t.queueInput("\x1B");
  t.endInput();
  Console c(t);
  EXPECT_EQ(c.wait(), Key::ordinary(kEsc));
}

TEST(Console, RedirectedOutputGetsTheFinalScreenAsText) {
  FakeTerminal t(false);
  Console c(t);
  c.screen().place(2, 3);
  c.screen().writeText("\xC9\xCD hi  ");
  c.shutdown();
  EXPECT_EQ(t.screenBytes_, "");
  // Row 1 becomes an empty line, column 3 gives two leading blanks, and the trailing blanks are
  // dropped.
  EXPECT_EQ(t.output_, "\n  \u2554\u2550 hi\n");
  c.screen().place(4, 1);
  c.screen().writeText("more");
  c.shutdown();
  EXPECT_EQ(t.output_, "\n  \u2554\u2550 hi\n\nmore\n") << "a second dump adds only the rows after the first";
}

TEST(Console, ResizeRedrawsTheWholeScreen) {
  FakeTerminal t;
  t.queueInput("a");
  t.queueInput("b");
  Console c(t);
  c.screen().writeText("menu");
  c.present();
  // Drops the first frame, so the seven bytes compared below open the redraw.
  t.screenBytes_.clear();
  t.resize(30, 90);
  c.present();
  EXPECT_EQ(t.screenBytes_.substr(0, 7), "\x1B[H\x1B[2J");
  EXPECT_NE(t.screenBytes_.find("menu"), std::string::npos);
}

TEST(Console, PromptThroughTheDecoder) {
  FakeTerminal t(false);
  t.queueInput("ab\x1B[Dc\x7F\r");  // a b Left c Backspace Enter
  Console c(t);
  EXPECT_EQ(promptedReply(c.screen(), c, "? "), "a") << "c overwrote b, Backspace took c";
}

}  // namespace
}  // namespace qz
