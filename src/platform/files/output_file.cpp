/*
 * Decides whether and how a destination may be written, then writes it so that a regular file is
 * replaced in one step or not at all. placeOutput follows links and picks one of three ways: an
 * inherited descriptor, a straight open, or a temporary file renamed over the target. OutputFile
 * takes that choice in its constructor, and write() keeps the first error for commit() to throw.
 * An output counts as finished only after commit(); without it the destructor removes the
 * temporary file. keepAs() may redirect a replaced output before the commit.
 */
#include "platform/files/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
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

// Compares whole path components, so /d/drives2 is not within /d/drives, while /d/drives itself
// and /d/drives/A/X are. As entryPath keeps the last name, a link that lies in the folder counts
// as inside wherever it points.
bool isWithin(const fs::path& path, const fs::path& folder) {
  std::error_code unused;
  const fs::path entry = entryPath(path);
  const fs::path top = fs::weakly_canonical(fs::absolute(folder, unused), unused);
  const auto [inTop, inEntry] = std::mismatch(top.begin(), top.end(), entry.begin(), entry.end());
  // A folder path that ends in a slash has an empty last component, which need not match anything.
  return inTop == top.end() || (std::next(inTop) == top.end() && inTop->empty());
}

bool startsWith(const std::array<unsigned char, SqliteHeaderLength>& header, std::size_t got,
                std::string_view magic) {
  return got >= magic.size() && std::memcmp(header.data(), magic.data(), magic.size()) == 0;
}

// A regular file that holds a database or a journal is refused, by what its first bytes say.
void refuseDatabase(std::string_view what, const fs::path& destination, const fs::path& file) {
  // O_NONBLOCK keeps the open from waiting for a writer should the path have become a FIFO since
  // it was looked at.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    cannot(what, destination,
           "it cannot be read to make sure it holds no T4 information (" +
               std::string(std::strerror(errno)) + ")");
  std::array<unsigned char, SqliteHeaderLength> header{};
  const ssize_t read = ::pread(fd, header.data(), header.size(), 0);
  // Saved at once, because close() may change errno.
  const int error = errno;
  ::close(fd);
  if (read < 0)
    cannot(what, destination,
           "it cannot be read to make sure it holds no T4 information (" +
               std::string(std::strerror(error)) + ")");
  const auto got = static_cast<std::size_t>(read);
  if (startsWith(header, got, SqliteHeaderMagic)) {
    std::uint32_t applicationId = 0;
    // Builds the big-endian number a byte at a time: 54 34 49 46 gives 0x54344946. The array
    // starts zeroed, so a short file gives zeros here, not stray bytes.
    for (std::size_t i = 0; i < 4; ++i)
      applicationId = applicationId << 8 | header[ApplicationIdOffset + i];
    // The id counts only when the full 100 bytes were read; a shorter file with the magic text is
    // still refused, as a plain database. An empty file matches no magic and passes.
    if (got == SqliteHeaderLength && applicationId == T4ApplicationId)
      refuse(what, destination, "it is a T4 information file");
    refuse(what, destination, "it is an SQLite database");
  }
  for (const std::string_view magic : WalMagics)
    if (startsWith(header, got, magic)) refuse(what, destination, "it is an SQLite journal");
  if (startsWith(header, got, RollbackJournalMagic))
    refuse(what, destination, "it is an SQLite journal");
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

// Flushes the folder that holds `file`, so that a rename into it is on disk; errno on failure.
bool flushFolderOf(const fs::path& file) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  // The caller reports errno, so the cause from fsync is put back after close().
  errno = error;
  return flushed;
}

}  // namespace

