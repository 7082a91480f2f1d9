#include "script/line_shapes.h"

#include <algorithm>
#include <cstring>

#include "io/failure.h"
#include "io/text.h"

namespace qz::script {

std::string join(std::initializer_list<std::string_view> pieces) {
  size_t size = 0;
  for (auto p : pieces) size += p.size();
  if (size > kMaxString) raise(kOutOfStringSpace);
  std::string out;
  out.reserve(size);
  for (auto p : pieces) out += p;
  return out;
}

void Lines::addLine(std::string_view lead, std::initializer_list<std::string_view> pieces, std::string_view quote) {
  size_t size = lead.size() + 2 * quote.size();
  for (auto p : pieces) size += p.size();
  if (size > kMaxString) raise(kOutOfStringSpace);
  if (used_ + size + 2 > text_.size()) text_.resize(std::max(2 * text_.size(), used_ + size + 2));
  char* out = text_.data() + used_;
  auto put = [&out](std::string_view p) {
    if (p.empty()) return;  // an empty view may hold no pointer to copy from
    std::memcpy(out, p.data(), p.size());
    out += p.size();
  };
  put(lead);
  put(quote);
  for (auto p : pieces) put(p);
  put(quote);
  ends_.push_back(used_ + size);
  out[0] = '\r';
  out[1] = '\n';
  used_ += size + 2;
}

std::vector<std::string> Lines::strings() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

}  // namespace qz::script
