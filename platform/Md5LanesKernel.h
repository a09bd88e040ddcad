#pragma once
// The MD5 compression function over one register of lanes, written once for
// every instruction set. Included only by the files built for one instruction
// set each (Md5LanesAvx2.cpp, Md5LanesAvx512.cpp); it includes nothing, so no
// inline function of a shared header is ever compiled with their flags.
//
// V supplies: Reg, kLanes, load/store of kLanes words, set1, add, rotl<n>,
// the four MD5 functions F, G, H, I, and words(), which loads the sixteen
// message words of one block of every lane (lane i's at rows[i] + at), word j
// of all lanes in m[j].

namespace platform::md5lanes {

template <class V>
inline void compress(unsigned* state, const unsigned char* const* rows, unsigned long blocks) {
  using R = typename V::Reg;
  constexpr int L = V::kLanes;
  R a = V::load(state), b = V::load(state + L), c = V::load(state + 2 * L), d = V::load(state + 3 * L);
  for (unsigned long blk = 0; blk < blocks; ++blk) {
    R m[16];
    V::words(rows, static_cast<long>(blk * 64), m);
    const R a0 = a, b0 = b, c0 = c, d0 = d;
    // w + m + k does not wait for the previous step; only FN, one add, the
    // rotation and the last add are on the chain from step to step.
#define TW_MD5_STEP(FN, w, x, y, z, g, s, k) \
  w = V::add(x, V::template rotl<s>(V::add(V::FN(x, y, z), V::add(w, V::add(m[g], V::set1(static_cast<int>(k)))))))
    TW_MD5_STEP(F, a, b, c, d, 0, 7, 0xd76aa478u);
    TW_MD5_STEP(F, d, a, b, c, 1, 12, 0xe8c7b756u);
    TW_MD5_STEP(F, c, d, a, b, 2, 17, 0x242070dbu);
    TW_MD5_STEP(F, b, c, d, a, 3, 22, 0xc1bdceeeu);
    TW_MD5_STEP(F, a, b, c, d, 4, 7, 0xf57c0fafu);
    TW_MD5_STEP(F, d, a, b, c, 5, 12, 0x4787c62au);
    TW_MD5_STEP(F, c, d, a, b, 6, 17, 0xa8304613u);
    TW_MD5_STEP(F, b, c, d, a, 7, 22, 0xfd469501u);
    TW_MD5_STEP(F, a, b, c, d, 8, 7, 0x698098d8u);
    TW_MD5_STEP(F, d, a, b, c, 9, 12, 0x8b44f7afu);
    TW_MD5_STEP(F, c, d, a, b, 10, 17, 0xffff5bb1u);
    TW_MD5_STEP(F, b, c, d, a, 11, 22, 0x895cd7beu);
    TW_MD5_STEP(F, a, b, c, d, 12, 7, 0x6b901122u);
    TW_MD5_STEP(F, d, a, b, c, 13, 12, 0xfd987193u);
    TW_MD5_STEP(F, c, d, a, b, 14, 17, 0xa679438eu);
    TW_MD5_STEP(F, b, c, d, a, 15, 22, 0x49b40821u);

    TW_MD5_STEP(G, a, b, c, d, 1, 5, 0xf61e2562u);
    TW_MD5_STEP(G, d, a, b, c, 6, 9, 0xc040b340u);
    TW_MD5_STEP(G, c, d, a, b, 11, 14, 0x265e5a51u);
    TW_MD5_STEP(G, b, c, d, a, 0, 20, 0xe9b6c7aau);
    TW_MD5_STEP(G, a, b, c, d, 5, 5, 0xd62f105du);
    TW_MD5_STEP(G, d, a, b, c, 10, 9, 0x02441453u);
    TW_MD5_STEP(G, c, d, a, b, 15, 14, 0xd8a1e681u);
    TW_MD5_STEP(G, b, c, d, a, 4, 20, 0xe7d3fbc8u);
    TW_MD5_STEP(G, a, b, c, d, 9, 5, 0x21e1cde6u);
    TW_MD5_STEP(G, d, a, b, c, 14, 9, 0xc33707d6u);
    TW_MD5_STEP(G, c, d, a, b, 3, 14, 0xf4d50d87u);
    TW_MD5_STEP(G, b, c, d, a, 8, 20, 0x455a14edu);
    TW_MD5_STEP(G, a, b, c, d, 13, 5, 0xa9e3e905u);
    TW_MD5_STEP(G, d, a, b, c, 2, 9, 0xfcefa3f8u);
    TW_MD5_STEP(G, c, d, a, b, 7, 14, 0x676f02d9u);
    TW_MD5_STEP(G, b, c, d, a, 12, 20, 0x8d2a4c8au);

    TW_MD5_STEP(H, a, b, c, d, 5, 4, 0xfffa3942u);
    TW_MD5_STEP(H, d, a, b, c, 8, 11, 0x8771f681u);
    TW_MD5_STEP(H, c, d, a, b, 11, 16, 0x6d9d6122u);
    TW_MD5_STEP(H, b, c, d, a, 14, 23, 0xfde5380cu);
    TW_MD5_STEP(H, a, b, c, d, 1, 4, 0xa4beea44u);
    TW_MD5_STEP(H, d, a, b, c, 4, 11, 0x4bdecfa9u);
    TW_MD5_STEP(H, c, d, a, b, 7, 16, 0xf6bb4b60u);
    TW_MD5_STEP(H, b, c, d, a, 10, 23, 0xbebfbc70u);
    TW_MD5_STEP(H, a, b, c, d, 13, 4, 0x289b7ec6u);
    TW_MD5_STEP(H, d, a, b, c, 0, 11, 0xeaa127fau);
    TW_MD5_STEP(H, c, d, a, b, 3, 16, 0xd4ef3085u);
    TW_MD5_STEP(H, b, c, d, a, 6, 23, 0x04881d05u);
    TW_MD5_STEP(H, a, b, c, d, 9, 4, 0xd9d4d039u);
    TW_MD5_STEP(H, d, a, b, c, 12, 11, 0xe6db99e5u);
    TW_MD5_STEP(H, c, d, a, b, 15, 16, 0x1fa27cf8u);
    TW_MD5_STEP(H, b, c, d, a, 2, 23, 0xc4ac5665u);

    TW_MD5_STEP(I, a, b, c, d, 0, 6, 0xf4292244u);
    TW_MD5_STEP(I, d, a, b, c, 7, 10, 0x432aff97u);
    TW_MD5_STEP(I, c, d, a, b, 14, 15, 0xab9423a7u);
    TW_MD5_STEP(I, b, c, d, a, 5, 21, 0xfc93a039u);
    TW_MD5_STEP(I, a, b, c, d, 12, 6, 0x655b59c3u);
    TW_MD5_STEP(I, d, a, b, c, 3, 10, 0x8f0ccc92u);
    TW_MD5_STEP(I, c, d, a, b, 10, 15, 0xffeff47du);
    TW_MD5_STEP(I, b, c, d, a, 1, 21, 0x85845dd1u);
    TW_MD5_STEP(I, a, b, c, d, 8, 6, 0x6fa87e4fu);
    TW_MD5_STEP(I, d, a, b, c, 15, 10, 0xfe2ce6e0u);
    TW_MD5_STEP(I, c, d, a, b, 6, 15, 0xa3014314u);
    TW_MD5_STEP(I, b, c, d, a, 13, 21, 0x4e0811a1u);
    TW_MD5_STEP(I, a, b, c, d, 4, 6, 0xf7537e82u);
    TW_MD5_STEP(I, d, a, b, c, 11, 10, 0xbd3af235u);
    TW_MD5_STEP(I, c, d, a, b, 2, 15, 0x2ad7d2bbu);
    TW_MD5_STEP(I, b, c, d, a, 9, 21, 0xeb86d391u);
#undef TW_MD5_STEP
    a = V::add(a, a0);
    b = V::add(b, b0);
    c = V::add(c, c0);
    d = V::add(d, d0);
  }
  V::store(state, a);
  V::store(state + L, b);
  V::store(state + 2 * L, c);
  V::store(state + 3 * L, d);
}

}  // namespace platform::md5lanes
