// Random terminal bytes through the key decoder into the line editor: nothing
// crashes and a reply never passes 255 bytes.
#include <cstdint>
#include <cstdlib>

#include "io/key_decoder.h"
#include "io/line_editor.h"
#include "io/screen.h"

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
    while (auto key = decoder.next()) {
      auto result = editor.feed(*key);
      if (result == qz::LineEditor::Result::Accepted) editor.accept();
      if (result == qz::LineEditor::Result::Break) editor.breakOff();
      if (result != qz::LineEditor::Result::Editing) editor.start();
      if (editor.state().reply.size() > qz::LineEditor::kMaxReply) std::abort();
      if (editor.state().cursor > editor.state().reply.size()) std::abort();
      const qz::Cursor& c = screen.cursor();
      if (c.row < 1 || c.row > qz::Screen::kRows || c.col < 1 || c.col > qz::Screen::kCols + 1) std::abort();
    }
  }
  return 0;
}
