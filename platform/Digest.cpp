/*
 * Computes MD5 digests of byte ranges and files, fast XXH3 hashes, and the build ID of the running
 * program. Bytes in memory go straight to md5Portable, while a file goes through a run of Md5Lanes
 * with one lane. fileMd5 opens and checks a path, then leaves the reading to fileMd5Fd, which
 * hands over a duplicate so that the caller's descriptor stays open. The build ID is read from the
 * program's ELF notes on first use and kept.
 */
#include "platform/Digest.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <cstring>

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
        // One file is all there is: the first call hands over the descriptor, and a later one
        // answers false so that it is not given twice.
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
  // The duplicate made in fileMd5Fd shares these status flags, so the digester's reads block
  // normally too.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fileMd5Fd(fd);
}

unsigned long long fastHash64(const void* data, size_t size, unsigned long long seed) {
  return XXH3_64bits_withSeed(data, size, seed);
}

std::pair<uint64_t, uint64_t> fastHash128(const void* data, size_t size, unsigned long long seed) {
  const XXH128_hash_t h = XXH3_128bits_withSeed(data, size, seed);
  return {h.low64, h.high64};
}

const std::string& programBuildId() {
  static const std::string id = [] {
    std::string hex;
    // The main program comes first.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
          for (int i = 0; i < info->dlpi_phnum; ++i) {
            const ElfW(Phdr)& ph = info->dlpi_phdr[i];
            if (ph.p_type != PT_NOTE) continue;
            // Segment addresses are relative to where the program was loaded, hence the added
            // base.
            const char* at = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
            const char* end = at + ph.p_memsz;
            while (at + sizeof(ElfW(Nhdr)) <= end) {
              const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
              const char* name = at + sizeof *note;
              // Name and descriptor are each padded to 4 bytes: a length of 4 stays 4, one of 5
              // takes 8.
              const char* desc = name + ((note->n_namesz + 3) & ~3u);
              if (desc + note->n_descsz > end) break;
              // The length of 4 counts the null that ends "GNU".
              if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                auto& text = *static_cast<std::string*>(out);
                for (uint32_t k = 0; k < note->n_descsz; ++k)
                  appendHexByte(text, "", static_cast<unsigned char>(desc[k]));
                // A nonzero return stops dl_iterate_phdr.
                return 1;
              }
              at = desc + ((note->n_descsz + 3) & ~3u);
            }
          }
          return 1;  // the main program only
        },
        &hex);
    return hex;
  }();
  return id;
}

}  // namespace platform
