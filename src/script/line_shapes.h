// The shapes every command-file line is built from, and their literals.
// Fields go in exactly as held: nothing trimmed, escaped, doubled or re-cased.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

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

/// Q + t + Q.
std::string quoted(std::initializer_list<std::string_view> t);

/// "WAITFOR " + quoted t.
std::string waitLine(std::initializer_list<std::string_view> t);
/// "  TRANSMIT " + quoted t: a send inside a guarded step.
std::string guardedSend(std::initializer_list<std::string_view> t);
/// "TRANSMIT " + quoted t: a send that no guard protects.
std::string plainSend(std::initializer_list<std::string_view> t);
/// "; " + t.
std::string comment(std::string_view t);

}  // namespace qz::script
