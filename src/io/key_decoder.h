// Turns the bytes a terminal sends into key texts. Pure: it is fed bytes and the
// time that passed, and never reads or looks at a clock itself.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "io/keys.h"

namespace qz {

class KeyDecoder {
 public:
  /// How long a lone Esc waits for the rest of a sequence.
  static constexpr int kEscapeTimeoutMs = 50;

  /// utf8: the terminal sends UTF-8; otherwise bytes of 0x80 and up are Latin-1.
  explicit KeyDecoder(bool utf8 = true);

  /// Adds a whole sequence the terminal's description names (ESC included).
  void addSequence(const std::string& sequence, std::uint8_t scan);

  void feed(std::uint8_t b);
  /// Reports that ms milliseconds passed without a byte.
  void elapse(int ms);
  /// Input ended: whatever is pending resolves now.
  void flush();

  /// True while a sequence or character is incomplete.
  bool pending() const { return state_ != State::Idle; }
  /// Milliseconds still to wait before a pending sequence resolves by itself.
  int msUntilTimeout() const { return kEscapeTimeoutMs - idleMs_; }

  std::optional<Key> next();
  bool hasKey() const { return !out_.empty(); }
  void discardKeys() { out_.clear(); }

 private:
  enum class State { Idle, Esc, Csi, Ss3, LinuxFn, Utf8 };

  void feedIdle(std::uint8_t b);
  void feedEsc(std::uint8_t b);
  void feedSequence(std::uint8_t b);
  void feedUtf8(std::uint8_t b);
  void startUtf8(std::uint8_t bits, int left, std::uint8_t low, std::uint8_t high);
  void finishSequence();
  void abandonSequence();
  void emitCharacter(char32_t c);
  void emit(Key k) { out_.push_back(std::move(k)); }
  void reset();

  bool utf8_;
  State state_ = State::Idle;
  std::string seq_;
  char32_t codePoint_ = 0;
  int utf8Left_ = 0;
  std::uint8_t nextLow_ = 0x80, nextHigh_ = 0xBF;  // the range the next byte must fall in
  int idleMs_ = 0;
  bool lastWasCr_ = false;
  std::map<std::string, std::uint8_t> exact_;
  std::deque<Key> out_;
};

/// The key a sequence names once its modifier is taken out, e.g. "[1;5D" → Ctrl-Left.
/// seq is the sequence without its leading ESC. 0 when no table knows it.
std::uint8_t lookUpSequence(const std::string& seq);

}  // namespace qz
