// The one file that talks to the terminal driver and its description.
//
// Relies on: termios raw mode on standard input (no echo, no canonical lines,
// no signals from keys, so Ctrl-C arrives as 0x03); ppoll(2) on standard input
// with the held-back signals let in; TIOCGWINSZ for the size; and from terminfo:
// clear, cup, civis, cnorm, bel, Ss/Se (cursor shape, where described),
// enacs/smacs/rmacs/acsc (line drawing where the locale lacks a glyph) and the
// key strings (arrows, Home, End, Ins, Del, PgUp, PgDn and function keys,
// plain, shifted and with Ctrl or Alt). What a description lacks falls back to
// xterm's forms; the Linux console's cursor shapes are its own.
#include "io/console/terminal_posix.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>

#include "io/cp437.h"
#include "io/process/crash_exit.h"
#include "io/process/signals.h"

// The terminfo header defines short macro names; keep it below everything else.
#include <term.h>
#undef bell
#undef lines
#undef columns

namespace qz {
namespace {

struct termios savedModes;
bool modesSaved = false;
void emergencyRestore() {
  crash::writeExitBytes();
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
  } kKeys[] = {
      {"kcuu1", kUp},
      {"kcud1", kDown},
      {"kcub1", kLeft},
      {"kcuf1", kRight},
      {"khome", kHome},
      {"kend", kEnd},
      {"kich1", kIns},
      {"kdch1", kDel},
      {"kpp", kPgUp},
      {"knp", kPgDn},
      // Shifted forms: on a PC, Shift with these keys gives the plain key.
      {"kLFT", kLeft},
      {"kRIT", kRight},
      {"kHOM", kHome},
      {"kEND", kEnd},
      {"kIC", kIns},
      {"kDC", kDel},
      {"kPRV", kPgUp},
      {"kNXT", kPgDn},
      {"kLFT5", kCtrlLeft},
      {"kRIT5", kCtrlRight},
      {"kEND5", kCtrlEnd},
      {"kHOM5", kCtrlHome},
      {"kUP5", kCtrlUp},
      {"kDN5", kCtrlDown},
      {"kPRV5", kCtrlPgUp},
      {"kNXT5", kCtrlPgDn},
      {"kIC5", kCtrlIns},
      {"kDC5", kCtrlDel},
  };
  std::vector<std::pair<std::string, std::uint8_t>> keys;
  auto add = [&](const char* name, int scan) {
    std::string sequence = capability(name);
    if (sequence.size() >= 2 && sequence[0] == '\x1B') keys.emplace_back(sequence, static_cast<std::uint8_t>(scan));
  };
  for (const auto& k : kKeys) add(k.name, k.scan);
  // kf13 and up mean different keys on different terminals (xterm's Shift-F1 is
  // rxvt's Shift-F3); the grammar reads their modifiers instead.
  for (int n = 0; n < 12; ++n) add(("kf" + std::to_string(n + 1)).c_str(), n < 10 ? kF1 + n : kF11 + n - 10);
  return keys;
}

// Each glyph as the locale spells it, where it can. A single-byte set's bytes
// 0x80..0x9F are control codes to many terminals, so they are never used.
std::shared_ptr<const GlyphTable> glyphsOfLocale(bool utf8) {
  if (utf8) return utf8Glyphs();
  auto table = std::make_shared<GlyphTable>(*asciiGlyphs());
  GlyphTable& g = *table;
  for (int b = 0x80; b < 0xFF; ++b) {
    char buf[MB_LEN_MAX];
    std::mbstate_t st{};
    size_t n = std::wcrtomb(buf, static_cast<wchar_t>(cp437::toUnicode(static_cast<std::uint8_t>(b))), &st);
    if (n == static_cast<size_t>(-1) || n == 0) continue;
    bool safe = true;
    for (size_t i = 0; i < n; ++i) {
      auto c = static_cast<unsigned char>(buf[i]);
      if (c < 0x20 || c == 0x7F || (n == 1 && c >= 0x80 && c < 0xA0)) safe = false;
    }
    if (safe) g[b].assign(buf, n);
  }
  return table;
}

// The Linux console shapes its cursor with ESC [ ? n c: 2 underline, 4 lower half.
bool isLinuxConsole(const char* term) { return term != nullptr && std::strncmp(term, "linux", 5) == 0; }

TermCaps capsOfLoadedDescription(bool utf8, const char* term) {
  TermCaps c = xtermCaps(utf8);
  c.glyphs = glyphsOfLocale(utf8);
  std::string cup = capability("cup");
  if (!cup.empty()) {
    c.moveTo = [cup](int r, int col) { return withoutPadding(tiparm(cup.c_str(), r - 1, col - 1)); };
  }
  auto replaceIfSet = [](std::string& field, const char* name) {
    std::string value = capability(name);
    if (!value.empty()) field = value;
  };
  // A described terminal gets only its own strings: xterm's would be noise to it.
  c.hideCursor = capability("civis");
  c.showCursor = capability("cnorm");
  replaceIfSet(c.bell, "bel");
  c.clear = capability("clear");
  if (c.clear.empty()) {
    std::string home = c.moveTo(1, 1), toEnd = capability("ed");
    if (toEnd.empty()) {
      for (int r = 1; r <= Screen::kRows; ++r) toEnd += c.moveTo(r, 1) + std::string(Screen::kCols - 1, ' ');
    }
    c.clear = home + toEnd + home;
  }
  std::string ss = capability("Ss");
  if (isLinuxConsole(term)) {
    c.shape = [](CursorShape s) { return s == CursorShape::Underline ? "\x1B[?2c" : "\x1B[?4c"; };
    c.resetShape = "\x1B[?0c";
  } else if (!ss.empty()) {
    c.shape = [ss](CursorShape s) { return withoutPadding(tiparm(ss.c_str(), s == CursorShape::Underline ? 3 : 1)); };
    // Ss with 0 is the user's own shape; Se is often a fixed one.
    c.resetShape = withoutPadding(tiparm(ss.c_str(), 0));
  } else {
    c.shape = nullptr;
    c.resetShape = capability("Se");
  }
  std::string acsc = capability("acsc");
  c.acs.clear();
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) c.acs[acsc[i]] = acsc[i + 1];
  c.acsOn = capability("smacs");
  c.acsOff = capability("rmacs");
  c.enableAcs = capability("enacs");
  if (c.acsOn.empty()) c.acs.clear();
  return c;
}

