#include "io/terminal/quirks.h"

namespace qz {
namespace {

// st outside keypad transmit mode: Del is ESC [ P, which elsewhere is F1. In
// transmit mode with NumLock off its keypad's arrows send the codes of 4 6 8 2
// (its other keys send the cursor keys' forms); with NumLock on, the digits
// themselves: so here those codes are arrows.
constexpr KeyForm kStForms[] = {
    {"\x1B[P", Key::extended(kDel)},  {"\x1B[4h", Key::extended(kIns)},  {"\x1B[J", Key::extended(kCtrlEnd)},
    {"\x1BOt", Key::extended(kLeft)}, {"\x1BOv", Key::extended(kRight)}, {"\x1BOx", Key::extended(kUp)},
    {"\x1BOr", Key::extended(kDown)},
};

// rxvt-unicode and mlterm send the keypad's codes (ESC O p..y, ESC O n) in
// transmit mode only with NumLock off, and the digits themselves with it on:
// there the codes are the keys a PC's keypad has with NumLock off. So does
// Eterm, whose description has no transmit mode: its keypad 5 sends ESC O u
// (its kb2) from the start, and the other keys their codes too once NumLock
// has been switched on and off again.
constexpr KeyForm kKeypadNavigation[] = {
    {"\x1BOp", Key::extended(kIns)},   {"\x1BOq", Key::extended(kEnd)},  {"\x1BOr", Key::extended(kDown)},
    {"\x1BOs", Key::extended(kPgDn)},  {"\x1BOt", Key::extended(kLeft)}, {"\x1BOu", Key::extended(0x4C)},
    {"\x1BOv", Key::extended(kRight)}, {"\x1BOw", Key::extended(kHome)}, {"\x1BOx", Key::extended(kUp)},
    {"\x1BOy", Key::extended(kPgUp)},  {"\x1BOn", Key::extended(kDel)},
};

using enum ShapeStyle;
using enum Multiplexer;

constexpr QuirkRow kRows[] = {
    // The Linux console shapes its cursor with ESC [ ? n c: 2 underline, 4 lower half.
    {"linux*", {}, {LinuxConsole, "\x1B[?0c", {}}},
    // kitty's own default shape is 0.
    {"xterm-kitty*", {}, {Decscusr, "\x1B[0 q", {}}},
    {"kitty*", {}, {Decscusr, "\x1B[0 q", {}}},
    // rxvt-unicode (since 9.21) and mlterm take 0 as a blinking block; their users see a steady one.
    {"rxvt-unicode*", {}, {Decscusr, "\x1B[2 q", kKeypadNavigation}},
    {"mlterm*", {}, {Decscusr, "\x1B[2 q", kKeypadNavigation}},
    // tmux passes the shape on to the terminal it runs in, whatever its TERM.
    {"*", Tmux, {Decscusr, "\x1B[0 q", {}}},
    // GNU screen keeps the shape to itself, but passes a device control string on.
    {"screen*", Screen, {ThroughScreen, "\x1BP\x1B[0 q\x1B\\", {}}},
    {"st", {}, {Described, "", kStForms}},
    {"st-*", {}, {Described, "", kStForms}},
    {"Eterm*", {}, {Described, "", kKeypadNavigation}},
};

}  // namespace

std::span<const QuirkRow> quirkTable() { return kRows; }

bool rowMatches(const QuirkRow& row, std::string_view term, Multiplexer via) {
  bool named = row.term.ends_with('*') ? term.starts_with(row.term.substr(0, row.term.size() - 1)) : term == row.term;
  return named && (!row.via || *row.via == via);
}

std::string_view usersOwnShape(Family family, Multiplexer via) {
  // VTE takes 0 as the shape its user chose (a blinking block unless told
  // otherwise); its descriptions' Se (xterm's steady block, vte's blinking one)
  // would overrule that. Through tmux or screen the rows above stand.
  if (family == Family::Vte && via == Multiplexer::None) return "\x1B[0 q";
  return {};
}

TerminalQuirks quirksOf(std::string_view term, Multiplexer via) {
  TerminalQuirks q;
  bool styled = false;
  for (const QuirkRow& row : kRows) {
    if (!rowMatches(row, term, via)) continue;
    if (!styled && row.quirks.shapes != Described) {
      q.shapes = row.quirks.shapes;
      q.resetShape = row.quirks.resetShape;
      styled = true;
    }
    for (const KeyForm& k : row.quirks.keys) q.keys.emplace_back(k.sequence, k.key);
  }
  return q;
}

}  // namespace qz
