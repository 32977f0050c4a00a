// What the file services leave behind: a file's bytes, and the message of a file service
// failure.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/failures.h"

namespace t4::testing {

// Every byte of the file at `path`; nothing when there is no such file.
inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The message of the file service failure that `action` ends in, or "(no failure)".
inline std::string failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const FileServiceFailure& failure) {
    return failure.what();
  }
  return "(no failure)";
}

}  // namespace t4::testing
