// Key texts: one byte for an ordinary key, 0x00 and the PC scan code for an
// extended key. A key source also reports a break and a refused input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qz {

// PC scan codes of the extended keys the program tells apart.
inline constexpr std::uint8_t kF1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr std::uint8_t kF11 = 0x85;
inline constexpr std::uint8_t kF12 = 0x86;
inline constexpr std::uint8_t kHome = 0x47;
inline constexpr std::uint8_t kUp = 0x48;
inline constexpr std::uint8_t kPgUp = 0x49;
inline constexpr std::uint8_t kLeft = 0x4B;
inline constexpr std::uint8_t kRight = 0x4D;
inline constexpr std::uint8_t kEnd = 0x4F;
inline constexpr std::uint8_t kDown = 0x50;
inline constexpr std::uint8_t kPgDn = 0x51;
inline constexpr std::uint8_t kIns = 0x52;
inline constexpr std::uint8_t kDel = 0x53;
inline constexpr std::uint8_t kCtrlLeft = 0x73;
inline constexpr std::uint8_t kCtrlRight = 0x74;
inline constexpr std::uint8_t kCtrlEnd = 0x75;
inline constexpr std::uint8_t kCtrlHome = 0x77;
inline constexpr std::uint8_t kCtrlPgDn = 0x76;
inline constexpr std::uint8_t kCtrlPgUp = 0x84;
// Function keys with Shift, Ctrl or Alt have scan codes of their own.
inline constexpr std::uint8_t kShiftF1 = 0x54;   // ..0x5D for F10
inline constexpr std::uint8_t kCtrlF1 = 0x5E;    // ..0x67
inline constexpr std::uint8_t kAltF1 = 0x68;     // ..0x71
inline constexpr std::uint8_t kShiftF11 = 0x87;  // F12: one more, and so for Ctrl and Alt
inline constexpr std::uint8_t kCtrlF11 = 0x89;
inline constexpr std::uint8_t kAltF11 = 0x8B;
inline constexpr std::uint8_t kCtrlUp = 0x8D;
inline constexpr std::uint8_t kCtrlDown = 0x91;
inline constexpr std::uint8_t kCtrlIns = 0x92;
inline constexpr std::uint8_t kCtrlDel = 0x93;

/// F1 to F12, plain or with Shift, Ctrl or Alt.
constexpr bool isFunctionKey(std::uint8_t scan) {
  return (scan >= kF1 && scan < kF1 + 10) || (scan >= kShiftF1 && scan <= kAltF1 + 9) ||
         (scan >= kF11 && scan <= kAltF11 + 1);
}
/// A terminal sequence that no table knows: a special key to refuse.
inline constexpr std::uint8_t kUnknownKey = 0xFF;

// Ordinary key bytes with a meaning of their own.
inline constexpr std::uint8_t kCtrlC = 0x03;
inline constexpr std::uint8_t kBackspace = 0x08;
inline constexpr std::uint8_t kTab = 0x09;
inline constexpr std::uint8_t kEnter = 0x0D;
inline constexpr std::uint8_t kEsc = 0x1B;

/// Small and trivially copied: keys pass through a queue one by one.
struct Key {
  enum class Kind : std::uint8_t {
    Text,     ///< a key text of one or two bytes
    Break,    ///< Ctrl-Break (SIGINT)
    Refused,  ///< typed input with no key text, such as a character outside code page 437
  };
  Kind kind = Kind::Text;
  std::uint8_t length = 0;  ///< bytes of key text: 0 (none), 1 or 2
  char bytes[2] = {};

  static constexpr Key ordinary(std::uint8_t b) { return {Kind::Text, 1, {static_cast<char>(b), 0}}; }
  static constexpr Key extended(std::uint8_t scan) { return {Kind::Text, 2, {'\0', static_cast<char>(scan)}}; }
  static constexpr Key breakKey() { return {Kind::Break, 0, {}}; }
  static constexpr Key refused() { return {Kind::Refused, 0, {}}; }

  std::string_view text() const { return {bytes, length}; }
  bool isExtended() const { return kind == Kind::Text && length == 2 && bytes[0] == '\0'; }
  bool isOrdinary() const { return kind == Kind::Text && length == 1; }
  std::uint8_t byte() const { return static_cast<std::uint8_t>(bytes[length == 0 ? 0 : length - 1]); }
  bool operator==(const Key& o) const { return kind == o.kind && text() == o.text(); }
};

/// An ordinary key the line editor only stores: not Enter, Backspace, Tab, Esc,
/// Ctrl-C or a byte that no reply may hold.
constexpr bool isPlainCharacter(const Key& k) {
  if (k.kind != Key::Kind::Text || k.length != 1) return false;
  switch (static_cast<std::uint8_t>(k.bytes[0])) {
    case 0x00:
    case kCtrlC:
    case kBackspace:
    case kTab:
    case '\n':
    case kEnter:
    case kEsc: return false;
    default: return true;
  }
}

/// The strings a terminal sends for keys, each with the key it stands for.
using KeyTable = std::vector<std::pair<std::string, Key>>;

/// The scan code of Alt with a letter or digit, or 0 when it has none.
std::uint8_t altScanCode(char c);

/// A key's codes spelled out for test messages: "byte(0x61)", "ext(0x3B)",
/// "text(3 bytes)", "Break" or "Refused".
std::string codesOf(const Key& key);

}  // namespace qz
