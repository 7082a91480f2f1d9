// The shapes every command-file line is built from, and their literals.
// Fields go in exactly as held: nothing trimmed, escaped, doubled or re-cased.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qz::script {

inline constexpr std::string_view kQuote = "\"";
inline constexpr std::string_view kGuardOpen = "IF WAITFOR";
inline constexpr std::string_view kGuardClose = "ENDIF";
inline constexpr std::string_view kWaitFor = "WAITFOR ";
inline constexpr std::string_view kGuardedTransmit = "  TRANSMIT ";
inline constexpr std::string_view kTransmit = "TRANSMIT ";
inline constexpr std::string_view kGuardedPause1 = "  PAUSE 1";
inline constexpr std::string_view kPause1 = "PAUSE 1";
inline constexpr std::string_view kGuardedPause10 = "  PAUSE 10";
inline constexpr std::string_view kPause10 = "PAUSE 10";
inline constexpr std::string_view kGuardedHangUp = "  HANGUP";
inline constexpr std::string_view kGuardedChdir = "  CHDIR ";
inline constexpr std::string_view kChdir = "CHDIR ";
inline constexpr std::string_view kIndent = "  ";
inline constexpr std::string_view kAlarmOff = "SET ALARM OFF";
inline constexpr std::string_view kMessage = "MESSAGE ";
inline constexpr std::string_view kDialingMessage = "Now Dialing Compuserve....";
inline constexpr std::string_view kDial = "DIAL ";
inline constexpr std::string_view kConnectSpeed = "2400";
inline constexpr std::string_view kCaretC = "^C";
inline constexpr std::string_view kUserIdPrompt = "User ID:";
inline constexpr std::string_view kPasswordPrompt = "Password:";
inline constexpr std::string_view kSendEnd = "!";
inline constexpr std::string_view kCommentPrefix = "; ";
inline constexpr std::string_view kGeneratedBy = "; Generated with KPT Telvane Script Generator";
inline constexpr std::string_view kGo = "GO ";
inline constexpr std::string_view kCaretG = "^G";
inline constexpr std::string_view kLib = "LIB ";
inline constexpr std::string_view kDownload = "DOWNLOAD ";
inline constexpr std::string_view kProtocolB = " PROTO:B!";
inline constexpr std::string_view kLocalNameQuestion = "for your computer:";
inline constexpr std::string_view kGetFile = "GETFILE CISB ";
inline constexpr std::string_view kOff = "OFF!";

/// Joins pieces end to end; a line past the string limit is out of string space.
std::string join(std::initializer_list<std::string_view> pieces);

/// Command-file lines kept in one buffer, each already ended by CR LF, so that a
/// block of them costs no allocation once the buffer has grown and reaches the
/// file in one piece.
class Lines {
 public:
  /// A line of pieces joined end to end; one past the string limit is out of string space.
  void add(std::initializer_list<std::string_view> pieces) { addLine({}, pieces, {}); }
  /// lead + Q + pieces + Q, the shape of every quoted argument.
  void addQuoted(std::string_view lead, std::initializer_list<std::string_view> pieces) {
    addLine(lead, pieces, kQuote);
  }
  void clear() {
    used_ = 0;
    ends_.clear();
  }
  size_t size() const { return ends_.size(); }
  /// Line i without its CR LF.
  std::string_view operator[](size_t i) const {
    size_t from = i == 0 ? 0 : ends_[i - 1] + 2;
    return withLineEnds().substr(from, ends_[i] - from);
  }
  /// Every line, each followed by CR LF: what the file receives.
  std::string_view withLineEnds() const { return {text_.data(), used_}; }
  std::vector<std::string> strings() const;

 private:
  // lead, the quote (if any), the pieces, the quote again, CR LF: sized once
  // and copied straight in, as a download block is eleven such lines. Inline,
  // so that the lengths of the literals are known where the lines are made.
  void addLine(std::string_view lead, std::initializer_list<std::string_view> pieces, std::string_view quote) {
    size_t size = lead.size() + 2 * quote.size();
    for (auto p : pieces) size += p.size();
    char* out = room(size);
    out = put(out, lead);
    out = put(out, quote);
    for (auto p : pieces) out = put(out, p);
    out = put(out, quote);
    out[0] = '\r';
    out[1] = '\n';
  }
  static char* put(char* out, std::string_view p) {
    if (!p.empty()) std::memcpy(out, p.data(), p.size());  // an empty view may hold no pointer
    return out + p.size();
  }
  /// Where a line of size bytes and its CR LF go; past the string limit, out of string space.
  char* room(size_t size);
  std::vector<char> text_;  // the first used_ bytes hold the lines
  size_t used_ = 0;
  std::vector<size_t> ends_;  // where each line's CR LF starts
};

/// "WAITFOR " + quoted t.
inline void waitLine(Lines& out, std::initializer_list<std::string_view> t) { out.addQuoted(kWaitFor, t); }
/// "  TRANSMIT " + quoted t: a send inside a guarded step.
inline void guardedSend(Lines& out, std::initializer_list<std::string_view> t) { out.addQuoted(kGuardedTransmit, t); }
/// "TRANSMIT " + quoted t: a send that no guard protects.
inline void plainSend(Lines& out, std::initializer_list<std::string_view> t) { out.addQuoted(kTransmit, t); }
/// "; " + t.
inline void comment(Lines& out, std::string_view t) { out.add({kCommentPrefix, t}); }

/// "IF WAITFOR", the lines inner adds, "ENDIF": a step that runs only once the host asks.
template <class Inner>
void guarded(Lines& out, Inner&& inner) {
  out.add({kGuardOpen});
  inner();
  out.add({kGuardClose});
}

}  // namespace qz::script
