// Folders that only their owner may enter, made where a program keeps files of its own: a
// drive's folder, the folder of the employee copies.
#pragma once

#include <filesystem>
#include <string_view>

namespace t4::files {

inline constexpr unsigned PrivateFolderMode = 0700;

// What making a private folder came to: whether the folder itself was made; else, when one
// could not be made, that folder (it or one above it) and the errno of why (EEXIST: it is there
// and is not a folder).
struct PrivateFolderMade {
  bool made = false;
  std::filesystem::path failed;  // empty when the folder is there
  int error = 0;
};

// Makes `folder` and any missing folder above it, each with mode 0700 whatever the umask. A
// folder that is there already is left as it is. The failure is in the answer, for the caller
// to say in its own words.
PrivateFolderMade tryMakePrivateFolder(const std::filesystem::path& folder);

// tryMakePrivateFolder, answering whether `folder` itself was made. Throws FileServiceFailure
// naming `what` and the cause when one cannot be made, or when `folder` is there and is not a
// folder.
bool makePrivateFolder(const std::filesystem::path& folder, std::string_view what);

}  // namespace t4::files