int escapeDelayFromEnvironment() {
  const char* value = std::getenv("ESCDELAY");
  if (value == nullptr || *value == '\0') return KeyDecoder::kEscapeTimeoutMs;
  char* end = nullptr;
  long ms = std::strtol(value, &end, 10);
  if (*end != '\0' || ms < 1 || ms > 10000) return KeyDecoder::kEscapeTimeoutMs;
  return static_cast<int>(ms);
}

// The description of this process's own terminal, read once: the refusal check
// at start and the terminal itself share it.
enum class Description { NotRead, Loaded, Missing };
Description ownDescription = Description::NotRead;

bool loadOwnDescription(int fd) {
  if (ownDescription == Description::NotRead) {
    int err = 0;
    ownDescription = setupterm(nullptr, fd, &err) == 0 ? Description::Loaded : Description::Missing;
  }
  return ownDescription == Description::Loaded;
}

class PosixTerminal final : public Terminal {
 public:
  PosixTerminal() {
    inTty_ = isatty(STDIN_FILENO) == 1;
    outTty_ = isatty(STDOUT_FILENO) == 1;
    std::setlocale(LC_CTYPE, "");
    bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (inTty_ || outTty_) described_ = loadOwnDescription(outTty_ ? STDOUT_FILENO : STDIN_FILENO);
    if (inTty_ && tcgetattr(STDIN_FILENO, &savedModes) == 0) {
      modesSaved = true;
      struct termios& raw = rawModes_;
      raw = savedModes;
      // Input: no flow control (Ctrl-S and Ctrl-Q are keys), CR stays CR (Enter is
      // told from Ctrl-J by the byte), all eight bits, and a break is no signal.
      raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
      // Local: no line editing by the driver, no echo (the program draws every
      // character), no signals from Ctrl-C, Ctrl-Z or Ctrl-\ (they are keys), and
      // no Ctrl-V quoting.
      raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
      // A read returns as soon as one byte is there; waiting is done in ppoll.
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    }
    setup_.inputIsTerminal = inTty_;
    setup_.outputIsTerminal = outTty_;
    setup_.utf8 = utf8;
    setup_.caps = described_ ? capsOfLoadedDescription(utf8, std::getenv("TERM")) : xtermCaps(utf8);
    if (described_) setup_.keys = keysOfLoadedDescription();
    setup_.escapeDelayMs = escapeDelayFromEnvironment();
    if (outTty_) crash::setExitBytes(setup_.caps.resetShape + setup_.caps.showCursor);
    signals::onFatal(emergencyRestore);
    updateSize();
  }

