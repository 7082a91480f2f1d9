#include "io/console/described_keys.h"

#include "io/console/keys.h"

namespace qz {

namespace {

// st outside keypad transmit mode: Del is ESC [ P, which elsewhere is F1, so
// these count for st alone.
bool isSt(std::string_view term) { return term == "st" || term.starts_with("st-"); }

// rxvt-unicode and mlterm send the keypad's codes (ESC O p..y, ESC O n) in
// transmit mode only with NumLock off, and the digits themselves with it on:
// there the codes are the navigation keys a PC's keypad has with NumLock off.
bool sendsCodesForNavigation(std::string_view term) {
  return term.starts_with("rxvt-unicode") || term.starts_with("mlterm");
}

constexpr std::pair<const char*, std::uint8_t> kKeypadNavigation[] = {
    {"\x1BOp", kIns},   {"\x1BOq", kEnd},  {"\x1BOr", kDown}, {"\x1BOs", kPgDn}, {"\x1BOt", kLeft}, {"\x1BOu", 0x4C},
    {"\x1BOv", kRight}, {"\x1BOw", kHome}, {"\x1BOx", kUp},   {"\x1BOy", kPgUp}, {"\x1BOn", kDel},
};

}  // namespace

std::vector<std::pair<std::string, Key>> describedKeys(const terminfo::Description& description,
                                                       std::string_view term) {
  static constexpr struct {
    const char* name;
    std::uint8_t scan;
  } kKeys[] = {
      {"kcuu1", kUp},
      {"kcud1", kDown},
      {"kcub1", kLeft},
      {"kcuf1", kRight},
      {"khome", kHome},
      {"kend", kEnd},
      {"kich1", kIns},
      {"kdch1", kDel},
      {"kpp", kPgUp},
      {"knp", kPgDn},
      // Shifted forms: on a PC, Shift with these keys gives the plain key.
      {"kLFT", kLeft},
      {"kRIT", kRight},
      {"kHOM", kHome},
      {"kEND", kEnd},
      {"kIC", kIns},
      {"kDC", kDel},
      {"kPRV", kPgUp},
      {"kNXT", kPgDn},
      {"kLFT5", kCtrlLeft},
      {"kRIT5", kCtrlRight},
      {"kEND5", kCtrlEnd},
      {"kHOM5", kCtrlHome},
      {"kUP5", kCtrlUp},
      {"kDN5", kCtrlDown},
      {"kPRV5", kCtrlPgUp},
      {"kNXT5", kCtrlPgDn},
      {"kIC5", kCtrlIns},
      {"kDC5", kCtrlDel},
  };
  // The keypad's own keys, which are these characters on a PC whatever NumLock
  // says. Its digits are read by their codes (ESC O p is 0): ka1..kc3 name
  // places on a pad, which the VT100's descriptions give to 1 2 3 0 and the
  // point, and strings of the navigation keys where NumLock is off.
  static constexpr struct {
    const char* name;
    char character;
  } kKeypad[] = {
      {"kent", kEnter}, {"kpDIV", '/'}, {"kpMUL", '*'}, {"kpSUB", '-'}, {"kpADD", '+'}, {"kpDOT", '.'}, {"kpZRO", '0'},
  };
  std::vector<std::pair<std::string, Key>> keys;
  auto add = [&](const std::string& name, Key key) {
    std::string_view sequence = description.get(name);
    if (sequence.size() >= 2 && sequence[0] == '\x1B') keys.emplace_back(sequence, key);
  };
  for (const auto& k : kKeys) add(k.name, Key::extended(k.scan));
  // kf13 and up mean different keys on different terminals (xterm's Shift-F1 is
  // rxvt's Shift-F3); the grammar reads their modifiers instead.
  for (int n = 0; n < 12; ++n) {
    add("kf" + std::to_string(n + 1), Key::extended(static_cast<std::uint8_t>(n < 10 ? kF1 + n : kF11 + n - 10)));
  }
  if (sendsCodesForNavigation(term)) {
    for (const auto& [sequence, scan] : kKeypadNavigation) keys.emplace_back(sequence, Key::extended(scan));
  }
  // After the keys above: a string the keypad shares with one of them keeps its first meaning.
  for (const auto& k : kKeypad) add(k.name, Key::ordinary(static_cast<std::uint8_t>(k.character)));
  if (isSt(term)) {
    keys.emplace_back("\x1B[P", Key::extended(kDel));
    keys.emplace_back("\x1B[4h", Key::extended(kIns));
    keys.emplace_back("\x1B[J", Key::extended(kCtrlEnd));
  }
  return keys;
}

}  // namespace qz
