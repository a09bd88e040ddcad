// Pages given back from inside an array: only the whole pages of the range
// read as zero afterwards; everything around them keeps its bytes.
#include "platform/HeapRoom.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

TEST(HeapRoom, GivesBackOnlyTheWholePagesInside) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> bytes(64 * page, 0xab);
  // Ends inside pages on both sides.
  const size_t from = 3 * page + 100, to = 40 * page + 7;
  platform::givePagesBack(bytes.data() + from, bytes.data() + to);
  const size_t firstWhole = ((reinterpret_cast<uintptr_t>(bytes.data() + from) + page - 1) & ~(page - 1)) -
                            reinterpret_cast<uintptr_t>(bytes.data());
  const size_t endWhole =
      (reinterpret_cast<uintptr_t>(bytes.data() + to) & ~(page - 1)) - reinterpret_cast<uintptr_t>(bytes.data());
  ASSERT_LT(firstWhole, endWhole);
  size_t wrong = 0;
  for (size_t i = 0; i < bytes.size(); ++i) wrong += bytes[i] != (i >= firstWhole && i < endWhole ? 0 : 0xab);
  EXPECT_EQ(wrong, 0u);
  platform::givePagesBack(bytes.data() + 10, bytes.data() + 20);  // no whole page: nothing changes
  EXPECT_EQ(bytes[15], 0xab);
}
