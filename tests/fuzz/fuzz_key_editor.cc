// Random terminal bytes, in reads as large as the terminal's (up to 4096 bytes,
// so one read can hold a paste far longer than a reply), through the key
// decoder and the prompt into the line editor, then the screen through the
// renderer. Properties: a reply never holds CR, LF or NUL nor passes 255 bytes;
// the cells after the prompt hold the reply; row 25 stays blank; the renderer
// never sends a data byte below 0x20, or 0x7F, raw.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "io/console/exits.h"
#include "io/console/key_decoder.h"
#include "io/console/key_source.h"
#include "io/console/renderer.h"
#include "io/console/screen.h"
#include "io/prompt/line_editor.h"
#include "io/prompt/prompt.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void checkReply(const qz::Screen& screen, const qz::EditState& st) {
  const std::string& r = st.reply;
  check(r.size() <= qz::LineEditor::kMaxReply);
  check(r.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
  check(st.cursor <= r.size());
  for (size_t i = 0; i < r.size(); ++i) {
    int cell = st.start + static_cast<int>(i);
    if (cell < 0) continue;  // scrolled off the top
    check(screen.row(cell / qz::Screen::kCols + 1)[static_cast<size_t>(cell % qz::Screen::kCols)] == r[i]);
  }
}

// Outside escape sequences only text, the bell for a beep, and the line end
// that hands the terminal back.
void checkRendered(const std::string& out, bool leaving) {
  for (size_t i = 0; i < out.size(); ++i) {
    auto b = static_cast<unsigned char>(out[i]);
    if (b == 0x1B) {
      check(++i < out.size());
      if (out[i] == '[') {
        while (++i < out.size() && (out[i] < 0x40 || out[i] > 0x7E)) check(out[i] >= 0x20);
        check(i < out.size());
      }
      continue;  // ESC ( 0 and other two-byte forms
    }
    check(b == 0x07 || (b >= 0x20 && b != 0x7F) || (leaving && (b == '\r' || b == '\n')));
  }
}

struct Drained {};

// The input as the terminal hands it over, read by read: each is a two-byte
// header whose top three bits say what it is and whose other 13 give n: bytes
// (n of them, at most 4096), a quiet while (n ms), or a paste (the next byte, n
// times up to 4096, which random bytes would hardly ever make).
// Every step of the edit is checked as the prompt asks for the next key.
class ReadsAsKeys final : public qz::KeySource {
 public:
  ReadsAsKeys(const std::uint8_t* data, size_t size, const qz::Screen& screen, const qz::LineEditor& editor)
      : p_(data), end_(data + size), decoder_(size % 2 == 0), screen_(screen), editor_(editor) {}

  qz::Key wait() override {
    for (;;) {
      checkStep();
      if (auto key = decoder_.next()) return *key;
      if (!read()) throw Drained{};
    }
  }
  size_t takeText(char* out, size_t max) override {
    checkStep();
    return decoder_.takeText(out, max);
  }
  void discardPending() override { decoder_.discardKeys(); }
  void pause(int) override {}
  bool interactive() const override { return true; }

 private:
  bool read() {
    if (end_ - p_ < 2) {
      if (flushed_) return false;
      decoder_.flush();
      flushed_ = true;
      return true;
    }
    unsigned header = (static_cast<unsigned>(p_[0]) << 8) | p_[1];
    p_ += 2;
    size_t n = header & 0x1FFF;
    unsigned kind = header >> 13;
    if (kind >= 6 && p_ < end_) {
      decoder_.feedAll(std::string(std::min(n, kLargestRead), static_cast<char>(*p_++)));
    } else if (kind >= 4) {
      decoder_.elapse(static_cast<int>(n));
    } else {
      n = std::min({n, kLargestRead, static_cast<size_t>(end_ - p_)});
      decoder_.feedAll({reinterpret_cast<const char*>(p_), n});
      p_ += n;
    }
    return true;
  }
  void checkStep() {
    checkReply(screen_, editor_.state());
    const qz::Cursor& c = screen_.cursor();
    check(c.row >= 1 && c.row <= qz::Screen::kRows && c.col >= 1 && c.col <= qz::Screen::kCols + 1);
  }

  static constexpr size_t kLargestRead = 4096;  // what the terminal reads at once
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  bool flushed_ = false;
  qz::KeyDecoder decoder_;
  const qz::Screen& screen_;
  const qz::LineEditor& editor_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  qz::Screen screen;
  screen.place(1 + (size % 24), 1 + (size % 80));
  qz::LineEditor editor(screen);
  ReadsAsKeys keys(data, size, screen, editor);
  for (;;) {
    try {
      std::string reply = qz::editReply(screen, keys, "? ", editor);
      check(reply == editor.state().reply);
    } catch (const qz::BreakRequested&) {
    } catch (const Drained&) {
      break;
    }
  }
  check(screen.row(qz::Screen::kRows).find_first_not_of(' ') == std::string_view::npos);
  for (bool utf8 : {true, false}) {
    // The steps back and to column 1 as escape sequences, so that any raw
    // control byte in the frame is a data byte that got through.
    qz::TermCaps caps = qz::xtermCaps(utf8);
    caps.cub1 = "\x1B[D";
    caps.cr = "\x1B[G";
    qz::Renderer renderer(caps);
    checkRendered(renderer.frame(screen, 25, 80), false);
    checkRendered(renderer.leave(screen, 25, 80), true);
  }
  return 0;
}
