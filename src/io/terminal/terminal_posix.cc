// The one file that talks to the terminal driver.
//
// Relies on:
// - termios on standard input: raw input (no echo, no canonical lines, no
//   signals from keys, so Ctrl-C arrives as 0x03; no flow control, CR kept as
//   CR, all eight bits), set at once (TCSANOW) and put back on every road out,
//   a fatal signal's too (emergencyRestore), and again after a stop. OPOST and
//   the other output flags stay as the user had them: the program places every
//   byte by cursor addressing and ends its own lines with CR LF, so output
//   processing changes nothing it draws, while anything else written to the
//   terminal meanwhile (a message on standard error) still ends its lines.
// - read(2) of standard input through the twin that signals.h keeps of it,
//   which a handler turns into /dev/null so that a signal ends a read that
//   waits; ppoll(2) with the held-back signals let in, for a wait with a time
//   limit and for room to write; after such a wait, FIONREAD for what is
//   still there (another reader of the same input may have taken it).
// - the output terminal opened a second time through /proc/self/fd/1,
//   non-blocking, when it is the same device (st_rdev) and RLIMIT_NOFILE leaves
//   descriptors to spare; without it a write waits in ppoll for room first.
// - a hang-up seen as POLLHUP, as a read of nothing or EIO in raw mode, or as
//   a write that fails: the run then ends as on SIGHUP.
// - TIOCGWINSZ for the size, read again after SIGWINCH and after a stop.
// - tcgetpgrp(3) against getpgrp(2) for the foreground, stopping by SIGTTOU
//   while the program is in the background.
// - the environment: TERM and its description (terminfo.h), which say what the
//   terminal can show and the keys it sends; TMUX and STY for a multiplexer in
//   between; ESCDELAY for the wait after a lone ESC; the locale for UTF-8.
#include "io/terminal/terminal_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "io/process/crash_exit.h"
#include "io/process/descriptors.h"
#include "io/process/signals.h"
#include "io/terminal/capabilities.h"
#include "io/terminal/described_keys.h"
#include "io/terminal/escape_delay.h"
#include "io/terminal/glyphs.h"
#include "io/terminal/terminfo.h"

