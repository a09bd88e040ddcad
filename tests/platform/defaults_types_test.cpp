/*
 * Checks that a settings store kept in a file gives values back with the types they were written
 * with, and that file extensions land in the expected families. The store test writes through one
 * object, lets it go out of scope and reads through a second one on the same path, so the file
 * carries the values between them. The extension test walks a table and compares five flags a row,
 * so a wrongly set flag fails as well as a missing one.
 */
#include <gtest/gtest.h>

#include "platform/TypeClassifier.h"
#include "platform/UserDefaults.h"
#include "support/TestEnv.h"

using namespace platform;

TEST(UserDefaults, IniStoreKeepsTypes) {
  testsupport::TempDir dir;
  const std::string ini = dir / "t.conf";
  {
    auto d = makeFileUserDefaults(ini);
    d->setText("checkHdn", "n");
    d->setNumber("SkipLessThen", 38.318217);
    // A list of one must come back as a list, not collapse into a plain text.
    d->setTexts("one", {"only"});
    d->setTexts("none", {});
    d->setTexts("bytes", {std::string("/x/\xff")});
    // The explicit length 3 keeps the bytes after the NUL; without it the string would end at "a".
    d->setBytes("bookmark", std::string("a\0b", 3));
    d->synchronize();
  }
  auto d = makeFileUserDefaults(ini);
  EXPECT_EQ(d->text("checkHdn"), "n");
  EXPECT_EQ(d->number("SkipLessThen"), 38.318217);
  EXPECT_FALSE(d->text("SkipLessThen")) << "a double is not a text";
  EXPECT_EQ(d->texts("one"), std::vector<std::string>{"only"});
  // Asked before reading, so that a stored empty list is told apart from a key that was never
  // written.
  ASSERT_TRUE(d->has("none"));
  EXPECT_EQ(d->texts("none"), std::vector<std::string>{});
  EXPECT_EQ(d->texts("bytes"), std::vector<std::string>{std::string("/x/\xff")});
  EXPECT_EQ(d->bytes("bookmark"), std::string("a\0b", 3));
  d->remove("checkHdn");
  EXPECT_FALSE(d->has("checkHdn"));
}

TEST(TypeClassifier, FamiliesByExtension) {
  struct Case {
    const char* ext;
    bool image, av, text, pdf, archive;
  } cases[] = {
      {"jpg", true, false, false, false, false}, {"PNG", true, false, false, false, false},
      {"mov", false, true, false, false, false}, {"mp3", false, true, false, false, false},
      {"txt", false, false, true, false, false}, {"c", false, false, true, false, false},
      {"pdf", false, false, false, true, false}, {"zip", false, false, false, false, true},
      {"7z", false, false, false, false, true},  {"", false, false, false, false, false},
      {"qqqunknown", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    auto f = classifyExtension(c.ext);
    EXPECT_EQ(f.image, c.image) << c.ext;
    EXPECT_EQ(f.audioVisual, c.av) << c.ext;
    // Either flag satisfies the text column, so "c" may count as text, source code or both.
    EXPECT_EQ(f.text || f.sourceCode, c.text) << c.ext;
    EXPECT_EQ(f.pdf, c.pdf) << c.ext;
    EXPECT_EQ(f.archive, c.archive) << c.ext;
  }
}
