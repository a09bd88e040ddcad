#include "platform/Digest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/Hex.h"
#include "platform/Md5Lanes.h"
#include "platform/UniqueFd.h"

namespace platform {
namespace {

struct CtxDeleter {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_MD_CTX, CtxDeleter>;

// Fetched once: EVP_md5() looks the algorithm up under a global lock at every
// use, which serialises parallel digests.
const EVP_MD* md5Algorithm() {
  static EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return md ? md : EVP_md5();
}

}  // namespace

// Texts are digested without OpenSSL: a scan that digests no file through
// it never pays for loading its providers.
std::string md5Hex(std::string_view bytes) { return hexOf(md5Portable(bytes)); }

Md5Digest md5Of(std::string_view bytes) { return md5Portable(bytes); }

std::optional<std::string> fileMd5Fd(int fd) {
  Ctx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md5Algorithm(), nullptr) != 1) return std::nullopt;
  thread_local std::vector<unsigned char> buffer(kDigestBufferSize);
  for (;;) {
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(n));
  }
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(ctx.get(), out, &len) != 1) return std::nullopt;
  return hexText(out, len);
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