  ~PosixTerminal() override { restore(); }

  /// What the terminal told about itself, handed over once.
  TerminalSetup takeSetup() { return std::move(setup_); }

  ReadResult read(int timeoutMs) override {
    ReadResult result;
    if (stopSignal_ != 0) return stopAndResume();
    if (!ended_) {
      struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
      // A signal that came while the program was busy (SIGTTOU from a
      // background start, say) is answered now, not after the next key.
      if (signals::anyPending()) timeoutMs = 0;
      auto start = std::chrono::steady_clock::now();
      int ready = signals::waitFor(&fd, 1, timeoutMs);
      // Rounded up, so that waits that each took a little still add up.
      auto waited = std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      result.waitedMs = static_cast<int>(waited.count());
      if (ready > 0) readInput(fd.revents, result);
    } else {
      result.ended = true;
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

  TerminalSize size() override { return size_; }

  void restore() override {
    if (modesSaved && !gone_) tcsetattr(STDIN_FILENO, TCSADRAIN, &savedModes);
  }

 private:
  void readInput(short revents, ReadResult& result) {
    // A terminal that hangs up is gone: the run ends as on SIGHUP. A pipe that
    // hangs up has simply ended, which the read below reports.
    if (inTty_ && (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (revents & POLLIN) == 0) return hangUp();
    if (revents == 0) return;
    char buf[4096];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      result.bytes.assign(buf, static_cast<size_t>(n));
    } else if (inTty_ && (n == 0 || errno == EIO)) {
      hangUp();  // a terminal in raw mode reads nothing only once it is gone
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      ended_ = result.ended = true;
    }
  }

  // The screen was given back before this read: stop, and take the terminal
  // again once continued.
  ReadResult stopAndResume() {
    signals::stopBy(stopSignal_);
    stopSignal_ = 0;
    // Giving the screen back from the background raised SIGTTOU again; that
    // stop has been served by this one.
    signals::takeStop();
    if (modesSaved && !gone_) tcsetattr(STDIN_FILENO, TCSADRAIN, &rawModes_);
    updateSize();
    ReadResult result;
    result.resumed = true;
    return result;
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
  bool outTty_ = false;
  bool described_ = false;
  bool ended_ = false;
  bool gone_ = false;   // the terminal hung up: nothing more is sent to it
  int stopSignal_ = 0;  // a stop signal waiting for the screen to be given back
  struct termios rawModes_ {};
  TerminalSize size_;
  TerminalSetup setup_;
};

}  // namespace

namespace {

// What read gives from the description of term, loaded for the call alone;
// missing when the description is not installed.
template <class Read, class Result>
Result fromDescription(const char* term, Read&& read, Result missing) {
  int err = 0;
  if (setupterm(term, -1, &err) != 0) return missing;
  Result result = read();
  del_curterm(cur_term);
  return result;
}

}  // namespace

std::vector<std::pair<std::string, std::uint8_t>> describedKeys(const char* term) {
  return fromDescription(term, keysOfLoadedDescription, std::vector<std::pair<std::string, std::uint8_t>>{});
}

std::optional<TermCaps> describedCaps(const char* term, bool utf8) {
  return fromDescription(
      term, [&] { return std::optional<TermCaps>(capsOfLoadedDescription(utf8, term)); }, std::optional<TermCaps>{});
}

bool describesCursorAddressing(const char* term) {
  return fromDescription(
      term, [] { return !capability("cup").empty(); }, false);
}

std::string terminalRefusal(const char* program) {
  if (isatty(STDOUT_FILENO) != 1) return {};  // nothing is drawn
  const char* term = std::getenv("TERM");
  // An unknown type gets ANSI sequences; a known one must be able to move the cursor.
  if (!loadOwnDescription(STDOUT_FILENO) || !capability("cup").empty()) return {};
  return std::string(program) + ": the terminal type \"" + (term != nullptr ? term : "") +
         "\" cannot move the cursor (its description has no cup); use a terminal that can, such as xterm";
}

OpenTerminal openPosixTerminal() {
  auto terminal = std::make_unique<PosixTerminal>();
  TerminalSetup setup = terminal->takeSetup();
  return {std::move(terminal), std::move(setup)};
}

}  // namespace qz
