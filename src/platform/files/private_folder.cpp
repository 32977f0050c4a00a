/*
 * Makes a folder by trying it first and climbing to its parents only when one is missing; the
 * first failure comes back down unchanged, as a result or, through the second function, as an
 * exception.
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
  // The umask can take bits off mkdir's mode (0277 would leave 0500), so chmod follows, reached
  // only for a folder made here.
  if (::mkdir(folder.c_str(), PrivateFolderMode) != 0) return errno;
  ::chmod(folder.c_str(), PrivateFolderMode);
  return 0;
}

}  // namespace

PrivateFolderMade tryMakePrivateFolder(const std::filesystem::path& folder) {
  int error = makeOne(folder);
  // With only a present, a/b/c fails, a/b is made, then a/b/c is retried; the root, its own
  // parent, ends the climb.
  if (error == ENOENT && folder.has_parent_path() && folder.parent_path() != folder) {
    PrivateFolderMade above = tryMakePrivateFolder(folder.parent_path());
    if (!above.failed.empty()) return above;
    error = makeOne(folder);
  }
  if (error == 0) return {true, {}, 0};
  std::error_code unused;
  // is_directory follows links, so a link to a folder counts as one already there.
  if (error == EEXIST && std::filesystem::is_directory(folder, unused)) return {};
  return {false, folder, error};
}

bool makePrivateFolder(const std::filesystem::path& folder, std::string_view what) {
  const PrivateFolderMade made = tryMakePrivateFolder(folder);
  if (made.failed.empty()) return made.made;
  throw FileServiceFailure("cannot make " + std::string(what) + " " + made.failed.string() + ": " +
                           (made.error == EEXIST ? "it is there and is not a folder"
                                                 : std::string(std::strerror(made.error))));
}

}  // namespace t4::files
