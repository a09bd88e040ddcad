// Built with -mavx512f: only called after the processor was seen to have it.
// GCC 12's AVX-512 intrinsics start from a deliberately undefined register
// and then warn that it may be used uninitialised.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include "platform/Md5LanesKernel.h"

namespace platform::md5lanes {
namespace {

struct Avx512 {
  using Reg = __m512i;
  static constexpr int kLanes = 16;
  static Reg load(const unsigned* p) { return _mm512_loadu_si512(p); }
  static void store(unsigned* p, Reg x) { _mm512_storeu_si512(p, x); }
  static Reg set1(int x) { return _mm512_set1_epi32(x); }
  static Reg add(Reg x, Reg y) { return _mm512_add_epi32(x, y); }
  // Loads one block of each lane and transposes the 16x16 words: per pair
  // of rows, of row quads, then 128-bit quarters. Loads and shuffles beat
  // gathers, which are slow where the processor's gather mitigation is on.
  static void words(const unsigned char* const* rows, long at, Reg m[16]) {
    Reg r[16], lo[8], hi[8], c[4][4];
    for (int i = 0; i < 16; ++i) r[i] = _mm512_loadu_si512(rows[i] + at);
    for (int p = 0; p < 8; ++p) {
      lo[p] = _mm512_unpacklo_epi32(r[2 * p], r[2 * p + 1]);
      hi[p] = _mm512_unpackhi_epi32(r[2 * p], r[2 * p + 1]);
    }
    // c[q][k]: rows 4q..4q+3 of column 4i+k in quarter i.
    for (int q = 0; q < 4; ++q) {
      c[q][0] = _mm512_unpacklo_epi64(lo[2 * q], lo[2 * q + 1]);
      c[q][1] = _mm512_unpackhi_epi64(lo[2 * q], lo[2 * q + 1]);
      c[q][2] = _mm512_unpacklo_epi64(hi[2 * q], hi[2 * q + 1]);
      c[q][3] = _mm512_unpackhi_epi64(hi[2 * q], hi[2 * q + 1]);
    }
    for (int k = 0; k < 4; ++k) {
      const Reg u0 = _mm512_shuffle_i32x4(c[0][k], c[1][k], 0x44), u1 = _mm512_shuffle_i32x4(c[0][k], c[1][k], 0xee);
      const Reg u2 = _mm512_shuffle_i32x4(c[2][k], c[3][k], 0x44), u3 = _mm512_shuffle_i32x4(c[2][k], c[3][k], 0xee);
      m[k] = _mm512_shuffle_i32x4(u0, u2, 0x88);
      m[4 + k] = _mm512_shuffle_i32x4(u0, u2, 0xdd);
      m[8 + k] = _mm512_shuffle_i32x4(u1, u3, 0x88);
      m[12 + k] = _mm512_shuffle_i32x4(u1, u3, 0xdd);
    }
  }
  template <int n>
  static Reg rotl(Reg x) { return _mm512_rol_epi32(x, n); }
  // One ternary-logic instruction each; the immediates are the truth tables.
  static Reg F(Reg x, Reg y, Reg z) { return _mm512_ternarylogic_epi32(x, y, z, 0xca); }  // x ? y : z
  static Reg G(Reg x, Reg y, Reg z) { return _mm512_ternarylogic_epi32(x, y, z, 0xe4); }  // z ? x : y
  static Reg H(Reg x, Reg y, Reg z) { return _mm512_ternarylogic_epi32(x, y, z, 0x96); }  // x ^ y ^ z
  static Reg I(Reg x, Reg y, Reg z) { return _mm512_ternarylogic_epi32(x, y, z, 0x39); }  // y ^ (x | ~z)
};

}  // namespace

void compressAvx512(unsigned* state, const unsigned char* const* rows, unsigned long blocks) {
  compress<Avx512>(state, rows, blocks);
}

}  // namespace platform::md5lanes
