// The comparisons a run does ahead on its worker threads, and the folders
// and trash it keeps from one copy to the next: whatever changes after them
// and before a copy's turn is still seen, and the work ahead is done for
// each copy at most once, whatever the consumer does.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "RemovalFixture.h"
#include "platform/ItemAt.h"
#include "platform/Paths.h"
#include "removal/ProofAhead.h"

using namespace removaltest;

namespace {

// Each item worked on at most once, and reach() says true exactly for the
// items whose work is finished and visible; stop() mid-way ends cleanly.
TEST(ProofAhead, EachItemIsWorkedOnceAndReportedTruly) {
  struct Case {
    size_t count;
    size_t threads;
    size_t stopAt;  // count: never
    bool slowConsumer;
  };
  for (const Case c : {Case{0, 0, 0, false}, Case{1, 0, 1, false}, Case{10, 4, 10, false},
                       Case{5000, 0, 5000, false}, Case{5000, 3, 5000, true}, Case{5000, 8, 700, false}}) {
    std::vector<std::atomic<int>> runs(c.count);
    std::vector<size_t> value(c.count, 0);
    size_t done = 0;
    {
      removal::ProofAhead ahead(
          c.count,
          [&](size_t i) {
            runs[i].fetch_add(1);
            value[i] = i * 7 + 1;
          },
          c.threads);
      for (size_t i = 0; i < c.count; ++i) {
        if (i == c.stopAt) ahead.stop();
        if (c.slowConsumer && i % 500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (ahead.reach(i)) {
          ++done;
          EXPECT_EQ(value[i], i * 7 + 1) << "item " << i << " of " << c.count;
        } else {
          EXPECT_EQ(runs[i].load(), 0) << "item " << i << " reported undone";
        }
      }
    }
    for (size_t i = 0; i < c.count; ++i) EXPECT_LE(runs[i].load(), 1) << "item " << i << " of " << c.count;
    // Only a consumer that pauses leaves the workers room for certain: a fast
    // one may take every item itself on a loaded machine.
    if (c.slowConsumer) {
      EXPECT_GT(done, 0u) << "the workers never got ahead";
    }
  }
}

// Enough copies for the comparisons to run ahead; the first copy's turn
// waits so that the later ones are proved before anything changes them.
struct Pairs {
  TempDir t;
  Model m;
  std::vector<std::string> kept, copies;
  explicit Pairs(size_t n, platform::Trash* trash = nullptr) : m(trash) {
    for (size_t i = 0; i < n; ++i) {
      const std::string bytes = "content " + std::to_string(i) + std::string(3000, 'x');
      kept.push_back(t / ("kept/" + std::to_string(i / 50) + "/f" + std::to_string(i)));
      copies.push_back(t / ("copies/" + std::to_string(i / 50) + "/f" + std::to_string(i)));
      writeFile(kept.back(), bytes);
      writeFile(copies.back(), bytes);
    }
    for (size_t i = 0; i < n; ++i) {
      m.add({kept[i], copies[i]});
      m.select(copies[i]);
    }
  }
};

// A copy or a kept copy changed after it was found and compared ahead, or
// its folder swapped for a link: refused at its turn with the reason, or
// acted on where it was checked; every byte of the kept files stays, and
// every other copy goes.
TEST(RemovalAhead, ChangeAfterTheProofAheadIsRefusedAtItsTurn) {
  for (RemovalMethod method : {RemovalMethod::PermanentDelete, RemovalMethod::SymLink, RemovalMethod::MoveToTrash}) {
    Pairs p(300);
    if (method == RemovalMethod::MoveToTrash)
      for (auto& g : p.m.state.duplicateMainArray) g->matchedBy = engine::MatchedBy::Size;  // compared first
    const size_t editedCopy = 5, editedKept = 9, replaced = 12, swappedFolder = 60;
    bool once = false;
    p.m.remover->setBeforeActHook([&](const std::string&) {
      if (once) return;
      once = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a pause, so the proofs get ahead of the edits
      forgeSameSizeAndTime(p.copies[editedCopy]);
      forgeSameSizeAndTime(p.kept[editedKept]);
      // Same name, same bytes, another file.
      const std::string bytes = readFile(p.copies[replaced]);
      ASSERT_EQ(::unlink(p.copies[replaced].c_str()), 0);
      writeFile(p.copies[replaced], bytes);
      // The folder of copies 50…99 becomes a link to the kept folder of them.
      const std::string folder = platform::stringByDeletingLastPathComponent(p.copies[swappedFolder]);
      ASSERT_EQ(::rename(folder.c_str(), (folder + ".moved").c_str()), 0);
      ASSERT_EQ(::symlink(platform::stringByDeletingLastPathComponent(p.kept[swappedFolder]).c_str(), folder.c_str()), 0);
    });
    p.m.remover->run(method);
    const std::string name = removal::removalChoices()[static_cast<size_t>(method)].second;
    for (size_t i = 0; i < p.copies.size(); ++i) {
      const auto* o = p.m.outcome(p.copies[i]);
      ASSERT_NE(o, nullptr);
      if (i == editedCopy || i == replaced) {
        EXPECT_FALSE(o->removed()) << name << " " << i;
        EXPECT_EQ(o->reason, removal::kChangedSinceScan) << name << " " << i;
      } else if (i == editedKept) {
        EXPECT_FALSE(o->removed()) << name;
        EXPECT_TRUE(o->reason == removal::kKeptChangedSinceScan || o->reason == removal::kTargetChangedSinceScan)
            << name << ": " << o->reason;
      } else if (i >= 50 && i < 100) {
        // Found ahead: it goes from the folder it was found in, now moved;
        // else the link stops it. Never through the link.
        const std::string was = platform::stringByDeletingLastPathComponent(p.copies[i]) + ".moved/" +
                                platform::lastPathComponent(p.copies[i]);
        if (o->removed()) {
          EXPECT_TRUE(method == RemovalMethod::SymLink ? isSymlink(was) : !exists(was)) << name << " " << i;
        } else {
          EXPECT_EQ(o->reason, removal::kChangedSinceScan) << name << " " << i;
          EXPECT_TRUE(exists(was) && !isSymlink(was)) << name << " " << i;
        }
      } else {
        EXPECT_TRUE(o->removed()) << name << " " << i << ": " << o->reason;
      }
    }
    for (size_t i = 0; i < p.kept.size(); ++i) {
      struct stat st;
      EXPECT_EQ(::lstat(p.kept[i].c_str(), &st), 0) << name << " kept " << i;
      EXPECT_TRUE(S_ISREG(st.st_mode)) << name << " kept " << i;
    }
    EXPECT_NE(readFile(p.copies[editedCopy]), readFile(p.kept[editedCopy])) << name << ": the edit is kept";
    EXPECT_TRUE(exists(p.copies[replaced])) << name;
    expectInvariants(p.m.state);
  }
}

// A trash folder that went, or became a link, between two items of one run
// is not used through what the run knew of it: the next item is refused
// or goes to a trash folder made anew, never through the link.
TEST(RemovalAhead, TrashSwappedDuringARunIsFoundAnew) {
  for (bool link : {false, true}) {
    Pairs p(3);
    const std::string trash = platform::userDataFolder() + "/Trash";
    const std::string elsewhere = p.t / "elsewhere";
    testsupport::makeDirs(elsewhere + "/files");
    testsupport::makeDirs(elsewhere + "/info");
    size_t turn = 0;
    p.m.remover->setBeforeActHook([&](const std::string&) {
      if (++turn != 2) return;
      testsupport::removeTree(trash);
      if (link) {
        ASSERT_EQ(::symlink(elsewhere.c_str(), trash.c_str()), 0);
      }
    });
    p.m.remover->run(RemovalMethod::MoveToTrash);
    EXPECT_TRUE(p.m.outcome(p.copies[0])->removed());
    const auto* second = p.m.outcome(p.copies[1]);
    if (link) {
      EXPECT_FALSE(second->removed());
      EXPECT_TRUE(exists(p.copies[1]));
      EXPECT_FALSE(exists(elsewhere + "/files/" + platform::lastPathComponent(p.copies[1])));
      ASSERT_EQ(::unlink(trash.c_str()), 0);
    } else {
      EXPECT_TRUE(second->removed()) << second->reason;
      EXPECT_EQ(second->trashEntry, trash + "/files/f1");
      EXPECT_TRUE(exists(trash + "/info/f1.trashinfo"));
    }
    testsupport::removeTree(trash);
  }
}

// Names in the trash are taken ahead of each copy's turn, each by writing
// its record: a copy that stays (changed at its turn, or not reached after a
// cancel) gives its record back, and a name found taken in files/ by a
// stray item is not replaced. The trash ends with a record for each item
// and an item for each record.
TEST(RemovalAhead, TrashRecordsTakenAheadMatchWhatWent) {
  Pairs p(400);
  const std::string trash = platform::userDataFolder() + "/Trash";
  testsupport::removeTree(trash);
  writeFile(trash + "/files/f30", "stray");  // an item whose record was lost
  const size_t edited = 5, cancelAt = 200;
  size_t turn = 0;
  p.m.remover->setBeforeActHook([&](const std::string& copy) {
    if (++turn == 1) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the names ahead are taken
      forgeSameSizeAndTime(p.copies[edited]);
    }
    if (copy == p.copies[cancelAt]) p.m.remover->requestCancel();  // its act still comes
  });
  p.m.remover->run(RemovalMethod::MoveToTrash);

  auto namesIn = [](const std::string& folder) {
    std::vector<std::string> names;
    platform::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_EQ(platform::listNames(fd.get(), names), 0) << folder;
    return names;
  };
  const std::vector<std::string> files = namesIn(trash + "/files"), records = namesIn(trash + "/info");
  std::set<std::string> items(files.begin(), files.end()), recorded;
  for (const auto& r : records) {
    ASSERT_EQ(platform::pathExtension(r), "trashinfo") << r;
    recorded.insert(r.substr(0, r.size() - 10));
  }
  items.erase("f30");
  EXPECT_EQ(items, recorded);
  EXPECT_EQ(readFile(trash + "/files/f30"), "stray");

  size_t removed = 0;
  for (size_t i = 0; i < p.copies.size(); ++i) {
    const auto* o = p.m.outcome(p.copies[i]);
    ASSERT_NE(o, nullptr);
    removed += o->removed();
    EXPECT_EQ(exists(p.copies[i]), !o->removed()) << i;
    if (o->removed()) {
      EXPECT_EQ(readFile(o->trashEntry), readFile(p.kept[i])) << i;
    }
    if (i == edited || i > cancelAt) {
      EXPECT_FALSE(o->removed()) << i;
    }
  }
  EXPECT_EQ(removed, cancelAt);  // 0…cancelAt less the edited copy
  EXPECT_EQ(items.size(), removed);
  testsupport::removeTree(trash);
}

}  // namespace

