#include "platform/Digest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>

#include "platform/Hex.h"
#include "platform/Md5Lanes.h"
#include "platform/UniqueFd.h"

namespace platform {

std::string md5Hex(std::string_view bytes) { return hexOf(md5Portable(bytes)); }

Md5Digest md5Of(std::string_view bytes) { return md5Portable(bytes); }

std::optional<std::string> fileMd5Fd(int fd) {
  // One lane of the digester reads a descriptor of its own, which it closes.
  const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return std::nullopt;
  bool given = false;
  std::optional<Md5Digest> digest;
  Md5Lanes(1).run(
      [&](Md5Lanes::Source& s) {
        if (given) return false;
        given = true;
        s.fd = own;
        return true;
      },
      [&](uint64_t, const std::optional<Md5Digest>& d) { digest = d; });
  if (!digest) return std::nullopt;
  return hexOf(*digest);
}

std::optional<std::string> fileMd5(const std::string& path) {
  // O_NONBLOCK so that opening a FIFO never waits for a writer; the type is
  // checked on the open descriptor, so nothing can swap the item in between.
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file.valid()) return std::nullopt;
  const int fd = file.get();
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fileMd5Fd(fd);
}

unsigned long long fastHash64(const void* data, size_t size, unsigned long long seed) {
  return XXH3_64bits_withSeed(data, size, seed);
}

}  // namespace platform
