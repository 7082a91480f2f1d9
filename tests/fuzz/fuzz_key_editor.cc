// Random terminal bytes through the key decoder into the line editor, then the
// screen through the renderer. Properties: a reply never holds CR, LF or NUL
// nor passes 255 bytes; the cells after the prompt hold the reply; row 25 stays
// blank; the renderer never sends a data byte below 0x20, or 0x7F, raw.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "io/console/key_decoder.h"
#include "io/console/renderer.h"
#include "io/console/screen.h"
#include "io/prompt/line_editor.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  qz::Screen screen;
  screen.place(1 + (size % 24), 1 + (size % 80));
  qz::KeyDecoder decoder(size % 2 == 0);
  qz::LineEditor editor(screen);
  editor.start();
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xF8 && i + 1 < size) {  // a pause between bytes
      decoder.elapse(data[++i]);
      continue;
    }
    decoder.feed(data[i]);
    // Runs of plain characters go in at once, as the prompt takes them.
    char run[256];
    if (size_t n = decoder.takeText(run, 1 + data[i] % sizeof run)) {
      editor.typeText({run, n});
      checkReply(screen, editor.state());
    }
    while (auto key = decoder.next()) {
      auto result = editor.feed(*key);
      if (result == qz::LineEditor::Result::Editing) checkReply(screen, editor.state());
      if (result == qz::LineEditor::Result::Accepted) editor.accept();
      if (result == qz::LineEditor::Result::Break) editor.breakOff();
      if (result != qz::LineEditor::Result::Editing) editor.start();
      const qz::Cursor& c = screen.cursor();
      check(c.row >= 1 && c.row <= qz::Screen::kRows && c.col >= 1 && c.col <= qz::Screen::kCols + 1);
    }
  }
  check(screen.row(qz::Screen::kRows).find_first_not_of(' ') == std::string_view::npos);
  for (bool utf8 : {true, false}) {
    qz::Renderer renderer(qz::xtermCaps(utf8));
    checkRendered(renderer.frame(screen, 25, 80), false);
    checkRendered(renderer.leave(screen, 25, 80), true);
  }
  return 0;
}
