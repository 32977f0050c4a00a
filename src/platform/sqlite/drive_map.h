// DriveMap: where a DOS file name with a drive letter lives on this machine.
//
// The drives folder holds one folder per drive letter: "A:T4INFMTN.IND" is
// <drives>/A/T4INFMTN.IND. DOS letters ignore case, so the folder is always upper case.
#pragma once

#include <filesystem>
#include <string_view>

namespace t4 {

class DriveMap {
 public:
  explicit DriveMap(std::filesystem::path drivesFolder);

  // The file that the DOS name "X:NAME" (trailing spaces ignored) stands for. A name without
  // a drive, a drive character that is not a letter, or a name part that would leave the
  // drive's folder is a FileServiceFailure.
  std::filesystem::path pathFor(std::string_view dosFileName) const;
  // The folder of drive `driveLetter`; a character that is not a letter names no drive.
  std::filesystem::path folderFor(char driveLetter) const;

 private:
  std::filesystem::path drivesFolder_;
};

}  // namespace t4
