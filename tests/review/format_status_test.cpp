/*
 * Checks the texts made for byte counts and for the main toolbar. The size tests run tables of
 * byte counts through the formatter in its decimal and binary styles, then through four rules that
 * differ in their text for zero or in their unit step. The toolbar tests pass a state, a number of
 * duplicates, their total bytes and a number of selected copies to setMainToolBarText, then check
 * the returned style, text and animation flag.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "review/SizeFormat.h"
#include "review/StatusText.h"

#include "support/LogCapture.h"

using testsupport::LogCapture;

using namespace review;

// Values under 1000 keep three significant digits without trailing zeros: 4080000000 / 2^30 is
// 3.7998, which rounds to 3.80 and prints as "3.8 GB". INT64_MIN is in the table because its
// magnitude doesn't fit in int64_t, so plain negation would overflow.
TEST(SizeFormat, Renderer) {
  struct Case {
    int64_t bytes;
    const char* decimal;
    const char* binary;
  };
  const Case cases[] = {
      {0, "Zero KB", "Zero KB"},
      {1, "1 byte", "1 byte"},
      {2, "2 bytes", "2 bytes"},
      {999, "999 bytes", "999 bytes"},
      {1000, "1 KB", "1000 bytes"},
      {1023, "1.02 KB", "1023 bytes"},
      {1024, "1.02 KB", "1 KB"},
      {1500, "1.5 KB", "1.46 KB"},
      {1536, "1.54 KB", "1.5 KB"},
      {6000, "6 KB", "5.86 KB"},
      {9995, "10 KB", "9.76 KB"},          // rounds up into two digits
      {99950, "100 KB", "97.6 KB"},        // ... and into three
      {100000, "100 KB", "97.7 KB"},
      {999000, "999 KB", "976 KB"},
      {999499, "999 KB", "976 KB"},
      {999500, "1 MB", "976 KB"},          // never "1000 KB" in the decimal style
      {999999, "1 MB", "977 KB"},
      {1000000, "1 MB", "977 KB"},
      {1024000, "1.02 MB", "1000 KB"},     // binary has four-digit values below the next unit
      {1048063, "1.05 MB", "1023 KB"},
      {1048064, "1.05 MB", "1 MB"},        // 1023.5 KB rounds up to the next unit
      {12345678, "12.3 MB", "11.8 MB"},
      {4080000000, "4.08 GB", "3.8 GB"},
      {int64_t(1) << 40, "1.1 TB", "1 TB"},
      {1000000000000000LL, "1 PB", "909 TB"},
      {INT64_MAX, "9.22 EB", "8 EB"},
      {-1500, "-1.5 KB", "-1.46 KB"},
      {-1, "-1 byte", "-1 byte"},
      {INT64_MIN, "-9.22 EB", "-8 EB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stringFromByteCount(c.bytes, ByteCountStyle::Decimal), c.decimal) << c.bytes;
    EXPECT_EQ(stringFromByteCount(c.bytes, ByteCountStyle::Binary), c.binary) << c.bytes;
  }
}

// The 1500 column tells the unit step apart: 1500 / 1000 gives 1.5, 1500 / 1024 gives 1.46. Zero
// has its own text in each rule, down to the capital in "0 Byte", while 1 reads the same in all
// four.
TEST(SizeFormat, FourRulesAndTheirZeros) {
  struct Case {
    std::string (*rule)(int64_t);
    const char* zero;
    const char* fifteenHundred;
  };
  const Case cases[] = {
      {convertNumberToString, "0 Byte", "1.5 KB"},
      {popoverSizeString, "0 byte", "1.5 KB"},
      {preferenceSizeString, "0 byte", "1.46 KB"},
      {plainSizeString, "Zero KB", "1.5 KB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.rule(0), c.zero);
    EXPECT_EQ(c.rule(1500), c.fifteenHundred);
    EXPECT_EQ(c.rule(1), "1 byte");
  }
}

namespace {
}  // namespace

TEST(StatusText, TwoPartTextsSplitBeforeTheInstruction) {
  // 3 groups of 2 copies of 1,000 bytes.
  auto none = setMainToolBarText(5, 6, 6000, 0);
  // The bold part carries the line break and the space after it, so full() needs no separator
  // between the two parts.
  EXPECT_EQ(none.style, StatusText::Style::TwoPart);
  EXPECT_FALSE(none.animate);
  EXPECT_EQ(none.bold, "6 Duplicates. Total: 6 KB \n ");
  EXPECT_EQ(none.instruction, "Select duplicates for removal.");
  EXPECT_EQ(none.full(), "6 Duplicates. Total: 6 KB \n Select duplicates for removal.");

  auto one = setMainToolBarText(6, 6, 6000, 1);
  EXPECT_EQ(one.style, StatusText::Style::TwoPart);
  EXPECT_EQ(one.bold, "1 of 6 duplicates selected \n ");
  EXPECT_EQ(one.instruction, "click on Remove for review.");

  auto emptyAfterAll = setMainToolBarText(6, 6, 6000, 0);
  EXPECT_EQ(emptyAfterAll.full(), none.full()) << "state 6 with nothing selected reads as state 5";

  // The total uses the "0 Byte" form of zero, not the formatter's "Zero KB".
  EXPECT_EQ(setMainToolBarText(5, 0, 0, 0).bold, "0 Duplicates. Total: 0 Byte \n ");
}

TEST(StatusText, PlainAndAnimatedStates) {
  struct Case {
    int64_t state;
    StatusText::Style style;
    const char* text;
    bool animate;
    // True for states with no text of their own, here 7 and -1: they animate like 2 and 4 but also
    // log one line.
    bool notFound;
  };
  const Case cases[] = {
      {0, StatusText::Style::Plain, "Select folders to scan.", false, false},
      {1, StatusText::Style::Plain, "Select folders to scan.", false, false},
      {2, StatusText::Style::None, "", true, false},
      {3, StatusText::Style::Plain, "No duplicates found.", false, false},
      {4, StatusText::Style::None, "", true, false},
      {7, StatusText::Style::None, "", true, true},
      {-1, StatusText::Style::None, "", true, true},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case keeps the line logged for state 7 from counting towards -1.
    LogCapture log;
    auto s = setMainToolBarText(c.state, 6, 6000, 2);
    EXPECT_EQ(s.style, c.style) << c.state;
    EXPECT_EQ(s.full(), c.text) << c.state;
    EXPECT_EQ(s.animate, c.animate) << c.state;
    EXPECT_EQ(log.lines(), c.notFound ? std::vector<std::string>{"Not Found"} : std::vector<std::string>{}) << c.state;
  }
}
