/*
 * Checks each length against kMaxString before allocating, then builds text either as one string
 * or as lines in the shared buffer.
 */
#include "script/line_shapes.h"

#include <algorithm>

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

char* Lines::room(size_t size) {
  if (size > kMaxString) raise(kOutOfStringSpace);
  // Growing may move the buffer, so the write pointer is taken only afterwards; the extra 2 leaves
  // space for CR LF.
  if (used_ + size + 2 > text_.size()) text_.resize(std::max(2 * text_.size(), used_ + size + 2));
  char* out = text_.data() + used_;
  ends_.push_back(used_ + size);
  used_ += size + 2;
  return out;
}

std::vector<std::string> Lines::strings() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

}  // namespace qz::script
