/*
 * Reads a whole file into memory under a size limit, checking its kind and size on the opened
 * descriptor, so that a name changed meanwhile cannot alter what was checked.
 */
#include "linux/theme/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "linux/unique_fd.h"

namespace quillomere::linux_shell {

SmallFile ReadSmallFile(int at, const char* name, std::size_t largest, Links links, std::string& text) {
  text.clear();
  // O_NONBLOCK: a FIFO put in a file's place must not hold the program.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::kNever ? O_NOFOLLOW : 0);
  const UniqueFd fd(::openat(at, name, flags));
  if (!fd) return errno == ENOENT ? SmallFile::kMissing : SmallFile::kUnreadable;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return SmallFile::kUnreadable;
  if (!S_ISREG(st.st_mode)) return SmallFile::kNotRegular;
  // A first check only: some files, such as those under /proc, report size 0, so the loop counts
  // again and overshoots the limit by at most one block.
  if (static_cast<std::size_t>(st.st_size) > largest) return SmallFile::kTooLarge;
  char block[8192];
  for (;;) {
    const ssize_t got = ::read(fd.get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved around the clear, since callers read errno after kUnreadable.
      const int error = errno;
      text.clear();
      errno = error;
      return SmallFile::kUnreadable;
    }
    if (got == 0) return SmallFile::kRead;
    text.append(block, static_cast<std::size_t>(got));
    // It grew while being read.
    if (text.size() > largest) {
      text.clear();
      return SmallFile::kTooLarge;
    }
  }
}

}  // namespace quillomere::linux_shell
