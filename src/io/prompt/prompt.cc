/*
 * Puts a question to the user: text and keys go from the key source into the line editor until
 * Enter or a break, and the accepted reply becomes a value or is asked for again.
 */
#include "io/prompt/prompt.h"

#include "io/console/exits.h"
#include "io/prompt/reply_value.h"

namespace qz {

std::string editReply(Screen& screen, KeySource& keys, std::string_view prompt, LineEditor& editor) {
  screen.writeText(prompt);
  editor.start();
  for (;;) {
    char run[256];
    if (size_t n = keys.takeText(run, sizeof run)) {
      editor.typeText({run, n});
      continue;
    }
    switch (editor.feed(keys.wait())) {
      case LineEditor::Result::Editing: break;
      case LineEditor::Result::Accepted: editor.accept(); return editor.state().reply;
      case LineEditor::Result::Break:
        editor.breakOff();
        keys.discardPending();
        throw BreakRequested{};
    }
  }
}

std::string promptedReply(Screen& screen, KeySource& keys, std::string_view prompt) {
  // One editor serves every round, as start() clears the previous reply.
  LineEditor editor(screen);
  for (;;) {
    if (auto value = replyValue(editReply(screen, keys, prompt, editor))) return *value;
    screen.lineEnd();
    screen.writeLine("Redo from start");
  }
}

}  // namespace qz
