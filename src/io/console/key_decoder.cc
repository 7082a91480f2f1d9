#include "io/console/key_decoder.h"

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
    Form{"[A", kUp},
    Form{"[B", kDown},
    Form{"[C", kRight},
    Form{"[D", kLeft},
    Form{"OA", kUp},
    Form{"OB", kDown},
    Form{"OC", kRight},
    Form{"OD", kLeft},
    Form{"[H", kHome},
    Form{"[F", kEnd},
    Form{"OH", kHome},
    Form{"OF", kEnd},
    Form{"[1~", kHome},
    Form{"[7~", kHome},
    Form{"[4~", kEnd},
    Form{"[8~", kEnd},
    Form{"[2~", kIns},
    Form{"[3~", kDel},
    Form{"[5~", kPgUp},
    Form{"[6~", kPgDn},
    Form{"OP", kF1},
    Form{"OQ", kF1 + 1},
    Form{"OR", kF1 + 2},
    Form{"OS", kF1 + 3},
    Form{"[P", kF1},
    Form{"[Q", kF1 + 1},
    Form{"[R", kF1 + 2},
    Form{"[S", kF1 + 3},
    Form{"[11~", kF1},
    Form{"[12~", kF1 + 1},
    Form{"[13~", kF1 + 2},
    Form{"[14~", kF1 + 3},
    Form{"[15~", kF1 + 4},
    Form{"[17~", kF1 + 5},
    Form{"[18~", kF1 + 6},
    Form{"[19~", kF1 + 7},
    Form{"[20~", kF1 + 8},
    Form{"[21~", kF1 + 9},
    Form{"[23~", kF11},
    Form{"[24~", kF12},
    Form{"[[A", kF1},
    Form{"[[B", kF1 + 1},
    Form{"[[C", kF1 + 2},
    Form{"[[D", kF1 + 3},
    Form{"[[E", kF1 + 4},
    Form{"Od", kCtrlLeft},
    Form{"Oc", kCtrlRight},
    Form{"Oa", kCtrlUp},
    Form{"Ob", kCtrlDown},
    Form{"[a", kUp},
    Form{"[b", kDown},
    Form{"[c", kRight},
    Form{"[d", kLeft},
    Form{"[E", 0x4C},
    Form{"OE", 0x4C},  // keypad 5
    // F13..F20 of the VT220 and the Linux console: Shift-F1..F8 as terminfo names them.
    Form{"[25~", kShiftF1},
    Form{"[26~", kShiftF1 + 1},
    Form{"[28~", kShiftF1 + 2},
    Form{"[29~", kShiftF1 + 3},
    Form{"[31~", kShiftF1 + 4},
    Form{"[32~", kShiftF1 + 5},
    Form{"[33~", kShiftF1 + 6},
    Form{"[34~", kShiftF1 + 7},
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
    case kUp: return kCtrlUp;
    case kDown: return kCtrlDown;
    case kEnd: return kCtrlEnd;
    case kHome: return kCtrlHome;
    case kPgUp: return kCtrlPgUp;
    case kPgDn: return kCtrlPgDn;
    case kIns: return kCtrlIns;
    case kDel: return kCtrlDel;
    default: return 0;
  }
}

// F1..F12 with Shift, Ctrl or Alt (bits 1, 4, 2): Alt wins over Ctrl, Ctrl over Shift.
std::uint8_t functionWith(std::uint8_t scan, int bits) {
  bool high = scan >= kF11;  // F11, F12 sit apart from F1..F10
  int n = high ? scan - kF11 : scan - kF1;
  int base = (bits & 2)   ? (high ? kAltF11 : kAltF1)
             : (bits & 4) ? (high ? kCtrlF11 : kCtrlF1)
             : (bits & 1) ? (high ? kShiftF11 : kShiftF1)
                          : scan - n;
  return static_cast<std::uint8_t>(base + n);
}