namespace {

// Each unlink or link of a name moves the change time of the file's other
// names, and a hard link that of its target: what was found ahead of them
// is then stale, and the run still finds them as the scan saw them, so
// every copy of a group goes.
TEST(RemovalAhead, OtherNamesOfAFileStillGoAfterItsNamesChanged) {
  for (RemovalMethod method : {RemovalMethod::PermanentDelete, RemovalMethod::HardLink, RemovalMethod::SymLink}) {
    Pairs p(64);  // enough for the work to run ahead
    const std::string kept = p.t / "big/kept", one = p.t / "big/one", two = p.t / "big/two", three = p.t / "big/three";
    writeFile(kept, std::string(5000, 'k'));
    writeFile(one, std::string(5000, 'k'));
    writeFile(two, std::string(5000, 'k'));
    ASSERT_EQ(::link(two.c_str(), three.c_str()), 0);
    p.m.add({kept, one, two, three});
    for (const auto& c : {one, two, three}) p.m.select(c);
    p.m.remover->run(method);
    const std::string name = removal::removalChoices()[static_cast<size_t>(method)].second;
    for (const auto& c : {one, two, three}) {
      const auto* o = p.m.outcome(c);
      ASSERT_NE(o, nullptr);
      EXPECT_TRUE(o->removed() || (method == RemovalMethod::HardLink && o->kept())) << name << " " << c << ": " << o->reason;
    }
    for (const auto& c : p.copies) EXPECT_TRUE(p.m.outcome(c)->removed()) << name << " " << c;
    EXPECT_EQ(readFile(kept), std::string(5000, 'k')) << name;
    if (method == RemovalMethod::HardLink) {
      for (const auto& c : {one, two, three}) EXPECT_EQ(inodeOf(c), inodeOf(kept)) << name << " " << c;
    }
    expectInvariants(p.m.state);
  }
}

}  // namespace
