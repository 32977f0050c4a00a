// The names of the employee copies and the folder they go to: what a name keeps of a KEY and a
// surname, a clash, and a folder that holds files the program did not make.
#include "return/copy_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace t4::employer_return {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

TEST(CopyName, KeepsLettersDigitsAndSingleDashes) {
  const struct {
    const char* key;
    const char* surname;  // code page 437, padded as stored
    const char* name;
  } cases[] = {
      {"E0002", "Bouchard           ", "E0002-Bouchard"},
      {"E 2  ", "O'Brien-Smith      ", "E-2-O-Brien-Smith"},
      {"K1   ", "Van der Berg       ", "K1-Van-der-Berg"},
      {"K2   ", "B\x82langer          ", "K2-Belanger"},  // e acute
      {"K3   ", "\x80\x92ON\xA4\x99", "K3-CAEONnO"},      // C cedilla, AE, n tilde, O umlaut
      {"../..", "/etc/passwd        ", "etc-passwd"},
      {"*****", "                   ", "T4"},
      {"K4   ", "\x1B[2J              ", "K4-2J"},
  };
  for (const auto& c : cases) EXPECT_EQ(copyBaseName(c.key, c.surname), c.name) << c.key;
}

TEST(CopyName, AClashGetsANumberWhateverTheLetterCase) {
  CopyNames names;
  EXPECT_EQ(names.next("A 1  ", "Smith"), "A-1-Smith.pdf");
  EXPECT_EQ(names.next("A-1  ", "Smith"), "A-1-Smith-2.pdf");
  EXPECT_EQ(names.next("a.1  ", "SMITH"), "a-1-SMITH-3.pdf");
  EXPECT_EQ(names.next("A1   ", "Smith"), "A1-Smith.pdf");
  // A base name that is an earlier copy's numbered name is numbered on from there.
  EXPECT_EQ(names.next("A-1-S", "mith-2"), "A-1-S-mith-2.pdf");
  EXPECT_EQ(names.next("A-1  ", "Smith-2"), "A-1-Smith-2-2.pdf");
}

unsigned modeOf(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

std::string refusal(const fs::path& folder, bool replace) {
  try {
    CopyFolder copies(folder, replace);
  } catch (const FolderRefused& refused) {
    return refused.what();
  }
  return "(taken)";
}

TEST(CopyFolderTest, IsMadePrivateAndListsWhatItMade) {
  TempDir dir;
  const fs::path folder = dir.path() / "new" / "copies";
  CopyFolder copies(folder, false);
  EXPECT_TRUE(copies.made());
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(folder.parent_path()), 0700u);
  copies.listAlso({"E0001-Abernathy.pdf", "E0002-Bouchard.pdf"});
  testing::writeFile(folder / "E0001-Abernathy.pdf", "a");
  testing::writeFile(folder / "E0002-Bouchard.pdf", "b");
  EXPECT_EQ(modeOf(folder / ".t4slips-copies"), 0600u);
  EXPECT_EQ(testing::fileBytes(folder / ".t4slips-copies"),
            "# The employee copies that t4slips-return made in this folder, one a line: a later "
            "run\n"
            "# replaces them and removes those of T4s that are gone. Other files stay as they "
            "are.\n"
            "E0001-Abernathy.pdf\n"
            "E0002-Bouchard.pdf\n");

  // A later run takes the folder, and keeping one copy removes the other.
  CopyFolder again(folder, false);
  EXPECT_FALSE(again.made());
  EXPECT_EQ(again.keepOnly({"E0002-Bouchard.pdf"}), 1u);
  EXPECT_FALSE(fs::exists(folder / "E0001-Abernathy.pdf"));
  EXPECT_TRUE(fs::exists(folder / "E0002-Bouchard.pdf"));
}

TEST(CopyFolderTest, AFolderWithOtherFilesIsRefusedUnlessReplace) {
  TempDir dir;
  const fs::path folder = dir.path() / "mine";
  fs::create_directory(folder);
  EXPECT_EQ(refusal(folder, false), "(taken)");  // an empty folder is taken as it is
  testing::writeFile(folder / "notes.txt", "mine");
  testing::writeFile(folder / "E0001-Abernathy.pdf", "not made by the program");
  fs::create_directory(folder / "photos");
  testing::writeFile(folder / "z.pdf", "");
  EXPECT_EQ(refusal(folder, false),
            folder.string() +
                " holds 4 files that t4slips-return did not make (E0001-Abernathy.pdf, notes.txt, "
                "photos, ...): give a new or empty folder, or --replace to make the copies beside "
                "them");
  EXPECT_EQ(refusal(folder, true), "(taken)");
  // A list that names things no copy could be called does not make them the program's own.
  testing::writeFile(folder / ".t4slips-copies", "notes.txt\n../outside.pdf\nz.pdf\n");
  EXPECT_EQ(refusal(folder, false),
            folder.string() +
                " holds 3 files that t4slips-return did not make (E0001-Abernathy.pdf, notes.txt, "
                "photos): give a new or empty folder, or --replace to make the copies beside "
                "them");
  // keepOnly never removes what the program did not make.
  CopyFolder replacing(folder, true);
  replacing.keepOnly({});
  EXPECT_TRUE(fs::exists(folder / "notes.txt"));
  EXPECT_TRUE(fs::exists(folder / "E0001-Abernathy.pdf"));
  EXPECT_FALSE(fs::exists(folder / "z.pdf"));  // it was listed: the program's own
}

}  // namespace
}  // namespace t4::employer_return
