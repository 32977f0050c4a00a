// A file written under a temporary name beside its destination and renamed over it only when
// complete, so the destination holds either its earlier content or the whole new one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace t4::files {

class OutputFile {
 public:
  // Creates the temporary file (mode 0600) in the destination's folder; throws
  // FileServiceFailure naming `what` and the destination when it cannot, or when the
  // destination has no file name or is a folder.
  OutputFile(std::filesystem::path destination, std::string what);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends bytes; false (with the cause kept) on a write error.
  bool write(std::string_view bytes);
  // Flushes to disk and renames over the destination; throws FileServiceFailure on failure,
  // naming `cause` when given, else the system's cause.
  void commit(std::string_view cause = {});

 private:
  std::filesystem::path destination_;
  std::filesystem::path temporary_;
  std::string what_;
  int fd_ = -1;
  int error_ = 0;  // errno of the first failed write
  bool committed_ = false;

  [[noreturn]] void fail(std::string_view cause);
};

}  // namespace t4::files
