// Files and folders around a test: a file's bytes read and written, the names in a folder, and
// the message of a file service failure.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "platform/failures.h"

namespace t4::testing {

// Every byte of the file at `path`; nothing when there is no such file.
inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the file at `path` hold exactly `bytes`.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names in `folder`, dot files too (a folder that is not there throws).
inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Everything below `folder`, each as a path relative to it ("A", "A/T4INFMTN.IND"), links not
// followed.
inline std::set<std::string> namesBelow(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    names.insert(entry.path().lexically_relative(folder).string());
  return names;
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
