// The bytes that go to the terminal for each thing the screen needs.
//
// A terminal that is described (and not only generically) gets its
// description's strings: cup, civis, cnorm, bel, sgr0, clear (else home and
// ed, else home and a row of blanks put at every row), Ss and Se, smacs, rmacs
// and enacs, smkx and rmkx, and the motions and edits along a row: cr, cub1,
// cuf1, cub, cuf, hpa, el, dch1, dch, ich. The raw sequences this file sends
// of its own are:
// - for a terminal that is not described, or only generically (xterm's forms):
//   ESC ( B ESC [ m attributes off; ESC [ H ESC [ 2 J clear; ESC [ r ; c H
//   cursor movement; ESC [ ? 25 l hide the cursor, ESC [ ? 12 l ESC [ ? 25 h
//   show it steady; ESC [ 1 SP q block, ESC [ 3 SP q underline, ESC [ 0 SP q
//   the terminal's own shape; ESC ( 0 and ESC ( B line drawing on and off;
//   BEL the bell; CR and BS to column 1 and a step back, ESC [ C a step
//   right, ESC [ n D, ESC [ n C and ESC [ n G by a count and to a column,
//   ESC [ K erase to the end of the row, ESC [ P and ESC [ n P delete cells,
//   ESC [ n @ insert blank cells;
// - for a described one: ESC [ r ; c H where its cup is that very form (made
//   here, without the terminfo interpreter, as it goes out at every frame),
//   and so ESC [ n D, C, G, P and @ where its cub, cuf, hpa, dch and ich are;
//   BEL where it has no bel; and the cursor shapes of its quirks (quirks.cc):
//   ESC [ ? 2 c underline and ESC [ ? 4 c block on the Linux console;
//   ESC [ 1 SP q and ESC [ 3 SP q where the terminal takes them without Ss
//   (kitty, rxvt-unicode, mlterm, and anything under tmux); inside GNU screen,
//   the same wrapped as ESC P ... ESC \ for the terminal screen runs in. The
//   shape given back at the end: ESC [ ? 0 c on the Linux console,
//   ESC P ESC [ 0 SP q ESC \ through GNU screen; elsewhere the description's
//   Se, else its Ss with 0, else the quirk row's (ESC [ 0 SP q, or ESC [ 2 SP q
//   for rxvt-unicode and mlterm).
#include "io/terminal/capabilities.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace qz {
namespace {

constexpr int kRows = 25, kCols = 80;
// The cursor movement of ANSI terminals, as a description writes it.
constexpr std::string_view kAnsiCup = "\x1B[%i%p1%d;%p2%dH";

// ESC [ row ; col H, the cursor movement of ANSI terminals, made without the
// terminfo interpreter: it goes out at every frame.
std::string ansiMoveTo(int row, int col) {
  std::string out = "\x1B[";
  auto put = [&out](int n) {
    char digits[12];
    auto end = std::to_chars(digits, digits + sizeof digits, static_cast<unsigned>(std::max(n, 0))).ptr;
    out.append(digits, end);
  };
  put(row);
  out += ';';
  put(col);
  out += 'H';
  return out;
}

// ESC [ n <final>, the ANSI form of a motion or an edit by a count.
std::function<std::string(int)> ansiCounted(char final) {
  return [final](int n) { return "\x1B[" + std::to_string(n) + final; };
}

// The description's parameterised string, in the ANSI form's own code when it
// is that form; unset when the description lacks it. origin is what the
// string counts from: 1 for a count, 0 for a column (hpa starts at 0).
std::function<std::string(int)> counted(const terminfo::Description& d, const char* name, std::string_view ansi,
                                        char final, int origin) {
  std::string cap(d.get(name));
  if (cap.empty()) return nullptr;
  if (cap == ansi) return ansiCounted(final);
  return [cap, origin](int n) { return terminfo::withParameters(cap, n - 1 + origin); };
}

void setRowEdits(TermCaps& c, const terminfo::Description& d) {
  c.cr = d.get("cr");
  c.cub1 = d.get("cub1");
  c.cuf1 = d.get("cuf1");
  c.el = d.get("el");
  c.el1 = d.get("el1");
  c.dch1 = d.get("dch1");
  c.cub = counted(d, "cub", "\x1B[%p1%dD", 'D', 1);
  c.cuf = counted(d, "cuf", "\x1B[%p1%dC", 'C', 1);
  c.hpa = counted(d, "hpa", "\x1B[%i%p1%dG", 'G', 0);
  c.dch = counted(d, "dch", "\x1B[%p1%dP", 'P', 1);
  c.ich = counted(d, "ich", "\x1B[%p1%d@", '@', 1);
}

std::string decscusr(int n) { return "\x1B[" + std::to_string(n) + " q"; }

// The shape goes back to the one the description names (Se) where it names
// one; the Linux console and GNU screen have their own ways.
void setShapes(TermCaps& c, const terminfo::Description& d, const TerminalQuirks& quirks) {
  std::string ss(d.get("Ss"));
  std::string se(d.get("Se"));
  if (quirks.shapes == ShapeStyle::LinuxConsole) {
    c.shape = [](CursorShape s) { return s == CursorShape::Underline ? "\x1B[?2c" : "\x1B[?4c"; };
    c.resetShape = quirks.resetShape;
  } else if (!ss.empty()) {
    c.shape = [ss](CursorShape s) { return terminfo::withParameters(ss, s == CursorShape::Underline ? 3 : 1); };
    // Ss with 0: the terminal's own default, for want of Se.
    c.resetShape = se.empty() ? terminfo::withParameters(ss, 0) : se;
  } else if (quirks.shapes == ShapeStyle::Decscusr) {
    c.shape = [](CursorShape s) { return decscusr(s == CursorShape::Underline ? 3 : 1); };
    c.resetShape = se.empty() ? quirks.resetShape : se;
  } else if (quirks.shapes == ShapeStyle::ThroughScreen) {
    auto through = [](const std::string& seq) { return "\x1BP" + seq + "\x1B\\"; };
    c.shape = [through](CursorShape s) { return through(decscusr(s == CursorShape::Underline ? 3 : 1)); };
    c.resetShape = quirks.resetShape;
  } else {
    c.shape = nullptr;
    c.resetShape = se;
  }
}

void setLineDrawing(TermCaps& c, const terminfo::Description& d) {
  c.acs.clear();
  std::string_view acsc = d.get("acsc");
  for (size_t i = 0; i + 1 < acsc.size(); i += 2) c.acs[acsc[i]] = acsc[i + 1];
  c.acsOn = d.get("smacs");
  c.acsOff = d.get("rmacs");
  c.enableAcs = d.get("enacs");
  if (c.acsOn.empty()) c.acs.clear();
}

}  // namespace

