#include "script/line_shapes.h"

#include "io/failure.h"
#include "io/text.h"

namespace qz::script {
namespace {

std::string prefixedQuote(std::string_view prefix, std::initializer_list<std::string_view> t) {
  std::string inner = join(t);
  return join({prefix, kQuote, inner, kQuote});
}

}  // namespace

std::string join(std::initializer_list<std::string_view> pieces) {
  size_t size = 0;
  for (auto p : pieces) size += p.size();
  if (size > kMaxString) raise(kOutOfStringSpace);
  std::string out;
  out.reserve(size);
  for (auto p : pieces) out += p;
  return out;
}

std::string quoted(std::initializer_list<std::string_view> t) { return prefixedQuote({}, t); }
std::string waitLine(std::initializer_list<std::string_view> t) { return prefixedQuote(kWaitFor, t); }
std::string guardedSend(std::initializer_list<std::string_view> t) { return prefixedQuote(kGuardedTransmit, t); }
std::string plainSend(std::initializer_list<std::string_view> t) { return prefixedQuote(kTransmit, t); }
std::string comment(std::string_view t) { return join({kCommentPrefix, t}); }

}  // namespace qz::script
