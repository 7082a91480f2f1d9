// Items of a data file: a line, or up to a comma, or a double-quoted text.
#pragma once

#include <string>
#include <string_view>

#include "io/failure.h"

namespace qz {

/// Where an item reader takes its bytes from.
class ByteSource {
 public:
  static constexpr int kEnd = -1;
  virtual ~ByteSource() = default;
  /// The next byte without taking it, or kEnd.
  virtual int peek() = 0;
  virtual void advance() = 0;
  /// Takes every byte equal to b from here on. Blanks before an item can run to
  /// many megabytes: a source with a buffer skips them a buffer at a time.
  virtual void skipRun(unsigned char b) {
    while (peek() == b) advance();
  }
};

/// Bytes held in memory.
class StringSource final : public ByteSource {
 public:
  explicit StringSource(std::string_view data) : data_(data) {}
  int peek() override { return at_ < data_.size() ? static_cast<unsigned char>(data_[at_]) : kEnd; }
  void advance() override { ++at_; }

 private:
  std::string_view data_;
  size_t at_ = 0;
};

class ItemReader {
 public:
  explicit ItemReader(ByteSource& source) : source_(source) {}

  /// The next item; fails with 62 past the end of the data, 14 past the string limit.
  std::string read(Where where = Where::current());

 private:
  int peek();
  void advance() { source_.advance(); }
  void skipBlanks() {
    if (!ended_) source_.skipRun(' ');
  }
  void append(std::string& item, int b, const Where& where);
  std::string readQuoted(const Where& where);
  std::string readPlain(const Where& where);

  ByteSource& source_;
  bool ended_ = false;  // 0x1A or the physical end: no more data, ever
};

}  // namespace qz
