// Turns the bytes a terminal sends into key texts. Pure: it is fed bytes and the
// time that passed, and never reads or looks at a clock itself.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/keys.h"

namespace qz {

class KeyDecoder {
 public:
  /// How long a lone Esc waits for the rest of a sequence, unless ESCDELAY says
  /// otherwise: enough for a key split on a slow link, short enough that Esc feels prompt.
  static constexpr int kEscapeDelayMs = 100;

  /// utf8: the terminal sends UTF-8; otherwise bytes of 0x80 and up are Latin-1.
  explicit KeyDecoder(bool utf8 = true, int escapeDelayMs = kEscapeDelayMs);

  /// Adds a whole sequence the terminal's description names (ESC included) and
  /// the key it stands for; a sequence added before keeps its key.
  void addSequence(const std::string& sequence, Key key);
  /// For tests: the same for an extended key given by its scan code.
  void addSequence(const std::string& sequence, std::uint8_t scan) { addSequence(sequence, Key::extended(scan)); }

  void feed(std::uint8_t b);
  /// Every byte of one read, as feed would take them one by one.
  void feedAll(std::string_view bytes);
  /// Reports that ms milliseconds passed without a byte.
  void elapse(int ms);
  /// Input ended: whatever is pending resolves now.
  void flush();

  /// The terminal was given back and taken again (a stop, then a resume). An
  /// Enter typed meanwhile came through the user's own modes, which turn CR into
  /// LF: the LF that follows is a key of its own, not the rest of a CR LF that
  /// ended the last reply.
  void terminalRetaken() { lastWasCr_ = false; }

  /// True while a sequence or character is incomplete.
  bool pending() const { return state_ != State::Idle; }
  /// Milliseconds of the escape delay still to wait before a pending sequence
  /// resolves by itself.
  int msLeftOfDelay() const { return escapeDelayMs_ - idleMs_; }

  /// The next decoded key, or nothing when none is ready.
  std::optional<Key> next() {
    if (taken_ == out_.size()) return std::nullopt;
    Key key = out_[taken_++];
    if (taken_ == out_.size()) discardKeys();
    return key;
  }
  /// Up to max plain characters from the front of the decoded keys.
  size_t takeText(char* out, size_t max) {
    // Locals, since the compiler must assume that writing through out changes the members.
    const Key* keys = out_.data();
    size_t next = taken_, end = out_.size(), n = 0;
    while (n < max && next < end && isPlainCharacter(keys[next])) out[n++] = keys[next++].bytes[0];
    taken_ = next;
    if (taken_ == end) discardKeys();
    return n;
  }
  bool hasKey() const { return taken_ < out_.size(); }
  void discardKeys() {
    out_.clear();
    taken_ = 0;
  }

 private:
  enum class State { Idle, Escape, Utf8 };

  void feedIdle(std::uint8_t b);
  void feedEscape(std::uint8_t b);
  void feedUtf8(std::uint8_t b);
  void startUtf8(std::uint8_t bits, int left, std::uint8_t low, std::uint8_t high);
  bool isPrefixOfDescribed(const std::string& seq) const;
  /// Ends the pending sequence: the terminal's own string if it is one, else
  /// what the grammar makes of it; atEnd, an incomplete one is an unknown key.
  void endSequence(bool atEnd);
  void emitCharacter(char32_t c);
  void emit(Key k) { out_.push_back(k); }
  void reset();

  bool utf8_;
  int escapeDelayMs_;
  State state_ = State::Idle;
  std::string seq_;  // bytes after ESC
  char32_t codePoint_ = 0;
  int utf8Left_ = 0;
  std::uint8_t nextLow_ = 0x80, nextHigh_ = 0xBF;  // the range the next byte must fall in
  int idleMs_ = 0;
  bool lastWasCr_ = false;
  std::map<std::string, Key, std::less<>> described_;  // without the ESC
  // Keys decoded and not yet taken: out_[taken_..]. Emptied whenever all are
  // taken, so it grows to one read's worth and is reused.
  std::vector<Key> out_;
  size_t taken_ = 0;
};

}  // namespace qz
