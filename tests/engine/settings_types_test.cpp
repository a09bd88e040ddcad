// A stored preference of the wrong type takes its default, with a log line,
// and is not written over.
#include <gtest/gtest.h>

#include "engine/ScanSettings.h"
#include "platform/UserDefaults.h"
#include "support/LogCapture.h"

TEST(SettingsTypes, AValueOfTheWrongTypeTakesItsDefault) {
  platform::MemoryUserDefaults d;
  d.setNumber("checkSubDir", 1.0);
  d.setTexts("checkHdn", {"n"});
  d.setText("SkipLessThen", "0");
  d.setText("ignoreFileTypeList", "jpg");
  d.setNumber("ignoreFolderList", 3.0);
  testsupport::LogCapture log;
  engine::ScanSettings settings;
  settings.getAppSetting(d);
  const auto s = settings.current();
  EXPECT_EQ(s->checkSubDir, "y");
  EXPECT_EQ(s->checkHdn, "y");
  EXPECT_EQ(s->checkPKG, "y");
  EXPECT_EQ(s->nub, 102400);
  EXPECT_EQ(s->ignoreFileTypeList, engine::defaultIgnoreFileTypeList());
  EXPECT_EQ(s->ignoreFolderList, engine::defaultIgnoreFolderList());
  EXPECT_EQ(log.lines().size(), 5u);
  EXPECT_EQ(d.text("SkipLessThen"), "0") << "a stored value is not corrected";
}