// Splits "[1;5D" into the plain form "[D" and modifier 5 (1 when absent).
// rxvt marks Shift, Ctrl and both with the final byte: "[11$", "[11^", "[11@".
std::pair<std::string, int> splitModifier(std::string_view seq) {
  char intro = seq[0];
  char final = seq.back();
  std::string params(seq.substr(1, seq.size() - 2));
  int modifier = 1;
  if (intro == '[' && !params.empty() && (final == '$' || final == '^' || final == '@')) {
    modifier = final == '$' ? 2 : final == '^' ? 5 : 6;
    final = '~';
  }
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

// The key a sequence names once its modifier is taken out; 0 when none.
std::uint8_t lookUpSequence(std::string_view seq) {
  if (seq.size() < 2) return 0;
  if (auto scan = baseScan(seq)) return scan;
  auto [form, modifier] = splitModifier(seq);
  std::uint8_t scan = baseScan(form);
  if (scan == 0 || modifier < 1) return 0;
  int bits = modifier - 1;  // 1 shift, 2 alt, 4 ctrl, 8 meta
  if (isFunctionKey(scan)) return functionWith(scan, bits | ((bits & 8) >> 2));
  if (bits & 10) return 0;  // Alt with a cursor key: nothing the editor knows
  if (bits & 4) return withCtrl(scan);
  return scan;
}

// The keypad in application mode (VT100, VT220, xterm, tmux): Enter, / * - +,
// the point and the digits, which are those characters on a PC whatever
// NumLock says. The keypad's navigation keys send the cursor keys' forms.
char keypadCharacter(std::string_view seq) {
  if (seq.size() != 2 || seq[0] != 'O') return 0;
  char last = seq[1];
  if (last >= 'p' && last <= 'y') return static_cast<char>('0' + (last - 'p'));
  switch (last) {
    case 'M': return static_cast<char>(kEnter);
    case 'o': return '/';
    case 'j': return '*';
    case 'm': return '-';
    case 'k': return '+';
    case 'n': return '.';
    default: return 0;
  }
}

enum class Parse { Incomplete, Complete, Broken };

struct Parsed {
  Parse status;
  std::uint8_t scan = 0;  // Complete: the key, 0 when no table knows it
  size_t used = 0;        // bytes of the sequence taken; the rest is read afresh
};

// A sequence after ESC by its grammar: CSI ("[", parameters, one final byte),
// SS3 ("O", parameters, one final byte), the Linux console's "[[" and a letter,
// or Alt with a key.
Parsed parseSequence(std::string_view seq) {
  constexpr size_t kLongest = 32;
  char intro = seq[0];
  if (intro != '[' && intro != 'O') {
    auto b = static_cast<unsigned char>(intro);
    return {Parse::Complete, b < 0x80 ? altScanCode(intro) : std::uint8_t{0}, 1};
  }
  if (intro == '[' && seq.size() >= 2 && seq[1] == '[') {
    if (seq.size() == 2) return {Parse::Incomplete};
    return {Parse::Complete, lookUpSequence(seq.substr(0, 3)), 3};
  }
  for (size_t i = 1; i < seq.size(); ++i) {
    auto b = static_cast<unsigned char>(seq[i]);
    bool rxvtShift = b == '$' && i >= 2 && seq[i - 1] >= '0' && seq[i - 1] <= '9';
    if ((b >= 0x40 && b <= 0x7E) || rxvtShift) return {Parse::Complete, lookUpSequence(seq.substr(0, i + 1)), i + 1};
    if (b < 0x20 || b > 0x3F || i >= kLongest) return {Parse::Broken, 0, i};
  }
  return {Parse::Incomplete};
}

}  // namespace

KeyDecoder::KeyDecoder(bool utf8, int escapeDelayMs) : utf8_(utf8), escapeDelayMs_(escapeDelayMs) {}

void KeyDecoder::addSequence(const std::string& sequence, Key key) {
  if (sequence.size() >= 2 && sequence[0] == '\x1B') described_.emplace(sequence.substr(1), key);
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
    case State::Escape: feedEscape(b); break;
    case State::Utf8: feedUtf8(b); break;
  }
}

void KeyDecoder::feedAll(std::string_view bytes) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto* end = p + bytes.size();
  auto printable = [](std::uint8_t b) { return b >= 0x20 && b < 0x7F; };
  while (p < end) {
    if (state_ == State::Idle && printable(*p)) {
      // Typed or pasted text, with nothing pending: each byte is its own key.
      idleMs_ = 0;
      lastWasCr_ = false;
      do {
        emit(Key::ordinary(*p++));
      } while (p < end && printable(*p));
      continue;
    }
    feed(*p++);
  }
}

void KeyDecoder::feedIdle(std::uint8_t b) {
  bool afterCr = lastWasCr_;
  lastWasCr_ = false;
  if (b == kEsc) {
    state_ = State::Escape;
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

bool KeyDecoder::isPrefixOfDescribed(const std::string& seq) const {
  auto it = described_.upper_bound(seq);  // past seq itself: the first longer string that could begin with it
  return it != described_.end() && it->first.compare(0, seq.size(), seq) == 0;
}

void KeyDecoder::feedEscape(std::uint8_t b) {
  if (seq_.empty() && b == kEsc && !isPrefixOfDescribed(seq_ + '\x1B')) {
    emit(Key::ordinary(kEsc));  // the first Esc stood alone; the second may start a sequence
    return;
  }
  seq_ += static_cast<char>(b);
  // The terminal's own strings first, whatever their shape; one that begins a
  // longer one waits to see which it is.
  if (isPrefixOfDescribed(seq_)) return;
  endSequence(false);
}

void KeyDecoder::endSequence(bool atEnd) {
  if (auto it = described_.find(seq_); it != described_.end()) {
    Key key = it->second;
    reset();
    emit(key);
    return;
  }
  if (char c = keypadCharacter(seq_)) {
    reset();
    emit(Key::ordinary(static_cast<std::uint8_t>(c)));
    return;
  }
  Parsed p = parseSequence(seq_);
  if (p.status == Parse::Incomplete && !atEnd) return;  // more bytes to come
  std::string rest = p.status == Parse::Incomplete ? std::string() : seq_.substr(p.used);
  reset();
  emit(Key::extended(p.status == Parse::Complete && p.scan != 0 ? p.scan : kUnknownKey));
  for (char c : rest) feed(static_cast<std::uint8_t>(c));  // not part of the sequence: read afresh
}

void KeyDecoder::elapse(int ms) {
  if (state_ == State::Idle) return;
  idleMs_ += ms;
  if (idleMs_ >= escapeDelayMs_) flush();
}

void KeyDecoder::flush() {
  while (state_ != State::Idle) {
    if (state_ == State::Utf8) {
      reset();
      emit(Key::refused());
    } else if (seq_.empty()) {
      reset();
      emit(Key::ordinary(kEsc));
    } else {
      endSequence(true);
    }
  }
}

}  // namespace qz
