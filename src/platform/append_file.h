// AppendFile: a sequential file of fixed-length records, only ever appended to.
#pragma once

#include <string_view>

namespace t4 {

class AppendFile {
 public:
  virtual ~AppendFile() = default;
  // Opens the file (created when absent, mode 0600), appends `bytes`, closes it.
  virtual void append(std::string_view bytes) = 0;
};

}  // namespace t4
