// Where keys come from: the terminal in the program, a script in tests.
#pragma once

#include "io/console/keys.h"

namespace qz {

class KeySource {
 public:
  virtual ~KeySource() = default;
  /// The next key, sleeping until one arrives. Shows the screen first.
  virtual Key wait() = 0;
  /// Drops every key typed so far.
  virtual void discardPending() = 0;
  /// Shows the screen and sleeps for a while.
  virtual void pause(int ms) = 0;
  /// True when both keyboard and screen are the user's terminal.
  virtual bool interactive() const = 0;
};

}  // namespace qz
