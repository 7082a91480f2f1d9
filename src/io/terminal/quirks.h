// What terminals do that their descriptions do not say, one row for each: a
// terminal type (TERM) and what stands between, and what that changes.
//
// Keys: the key decoder's own forms (those of xterm, VT100 and VT220, rxvt and
// the Linux console, and the keypad in application mode; key_decoder.cc) are
// tried for every terminal, after the strings its description names and the
// forms of its rows here. A row needs a key form only where none of those
// gives it, or where it means another key on that terminal.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/keys.h"

namespace qz {

/// What stands between the program and the terminal, as the environment says.
enum class Multiplexer { None, Tmux, Screen };

/// What the environment says the terminal is where its type cannot: VTE
/// (gnome-terminal, xfce4-terminal, tilix, ...) sets VTE_VERSION and calls
/// itself xterm-256color.
enum class Family { Other, Vte };

/// How the cursor is shaped where the description has no Ss.
enum class ShapeStyle {
  Described,      ///< as the description says (Ss, Se), or not at all
  LinuxConsole,   ///< ESC [ ? n c, whatever the description says
  Decscusr,       ///< ESC [ n SP q, which the terminal takes though its description lacks Ss
  ThroughScreen,  ///< ESC [ n SP q inside a device control string, through GNU screen to its terminal
};

/// A key form a terminal sends that its description does not name.
struct KeyForm {
  std::string_view sequence;
  Key key;
};

struct Quirks {
  ShapeStyle shapes = ShapeStyle::Described;
  /// The shape given back at exit where the description has no Se; "" for none.
  std::string_view resetShape;
  std::span<const KeyForm> keys;
};

/// One row: every terminal whose type matches term (a name; with a trailing
/// '*', a prefix; "*" alone, any) seen through via, or through anything when
/// via is empty.
struct QuirkRow {
  std::string_view term;
  std::optional<Multiplexer> via;
  Quirks quirks;
};

/// The rows, in the order they are read.
std::span<const QuirkRow> quirkTable();

/// The row is for a terminal of type term seen through via.
bool rowMatches(const QuirkRow& row, std::string_view term, Multiplexer via);

/// What every matching row changes: key forms from all of them; the shape
/// style and the shape given back from the first that names a style.
struct TerminalQuirks {
  ShapeStyle shapes = ShapeStyle::Described;
  std::string resetShape;
  std::vector<std::pair<std::string, Key>> keys;
};
TerminalQuirks quirksOf(std::string_view term, Multiplexer via);

/// The shape that gives a terminal of family, seen through via, its user's own
/// cursor back, whatever its description's Se says; "" where none is known.
std::string_view usersOwnShape(Family family, Multiplexer via);

}  // namespace qz
