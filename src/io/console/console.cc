#include "io/console/console.h"

#include "io/console/exits.h"
#include "io/cp437.h"
#include "io/process/crash_exit.h"

namespace qz {
std::string screenText(const Screen& screen, int fromRow) {
  std::string out;
  int last = screen.lastUsedRow();
  for (int r = std::max(fromRow, 1); r <= last; ++r) {
    std::string_view row = screen.row(r);
    size_t end = row.find_last_not_of(std::string_view(" \0\xFF", 3));
    for (size_t c = 0; end != std::string_view::npos && c <= end; ++c) {
      out += cp437::glyphUtf8(static_cast<std::uint8_t>(row[c]));
    }
    out += '\n';
  }
  return out;
}

Console::Console(Terminal& terminal, const TerminalSetup& setup)
    : terminal_(terminal),
      inputIsTerminal_(setup.inputIsTerminal),
      outputIsTerminal_(setup.outputIsTerminal),
      renderer_(setup.caps),
      decoder_(setup.utf8, setup.escapeDelayMs.value_or(KeyDecoder::kEscapeDelayMs)) {
  // The decoder keeps the first key given for a sequence, so the order of setup.keys decides
  // between duplicates.
  for (const auto& [sequence, key] : setup.keys) decoder_.addSequence(sequence, key);
}

bool Console::interactive() const { return inputIsTerminal_ && outputIsTerminal_; }

bool Console::readyKey(Key& key) {
  // The flag is never cleared, so each later call throws again.
  if (terminatedBy_ != 0) throw Terminated{terminatedBy_};
  if (stopPending_) suspend();
  if (breakPending_) {
    breakPending_ = false;
    key = Key::breakKey();
    return true;
  }
  if (auto next = decoder_.next()) {
    key = *next;
    return true;
  }
  if (inputEnded_) throw InputEnded{inputError_};
  return false;
}

void Console::absorb(const ReadResult& r, int waitedMs) {
  if (r.resumed) decoder_.terminalRetaken();
  decoder_.feedAll(r.bytes);
  if (r.bytes.empty()) decoder_.elapse(waitedMs);
  if (r.ended) {
    decoder_.flush();
    inputEnded_ = true;
    inputError_ = r.readError;
  }
  if (r.interrupted) breakPending_ = true;
  if (r.terminatedBy != 0) terminatedBy_ = r.terminatedBy;
  if (r.stopRequested) stopPending_ = true;
  if (r.resized || r.resumed) renderer_.invalidate();  // whatever ran meanwhile drew over the screen
}

size_t Console::takeText(char* out, size_t max) {
  // A signal's road comes first, through wait.
  if (terminatedBy_ != 0 || stopPending_ || breakPending_) return 0;
  // The end of input needs no test here: keys decoded before it are still handed out, and wait
  // throws once none are left.
  return decoder_.takeText(out, max);
}

Key Console::wait() {
  Key key;
  for (;;) {
    if (readyKey(key)) return key;
    present();
    // With a delay of 100 ms and 130 already idle, the rest of -30 becomes 0, so the read does not
    // take it for the unbounded -1.
    int timeout = decoder_.pending() ? std::max(decoder_.msLeftOfDelay(), 0) : -1;
    ReadResult r = terminal_.read(timeout);
    absorb(r, r.waitedMs);
  }
}

void Console::discardPending() {
  decoder_.discardKeys();
  for (int i = 0; i < 64 && !inputEnded_; ++i) {
    if (stopPending_) suspend();
    ReadResult r = terminal_.read(0);
    bool nothing = r.bytes.empty();
    r.bytes.clear();
    absorb(r, 0);
    if (nothing) break;
  }
  decoder_.flush();
  decoder_.discardKeys();
  breakPending_ = false;
}

void Console::pause(int ms) {
  present();
  // Keys typed meanwhile are kept for now; a signal that ends the run still counts.
  for (int left = ms; left > 0 && terminatedBy_ == 0 && !inputEnded_;) {
    if (stopPending_) {
      suspend();
      present();
      continue;
    }
    ReadResult r = terminal_.read(left);
    left -= r.waitedMs;
    absorb(r, 0);
  }
  if (terminatedBy_ != 0) throw Terminated{terminatedBy_};
}

void Console::present() {
  if (!outputIsTerminal_) return;
  TerminalSize size = terminal_.size();
  std::string bytes = renderer_.frame(screen_, size.rows, size.cols);
  if (!bytes.empty()) terminal_.write(bytes);
  // A crash leaves the cursor on a fresh line below the text, too.
  if (int last = screen_.lastUsedRow(); last != crashRow_) {
    crashRow_ = last;
    crash::setExitBytes(renderer_.emergencyLeave(screen_, size.rows));
  }
}

void Console::handBack() {
  if (outputIsTerminal_) {
    TerminalSize size = terminal_.size();
    terminal_.writeLast(renderer_.leave(screen_, size.rows, size.cols));
  }
  terminal_.restore();
}

// The one road a stop takes while the program runs: every read that may meet
// one (a wait, the pause, the discard) comes here first, so the terminal is
// always given back before the process stops.
void Console::suspend() {
  // Cleared before the read below, whose result may set it again for a new stop.
  stopPending_ = false;
  handBack();
  absorb(terminal_.read(0), 0);  // stops here until continued
}

void Console::shutdown() {
  if (!outputIsTerminal_) dumpScreen();
  handBack();
  // Given back for good: a stop that came meanwhile, or before, is taken now,
  // before the program ends or the setup program starts.
  stopPending_ = false;
  terminal_.stopIfAsked();
}

void Console::dumpScreen() {
  // Rows printed before have moved up by the scrolls since.
  int from = dumpedRows_ == 0 ? 1 : dumpedRows_ - static_cast<int>(screen_.scrollCount() - dumpedAtScroll_) + 1;
  // from can fall below 1: 5 rows dumped and 25 scrolls since give -19, which screenText raises to
  // 1.
  terminal_.write(screenText(screen_, from));
  // At least 1, because 0 means that no dump has been made.
  dumpedRows_ = std::max(screen_.lastUsedRow(), 1);
  dumpedAtScroll_ = screen_.scrollCount();
}

}  // namespace qz
