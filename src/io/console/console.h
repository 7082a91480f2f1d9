// The screen model and the keyboard, over a terminal: draws the model when the
// program is about to wait, and decodes what the terminal sends into keys.
#pragma once

#include "io/console/key_decoder.h"
#include "io/console/key_source.h"
#include "io/console/renderer.h"
#include "io/console/screen.h"
#include "io/terminal/terminal.h"
#include "io/terminal/terminal_setup.h"

namespace qz {

class Console final : public KeySource {
 public:
  Console(Terminal& terminal, const TerminalSetup& setup);

  Screen& screen() { return screen_; }

  Key wait() override;
  size_t takeText(char* out, size_t max) override;
  void discardPending() override;
  void pause(int ms) override;
  bool interactive() const override;

  /// Draws what changed, if the terminal is the output.
  void present();
  /// Hands the terminal back with the last screen left on it; when the output is
  /// not the terminal, writes the screen to it as text. Safe to call again.
  void shutdown();
  /// The error of the first write the redirected output refused, or 0.
  int outputRefused() const { return terminal_.outputRefused(); }

 private:
  /// A key that is ready, or a road out (a termination, the end of input); false when none.
  bool readyKey(Key& key);
  /// What a read brought: its bytes to the decoder, its signals to the flags
  /// that readyKey answers by.
  void absorb(const ReadResult& r, int waitedMs);
  void dumpScreen();
  /// The last frame and the cursor shown, then the terminal's own modes.
  void handBack();
  /// Gives the terminal back, stops until continued, takes it again.
  void suspend();

  Terminal& terminal_;
  bool inputIsTerminal_;
  bool outputIsTerminal_;
  Screen screen_;
  Renderer renderer_;
  KeyDecoder decoder_;
  bool inputEnded_ = false;
  int inputError_ = 0;  // the errno of the read that ended the input, or 0
  bool breakPending_ = false;
  int terminatedBy_ = 0;
  bool stopPending_ = false;
  int crashRow_ = -1;  // the last used row the crash bytes were made for
  // What an earlier text dump printed, so a second one adds only the rows after it.
  int dumpedRows_ = 0;
  long dumpedAtScroll_ = 0;
};

/// The screen as plain UTF-8 text: rows 1..25, trailing blanks and empty trailing rows dropped.
std::string screenText(const Screen& screen, int fromRow = 1);

}  // namespace qz
