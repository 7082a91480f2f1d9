/*
 * Ties a screen model, a renderer and a key decoder to one terminal. Bytes travel from the
 * terminal through take into the decoder, and takeReady hands keys back or throws when a signal or
 * the end of input must end the run. wait alternates the two and draws only before it reads, so
 * changes made between keys share one frame. suspend and shutdown both leave the screen in order
 * before they restore the terminal.
 */
#include "io/console.h"

#include <chrono>

#include "io/cp437.h"
#include "io/exits.h"
#include "io/signals.h"

namespace qz {
namespace {

int elapsedMs(std::chrono::steady_clock::time_point since) {
  using namespace std::chrono;
  return static_cast<int>(duration_cast<milliseconds>(steady_clock::now() - since).count());
}

}  // namespace

std::string screenText(const Screen& screen, int fromRow) {
  std::string out;
  int last = screen.lastUsedRow();
  for (int r = std::max(fromRow, 1); r <= last; ++r) {
    std::string_view row = screen.row(r);
    // The length 3 keeps the NUL in the set; without it the literal would end after the space.
    // "AB" and trailing blanks give end 1, so two glyphs; a blank row gives npos and only its
    // newline.
    size_t end = row.find_last_not_of(std::string_view(" \0\xFF", 3));
    for (size_t c = 0; end != std::string_view::npos && c <= end; ++c) {
      out += cp437::glyphUtf8(static_cast<std::uint8_t>(row[c]));
    }
    out += '\n';
  }
  return out;
}

Console::Console(Terminal& terminal)
    : terminal_(terminal), renderer_(terminal.caps()), decoder_(terminal.utf8(), terminal.escapeDelayMs()) {
  terminal_.describeKeys(decoder_);
}

bool Console::interactive() const { return terminal_.inputIsTerminal() && terminal_.outputIsTerminal(); }

// The order sets the priority: a break overtakes keys already decoded, while the end of input is
// thrown only once the decoder is empty, so the last keys of piped input still arrive.
std::optional<Key> Console::takeReady() {
  if (int signo = signals::termination()) throw Terminated{signo};
  if (int stop = signals::takeStop()) suspend(stop);
  if (signals::takeInterrupt()) return Key::breakKey();
  if (auto k = decoder_.next()) return k;
  if (inputEnded_) throw InputEnded{};
  return std::nullopt;
}

void Console::take(const ReadResult& r, int waitedMs) {
  for (char c : r.bytes) decoder_.feed(static_cast<std::uint8_t>(c));
  if (r.bytes.empty()) decoder_.elapse(waitedMs);
  if (r.ended) {
    decoder_.flush();
    inputEnded_ = true;
  }
}

Key Console::poll() {
  if (!inputEnded_ && !decoder_.hasKey()) take(terminal_.read(0), 0);
  if (auto k = takeReady()) return *k;
  return Key{};
}

Key Console::wait() {
  for (;;) {
    if (auto k = takeReady()) return *k;
    present();
    // An overdue delay is raised to 0, since a negative rest would look like the -1 passed when
    // nothing is pending.
    int timeout = decoder_.pending() ? std::max(decoder_.msUntilTimeout(), 0) : -1;
    auto start = std::chrono::steady_clock::now();
    ReadResult r = terminal_.read(timeout);
    take(r, elapsedMs(start));
  }
}

void Console::discardPending() {
  decoder_.discardKeys();
  for (int i = 0; i < 64 && !inputEnded_; ++i) {
    ReadResult r = terminal_.read(0);
    if (r.bytes.empty()) break;
    if (r.ended) inputEnded_ = true;
  }
  // Flushing turns a half-received sequence into a key, which the second discard then drops.
  decoder_.flush();
  decoder_.discardKeys();
  signals::takeInterrupt();
}

void Console::pause(int ms) {
  present();
  terminal_.sleepMs(ms);
}

void Console::present() {
  if (!terminal_.outputIsTerminal()) return;
  if (terminal_.checkResize()) {
    renderer_.invalidate();
  }
  std::string bytes = renderer_.frame(screen_, terminal_.rows(), terminal_.cols());
  if (!bytes.empty()) terminal_.write(bytes);
  // A crash leaves the cursor on a fresh line below the text, too.
  if (int last = screen_.lastUsedRow(); last != emergencyRow_) {
    emergencyRow_ = last;
    terminal_.setEmergencyLeave(renderer_.emergencyLeave(screen_, terminal_.rows()));
  }
}

void Console::shutdown() {
  if (terminal_.outputIsTerminal()) {
    terminal_.write(renderer_.leave(screen_, terminal_.rows(), terminal_.cols()));
  } else {
    dumpScreen();
  }
  terminal_.restore();
}

void Console::suspend(int signo) {
  if (terminal_.outputIsTerminal()) terminal_.write(renderer_.leave(screen_, terminal_.rows(), terminal_.cols()));
  terminal_.restore();
  signals::stopBy(signo);
  terminal_.resume();
  renderer_.invalidate();  // whatever ran meanwhile drew over the screen
}

// With 10 rows dumped and 3 scrolls since, old row 10 is now row 7, so printing starts at row 8.
void Console::dumpScreen() {
  // Rows printed before have moved up by the scrolls since.
  int from = dumpedRows_ == 0 ? 1 : dumpedRows_ - static_cast<int>(screen_.scrollCount() - dumpedAtScroll_) + 1;
  terminal_.writeOutput(screenText(screen_, from));
  dumpedRows_ = std::max(screen_.lastUsedRow(), 1);
  dumpedAtScroll_ = screen_.scrollCount();
}

}  // namespace qz
