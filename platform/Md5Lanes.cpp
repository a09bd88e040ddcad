/*
 * Digests many streams by advancing them in step. While sources last, run() refills free lanes
 * from next, finds how many blocks all active lanes can give, calls the kernel once for that many,
 * and reports finished lanes through done. Lanes are independent columns of one state array, so
 * streams of different lengths can share a call. File data and the odd ends of memory data sit in
 * slices of one arena, which is kept from run to run. md5Portable skips all this and calls the
 * one-lane kernel directly.
 */
#include "platform/Md5Lanes.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/Hex.h"
#include "platform/Md5LanesKernel.h"
#include "platform/UniqueFd.h"

namespace platform {
namespace md5lanes {
void compressAvx512(unsigned* state, const unsigned char* const* rows, unsigned long blocks);
void compressAvx2(unsigned* state, const unsigned char* const* rows, unsigned long blocks);

namespace {

// compress sees a single lane here: a register is one unsigned, whose sums wrap modulo 2^32 as MD5
// needs.
struct Portable {
  using Reg = unsigned;
  static constexpr int kLanes = 1;
  static Reg load(const unsigned* p) { return *p; }
  static void store(unsigned* p, Reg x) { *p = x; }
  static Reg set1(int x) { return static_cast<unsigned>(x); }
  static Reg add(Reg x, Reg y) { return x + y; }
  static void words(const unsigned char* const* rows, long at, Reg m[16]) {
    const unsigned char* p = rows[0] + at;
    // Shifts build little-endian words whatever the host's byte order or the data's alignment; the
    // cast keeps the top byte out of an int's sign bit.
    for (int j = 0; j < 16; ++j, p += 4) m[j] = p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned>(p[3]) << 24;
  }
  template <int n>
  static Reg rotl(Reg x) { return x << n | x >> (32 - n); }
  static Reg F(Reg x, Reg y, Reg z) { return ((y ^ z) & x) ^ z; }
  static Reg G(Reg x, Reg y, Reg z) { return ((x ^ y) & z) ^ y; }
  static Reg H(Reg x, Reg y, Reg z) { return x ^ y ^ z; }
  static Reg I(Reg x, Reg y, Reg z) { return y ^ (x | ~z); }
};

void compressPortable(unsigned* state, const unsigned char* const* rows, unsigned long blocks) {
  compress<Portable>(state, rows, blocks);
}

using Kernel = void (*)(unsigned*, const unsigned char* const*, unsigned long);

// The constructor admits only widths from md5LaneWidths, so the default case stands for width 1.
Kernel kernelFor(unsigned width) {
  switch (width) {
    case 16: return compressAvx512;
    case 8: return compressAvx2;
    default: return compressPortable;
  }
}

}  // namespace
}  // namespace md5lanes

std::string hexOf(const Md5Digest& digest) { return hexText(digest.data(), digest.size()); }

std::vector<unsigned> md5LaneWidths() {
  std::vector<unsigned> widths;
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) widths.push_back(16);
  if (__builtin_cpu_supports("avx2")) widths.push_back(8);
  widths.push_back(1);
  return widths;
}

Md5Lanes::Md5Lanes(unsigned width) {
  // Probed once per process; the list runs widest first, so front() answers width 0.
  static const std::vector<unsigned> supported = md5LaneWidths();
  if (width == 0) width = supported.front();
  bool known = false;
  for (unsigned w : supported) known |= w == width;
  if (!known) throw std::invalid_argument("MD5 lane width not supported here");
  width_ = width;
}

Md5Lanes::~Md5Lanes() = default;
Md5Lanes::Md5Lanes(Md5Lanes&&) noexcept = default;
Md5Lanes& Md5Lanes::operator=(Md5Lanes&&) noexcept = default;

