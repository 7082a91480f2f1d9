// The seam between the program and the user's terminal.
#pragma once

#include <string>
#include <string_view>

#include "io/key_decoder.h"
#include "io/renderer.h"

namespace qz {

struct ReadResult {
  std::string bytes;
  bool ended = false;  ///< the input has no more bytes, ever
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  virtual bool inputIsTerminal() const = 0;
  virtual bool outputIsTerminal() const = 0;
  /// Waits up to timeoutMs (-1: without limit) for input; a signal also ends the wait.
  virtual ReadResult read(int timeoutMs) = 0;
  /// Bytes for the terminal screen.
  virtual void write(std::string_view bytes) = 0;
  /// Bytes for standard output when it is not the terminal.
  virtual void writeOutput(std::string_view bytes) = 0;
  /// True once after the window changed size.
  virtual bool checkResize() = 0;
  virtual int rows() = 0;
  virtual int cols() = 0;
  virtual TermCaps caps() = 0;
  /// Adds the key sequences the terminal's description names.
  virtual void describeKeys(KeyDecoder& decoder) = 0;
  virtual bool utf8() const = 0;
  /// How long a lone Esc waits for the rest of a key sequence.
  virtual int escapeDelayMs() const = 0;
  /// The bytes a crash sends to hand the terminal back (async-signal-safe copy).
  virtual void setEmergencyLeave(std::string_view bytes) = 0;
  virtual void sleepMs(int ms) = 0;
  /// Terminal modes as they were at start.
  virtual void restore() = 0;
  /// After a stop: the program's modes again, and the window's size read anew.
  virtual void resume() = 0;
};

}  // namespace qz
