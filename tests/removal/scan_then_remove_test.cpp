// The real scan's records feed the removal: what the scan saw must pass the
// checks made right before acting, for files and for folders.
#include "RemovalFixture.h"
#include "engine/ScanEngine.h"
#include "platform/UserDefaults.h"
#include "support/LoopImage.h"

using namespace removaltest;

TEST(ScanThenRemove, EveryMethodAcceptsWhatTheScanRecorded) {
  for (const auto& [method, label] : removal::removalChoices()) {
    TempDir tmp;
    // Clones need a copy-on-write disk.
    std::unique_ptr<testsupport::LoopImage> cow;
    if (method == RemovalMethod::Clone) {
      cow = std::make_unique<testsupport::LoopImage>("btrfs", 256);
      if (!cow->mounted()) {
        std::printf("[  SKIPPED ] %s: %s\n", label.c_str(), cow->skipReason().c_str());
        continue;
      }
    }
    const std::string root = cow ? cow->path() : tmp.path();
    auto t = [&](const std::string& rel) { return root + "/" + rel; };
    writeFile(t("files/a.txt"), "same text");
    writeFile(t("files/b.txt"), "same text");
    writeFile(t("folders/A/x"), "folder content");
    writeFile(t("folders/A/sub/y"), "deeper");
    // Clones pair a folder's files by exact name; the other methods by content.
    writeFile(t(cow ? "folders/B/x" : "folders/B/renamed"), "folder content");
    writeFile(t(cow ? "folders/B/sub/y" : "folders/B/other/y"), "deeper");

    platform::MemoryUserDefaults defaults;
    engine::ScanSettings settings;
    engine::InlineScanHost scanHost;
    Model m;
    engine::ScanEngine scan(settings, defaults, m.state, scanHost);
    scan.setSnapshotAdjustment([](engine::PreferenceSnapshot& s) { s.nub = 0; });
    ASSERT_TRUE(scan.StartScan({t("files"), t("folders")}));
    scan.waitForScan();
    ASSERT_EQ(m.state.duplicateMainArray.size(), 2u) << label;
    m.state.duplicateDisplayArray = m.state.duplicateMainArray;
    // The newer copy of each group.
    for (const auto& g : m.state.duplicateMainArray) m.state.duplicateSelectedArray.push_back(g->listAll.back());

    m.remover->run(method);
    for (const auto& o : m.remover->outcomes()) EXPECT_TRUE(o.removed()) << label << " " << o.path << ": " << o.reason;
    EXPECT_TRUE(m.state.duplicateMainArray.empty()) << label;
    EXPECT_EQ(m.host.calls.back(), "allDuplicatesRemoved");
    expectInvariants(m.state);
  }
}
