#include "platform/files/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/database_header.h"
#include "platform/failures.h"

namespace t4::files {
namespace {

namespace fs = std::filesystem;

constexpr int MostLinks = 40;  // links followed before the chain counts as a loop, as the kernel

// A temporary file's name: "." and its destination's name, the mark, and the six characters
// that mkostemp(3) puts in place of the X's.
constexpr std::string_view TemporaryMark = ".t4slips-";
constexpr std::string_view TemporaryTemplate = "XXXXXX";
constexpr int TemporaryTries = 16;  // names tried when a sweep takes each one as it is made

std::string describe(std::string_view what, const fs::path& destination) {
  return std::string(what) + " " + destination.string();
}

[[noreturn]] void refuse(std::string_view what, const fs::path& destination,
                         std::string_view reason) {
  throw OutputRefused("will not write " + describe(what, destination) + ": " + std::string(reason));
}

[[noreturn]] void cannot(std::string_view what, const fs::path& destination,
                         std::string_view cause) {
  throw FileServiceFailure("cannot write " + describe(what, destination) + ": " +
                           std::string(cause));
}

fs::path folderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// The descriptor of this process that a path names (/dev/stdout, /dev/fd/3, ...), or -1.
int inheritedDescriptor(const fs::path& path) {
  const std::string text = path.lexically_normal().string();
  if (text == "/dev/stdout") return STDOUT_FILENO;
  if (text == "/dev/stderr") return STDERR_FILENO;
  const std::string ownFolder = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string_view folder :
       {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
        std::string_view(ownFolder)}) {
    if (!text.starts_with(folder)) continue;
    const std::string_view number = std::string_view(text).substr(folder.size());
    // Nine digits at most keep the number within an int for stoi: 999999999 fits, while ten digits
    // might not. A bare "/dev/fd/" names no descriptor.
    if (number.empty() || number.size() > 9 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return -1;
    return std::stoi(std::string(number));
  }
  return -1;
}

// The path with its folder's links resolved, the last name kept as it is.
fs::path entryPath(const fs::path& path) {
  std::error_code unused;
  const fs::path absolute = fs::absolute(path, unused);
  const fs::path name = absolute.filename();
  // These endings name a folder rather than an entry in one, so the whole path is resolved.
  if (name.empty() || name == "." || name == "..") return fs::weakly_canonical(absolute, unused);
  return fs::weakly_canonical(absolute.parent_path(), unused) / name;
}

bool startsWithFolder(const fs::path& entry, const fs::path& top) {
  const auto [inTop, inEntry] = std::mismatch(top.begin(), top.end(), entry.begin(), entry.end());
  return inTop == top.end() || (std::next(inTop) == top.end() && inTop->empty());
}

// Whether `path` is in `folder`, as named or with the links of both resolved: a path through a
// link in the folder (a drive's folder that is a link to a disk) is in it as much as one whose
// links lead into it.
bool isWithin(const fs::path& path, const fs::path& folder) {
  std::error_code unused;
  const fs::path top = fs::weakly_canonical(fs::absolute(folder, unused), unused);
  return startsWithFolder(entryPath(path), top) ||
         startsWithFolder(fs::absolute(path, unused).lexically_normal(),
                          fs::absolute(folder, unused).lexically_normal());
}

// A name that SQLite gives a journal, write-ahead log or shared-memory file of a file beside it
// is refused whatever it holds: a write-ahead log is empty until the first change after a
// checkpoint, yet replacing it loses what the database's writer keeps in it.
void refuseJournalName(std::string_view what, const fs::path& destination, const fs::path& path) {
  const std::string name = path.filename().string();
  for (const SqliteCompanion& companion : SqliteCompanions) {
    if (!name.ends_with(companion.suffix) || name.size() == companion.suffix.size()) continue;
    const std::string database = name.substr(0, name.size() - companion.suffix.size());
    struct stat status {};
    if (::lstat((folderOf(path) / database).c_str(), &status) == 0)
      refuse(what, destination,
             "its name is that of the SQLite " + std::string(companion.words) + " of " +
                 database + " beside it");
  }
}

// Nothing goes into a folder that holds a T4 information file, whichever drives folder the
// program was given, but the drive's own file that the rules name.
void refuseBesideT4File(std::string_view what, const fs::path& destination, const fs::path& path,
                        const OutputRules& rules) {
  char* resolved = ::realpath(folderOf(path).c_str(), nullptr);
  if (resolved == nullptr) return;  // a folder that is not there holds nothing
  const fs::path folder(resolved);
  std::free(resolved);
  const fs::path t4File = folder / T4InformationFileName;
  struct stat status {};
  if (::lstat(t4File.c_str(), &status) != 0) return;
  if (!rules.driveOwnFile.empty() && entryPath(rules.driveOwnFile) == folder / path.filename())
    return;
  refuse(what, destination, "it is in the folder of the T4 information file " + t4File.string());
}

// A symbolic link is followed only where it is the user's, or where its folder is not one that
// anyone may make files in (world-writable and sticky, as /tmp): there a link of another user
// may lead the output onto any file of the user's.
void refuseForeignLink(std::string_view what, const fs::path& destination, const fs::path& link,
                       const struct stat& linkStatus) {
  if (linkStatus.st_uid == ::geteuid()) return;
  struct stat folder {};
  if (::stat(folderOf(link).c_str(), &folder) != 0) cannot(what, destination, std::strerror(errno));
  if ((folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0)
    refuse(what, destination,
           link.string() + " is another user's symbolic link in " + folderOf(link).string() +
               ", a folder where anyone may make files: it is not followed; give the path of "
               "the file itself");
}

// A regular file that holds a database or a journal is refused, by what its first bytes say.
void refuseDatabase(std::string_view what, const fs::path& destination, const fs::path& file) {
  const DatabaseHeader header = readDatabaseHeader(file);
  if (header.failure != DatabaseHeader::Failure::None)
    cannot(what, destination,
           "it cannot be read to make sure it holds no T4 information (" +
               std::string(std::strerror(header.error)) + ")");
  if (header.isT4File()) refuse(what, destination, "it is a T4 information file");
  if (header.isDatabase()) refuse(what, destination, "it is an SQLite database");
  if (header.isJournal()) refuse(what, destination, "it is an SQLite journal");
}

// What an existing file that is not a link gets.
OutputPlace placeExisting(std::string_view what, const fs::path& destination, const fs::path& path,
                          const struct stat& status) {
  // refuse() does not return, so the refusing cases cannot fall through.
  switch (status.st_mode & S_IFMT) {
    case S_IFDIR:
      refuse(what, destination, "it is a folder");
    case S_IFBLK:
      refuse(what, destination, "it is a block device");
    case S_IFSOCK:
      refuse(what, destination, "it is a socket");
    case S_IFIFO:
    case S_IFCHR:
      return {path, OutputWay::Straight, -1};
    case S_IFREG:
      refuseDatabase(what, destination, path);
      return {path, OutputWay::Replaced, -1};
    default:
      refuse(what, destination, "it is not a file");
  }
}

// The links among the folders that lead to `path` are held to the rule of a last one, as the
// kernel's protected_symlinks holds every link of a path.
void refuseForeignFolderLinks(std::string_view what, const fs::path& destination,
                              const fs::path& path) {
  std::error_code unused;
  const fs::path absolute = fs::absolute(path, unused);
  fs::path folder;
  for (auto name = absolute.begin(); name != absolute.end() && std::next(name) != absolute.end();
       ++name) {
    folder /= *name;
    struct stat status {};
    if (folder.has_relative_path() && ::lstat(folder.c_str(), &status) == 0 &&
        S_ISLNK(status.st_mode))
      refuseForeignLink(what, destination, folder, status);
  }
}

// Flushes `folder`, so that a rename into it is on disk; errno on failure.
bool flushFolderOf(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return flushed;
}

// Makes the temporary file of `name` in `folder` (O_EXCL, mode 0600) and holds a lock on it
// while the output lives, so that no sweep of left temporary files takes it; a sweep that took
// it in the moment before the lock leaves it unlinked, and another name is made. The
// descriptor, with its path in `made`, or -1 with errno.
int holdNewTemporary(const fs::path& folder, const std::string& name, std::string& made) {
  for (int tries = 0; tries < TemporaryTries; ++tries) {
    std::string path = (folder / ("." + name + std::string(TemporaryMark) +
                                  std::string(TemporaryTemplate)))
                           .string();
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // A filesystem without locks: the file is not held, and no sweep there removes any.
    const bool unlockable = !held && errno != EWOULDBLOCK;
    struct stat status {};
    if ((held || unlockable) && ::fstat(fd, &status) == 0 && status.st_nlink > 0) {
      made = std::move(path);
      return fd;
    }
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

bool isTemporaryCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string temporaryFileOf(std::string_view name) {
  const std::size_t tail = TemporaryMark.size() + TemporaryTemplate.size();
  if (name.size() <= 1 + tail || name.front() != '.') return {};
  const std::string_view ending = name.substr(name.size() - tail);
  if (!ending.starts_with(TemporaryMark) ||
      !std::all_of(ending.begin() + static_cast<std::ptrdiff_t>(TemporaryMark.size()),
                   ending.end(), isTemporaryCharacter))
    return {};
  return std::string(name.substr(1, name.size() - 1 - tail));
}

bool removeLeftTemporary(const fs::path& file) {
  struct stat status {};
  if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != ::geteuid())
    return false;
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const auto same = [](const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  };
  struct stat opened {};
  struct stat now {};
  // A running output holds its temporary file locked; one that a kill ended holds nothing.
  const bool removed = ::fstat(fd, &opened) == 0 && same(opened, status) &&
                       ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(file.c_str(), &now) == 0 &&
                       same(now, opened) && ::unlink(file.c_str()) == 0;
  ::close(fd);
  return removed;
}

std::size_t removeLeftTemporaries(const fs::path& folder,
                                  const std::function<bool(std::string_view)>& mine) {
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) return 0;
  std::size_t removed = 0;
  while (const struct dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    const std::string of = temporaryFileOf(name);
    if (!of.empty() && mine(of) && removeLeftTemporary(folder / name)) ++removed;
  }
  ::closedir(entries);
  return removed;
}

void flushFolder(const fs::path& folder, std::string_view what) {
  if (!flushFolderOf(folder))
    cannot(what, folder,
           "it could not be flushed to disk (" + std::string(std::strerror(errno)) + ")");
}

OutputPlace placeOutput(const fs::path& destination, std::string_view what,
                        const OutputRules& rules) {
  if (destination.empty()) refuse(what, destination, "no file name given");
  // Each step of a chain of links is looked at: what it holds first, then where it lies.
  const auto refuseByPlace = [&](const fs::path& path) {
    if (!rules.drivesFolder.empty() && isWithin(path, rules.drivesFolder))
      refuse(what, destination,
             "it is in the drives folder " + rules.drivesFolder.string() +
                 ", which holds the T4 information files");
    refuseJournalName(what, destination, path);
    refuseBesideT4File(what, destination, path, rules);
  };
  fs::path path = destination;
  for (int links = 0;; ++links) {
    if (const int fd = inheritedDescriptor(path); fd >= 0) return {path, OutputWay::Inherited, fd};
    refuseForeignFolderLinks(what, destination, path);
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno != ENOENT) cannot(what, destination, std::strerror(errno));
      refuseByPlace(path);
      if (path.filename().empty()) refuse(what, destination, "no file name given");
      return {path, OutputWay::Replaced, -1};
    }
    if (!S_ISLNK(status.st_mode)) {
      const OutputPlace place = placeExisting(what, destination, path, status);
      refuseByPlace(path);
      return place;
    }
    refuseByPlace(path);
    refuseForeignLink(what, destination, path, status);
    if (links == MostLinks) cannot(what, destination, std::strerror(ELOOP));
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    if (error) cannot(what, destination, error.message());
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
}

OutputFile::OutputFile(fs::path destination, std::string what, const OutputRules& rules,
                       OnSignal onSignal, LeftTemporaries leftTemporaries)
    : destination_(std::move(destination)),
      what_(std::move(what)),
      rules_(rules),
      onSignal_(onSignal) {
  place_ = placeOutput(destination_, what_, rules_);
  switch (place_.way) {
    case OutputWay::Inherited:
      fd_ = ::fcntl(place_.descriptor, F_DUPFD_CLOEXEC, 0);
      if (fd_ < 0) fail(std::strerror(errno));
      return;
    case OutputWay::Straight:
      // A FIFO waits here for its reader; a signal that ends the run ends the wait.
      do {
        fd_ = ::open(place_.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      } while (fd_ < 0 && errno == EINTR && !InterruptGuard::caught());
      if (fd_ < 0) fail(std::strerror(errno));
      return;
    case OutputWay::Replaced:
      break;
  }
  const fs::path folder = folderOf(place_.path);
  const std::string fileName = place_.path.filename().string();
  if (leftTemporaries == LeftTemporaries::Removed)
    removeLeftTemporaries(folder, [&](std::string_view of) { return of == fileName; });
  std::string name;
  fd_ = holdNewTemporary(folder, fileName, name);
  if (fd_ < 0) {
    if (errno == ENOENT) fail("its folder " + folder.string() + " does not exist");
    fail(std::strerror(errno));
  }
  temporary_ = name;
  removedAtAbruptEnd_ = std::make_unique<RemovedAtAbruptEnd>(name);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool OutputFile::write(std::string_view bytes) {
  const auto stopped = [this] { return onSignal_ == OnSignal::Stop && InterruptGuard::caught(); };
  if (error_ == 0 && stopped()) error_ = EINTR;
  while (!bytes.empty() && error_ == 0) {
    const ssize_t done = ::write(fd_, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) {
      if (stopped()) error_ = EINTR;
      continue;
    }
    // A signal that arrives in a write to a pipe that has taken part of the bytes ends the
    // write short instead of with EINTR: the next write would wait again for a reader.
    if (done > 0 && static_cast<std::size_t>(done) < bytes.size() && stopped()) error_ = EINTR;
    if (done <= 0) {
      error_ = done < 0 ? errno : EIO;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return error_ == 0;
}

void OutputFile::commit(std::string_view cause) {
  if (deferred_ && place_.way == OutputWay::Replaced) {
    if (error_ != 0) fail(std::strerror(error_));
    if (!cause.empty()) fail(cause);
    // Only a hint to the kernel: the flush that counts is completeDeferred()'s fsync.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    ready_ = true;
    return;
  }
  completeFile(cause);
  // The new name is on disk only once its folder is flushed: until then a crash could leave
  // the earlier file, or the temporary name, after the output was reported written.
  if (place_.way == OutputWay::Replaced && !flushFolderOf(folderOf(place_.path)))
    fail("it is in place, but its folder could not be flushed to disk (" +
         std::string(std::strerror(errno)) + ")");
}

void OutputFile::completeDeferred() {
  if (committed_) return;
  if (!ready_) fail("it was not completed");
  completeFile({});
}

// Everything commit() does but the flush of the folder. The temporary file is renamed while it
// is still open, and so still held against a sweep of left temporary files.
void OutputFile::completeFile(std::string_view cause) {
  if (error_ != 0) fail(std::strerror(error_));
  if (!cause.empty()) fail(cause);
  if (place_.way == OutputWay::Replaced) {
    if (::fsync(fd_) != 0) fail(std::strerror(errno));
    // What the destination has become meanwhile is looked at again before it is replaced.
    if (placeOutput(destination_, what_, rules_).path != place_.path)
      fail("it changed while it was being written");
    if (std::rename(temporary_.c_str(), place_.path.c_str()) != 0) fail(std::strerror(errno));
    committed_ = true;
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 && errno != EINTR) fail(std::strerror(errno));
  committed_ = true;
}

// Only the target changes; the temporary file stays where it was made, so the rename in commit()
// needs `other` on the same file system. The new place passes the same checks first, and a refusal
// leaves the old destination set. From here on a caught signal no longer stops the writing.
void OutputFile::keepAs(const fs::path& other) {
  if (place_.way != OutputWay::Replaced)
    cannot(what_, other, "what was written went straight to " + destination_.string());
  const OutputPlace place = placeOutput(other, what_, rules_);
  if (place.way != OutputWay::Replaced) cannot(what_, other, "it is not a file");
  destination_ = other;
  place_ = place;
  onSignal_ = OnSignal::Finish;
}

void OutputFile::fail(std::string_view cause) const {
  cannot(what_, destination_, cause);
}

void writeStandardOutput(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // fwrite may only fill the buffer, so a full disk can first show at the flush.
  if (std::fflush(stdout) != 0 || !written || std::ferror(stdout))
    throw FileServiceFailure(std::string("cannot write standard output: ") + std::strerror(errno));
}

RunOutcome answer(std::string_view program, std::string_view text) {
  try {
    writeStandardOutput(text);
    return {exit_status::Done, {}};
  } catch (const FileServiceFailure& failure) {
    return {exit_status::FileService, std::string(program) + ": " + failure.what()};
  }
}

}  // namespace t4::files