const terminfo::Description* specificDescription(const std::optional<terminfo::Description>& d) {
  return d && !d->generic ? &*d : nullptr;
}

std::string refusalOf(const std::optional<terminfo::Description>& d, std::string_view term, std::string_view program) {
  const terminfo::Description* described = specificDescription(d);
  if (described == nullptr) return {};
  std::string named = std::string(program) + ": the terminal type \"" + std::string(term) + "\"";
  if (described->hardCopy) {
    return named + " is a printer (hard copy) and cannot show a screen; use a terminal, such as xterm";
  }
  if (described->get("cup").empty()) {
    return named + " cannot move the cursor (its description has no cup); use a terminal that can, such as xterm";
  }
  return {};
}

TermCaps xtermCaps(bool utf8) {
  TermCaps caps;
  caps.resetAttributes = "\x1B(B\x1B[m";
  caps.clear = "\x1B[H\x1B[2J";
  caps.moveTo = ansiMoveTo;
  caps.hideCursor = "\x1B[?25l";
  caps.showCursor = "\x1B[?12l\x1B[?25h";
  caps.shape = [](CursorShape s) { return s == CursorShape::Underline ? "\x1B[3 q" : "\x1B[1 q"; };
  caps.resetShape = "\x1B[0 q";
  caps.glyphs = utf8 ? utf8Glyphs() : asciiGlyphs();
  caps.acsOn = "\x1B(0";
  caps.acsOff = "\x1B(B";
  for (char c : std::string("lkmjqxtuwvnaf0gyz{~")) caps.acs[c] = c;
  caps.cuf1 = "\x1B[C";
  caps.el = "\x1B[K";
  caps.el1 = "\x1B[1K";
  caps.dch1 = "\x1B[P";
  caps.cub = ansiCounted('D');
  caps.cuf = ansiCounted('C');
  caps.hpa = ansiCounted('G');
  caps.dch = ansiCounted('P');
  caps.ich = ansiCounted('@');
  return caps;
}

TermCaps capabilitiesOf(const terminfo::Description& d, std::string_view term, Multiplexer via,
                        std::shared_ptr<const GlyphTable> glyphs, Family family) {
  TermCaps c = xtermCaps();
  c.glyphs = std::move(glyphs);
  // The ANSI form (xterm's, and most terminals') keeps ansiMoveTo, which gives its very bytes.
  if (std::string cup(d.get("cup")); !cup.empty() && cup != kAnsiCup) {
    c.moveTo = [cup](int r, int col) { return terminfo::withParameters(cup, r - 1, col - 1); };
  }
  c.hideCursor = d.get("civis");
  c.showCursor = d.get("cnorm");
  if (!d.get("bel").empty()) c.bell = d.get("bel");
  c.resetAttributes = d.get("sgr0");
  c.clear = d.get("clear");
  if (c.clear.empty()) {
    std::string home = c.moveTo(1, 1), toEnd(d.get("ed"));
    if (toEnd.empty()) {
      for (int r = 1; r <= kRows; ++r) toEnd += c.moveTo(r, 1) + std::string(kCols - 1, ' ');
    }
    c.clear = home + toEnd + home;
  }
  setShapes(c, d, quirksOf(term, via));
  if (std::string_view own = usersOwnShape(family, via); c.shape && !own.empty()) c.resetShape = own;
  setLineDrawing(c, d);
  c.keypadOn = d.get("smkx");
  c.keypadOff = d.get("rmkx");
  setRowEdits(c, d);
  return c;
}

}  // namespace qz
