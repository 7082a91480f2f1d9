// Turns the bytes a terminal sends into key texts. Pure: it is fed bytes and the
// time that passed, and never reads or looks at a clock itself.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "io/console/keys.h"

namespace qz {

class KeyDecoder {
 public:
  /// How long a lone Esc waits for the rest of a sequence, unless told otherwise:
  /// enough for a key split on a slow link, short enough that Esc feels prompt.
  static constexpr int kEscapeTimeoutMs = 100;

  /// utf8: the terminal sends UTF-8; otherwise bytes of 0x80 and up are Latin-1.
  explicit KeyDecoder(bool utf8 = true, int escapeTimeoutMs = kEscapeTimeoutMs);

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
  int msUntilTimeout() const { return escapeTimeoutMs_ - idleMs_; }

  std::optional<Key> next();
  bool hasKey() const { return !out_.empty(); }
  void discardKeys() { out_.clear(); }

 private:
  enum class State { Idle, Escape, Utf8 };

  void feedIdle(std::uint8_t b);
  void feedEscape(std::uint8_t b);
  void feedUtf8(std::uint8_t b);
  void startUtf8(std::uint8_t bits, int left, std::uint8_t low, std::uint8_t high);
  bool isPrefixOfDescribed(const std::string& seq) const;
  void emitCharacter(char32_t c);
  void emit(Key k) { out_.push_back(std::move(k)); }
  void reset();

  bool utf8_;
  int escapeTimeoutMs_;
  State state_ = State::Idle;
  std::string seq_;  // bytes after ESC
  char32_t codePoint_ = 0;
  int utf8Left_ = 0;
  std::uint8_t nextLow_ = 0x80, nextHigh_ = 0xBF;  // the range the next byte must fall in
  int idleMs_ = 0;
  bool lastWasCr_ = false;
  std::map<std::string, std::uint8_t, std::less<>> described_;  // without the ESC
  std::deque<Key> out_;
};

}  // namespace qz
