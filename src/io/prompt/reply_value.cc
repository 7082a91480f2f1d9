#include "io/prompt/reply_value.h"

namespace qz {

std::optional<std::string> replyValue(std::string_view reply) {
  size_t first = reply.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  std::string_view rest = reply.substr(first);
  if (rest.front() == '"') {
    rest.remove_prefix(1);
    size_t close = rest.find('"');
    if (close == std::string_view::npos) return std::string(rest);  // runs to the end, blanks and all
    if (rest.substr(close + 1).find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
    return std::string(rest.substr(0, close));
  }
  if (rest.find(',') != std::string_view::npos) return std::nullopt;  // a comma ends an unquoted item
  return std::string(rest.substr(0, rest.find_last_not_of(' ') + 1));
}

}  // namespace qz