namespace qz {
namespace {

// At file level, not in the terminal object: the fatal-signal path restores the
// modes from here, after the stack that held the object is gone.
struct termios savedModes;
bool modesSaved = false;
// The modes first: they cannot be held up by a terminal that takes no output.
void emergencyRestore() {
  if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  crash::writeExitBytes();
}

// tmux and GNU screen each say so in a variable of their own.
Multiplexer multiplexer() {
  if (const char* tmux = std::getenv("TMUX"); tmux != nullptr && *tmux != '\0') return Multiplexer::Tmux;
  if (const char* sty = std::getenv("STY"); sty != nullptr && *sty != '\0') return Multiplexer::Screen;
  return Multiplexer::None;
}

// VTE says so in VTE_VERSION (a program started from it inherits it too).
Family family() {
  const char* vte = std::getenv("VTE_VERSION");
  return vte != nullptr && *vte != '\0' ? Family::Vte : Family::Other;
}

// A write to the terminal must never block with the held signals shut out: a
// terminal that reads nothing (a frozen emulator) would then keep a SIGTERM
// from ending the program, since a poll that finds a little room says nothing
// of a larger write. So writes go to the output terminal opened a second time,
// non-blocking, and only one that cannot go on waits, in ppoll, where the held
// signals are let in. O_NONBLOCK on standard output itself would change the
// open file the shell shares. Only with descriptors to spare: the hand-over
// must still find two free ones under a tight limit.
int nonBlockingOutput() { return descriptorsToSpare() ? nonBlockingTwin(STDOUT_FILENO) : -1; }

// At once, not after the output drains: raw mode changes only how input is
// read, never how output is written, and a terminal that reads nothing would
// keep a drain waiting past every signal. From the background the call raises
// SIGTTOU and fails; that stop is served at the next read. Returns the errno
// of a refusal, or 0.
int setModes(const struct termios& modes) {
  for (;;) {
    if (tcsetattr(STDIN_FILENO, TCSANOW, &modes) == 0) return 0;
    if (errno != EINTR || signals::stopPending()) return errno;
  }
}

class PosixTerminal final : public Terminal {
 public:
  PosixTerminal() {
    inTty_ = isatty(STDIN_FILENO) == 1;
    struct stat in {};
    inputRegular_ = fstat(STDIN_FILENO, &in) == 0 && S_ISREG(in.st_mode);
    outTty_ = isatty(STDOUT_FILENO) == 1;
    if (outTty_) twin_ = nonBlockingOutput();
    crash::setOutput(twin_);
    bool utf8 = useUserLocale();
    const std::optional<terminfo::Description>* own = nullptr;
    if (inTty_ || outTty_) own = &terminfo::ownDescription(outTty_ ? STDOUT_FILENO : STDIN_FILENO);
    if (inTty_ && tcgetattr(STDIN_FILENO, &savedModes) != 0) setup_.rawModeError = errno;
    // The way back from a fault is ready before the modes change: a fault from
    // then on gives the terminal its modes back.
    signals::onFatal(emergencyRestore);
    if (inTty_ && setup_.rawModeError == 0) {
      modesSaved = true;
      struct termios& raw = rawModes_;
      raw = savedModes;
      // Input: no flow control (Ctrl-S and Ctrl-Q are keys), CR stays CR (so the
      // CR LF of pasted lines is one Enter, not two), all eight bits, and a
      // break is no signal.
      raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
      // Local: no line editing by the driver, no echo (the program draws every
      // character), no signals from Ctrl-C, Ctrl-Z or Ctrl-\ (they are keys), and
      // no Ctrl-V quoting.
      raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
      // Output (c_oflag, OPOST with it): as it was; see the top of this file.
      // A read returns as soon as one byte is there.
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      // Refused for good (EIO), the keys would come in lines and echo over the screen.
      if (int err = setModes(raw); err != 0 && err != EINTR) setup_.rawModeError = err;
    }
    setup_.inputIsTerminal = inTty_;
    setup_.outputIsTerminal = outTty_;
    setup_.utf8 = utf8;
    if (const terminfo::Description* described = own != nullptr ? specificDescription(*own) : nullptr) {
      const char* type = std::getenv("TERM");
      std::string_view term = type != nullptr ? type : "";
      Multiplexer via = multiplexer();
      setup_.caps = capabilitiesOf(*described, term, via, glyphsOfLocale(utf8), family());
      setup_.keys = describedKeys(*described, term, via);
    } else {
      setup_.caps = xtermCaps(utf8);
    }
    setup_.escapeDelayMs = escapeDelayFrom(std::getenv("ESCDELAY"));
    if (outTty_) crash::setExitBytes(setup_.caps.resetShape + setup_.caps.showCursor + setup_.caps.keypadOff);
    updateSize();
  }

  ~PosixTerminal() override {
    restore();
    crash::setOutput(-1);
    if (twin_ >= 0) ::close(twin_);
  }

  /// What the terminal told about itself, handed over once.
  TerminalSetup takeSetup() { return std::move(setup_); }

  ReadResult read(int timeoutMs) override {
    ReadResult result;
    if (stopSignal_ != 0) return stopAndResume();
    if (ended_) {
      result.ended = true;
    } else if (timeoutMs < 0) {
      // The typed road: one read, which a signal ends at once.
      ssize_t n = signals::readInput(input_.data(), input_.size());
      if (n < 0 && errno == EAGAIN) {
        // Standard input was left non-blocking by whoever shares it.
        struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
        if (signals::waitFor(&fd, 1, -1) > 0) readReady(fd.revents, result);
      } else {
        took(n, result, input_.data());
      }
    } else {
      struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
      // A signal that came while the program was busy (SIGTTOU from a
      // background start, say) is answered now, not after the next key.
      if (signals::anyPending()) timeoutMs = 0;
      auto start = std::chrono::steady_clock::now();
      int ready = signals::waitFor(&fd, 1, timeoutMs);
      // Rounded up, so that waits that each took a little still add up.
      auto waited = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      result.waitedMs = static_cast<int>(waited.count());
      if (ready > 0) readReady(fd.revents, result);
    }
    // What the signals said while the program waited.
    result.terminatedBy = signals::termination();
    result.interrupted = signals::takeInterrupt();
    if (signals::takeResize()) {
      updateSize();
      result.resized = true;
    }
    if (int stop = signals::takeStop()) {
      stopSignal_ = stop;
      result.stopRequested = true;
    }
    return result;
  }

  void write(std::string_view bytes) override { writeAll(bytes); }