OutputPlace placeOutput(const fs::path& destination, std::string_view what,
                        const OutputRules& rules) {
  if (destination.empty()) refuse(what, destination, "no file name given");
  // Each step of a chain of links is looked at: what it holds first, then where it lies.
  const auto refuseInDrivesFolder = [&](const fs::path& path) {
    if (!rules.drivesFolder.empty() && isWithin(path, rules.drivesFolder))
      refuse(what, destination,
             "it is in the drives folder " + rules.drivesFolder.string() +
                 ", which holds the T4 information files");
  };
  fs::path path = destination;
  for (int links = 0;; ++links) {
    // Asked before lstat, because such names are often links themselves and following them would
    // lose the descriptor. It is asked again at each step, so a link to /dev/stdout is recognised
    // too.
    if (const int fd = inheritedDescriptor(path); fd >= 0) return {path, OutputWay::Inherited, fd};
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      // A missing name is no failure: it is a new file, or the target of a dangling link, which
      // the rename will then create.
      if (errno != ENOENT) cannot(what, destination, std::strerror(errno));
      refuseInDrivesFolder(path);
      if (path.filename().empty()) refuse(what, destination, "no file name given");
      return {path, OutputWay::Replaced, -1};
    }
    if (!S_ISLNK(status.st_mode)) {
      // Contents are judged before location, so an information file in the drives folder is
      // refused for what it is, with the more exact message.
      const OutputPlace place = placeExisting(what, destination, path, status);
      refuseInDrivesFolder(path);
      return place;
    }
    refuseInDrivesFolder(path);
    // The count starts at 0, so 40 links are followed and a 41st is reported as a loop.
    if (links == MostLinks) cannot(what, destination, std::strerror(ELOOP));
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    if (error) cannot(what, destination, error.message());
    // A relative target counts from the folder of the link, not from the current one: a/b pointing
    // to c leads to a/c.
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
}

OutputFile::OutputFile(fs::path destination, std::string what, const OutputRules& rules,
                       OnSignal onSignal)
    : destination_(std::move(destination)),
      what_(std::move(what)),
      rules_(rules),
      onSignal_(onSignal) {
  place_ = placeOutput(destination_, what_, rules_);
  switch (place_.way) {
    case OutputWay::Inherited:
      // A duplicate is taken so that closing this output leaves the process's own descriptor open.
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
  // The temporary file goes beside the target, since rename cannot cross file systems:
  // logs/out.txt is written as logs/.out.txt.XXXXXX, with the X's filled in by mkstemp inside
  // `name`.
  std::string name = (folder / ("." + place_.path.filename().string() + ".XXXXXX")).string();
  fd_ = ::mkstemp(name.data());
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

// Once an error is held, later calls write nothing and return false, so a caller may test only the
// commit. With OnSignal::Stop a caught signal becomes such an error, EINTR; otherwise an
// interrupted write is simply repeated.
bool OutputFile::write(std::string_view bytes) {
  const auto stopped = [this] { return onSignal_ == OnSignal::Stop && InterruptGuard::caught(); };
  if (error_ == 0 && stopped()) error_ = EINTR;
  while (!bytes.empty() && error_ == 0) {
    const ssize_t done = ::write(fd_, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) {
      if (stopped()) error_ = EINTR;
      continue;
    }
    if (done <= 0) {
      // A write that takes nothing without an error becomes EIO, or the loop would never end.
      error_ = done < 0 ? errno : EIO;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return error_ == 0;
}

// A held write error goes before the caller's `cause`; either one throws before the destination is
// touched, so a file being replaced keeps its earlier content.
void OutputFile::commit(std::string_view cause) {
  if (error_ != 0) fail(std::strerror(error_));
  if (!cause.empty()) fail(cause);
  // Only the temporary file is flushed, and before the rename, so that the new name cannot reach
  // the disk ahead of its content. Pipes and terminals do not support fsync.
  if (place_.way == OutputWay::Replaced && ::fsync(fd_) != 0) fail(std::strerror(errno));
  const int closed = ::close(fd_);
  // Cleared before the result is looked at, so that the destructor does not close it again if
  // fail() throws.
  fd_ = -1;
  if (closed != 0 && errno != EINTR) fail(std::strerror(errno));
  if (place_.way == OutputWay::Replaced) {
    // What the destination has become meanwhile is looked at again before it is replaced.
    if (placeOutput(destination_, what_, rules_).path != place_.path)
      fail("it changed while it was being written");
    if (std::rename(temporary_.c_str(), place_.path.c_str()) != 0) fail(std::strerror(errno));
    // Set before the folder is flushed: the temporary name is gone by now, and the destructor must
    // not unlink it if the flush fails.
    committed_ = true;
    // The new name is on disk only once its folder is flushed: until then a crash could leave
    // the earlier file, or the temporary name, after the output was reported written.
    if (!flushFolderOf(place_.path))
      fail("it is in place, but its folder could not be flushed to disk (" +
           std::string(std::strerror(errno)) + ")");
  }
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

}  // namespace t4::files
