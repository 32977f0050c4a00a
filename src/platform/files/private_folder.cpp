/*
 * Tries the folder itself first and climbs to its parents only when mkdir reports one missing,
 * then makes them from the top down.
 */
#include "platform/files/private_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/failures.h"

namespace t4::files {
namespace {

// mkdir(2) of one folder, its mode made exact; the errno of the failure, or 0.
int makeOne(const std::filesystem::path& folder) {
  // mkdir drops the umask's bits: under umask 0277 the folder would stay 0500 without the chmod.
  if (::mkdir(folder.c_str(), PrivateFolderMode) != 0) return errno;
  ::chmod(folder.c_str(), PrivateFolderMode);
  return 0;
}

}  // namespace

bool makePrivateFolder(const std::filesystem::path& folder, std::string_view what) {
  int error = makeOne(folder);
  // The root is its own parent and a bare relative name has none, so the recursion ends there.
  if (error == ENOENT && folder.has_parent_path() && folder.parent_path() != folder) {
    makePrivateFolder(folder.parent_path(), what);
    error = makeOne(folder);
  }
  if (error == 0) return true;
  std::error_code unused;
  // Also the answer when another process made the folder first.
  if (error == EEXIST && std::filesystem::is_directory(folder, unused)) return false;
  throw FileServiceFailure(
      "cannot make " + std::string(what) + " " + folder.string() + ": " +
      (error == EEXIST ? "it is there and is not a folder" : std::string(std::strerror(error))));
}

}  // namespace t4::files
