// The program's single file slot: the configuration file is read through it,
// then every command-file line is written through it.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "io/failure.h"
#include "io/files/disk.h"
#include "io/files/item_reader.h"

namespace qz {

class FileSlot : private ByteSource {
 public:
  static constexpr size_t kBufferSize = 512;
  enum class Mode { Closed, Reading, Writing };

  explicit FileSlot(Disk& disk) : disk_(disk) {}
  ~FileSlot() override { closeQuietly(); }
  FileSlot(const FileSlot&) = delete;
  FileSlot& operator=(const FileSlot&) = delete;

  void openForReading(std::string_view name, Where where = Where::current());
  /// Creates the file, or empties it: an existing file's contents are cut at the
  /// first write to disk, or at close.
  void openForWriting(std::string_view name, Where where = Where::current());
  std::string readItem(Where where = Where::current());
  /// The text's bytes unchanged, then CR LF.
  void writeLine(std::string_view text, Where where = Where::current());
  /// Lines already ended by CR LF, as one piece: the same bytes as writing each.
  void writeLines(std::string_view endedLines, Where where = Where::current());
  /// Writes out the buffer and closes; a full disk fails here too.
  void close(Where where = Where::current());
  /// For the roads out: closes, keeping whatever can still be written.
  void closeQuietly() noexcept;

  Mode mode() const { return mode_; }
  /// The file as opened, on the Linux file system.
  const std::string& path() const { return path_; }

 private:
  // The item reader takes bytes straight from the buffer, refilled from the disk.
  int peek() override;
  void advance() override { ++taken_; }
  void skipRun(unsigned char b) override;
  std::string resolve(std::string_view name, const Where& where);
  void append(std::string_view bytes, const Where& where);
  /// Writes the buffer to the disk; 0, or the errno of what stopped it.
  int writeOut() noexcept;
  void flush(const Where& where);

  Disk& disk_;
  Mode mode_ = Mode::Closed;
  int fd_ = -1;
  std::string path_;
  std::array<char, kBufferSize> buffer_{};
  size_t used_ = 0;          // writing: bytes waiting; reading: bytes in the buffer
  size_t taken_ = 0;         // reading: bytes already handed out
  bool cutPending_ = false;  // writing: the old contents are still to be cut
  std::optional<ItemReader> reader_;
};

}  // namespace qz
