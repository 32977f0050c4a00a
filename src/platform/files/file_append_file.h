// FileAppendFile: an AppendFile over a file of the host, such as ABORTOUT.DTA.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/append_file.h"
#include "platform/files/output_file.h"

namespace t4 {

class FileAppendFile : public AppendFile {
 public:
  explicit FileAppendFile(std::filesystem::path file, files::OutputRules rules = {});
  // Asks the output service whether the file may be written (a T4 information file, a folder or
  // a file of the drives folder is refused), opens it for appending (created with mode 0600 when
  // absent), writes all of `bytes`, flushes them to the disk and closes the file. Any failure
  // throws FileServiceFailure.
  void append(std::string_view bytes) override;

 private:
  std::filesystem::path file_;
  files::OutputRules rules_;
};

}  // namespace t4
