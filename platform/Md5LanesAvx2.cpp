// Built with -mavx2: only called after the processor was seen to have it.
#include <immintrin.h>

#include "platform/Md5LanesKernel.h"

namespace platform::md5lanes {
namespace {

struct Avx2 {
  using Reg = __m256i;
  static constexpr int kLanes = 8;
  static Reg load(const unsigned* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void store(unsigned* p, Reg x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }
  static Reg set1(int x) { return _mm256_set1_epi32(x); }
  static Reg add(Reg x, Reg y) { return _mm256_add_epi32(x, y); }
  // Loads one block of each lane and transposes the two 8x8 halves of
  // words; loads and shuffles beat gathers, which are slow where the
  // processor's gather mitigation is on.
  static void words(const unsigned char* const* rows, long at, Reg m[16]) {
    for (int half = 0; half < 2; ++half) {
      Reg r[8], lo[4], hi[4], c[2][4];
      for (int i = 0; i < 8; ++i)
        r[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[i] + at + 32 * half));
      for (int p = 0; p < 4; ++p) {
        lo[p] = _mm256_unpacklo_epi32(r[2 * p], r[2 * p + 1]);
        hi[p] = _mm256_unpackhi_epi32(r[2 * p], r[2 * p + 1]);
      }
      for (int q = 0; q < 2; ++q) {
        c[q][0] = _mm256_unpacklo_epi64(lo[2 * q], lo[2 * q + 1]);
        c[q][1] = _mm256_unpackhi_epi64(lo[2 * q], lo[2 * q + 1]);
        c[q][2] = _mm256_unpacklo_epi64(hi[2 * q], hi[2 * q + 1]);
        c[q][3] = _mm256_unpackhi_epi64(hi[2 * q], hi[2 * q + 1]);
      }
      for (int k = 0; k < 4; ++k) {
        m[8 * half + k] = _mm256_permute2x128_si256(c[0][k], c[1][k], 0x20);
        m[8 * half + 4 + k] = _mm256_permute2x128_si256(c[0][k], c[1][k], 0x31);
      }
    }
  }
  template <int n>
  static Reg rotl(Reg x) { return _mm256_or_si256(_mm256_slli_epi32(x, n), _mm256_srli_epi32(x, 32 - n)); }
  static Reg F(Reg x, Reg y, Reg z) { return _mm256_xor_si256(_mm256_and_si256(_mm256_xor_si256(y, z), x), z); }
  static Reg G(Reg x, Reg y, Reg z) { return _mm256_xor_si256(_mm256_and_si256(_mm256_xor_si256(x, y), z), y); }
  static Reg H(Reg x, Reg y, Reg z) { return _mm256_xor_si256(_mm256_xor_si256(x, y), z); }
  static Reg I(Reg x, Reg y, Reg z) {
    return _mm256_xor_si256(y, _mm256_or_si256(x, _mm256_xor_si256(z, _mm256_set1_epi32(-1))));
  }
};

}  // namespace

void compressAvx2(unsigned* state, const unsigned char* const* rows, unsigned long blocks) {
  compress<Avx2>(state, rows, blocks);
}

}  // namespace platform::md5lanes
