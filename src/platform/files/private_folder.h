// Folders that only their owner may enter, made where a program keeps files of its own: a
// drive's folder, the folder of the employee copies.
#pragma once

#include <filesystem>
#include <string_view>

namespace t4::files {

inline constexpr unsigned PrivateFolderMode = 0700;

// Makes `folder` and any missing folder above it, each with mode 0700 whatever the umask;
// answers whether `folder` itself was made. A folder that is there already is left as it is.
// Throws FileServiceFailure naming `what` and the cause when one cannot be made, or when
// `folder` is there and is not a folder.
bool makePrivateFolder(const std::filesystem::path& folder, std::string_view what);

}  // namespace t4::files
