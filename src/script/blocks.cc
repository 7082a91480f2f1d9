/*
 * Turns the script state into command-file lines, appended to the caller's out in the order the
 * script is to run them. Most sends sit inside guarded, which takes the lines of its block as a
 * callback, and a waitLine between sends holds the next one back for the expected text. Nothing
 * here checks the state, so its fields must be filled in beforehand.
 */
#include "script/blocks.h"

namespace qz::script {

void connectionLines(const ScriptState& st, std::string_view date, std::string_view time, Lines& out) {
  comment(out, "");
  comment(out, date);
  comment(out, time);
  out.add({kGeneratedBy});
  comment(out, "");
  out.add({kAlarmOff});
  out.addQuoted(kChdir, {st.downloadDirectory});
  out.addQuoted(kMessage, {kDialingMessage});
  out.add({kDial, st.dialTarget});
  waitLine(out, {kConnectSpeed});
  guarded(out, [&] {
    out.add({kGuardedPause1});
    guardedSend(out, {kCaretC});
  });
  waitLine(out, {kUserIdPrompt});
  guarded(out, [&] { guardedSend(out, {st.userId, kSendEnd}); });
  waitLine(out, {kPasswordPrompt});
  guarded(out, [&] { guardedSend(out, {st.password, kSendEnd}); });
  out.add({kPause10});
}

void forumLines(const ScriptState& st, Lines& out) {
  plainSend(out, {kGo, st.forumName, kSendEnd});
  waitLine(out, {kCaretG});
}

void libraryLines(const ScriptState& st, Lines& out) {
  guarded(out, [&] { guardedSend(out, {kLib, st.libraryNumber, kSendEnd}); });
  waitLine(out, {kLib, st.libraryNumber});
}

// The name appears in the download request, as the answer to the local name question and, quoted,
// in the get-file line; all three must agree. With libraryNumber 7 the block ends on the same wait
// as libraryLines, kLib followed by 7, so another download can follow directly.
void downloadLines(const ScriptState& st, Lines& out) {
  const std::string& name = st.fileName;
  guarded(out, [&] {
    out.add({kGuardedPause1});
    guardedSend(out, {kDownload, name, kProtocolB});
  });
  waitLine(out, {kLocalNameQuestion});
  guarded(out, [&] { guardedSend(out, {name, kSendEnd}); });
  out.add({kPause1});
  out.addQuoted(kGetFile, {name});
  waitLine(out, {kLib, st.libraryNumber});
}

void signOffLines(const ScriptState& st, Lines& out) {
  guarded(out, [&] {
    guardedSend(out, {kOff});
    out.add({kGuardedPause10});
    out.add({kGuardedHangUp});
    out.addQuoted(kGuardedChdir, {st.returnDirectory});
    out.add({kIndent, st.closingCommand});
  });
}

}  // namespace qz::script
