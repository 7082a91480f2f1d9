// The one file that includes the terminfo header.
#include "io/terminal/terminfo.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/terminal/key_capabilities.h"
#include "io/terminal/screen_capabilities.h"
#include "io/terminal/terminfo_trust.h"

// The terminfo header defines short macro names; keep it below everything else.
#include <term.h>
#undef bell
#undef lines
#undef columns

extern char** environ;  // the descriptions are looked up with the trusted variables alone

namespace qz::terminfo {
namespace {

bool flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

Description ofLoaded() {
  Description d;
  auto read = [&d](const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value != nullptr && value != reinterpret_cast<char*>(-1) && *value != '\0') {
      d.strings.emplace(name, withoutPadding(value));
    }
  };
  for (const char* name : kScreenNames) read(name);
  for (const auto& key : kKeyCapabilities) read(key.name);
  for (const char* name : kRowEdits) read(name);
  d.hardCopy = flag("hc");
  d.generic = flag("gn");
  return d;
}

// setupterm refuses a printer (errret 1) and a generic or missing type
// (errret 0); a printer is still a description, and says what it is.
std::optional<Description> loaded(const char* term, int fd) {
  // Looked up without the directories another user could have written; the
  // environment itself stays as it is, for the setup program.
  std::vector<char*> trusted = lookUpEnvironment(environ, term != nullptr ? term : std::getenv("TERM"));
  char** own = environ;
  environ = trusted.data();
  int err = 0;
  int result = setupterm(term, fd, &err);
  environ = own;
  if (result != 0) {
    if (err != 1) return std::nullopt;
    Description printer;
    printer.hardCopy = true;
    return printer;
  }
  return ofLoaded();
}

}  // namespace

std::optional<Description> describe(const char* term) {
  std::optional<Description> d = loaded(term, -1);
  if (d && !d->hardCopy) del_curterm(cur_term);
  return d;
}

const std::optional<Description>& ownDescription(int fd) {
  static const std::optional<Description> own = loaded(nullptr, fd);
  return own;
}

bool isRead(std::string_view name) {
  auto named = [name](const char* read) { return name == read; };
  return std::any_of(std::begin(kScreenNames), std::end(kScreenNames), named) ||
         std::any_of(std::begin(kRowEdits), std::end(kRowEdits), named) ||
         std::any_of(std::begin(kKeyCapabilities), std::end(kKeyCapabilities),
                     [name](const KeyCapability& key) { return name == key.name; });
}

std::string_view Description::get(std::string_view name) const {
  if (!isRead(name)) throw std::logic_error("a terminfo string that is never read: " + std::string(name));
  auto it = strings.find(name);
  return it == strings.end() ? std::string_view() : std::string_view(it->second);
}

// Padding ($<5>, $<2/>) is for real serial lines; a terminal emulator shows it as text.
std::string withoutPadding(std::string s) {
  for (size_t at; (at = s.find("$<")) != std::string::npos;) {
    size_t end = s.find('>', at);
    s.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  return s;
}

std::string withParameters(std::string_view cap, int p1, int p2) {
  std::string text(cap);
  const char* out = tiparm(text.c_str(), p1, p2);
  return out == nullptr ? std::string() : withoutPadding(out);
}

}  // namespace qz::terminfo
