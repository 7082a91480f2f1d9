#include "io/key_decoder.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "io/cp437.h"

namespace qz {
namespace {

struct Form {
  std::string_view seq;  // without ESC and without a modifier
  std::uint8_t scan;
};

// The forms xterm, VT100/VT220, rxvt and the Linux console send for the keys
// the line editor knows.
constexpr std::array kForms = {
    Form{"[A", kUp},        Form{"[B", kDown},      Form{"[C", kRight},     Form{"[D", kLeft},
    Form{"OA", kUp},        Form{"OB", kDown},      Form{"OC", kRight},     Form{"OD", kLeft},
    Form{"[H", kHome},      Form{"[F", kEnd},       Form{"OH", kHome},      Form{"OF", kEnd},
    Form{"[1~", kHome},     Form{"[7~", kHome},     Form{"[4~", kEnd},      Form{"[8~", kEnd},
    Form{"[2~", kIns},      Form{"[3~", kDel},      Form{"[5~", kPgUp},     Form{"[6~", kPgDn},
    Form{"OP", kF1},        Form{"OQ", kF1 + 1},    Form{"OR", kF1 + 2},    Form{"OS", kF1 + 3},
    Form{"[11~", kF1},      Form{"[12~", kF1 + 1},  Form{"[13~", kF1 + 2},  Form{"[14~", kF1 + 3},
    Form{"[15~", kF1 + 4},  Form{"[17~", kF1 + 5},  Form{"[18~", kF1 + 6},  Form{"[19~", kF1 + 7},
    Form{"[20~", kF1 + 8},  Form{"[21~", kF1 + 9},  Form{"[23~", kF11},     Form{"[24~", kF12},
    Form{"[[A", kF1},       Form{"[[B", kF1 + 1},   Form{"[[C", kF1 + 2},   Form{"[[D", kF1 + 3},
    Form{"[[E", kF1 + 4},   Form{"Od", kCtrlLeft},  Form{"Oc", kCtrlRight}, Form{"[8^", kCtrlEnd},
    Form{"[7^", kCtrlHome}, Form{"[5^", kCtrlPgUp}, Form{"[6^", kCtrlPgDn}, Form{"[E", 0x4C},
    Form{"OE", 0x4C},  // keypad 5
};

std::uint8_t baseScan(std::string_view form) {
  for (const auto& f : kForms) {
    if (f.seq == form) return f.scan;
  }
  return 0;
}

// Ctrl with a key has its own scan code on a PC; keys without one are refused.
std::uint8_t withCtrl(std::uint8_t scan) {
  switch (scan) {
    case kLeft: return kCtrlLeft;
    case kRight: return kCtrlRight;
    case kEnd: return kCtrlEnd;
    case kHome: return kCtrlHome;
    case kPgUp: return kCtrlPgUp;
    case kPgDn: return kCtrlPgDn;
    default: return 0;
  }
}

// Splits "[1;5D" into the plain form "[D" and modifier 5 (1 when absent).
std::pair<std::string, int> splitModifier(const std::string& seq) {
  char intro = seq[0];
  char final = seq.back();
  std::string params = seq.substr(1, seq.size() - 2);
  int modifier = 1;
  if (auto semi = params.find(';'); semi != std::string::npos) {
    modifier = std::atoi(params.c_str() + semi + 1);
    params.erase(semi);
    if (params == "1" && final != '~') params.clear();
  } else if (intro == 'O' && params.size() == 1 && params[0] >= '2' && params[0] <= '8') {
    modifier = params[0] - '0';  // ESC O 5 D
    params.clear();
  }
  return {std::string(1, intro) + params + final, modifier};
}

}  // namespace

std::uint8_t lookUpSequence(const std::string& seq) {
  if (seq.size() < 2) return 0;
  if (auto scan = baseScan(seq)) return scan;
  auto [form, modifier] = splitModifier(seq);
  std::uint8_t scan = baseScan(form);
  if (scan == 0 || modifier < 1) return 0;
  int bits = modifier - 1;  // 1 shift, 2 alt, 4 ctrl
  if (bits & 2) return 0;
  if (bits & 4) return withCtrl(scan);
  return scan;
}

KeyDecoder::KeyDecoder(bool utf8) : utf8_(utf8) {}

void KeyDecoder::addSequence(const std::string& sequence, std::uint8_t scan) {
  if (sequence.size() >= 2 && sequence[0] == '\x1B') exact_[sequence.substr(1)] = scan;
}

void KeyDecoder::reset() {
  state_ = State::Idle;
  seq_.clear();
  idleMs_ = 0;
}

void KeyDecoder::feed(std::uint8_t b) {
  idleMs_ = 0;
  switch (state_) {
    case State::Idle: feedIdle(b); break;
    case State::Esc: feedEsc(b); break;
    case State::Csi:
    case State::Ss3:
    case State::LinuxFn: feedSequence(b); break;
    case State::Utf8: feedUtf8(b); break;
  }
}

void KeyDecoder::feedIdle(std::uint8_t b) {
  bool afterCr = lastWasCr_;
  lastWasCr_ = false;
  if (b == kEsc) {
    state_ = State::Esc;
  } else if (b == 0x7F || b == kBackspace) {
    emit(Key::ordinary(kBackspace));
  } else if (b == '\r') {
    lastWasCr_ = true;
    emit(Key::ordinary(kEnter));
  } else if (b == '\n') {
    if (!afterCr) emit(Key::ordinary(kEnter));  // CR LF is one Enter
  } else if (b == 0x00) {
    emit(Key::refused());  // Ctrl-Space or Ctrl-@: an extended key on a PC, no character
  } else if (b < 0x80) {
    emit(Key::ordinary(b));
  } else if (!utf8_) {
    emitCharacter(b);  // Latin-1
  } else if (b >= 0xC2 && b <= 0xDF) {
    startUtf8(b & 0x1F, 1, 0x80, 0xBF);
  } else if (b >= 0xE0 && b <= 0xEF) {
    // E0 needs A0 and up (shorter forms are overlong); ED stops before the surrogates.
    startUtf8(b & 0x0F, 2, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF);
  } else if (b >= 0xF0 && b <= 0xF4) {
    // F0 needs 90 and up; F4 stops at U+10FFFF.
    startUtf8(b & 0x07, 3, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF);
  } else {
    emit(Key::refused());  // C0, C1 (overlong), F5 and up, or a stray continuation byte
  }
}

void KeyDecoder::startUtf8(std::uint8_t bits, int left, std::uint8_t low, std::uint8_t high) {
  codePoint_ = bits;
  utf8Left_ = left;
  nextLow_ = low;
  nextHigh_ = high;
  state_ = State::Utf8;
}

void KeyDecoder::feedUtf8(std::uint8_t b) {
  if (b < nextLow_ || b > nextHigh_) {
    emit(Key::refused());
    reset();
    feedIdle(b);
    return;
  }
  nextLow_ = 0x80, nextHigh_ = 0xBF;
  codePoint_ = (codePoint_ << 6) | (b & 0x3F);
  if (--utf8Left_ == 0) {
    reset();
    emitCharacter(codePoint_);
  }
}

void KeyDecoder::emitCharacter(char32_t c) {
  // The glyphs of CR, LF and NUL (♪ ◙ and the blank) would end or split a
  // command-file line: no reply may hold those bytes.
  if (auto byte = cp437::fromUnicode(c); byte && *byte != '\r' && *byte != '\n' && *byte != 0) {
    emit(Key::ordinary(*byte));
  } else {
    emit(Key::refused());
  }
}

void KeyDecoder::feedEsc(std::uint8_t b) {
  if (b == '[') {
    state_ = State::Csi, seq_.assign(1, '[');
  } else if (b == 'O') {
    state_ = State::Ss3, seq_.assign(1, 'O');
  } else if (b == kEsc) {
    emit(Key::ordinary(kEsc));  // the first Esc stood alone; the second may start a sequence
  } else if (auto scan = altScanCode(static_cast<char>(b)); scan != 0 && b < 0x80) {
    reset();
    emit(Key::extended(scan));
  } else {
    reset();
    emit(Key::extended(kUnknownKey));
  }
}

void KeyDecoder::feedSequence(std::uint8_t b) {
  constexpr size_t kLongest = 32;
  if (state_ == State::Csi && seq_ == "[" && b == '[') {
    seq_ += '[';
    state_ = State::LinuxFn;  // ESC [ [ A: one more byte ends it
    return;
  }
  if (state_ == State::LinuxFn) {
    seq_ += static_cast<char>(b);
    finishSequence();
    return;
  }
  if (b >= 0x40 && b <= 0x7E) {
    seq_ += static_cast<char>(b);
    finishSequence();
  } else if (b >= 0x20 && b <= 0x3F && seq_.size() < kLongest) {
    seq_ += static_cast<char>(b);
  } else {
    // Not part of any sequence: drop what came so far, then read the byte afresh.
    abandonSequence();
    feedIdle(b);
  }
}

void KeyDecoder::finishSequence() {
  std::uint8_t scan = 0;
  if (auto it = exact_.find(seq_); it != exact_.end()) {
    scan = it->second;
  } else {
    scan = lookUpSequence(seq_);
  }
  reset();
  emit(Key::extended(scan != 0 ? scan : kUnknownKey));
}

void KeyDecoder::abandonSequence() {
  reset();
  emit(Key::extended(kUnknownKey));
}

void KeyDecoder::elapse(int ms) {
  if (state_ == State::Idle) return;
  idleMs_ += ms;
  if (idleMs_ >= kEscapeTimeoutMs) flush();
}

void KeyDecoder::flush() {
  switch (state_) {
    case State::Idle: return;
    case State::Esc:
      reset();
      emit(Key::ordinary(kEsc));
      return;
    case State::Utf8:
      reset();
      emit(Key::refused());
      return;
    default: abandonSequence(); return;
  }
}

std::optional<Key> KeyDecoder::next() {
  if (out_.empty()) return std::nullopt;
  Key k = std::move(out_.front());
  out_.pop_front();
  return k;
}

}  // namespace qz
