// The one file that talks to the terminal driver and its description.
//
// Relies on: termios raw mode on standard input (no echo, no canonical lines,
// no signals from keys, so Ctrl-C arrives as 0x03); ppoll(2) on standard input
// with the held-back signals let in; TIOCGWINSZ for the size; and from terminfo:
// clear, cup, civis, cnorm, bel, Ss/Se (cursor shape, where described),
// smacs/rmacs/acsc (line drawing outside UTF-8) and the key strings kcuu1,
// kcud1, kcub1, kcuf1, khome, kend, kich1, kdch1, kpp, knp, kf1..kf12, kLFT5,
// kRIT5, kEND5, kHOM5. What a description lacks falls back to xterm's forms.
#include "io/terminal_posix.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>

#include "io/signals.h"

// The terminfo header defines short macro names; keep it below everything else.
#include <term.h>
#undef bell
#undef lines
#undef columns

namespace qz {
namespace {

struct termios savedModes;
bool modesSaved = false;
char emergencyBytes[64];
size_t emergencyLength = 0;

void emergencyRestore() {
  if (emergencyLength > 0) {
    [[maybe_unused]] auto n = ::write(STDOUT_FILENO, emergencyBytes, emergencyLength);
  }
  if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

std::string withoutPadding(const char* cap) {
  std::string s(cap);
  for (size_t at; (at = s.find("$<")) != std::string::npos;) {
    size_t end = s.find('>', at);
    s.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  return s;
}

// A string capability, or "" when the description has none.
std::string capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return withoutPadding(value);
}

std::vector<std::pair<std::string, std::uint8_t>> keysOfLoadedDescription() {
  static constexpr struct {
    const char* name;
    std::uint8_t scan;
  } kKeys[] = {{"kcuu1", kUp},       {"kcud1", kDown},      {"kcub1", kLeft},    {"kcuf1", kRight},    {"khome", kHome},
               {"kend", kEnd},       {"kich1", kIns},       {"kdch1", kDel},     {"kpp", kPgUp},       {"knp", kPgDn},
               {"kLFT5", kCtrlLeft}, {"kRIT5", kCtrlRight}, {"kEND5", kCtrlEnd}, {"kHOM5", kCtrlHome}, {"kf11", kF11},
               {"kf12", kF12},       {"kf1", kF1},          {"kf2", kF1 + 1},    {"kf3", kF1 + 2},     {"kf4", kF1 + 3},
               {"kf5", kF1 + 4},     {"kf6", kF1 + 5},      {"kf7", kF1 + 6},    {"kf8", kF1 + 7},     {"kf9", kF1 + 8},
               {"kf10", kF1 + 9}};
  std::vector<std::pair<std::string, std::uint8_t>> keys;
  for (const auto& k : kKeys) {
    std::string sequence = capability(k.name);
    if (sequence.size() >= 2 && sequence[0] == '\x1B') keys.emplace_back(sequence, static_cast<std::uint8_t>(k.scan));
  }
  return keys;
}

class PosixTerminal final : public Terminal {
 public:
  PosixTerminal() {
    inTty_ = isatty(STDIN_FILENO) == 1;
    outTty_ = isatty(STDOUT_FILENO) == 1;
    std::setlocale(LC_CTYPE, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    int err = 0;
    if (inTty_ || outTty_) {
      described_ = setupterm(nullptr, outTty_ ? STDOUT_FILENO : STDIN_FILENO, &err) == 0;
    }
    if (inTty_ && tcgetattr(STDIN_FILENO, &savedModes) == 0) {
      modesSaved = true;
      struct termios& raw = rawModes_;
      raw = savedModes;
      raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
      raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    }
    TermCaps c = caps();
    std::string bytes = outTty_ ? c.resetShape + c.showCursor : std::string();
    emergencyLength = std::min(bytes.size(), sizeof emergencyBytes);
    std::memcpy(emergencyBytes, bytes.data(), emergencyLength);
    signals::onFatal(emergencyRestore);
    updateSize();
  }

  ~PosixTerminal() override { restore(); }

  bool inputIsTerminal() const override { return inTty_; }
  bool outputIsTerminal() const override { return outTty_; }
  bool utf8() const override { return utf8_; }

  ReadResult read(int timeoutMs) override {
    ReadResult result;
    if (ended_) {
      result.ended = true;
      return result;
    }
    struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
    if (signals::waitFor(&fd, 1, timeoutMs) <= 0) return result;
    // A terminal that hangs up is gone: the run ends as on SIGHUP. A pipe that
    // hangs up has simply ended, which the read below reports.
    if (inTty_ && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (fd.revents & POLLIN) == 0) {
      return hangUp();
    }
    if (fd.revents == 0) return result;
    char buf[4096];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      result.bytes.assign(buf, static_cast<size_t>(n));
    } else if (inTty_ && (n == 0 || errno == EIO)) {
      return hangUp();  // a terminal in raw mode reads nothing only once it is gone
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      ended_ = result.ended = true;
    }
    return result;
  }

  void write(std::string_view bytes) override { writeAll(bytes); }
  void writeOutput(std::string_view bytes) override { writeAll(bytes); }

  bool checkResize() override {
    if (!signals::takeResize()) return false;
    updateSize();
    return true;
  }
  int rows() override { return rows_; }
  int cols() override { return cols_; }

  TermCaps caps() override {
    TermCaps c = xtermCaps(utf8_);
    if (!described_) return c;
    std::string cup = capability("cup");
    if (!cup.empty()) {
      c.moveTo = [cup](int r, int col) { return withoutPadding(tiparm(cup.c_str(), r - 1, col - 1)); };
    }
    replaceIfSet(c.clear, "clear");
    replaceIfSet(c.hideCursor, "civis");
    replaceIfSet(c.showCursor, "cnorm");
    replaceIfSet(c.bell, "bel");
    std::string ss = capability("Ss");
    if (ss.empty()) {
      c.shape = nullptr;
      c.resetShape.clear();
    } else {
      c.shape = [ss](CursorShape s) { return withoutPadding(tiparm(ss.c_str(), s == CursorShape::Underline ? 3 : 1)); };
      std::string se = capability("Se");
      c.resetShape = se.empty() ? withoutPadding(tiparm(ss.c_str(), 0)) : se;
    }
    std::string acsc = capability("acsc");
    c.acs.clear();
    for (size_t i = 0; i + 1 < acsc.size(); i += 2) c.acs[acsc[i]] = acsc[i + 1];
    c.acsOn = capability("smacs");
    c.acsOff = capability("rmacs");
    if (c.acsOn.empty()) c.acs.clear();
    return c;
  }

  void describeKeys(KeyDecoder& decoder) override {
    if (!described_) return;
    for (const auto& [sequence, scan] : keysOfLoadedDescription()) decoder.addSequence(sequence, scan);
  }

  void sleepMs(int ms) override {
    // Ends early for a signal that ends or stops the run.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || signals::termination() != 0 || signals::stopPending()) return;
      signals::waitFor(nullptr, 0, static_cast<int>(left.count()));
    }
  }

  void restore() override {
    if (modesSaved && !gone_) tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
  }

  void resume() override {
    if (modesSaved && !gone_) tcsetattr(STDIN_FILENO, TCSADRAIN, &rawModes_);
    updateSize();
  }

 private:
  static void replaceIfSet(std::string& field, const char* name) {
    std::string value = capability(name);
    if (!value.empty()) field = value;
  }

  // Waits for room before each piece, with the signals let in, so that a stuck
  // reader cannot hold the program past a signal that ends or stops it.
  void writeAll(std::string_view bytes) {
    constexpr size_t kPiece = 4096;  // a pipe takes this much whole once it polls writable
    while (!bytes.empty() && !gone_) {
      struct pollfd fd = {STDOUT_FILENO, POLLOUT, 0};
      int ready = signals::waitFor(&fd, 1, -1);
      if (ready < 0 && errno == EINTR) {
        if (signals::termination() != 0 || signals::stopPending()) return;
        continue;
      }
      if (ready < 0 || (fd.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return lost();
      ssize_t n = ::write(STDOUT_FILENO, bytes.data(), std::min(bytes.size(), kPiece));
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return lost();
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  // Output that can no longer be written: a terminal that went away ends the run.
  void lost() {
    if (outTty_) {
      gone_ = true;
      signals::terminateAs(SIGHUP);
    }
  }

  ReadResult hangUp() {
    gone_ = true;
    ended_ = true;
    signals::terminateAs(SIGHUP);
    return {};
  }

  void updateSize() {
    struct winsize ws {};
    int fd = outTty_ ? STDOUT_FILENO : STDIN_FILENO;
    if (ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows_ = ws.ws_row;
      cols_ = ws.ws_col;
    }
  }

  bool inTty_ = false;
  bool outTty_ = false;
  bool utf8_ = false;
  bool described_ = false;
  bool ended_ = false;
  bool gone_ = false;  // the terminal hung up: nothing more is sent to it
  struct termios rawModes_ {};
  int rows_ = 25;
  int cols_ = 80;
};

}  // namespace

std::vector<std::pair<std::string, std::uint8_t>> describedKeys(const char* term) {
  int err = 0;
  if (setupterm(term, -1, &err) != 0) return {};
  auto keys = keysOfLoadedDescription();
  del_curterm(cur_term);
  return keys;
}

std::unique_ptr<Terminal> openPosixTerminal() { return std::make_unique<PosixTerminal>(); }

}  // namespace qz
