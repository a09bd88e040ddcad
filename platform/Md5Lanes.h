#pragma once
// MD5 of many streams at once on one thread: each SIMD lane carries one
// stream (16 lanes with AVX-512, 8 with AVX2), so one core digests many files
// in about the time a scalar digest takes for two. The digests are plain MD5.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PageBuffer.h"

namespace platform {

using Md5Digest = std::array<uint8_t, 16>;
std::string hexOf(const Md5Digest& digest);

// The lane counts this processor runs, widest first; 1 (portable code) is
// always among them.
std::vector<unsigned> md5LaneWidths();

// The digest of one short byte string on this thread, in portable code: the
// keys made of texts need no crypto library and none of its start-up.
Md5Digest md5Portable(std::string_view bytes);

// One digester per thread: it keeps its lanes' buffers from run to run.
class Md5Lanes {
 public:
  // width 0 takes the widest this processor runs; otherwise one of
  // md5LaneWidths().
  explicit Md5Lanes(unsigned width = 0);
  ~Md5Lanes();
  Md5Lanes(Md5Lanes&&) noexcept;
  Md5Lanes& operator=(Md5Lanes&&) noexcept;
  unsigned width() const { return width_; }

  struct Source {
    int fd = -1;             // read to its end, then closed by run()
    std::string_view bytes;  // when fd < 0: digested as they stand
    uint64_t token = 0;      // handed back to Done
  };
  // Sets the next source and answers true, or answers false when there is
  // none left.
  using Next = std::function<bool(Source&)>;
  // Once per source, in no particular order; nothing when a read failed
  // (errno then tells why).
  using Done = std::function<void(uint64_t token, const std::optional<Md5Digest>&)>;
  // Shown every read from a file (the source's token, where in the file the
  // bytes start, the bytes); answering false ends the run at once (the files
  // in flight are closed, and get no Done).
  using Chunk = std::function<bool(uint64_t token, uint64_t offset, std::string_view bytes)>;

  void run(const Next& next, const Done& done, const Chunk& chunk = {});

  // The digests of byte strings, in their order.
  std::vector<Md5Digest> digests(const std::vector<std::string_view>& items);

 private:
  unsigned width_;
  std::unique_ptr<PageBuffer> arena_;
};

}  // namespace platform
