#include "control/entry.h"

#include <cstdio>
#include <string>

#include "io/console/exits.h"
#include "io/process/signals.h"
#include "io/process/standard_streams.h"
#include "io/terminal/terminal_posix.h"

namespace qz {

int runInTerminal(const char* program, const std::function<int(Console&)>& body, FileSlot* slot,
                  const std::string* afterword) {
  ensureStandardStreams();
  if (std::string why = terminalRefusal(program); !why.empty()) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  signals::install();
  if (!waitForForeground()) {
    std::fprintf(stderr, "%s: started in the background, and no shell can bring it to the foreground\n", program);
    return 1;
  }
  OpenTerminal opened = openPosixTerminal();
  Console console(*opened.terminal, opened.setup);
  auto closeAll = [&] {
    if (slot != nullptr) slot->closeQuietly();
    console.shutdown();
    if (afterword != nullptr && !afterword->empty()) std::fprintf(stderr, "%s\n", afterword->c_str());
  };
  int status = 1;
  try {
    status = body(console);
  } catch (const InputEnded&) {
    status = 1;
  } catch (const Terminated& t) {
    closeAll();
    signals::dieBy(t.signo);
  }
  closeAll();
  return status;
}

}  // namespace qz