namespace {

// A file's lane reads into the lane's own buffer; bytes in memory are read
// where they are, but for their last partial block.
constexpr size_t kChunk = 32 * 1024;  // 16 lanes of it stay in a core's L2 cache
// The extra 256 bytes hold the up to 63 carried over in front of a full read, and keep the stride
// a multiple of 64: 33024 bytes are 516 blocks.
constexpr size_t kStride = kChunk + 256;
constexpr size_t kMostBlocks = kStride / 64;  // per kernel call: idle lanes read their buffer

// While a lane is active, at and avail describe bytes ready for the kernel, in its arena slice or
// in the caller's memory. length leaves the padding out, because the closing bit count is made
// from it.
struct Lane {
  bool active = false;
  bool padded = false;  // the end was met: what is left are the last blocks
  UniqueFd fd;
  std::string_view bytes;  // not yet taken in
  uint64_t token = 0;
  uint64_t length = 0;  // bytes taken in
  const unsigned char* at = nullptr;  // the next block
  size_t avail = 0;  // bytes from at
};

constexpr unsigned kInit[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

}  // namespace

void Md5Lanes::run(const Next& next, const Done& done, const Chunk& chunk) {
  const unsigned w = width_;
  const auto kernel = md5lanes::kernelFor(w);
  // Zero-filled: idle lanes digest whatever their buffer holds.
  if (!arena_) arena_ = std::make_unique<PageBuffer>(w * kStride);
  unsigned char* const arena = reinterpret_cast<unsigned char*>(arena_->data());
  // Word k of lane l sits at state[k * w + l], so the kernel loads one word of all lanes as one
  // register.
  std::vector<unsigned> state(4 * w);
  std::vector<const unsigned char*> rows(w);
  std::vector<Lane> lanes(w);
  bool more = true;

  auto closeLane = [&](Lane& lane) {
    lane = Lane{};
  };
  auto closeAll = [&] {
    for (Lane& lane : lanes)
      if (lane.active) closeLane(lane);
  };
  // Brings the lane to at least one whole block, or to its last blocks.
  enum class Fill { Ready, Failed, Stop };
  auto fill = [&](unsigned l) -> Fill {
    Lane& lane = lanes[l];
    unsigned char* buf = arena + l * kStride;
    while (!lane.padded && lane.avail < 64) {
      // Moves the fewer than 64 unread bytes to the front so that the next read appends to them;
      // source and target may overlap within the slice.
      if (lane.avail && lane.at != buf) std::memmove(buf, lane.at, lane.avail);
      lane.at = buf;
      size_t got = 0;
      if (lane.fd.valid()) {
        const ssize_t r = read(lane.fd.get(), buf + lane.avail, kChunk);
        if (r < 0) {
          if (errno == EINTR) continue;
          // Closing the lane clears its token and may change errno, so both are saved first and
          // errno is put back for done.
          const int error = errno;
          const uint64_t token = lane.token;
          closeLane(lane);
          errno = error;
          done(token, std::nullopt);
          return Fill::Failed;
        }
        got = static_cast<size_t>(r);
        // lane.length has not been advanced yet, so it is still the offset at which these bytes
        // start.
        if (got > 0 && chunk &&
            !chunk(lane.token, lane.length, std::string_view(reinterpret_cast<const char*>(buf + lane.avail), got)))
          return Fill::Stop;
      } else if (lane.bytes.size() >= 64) {
        // Whole blocks in memory need no copy (nothing is left over here).
        const size_t whole = lane.bytes.size() / 64 * 64;
        lane.at = reinterpret_cast<const unsigned char*>(lane.bytes.data());
        lane.avail = whole;
        lane.length += whole;
        lane.bytes.remove_prefix(whole);
        continue;
      } else {
        got = lane.bytes.size();
        if (got) std::memcpy(buf + lane.avail, lane.bytes.data(), got);
        lane.bytes = {};
      }
      lane.avail += got;
      lane.length += got;
      if (got == 0) {
        // The end: the closing 0x80, zeros, and the length in bits.
        size_t end = lane.avail;
        // With 55 bytes left over the padding ends at 64; 56 leave no room for the 8 length bytes,
        // so it runs on to 128, two blocks.
        buf[end++] = 0x80;
        while (end % 64 != 56) buf[end++] = 0;
        const uint64_t bits = lane.length * 8;
        for (int i = 0; i < 8; ++i) buf[end++] = static_cast<unsigned char>(bits >> (8 * i));
        lane.avail = end;
        lane.padded = true;
      }
    }
    return Fill::Ready;
  };

  for (;;) {
    unsigned active = 0;
    for (unsigned l = 0; l < w; ++l) {
      Lane& lane = lanes[l];
      for (;;) {
        if (!lane.active) {
          if (!more) break;
          // A fresh Source each time: a next that sets only bytes leaves fd at -1 and cannot
          // inherit an earlier descriptor.
          Source s;
          if (!next(s)) {
            more = false;
            break;
          }
          lane.active = true;
          lane.fd.reset(s.fd);
          lane.bytes = s.fd >= 0 ? std::string_view() : s.bytes;
          lane.token = s.token;
          for (int k = 0; k < 4; ++k) state[k * w + l] = kInit[k];
        }
        const Fill f = fill(l);
        if (f == Fill::Stop) {
          closeAll();
          return;
        }
        if (f == Fill::Ready) break;
        // A failed read was reported: the lane takes the next source.
      }
      active += lane.active;
    }
    if (active == 0) return;

    // All lanes advance by the same count, the smallest that an active lane holds: with 512, 40
    // and 1 blocks ready, this call does 1. fill left each active lane at least one. The cap is
    // for memory lanes, which can hold far more than the slice an idle lane reads beside them.
    size_t blocks = kMostBlocks;
    for (unsigned l = 0; l < w; ++l) {
      const Lane& lane = lanes[l];
      rows[l] = lane.active ? lane.at : arena + l * kStride;
      if (lane.active) blocks = std::min(blocks, lane.avail / 64);
    }
    kernel(state.data(), rows.data(), blocks);
    for (unsigned l = 0; l < w; ++l) {
      Lane& lane = lanes[l];
      if (!lane.active) continue;
      lane.at += blocks * 64;
      lane.avail -= blocks * 64;
      // An unpadded lane with avail 0 only needs refilling; its stream may go on.
      if (lane.padded && lane.avail == 0) {
        Md5Digest digest;
        for (int k = 0; k < 4; ++k)
          for (int b = 0; b < 4; ++b) digest[4 * k + b] = static_cast<uint8_t>(state[k * w + l] >> (8 * b));
        const uint64_t token = lane.token;
        closeLane(lane);
        done(token, digest);
      }
    }
  }
}

std::vector<Md5Digest> Md5Lanes::digests(const std::vector<std::string_view>& items) {
  std::vector<Md5Digest> out(items.size());
  size_t at = 0;
  // The token is the item's index, so results land in order although lanes finish in any order. No
  // source here has a file to read, so d holds a digest.
  run(
      [&](Source& s) {
        if (at == items.size()) return false;
        s.bytes = items[at];
        s.token = at++;
        return true;
      },
      [&](uint64_t token, const std::optional<Md5Digest>& d) { out[token] = *d; });
  return out;
}

Md5Digest md5Portable(std::string_view bytes) {
  unsigned state[4] = {kInit[0], kInit[1], kInit[2], kInit[3]};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t full = bytes.size() / 64;
  const unsigned char* rows[1] = {p};
  if (full) md5lanes::compressPortable(state, rows, full);
  // The last partial block, the 0x80 byte and the length in bits: one block
  // or two.
  unsigned char tail[128] = {};
  const size_t rest = bytes.size() - full * 64;
  if (rest) std::memcpy(tail, p + full * 64, rest);
  tail[rest] = 0x80;
  // The 9 is the 0x80 byte plus 8 length bytes: a rest of 55 fits in one block, 56 takes two.
  const size_t blocks = rest + 9 <= 64 ? 1 : 2;
  const uint64_t bits = uint64_t{bytes.size()} * 8;
  for (int i = 0; i < 8; ++i) tail[blocks * 64 - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
  rows[0] = tail;
  md5lanes::compressPortable(state, rows, blocks);
  Md5Digest out{};
  for (int w = 0; w < 4; ++w)
    for (int b = 0; b < 4; ++b) out[4 * w + b] = static_cast<uint8_t>(state[w] >> (8 * b));
  return out;
}

}  // namespace platform