  void writeLast(std::string_view bytes) override {
    leaving_ = true;
    writeAll(bytes);
    leaving_ = false;
  }

  void stopIfAsked() override {
    int stop = stopSignal_ != 0 ? stopSignal_ : signals::takeStop();
    stopSignal_ = 0;
    // Killed meanwhile (SIGTERM, then SIGCONT), the run ends by that instead.
    for (; stop != 0 && signals::termination() == 0; stop = signals::takeStop()) {
      if (outOfDate(stop)) continue;
      signals::stopBy(stop);
      stopBytesUntil_ = {};
      // From the background the modes could not be given back (SIGTTOU): now they can.
      restore();
    }
  }

  TerminalSize size() override { return size_; }

  int outputRefused() const override { return refused_; }

  void restore() override {
    if (modesSaved && !gone_) setModes(savedModes);
  }

 private:
  // Reads what a wait found ready on standard input (revents, as poll gave them).
  void readReady(short revents, ReadResult& result) {
    // A terminal that hangs up is gone: the run ends as on SIGHUP. A pipe that
    // hangs up has simply ended, which the read below reports.
    if (inTty_ && (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (revents & POLLIN) == 0) return hangUp();
    if (revents == 0) return;
    // Another reader of the same input (a job sharing the terminal or the pipe)
    // may have taken what the wait found: read only what is still there, and
    // through the road a signal ends, should the input run dry meanwhile all
    // the same. A regular file has no more to wait for: its end is read.
    int waiting = 0;
    if (!inputRegular_ && (revents & POLLHUP) == 0 && ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting == 0) {
      return;
    }
    took(signals::readInput(input_.data(), input_.size()), result, input_.data());
  }

  void took(ssize_t n, ReadResult& result, const char* buf) {
    if (n > 0) {
      result.bytes.assign(buf, static_cast<size_t>(n));
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      return;  // a signal came, or nothing yet
    } else if (inTty_ && (n == 0 || errno == EIO)) {
      hangUp();  // a terminal in raw mode reads nothing only once it is gone
    } else {
      ended_ = result.ended = true;
      result.readError = n < 0 ? errno : 0;
    }
  }

  // The screen was given back before this read: stop, and take the terminal
  // again once continued.
  ReadResult stopAndResume() {
    if (!outOfDate(stopSignal_)) signals::stopBy(stopSignal_);
    stopSignal_ = 0;
    stopBytesUntil_ = {};
    // Giving the screen back from the background raised SIGTTOU again; that
    // stop has been served by this one.
    signals::takeStop();
    if (modesSaved && !gone_) setModes(rawModes_);
    updateSize();
    ReadResult result;
    result.resumed = true;
    return result;
  }

  // A stop that a touch of the terminal from the background raised (SIGTTIN,
  // SIGTTOU) is out of date once the job is in the foreground again: a shell
  // that continues it (bg) and at once gives it the terminal (fg) can do both
  // before the program acts on the stop, and stopping then would leave the job
  // stopped in the foreground, with nobody to continue it.
  bool outOfDate(int signo) const {
    if (signo != SIGTTIN && signo != SIGTTOU) return false;
    int fd = outTty_ ? STDOUT_FILENO : STDIN_FILENO;
    pid_t foreground = tcgetpgrp(fd);
    return foreground >= 0 && foreground == getpgrp();
  }

  // What is left of the time the terminal is given for the bytes that give it
  // back before a stop, counted from the first time this is asked.
  int stopBytesMs() { return signals::lastBytesLeftMs(stopBytesUntil_); }

  // A signal that ends or stops the run cuts a frame short, so that it is
  // acted on at once; the bytes that give the terminal back go on, within
  // their half second.
  bool cutShort() const {
    return !leaving_ && (signals::termination() != 0 || signals::stopPending() || stopSignal_ != 0);
  }

  // Waits for room before each piece, with the signals let in, so that a stuck
  // reader cannot hold the program past a signal that ends or stops it.
  void writeAll(std::string_view bytes) {
    constexpr size_t kPiece = 4096;  // a pipe takes this much whole once it polls writable
    while (!bytes.empty() && !gone_ && !stuck_ && refused_ == 0) {
      if (twin_ >= 0) {
        // Most writes fit at once, with no poll before them.
        ssize_t n = ::write(twin_, bytes.data(), std::min(bytes.size(), kPiece));
        if (n > 0) {
          bytes.remove_prefix(static_cast<size_t>(n));
          continue;
        }
        if (n < 0 && errno == EINTR && cutShort()) return;
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) return lost(n < 0 ? errno : EIO);
      }
      struct pollfd fd = {STDOUT_FILENO, POLLOUT, 0};
      // After a terminating signal the terminal gets a short while to take the
      // last bytes: one that reads nothing must not keep the program from ending,
      // nor, with a stop waiting for the screen to be given back, from stopping.
      int ms = signals::lastBytesMs();
      if (ms < 0 && (stopSignal_ != 0 || signals::stopPending())) ms = stopBytesMs();
      int ready = signals::waitFor(&fd, 1, ms);
      if (ready == 0) {
        if (signals::termination() != 0) stuck_ = true;
        return;
      }
      if (ready < 0 && errno == EINTR) {
        if (cutShort()) return;
        continue;
      }
      if (ready < 0 || (fd.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return lost(ready < 0 ? errno : EPIPE);
      if (twin_ >= 0) continue;  // writable now: the write above takes it
      ssize_t n = ::write(STDOUT_FILENO, bytes.data(), std::min(bytes.size(), kPiece));
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return lost(n < 0 ? errno : EIO);
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  // Output that can no longer be written: a terminal that went away ends the
  // run; a redirected output that refuses a write is no use to write again, and
  // the run is told at its end.
  void lost(int err) {
    if (outTty_) {
      gone_ = true;
      signals::terminateAs(SIGHUP);
    } else if (refused_ == 0) {
      refused_ = err != 0 ? err : EIO;
    }
  }

  void hangUp() {
    gone_ = true;
    ended_ = true;
    signals::terminateAs(SIGHUP);
  }

  void updateSize() {
    struct winsize ws {};
    int fd = outTty_ ? STDOUT_FILENO : STDIN_FILENO;
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) size_ = {ws.ws_row, ws.ws_col};
  }

  bool inTty_ = false;
  bool inputRegular_ = false;  // standard input is a file: every wait finds it ready
  bool outTty_ = false;
  int twin_ = -1;       // the output terminal opened again, non-blocking; -1 when not
  bool stuck_ = false;  // on the way out, the terminal took no more output
  bool ended_ = false;
  bool gone_ = false;     // the terminal hung up: nothing more is sent to it
  int refused_ = 0;       // a redirected output refused a write (its error): nothing more is sent to it
  int stopSignal_ = 0;    // a stop signal waiting for the screen to be given back
  bool leaving_ = false;  // writing the bytes that give the terminal back
  std::chrono::steady_clock::time_point stopBytesUntil_{};
  struct termios rawModes_ {};
  TerminalSize size_;
  TerminalSetup setup_;
  // What a read takes, kept here rather than on the stack: a frame of more than
  // a page has every page of it probed (stack-clash protection), and after a
  // pause each of those pages is a cache and TLB miss more for every key.
  std::array<char, 4096> input_{};
};

}  // namespace

std::string terminalRefusal(const char* program) {
  if (isatty(STDOUT_FILENO) != 1) return {};  // nothing is drawn
  const char* term = std::getenv("TERM");
  return refusalOf(terminfo::ownDescription(STDOUT_FILENO), term != nullptr ? term : "", program);
}

bool waitForForeground() {
  int fd = isatty(STDOUT_FILENO) == 1 ? STDOUT_FILENO : STDIN_FILENO;
  if (isatty(fd) != 1) return true;
  // A stop is dropped on a process group that no shell controls; a few dropped
  // in a row mean nobody will bring it forward. A stop that a shell continued
  // (bg) does not count: the job may still be brought to the foreground.
  constexpr int kDroppedAtMost = 8;
  signals::takeContinued();
  for (int dropped = 0;;) {
    pid_t foreground = tcgetpgrp(fd);
    if (foreground < 0 || foreground == getpgrp()) return true;
    if (dropped == kDroppedAtMost) return false;
    signals::stopBy(SIGTTOU);
    if (signals::termination() != 0) return true;  // ended while stopped (kill %1)
    if (!signals::takeContinued()) ++dropped;
  }
}

OpenTerminal openPosixTerminal() {
  auto terminal = std::make_unique<PosixTerminal>();
  TerminalSetup setup = terminal->takeSetup();
  return {std::move(terminal), std::move(setup)};
}

}  // namespace qz
