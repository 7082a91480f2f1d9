// The one-line editor behind every prompt: fed keys one at a time, it keeps the
// reply and shows it on the screen model as it changes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/console/screen.h"
#include "io/keys.h"

namespace qz {

/// Everything an edit needs, in one place.
struct EditState {
  std::string reply;
  std::size_t cursor = 0;  ///< index into reply, 0..size
  bool insert = false;
  int start = 0;         ///< cell of reply[0], counted row by row from row 1, column 1
  int promptEndRow = 1;  ///< where writing the prompt left the cursor
  int promptEndCol = 1;
  int scrolls = 0;  ///< text-window scrolls since the edit began
};

class LineEditor {
 public:
  static constexpr std::size_t kMaxReply = 255;

  enum class Result { Editing, Accepted, Break };

  explicit LineEditor(Screen& screen) : screen_(screen) {}

  /// Shows every character of the reply as "*" (for a password).
  void setMasked(bool masked) { masked_ = masked; }
  /// Begins a reply at the cursor, which stands right after the prompt.
  void start();
  /// One key; a key that is refused beeps.
  Result feed(const Key& key);
  /// Plain characters, as if each were fed as a key.
  void typeText(std::string_view text);
  /// After Enter: cursor hidden, at column 1 of the row below the reply.
  void accept();
  /// After a break: "*Break*" right after the typed text.
  void breakOff();

  const EditState& state() const { return st_; }

 private:
  bool handle(const Key& key);
  bool handleExtended(std::uint8_t scan);
  bool handleOrdinary(std::uint8_t b);

  bool type(std::uint8_t b);
  bool tab();
  bool backspace();
  bool erase(std::size_t at, std::size_t count);
  bool moveTo(std::size_t index);
  bool right();
  std::size_t previousWordStart() const;
  std::size_t nextWordStart() const;

  void show(std::size_t from, std::size_t oldSize);
  void keepOnScreen();
  void placeCursor();
  void placeAfterText();

  Screen& screen_;
  EditState st_;
  bool masked_ = false;
};

}  // namespace qz
