// Where keys come from: the terminal in the program, a script in tests.
#pragma once

#include <cstddef>

#include "io/keys.h"

namespace qz {

class KeySource {
 public:
  virtual ~KeySource() = default;
  /// The next key, sleeping until one arrives. Shows the screen first.
  virtual Key wait() = 0;
  /// Up to max plain characters that are ready (see isPlainCharacter), taken as
  /// a run so a fast typist or a pipe costs one step, not one per key; 0 when the
  /// next key is anything else or none is ready.
  virtual size_t takeText(char* out, size_t max) {
    (void)out, (void)max;
    return 0;
  }
  /// Drops every key typed so far.
  virtual void discardPending() = 0;
  /// Shows the screen and sleeps for a while.
  virtual void pause(int ms) = 0;
  /// True when both keyboard and screen are the user's terminal.
  virtual bool interactive() const = 0;
};

}  // namespace qz
