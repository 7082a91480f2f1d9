#include "script/line_shapes.h"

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

void Lines::endLine(size_t start) {
  if (text_.size() - start > kMaxString) {
    text_.resize(start);
    raise(kOutOfStringSpace);
  }
  ends_.push_back(text_.size());
  text_ += "\r\n";
}

void Lines::add(std::initializer_list<std::string_view> pieces) {
  size_t start = text_.size();
  for (auto p : pieces) text_ += p;
  endLine(start);
}

void Lines::addQuoted(std::string_view lead, std::initializer_list<std::string_view> pieces) {
  size_t start = text_.size();
  text_ += lead;
  text_ += kQuote;
  for (auto p : pieces) text_ += p;
  text_ += kQuote;
  endLine(start);
}

std::vector<std::string> Lines::strings() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

}  // namespace qz::script
