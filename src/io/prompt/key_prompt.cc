#include "io/prompt/key_prompt.h"

namespace qz {

void endOfRunKeyPrompt(Screen& screen, KeySource& keys) {
  if (!keys.interactive()) return;
  constexpr int kBriefPauseMs = 300;  // lets a key still held from typing go by
  screen.lineEnd();
  screen.writeText("Hit any key to return to system");
  keys.pause(kBriefPauseMs);
  keys.discardPending();
  keys.wait();
  screen.lineEnd();
}

}  // namespace qz
