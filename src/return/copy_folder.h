// Where the employee copies go: one PDF file per T4 in a folder of their own, named from the
// T4's KEY and surname. The copies hold SINs, so the folder is used only when it is the user's
// and no one else may write to it. The folder keeps a list of the files that the program made
// there (.t4slips-copies), so that a later run replaces its own copies and removes the ones of
// T4s that are gone, and never writes over a file it did not make unless told to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/output_file.h"

namespace t4::employer_return {

inline constexpr std::string_view CopyExtension = ".pdf";
inline constexpr std::string_view CopyListName = ".t4slips-copies";

// What a copy is: the original, or one made after the return was filed, marked on its page as
// the slip it goes with is: the amended or the cancelled slip of the amended return, or an
// original of the additional return.
enum class CopyMark : std::uint8_t { None, Amended, Cancelled, Additional };
inline constexpr CopyMark OriginalCopies[] = {CopyMark::None};
// "AMENDED", "CANCELLED", "ADDITIONAL"; "" for the original.
std::string_view markText(CopyMark mark);

// The name of the copy of `mark` whose original would be named `name`: the mark in lower case
// between the base name and the extension ("E0001-Abernathy.amended.pdf"). A base name holds no
// ".", so a marked copy never has the name of an original copy or of a copy of another mark,
// even on a disk that ignores letter case.
std::string markedName(std::string_view name, CopyMark mark);

// The name of a copy without its extension: the KEY and the surname (code page 437) joined by
// "-", in letters, digits and "-" only: an accented letter becomes its plain letter, any other
// run of characters one "-". "T4" when neither leaves anything.
std::string copyBaseName(std::string_view key, std::string_view surname);

// Gives the copies their file names in KEY order: the base name, or the base name with -2, -3
// and so on after it when an earlier copy has that name (letter case ignored, as some disks
// ignore it).
class CopyNames {
 public:
  std::string next(std::string_view key, std::string_view surname);

 private:
  std::set<std::string> taken_;  // in lower case, with the extension
};

// A folder that the run may not write into: another user's, or one that others may write to,
// or one that holds files that the program did not make.
class FolderRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The copies hold SINs: a folder of them is used only when it is the user's and no one else may
// make, replace or remove files in it, as ssh asks of the folders of its keys. Throws
// FolderRefused otherwise, FileServiceFailure when it cannot be looked at.
void refuseUnlessPrivate(const std::filesystem::path& folder);

class CopyFolder {
 public:
  // Makes `folder` (mode 0700) when it is missing. One that is there is refused with
  // FolderRefused unless it is the user's and not writable by group or others, or when an
  // entry named as a copy or as the list is not a regular file of the user's (a link, a FIFO);
  // temporary files of copies that a kill left are removed. It may hold the files its list
  // names; any other file in it is refused with FolderRefused, unless `replace`, which lets
  // the copies be made beside them (a file with a copy's name replaced).
  // Its list is written by the output service's `rules`.
  CopyFolder(std::filesystem::path folder, bool replace, files::OutputRules rules = {});

  const std::filesystem::path& path() const { return folder_; }
  bool made() const { return made_; }
  std::filesystem::path fileFor(const std::string& name) const { return folder_ / name; }

  // Rewrites the list: the files it named before and `names`.
  void listAlso(const std::vector<std::string>& names);
  // Removes the listed files of the copies of `marks` that are not among `kept`, and lists
  // `kept` in their place, those of other marks as they were; answers how many were removed.
  std::size_t keepOnly(const std::vector<std::string>& kept,
                       std::span<const CopyMark> marks = OriginalCopies);

 private:
  std::filesystem::path folder_;
  files::OutputRules rules_;
  bool made_ = false;
  std::set<std::string> listed_;

  void writeList();
};

}  // namespace t4::employer_return
