#include "script/blocks.h"

#include "script/line_shapes.h"

namespace qz::script {
namespace {

void append(Lines& to, Lines&& more) {
  for (auto& line : more) to.push_back(std::move(line));
}

}  // namespace

Lines guarded(std::initializer_list<std::string> lines) {
  Lines out{std::string(kGuardOpen)};
  out.insert(out.end(), lines.begin(), lines.end());
  out.emplace_back(kGuardClose);
  return out;
}

Lines connectionLines(const ScriptState& st, std::string_view date, std::string_view time) {
  Lines out = {
      comment(""),
      comment(date),
      comment(time),
      std::string(kGeneratedBy),
      comment(""),
      std::string(kAlarmOff),
      join({kChdir, quoted({st.downloadDirectory})}),
      join({kMessage, quoted({kDialingMessage})}),
      join({kDial, st.dialTarget}),
      waitLine({kConnectSpeed}),
  };
  append(out, guarded({std::string(kGuardedPause1), guardedSend({kCaretC})}));
  out.push_back(waitLine({kUserIdPrompt}));
  append(out, guarded({guardedSend({st.userId, kSendEnd})}));
  out.push_back(waitLine({kPasswordPrompt}));
  append(out, guarded({guardedSend({st.password, kSendEnd})}));
  out.emplace_back(kPause10);
  return out;
}

Lines forumLines(const ScriptState& st) { return {plainSend({kGo, st.forumName, kSendEnd}), waitLine({kCaretG})}; }

Lines libraryLines(const ScriptState& st) {
  Lines out = guarded({guardedSend({kLib, st.libraryNumber, kSendEnd})});
  out.push_back(waitLine({kLib, st.libraryNumber}));
  return out;
}

Lines downloadLines(const ScriptState& st) {
  const std::string& name = st.fileName;
  Lines out = guarded({std::string(kGuardedPause1), guardedSend({kDownload, name, kProtocolB})});
  out.push_back(waitLine({kLocalNameQuestion}));
  append(out, guarded({guardedSend({name, kSendEnd})}));
  out.emplace_back(kPause1);
  out.push_back(join({kGetFile, quoted({name})}));
  out.push_back(waitLine({kLib, st.libraryNumber}));
  return out;
}

Lines signOffLines(const ScriptState& st) {
  return guarded({
      guardedSend({kOff}),
      std::string(kGuardedPause10),
      std::string(kGuardedHangUp),
      join({kGuardedChdir, quoted({st.returnDirectory})}),
      join({kIndent, st.closingCommand}),
  });
}

}  // namespace qz::script
