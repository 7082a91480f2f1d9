/*
 * Cuts a byte stream into items by looking one byte ahead. read skips blanks, then the next byte
 * chooses readQuoted, which runs to the closing quote, or readPlain, which runs to a comma or CR.
 * Both take the separator too, so the next read starts on a new item.
 */
#include "io/files/item_reader.h"

#include "io/failure.h"
#include "io/text.h"

namespace qz {

int ItemReader::peek() {
  if (ended_) return ByteSource::kEnd;
  int b = source_.peek();
  if (b == 0x1A || b == ByteSource::kEnd) {
    ended_ = true;
    return ByteSource::kEnd;
  }
  return b;
}

void ItemReader::append(std::string& item, int b, const Where& where) {
  if (item.size() >= kMaxString) raise(kOutOfStringSpace, where);
  item += static_cast<char>(b);
}

std::string ItemReader::read(Where where) {
  skipBlanks();
  if (peek() == ByteSource::kEnd) raise(kInputPastEnd, where);
  return peek() == '"' ? readQuoted(where) : readPlain(where);
}

std::string ItemReader::readQuoted(const Where& where) {
  std::string item;
  advance();
  for (int b; (b = peek()) != ByteSource::kEnd && b != '"'; advance()) {
    if (b != 0) append(item, b, where);
  }
  if (peek() == '"') advance();
  skipBlanks();
  if (peek() == ',') {
    advance();
  } else if (peek() == '\r') {
    advance();
    if (peek() == '\n') advance();
  }
  // Text straight after the quote is left for the next read: "A" B,C gives A, then B, then C.
  return item;
}

std::string ItemReader::readPlain(const Where& where) {
  std::string item;
  bool afterLf = false;
  for (int b; (b = peek()) != ByteSource::kEnd;) {
    advance();
    if (b == ',') break;
    if (b == '\r' && afterLf) {  // LF-only lines run together
      afterLf = false;
      continue;
    }
    if (b == '\r') {
      if (peek() == '\n') advance();
      break;
    }
    afterLf = b == '\n';
    if (b != '\n' && b != 0) append(item, b, where);
  }
  size_t first = item.find_first_not_of(" \t\n");
  if (first == std::string::npos) return {};
  // Only spaces are trimmed at the end; a trailing tab stays, though a leading one is dropped.
  size_t last = item.find_last_not_of(' ');
  return item.substr(first, last - first + 1);
}

}  // namespace qz
