// The results file: what is written reads back to the same groups, a file
// from elsewhere is bounded and checked, and loading looks at the disk again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "engine/Records.h"
#include "engine/ScanCore.h"
#include "review/ResultsFile.h"
#include "support/TestEnv.h"

namespace {

using review::LoadedResults;
using review::ResultsDocument;

std::string collect(const std::function<void(const review::TextSink&)>& write) {
  std::string text;
  write([&text](std::string_view s) { text.append(s); });
  return text;
}

std::shared_ptr<engine::duplicates> groupOf(const std::vector<std::string>& paths) {
  auto g = engine::duplicates::initWithURL(paths, static_cast<int64_t>(engine::allocatedSizeOf(paths[0])));
  g->type = engine::kindCodeFor(g->original);
  return g;
}

std::string json(const engine::GroupList& groups, const engine::CopyList& selected) {
  return collect([&](const review::TextSink& out) {
    review::writeResultsHead(groups, {7, 2, 8192}, out);
    review::writeSelected(selected, out);
    review::writeResultsEnd(out);
  });
}

TEST(ResultsFile, WrittenDocumentReadsBackWithOddBytesAndSelection) {
  testsupport::TempDir tree;
  // A name that is not UTF-8, one with a quote and a newline, one in UTF-8.
  const std::string odd = tree / "caf\xe9\xff.txt";
  const std::string quoted = tree / "say \"hi\"\n.txt";
  const std::string utf8 = tree / "\xc3\xa9t\xc3\xa9.txt";
  for (const auto& p : {odd, quoted, utf8}) testsupport::writeFile(p, std::string(5000, 'x'));
  engine::GroupList groups{groupOf({odd, quoted, utf8})};
  const engine::CopyList selected{groups[0]->listAll[1]};

  std::string error;
  const auto doc = review::parseResults(json(groups, selected), error);
  ASSERT_TRUE(doc) << error;
  ASSERT_EQ(doc->groups.size(), 1u);
  EXPECT_EQ(doc->groups[0].kind, groups[0]->type);
  EXPECT_EQ(doc->groups[0].size, groups[0]->sizeFile);
  std::vector<std::string> paths;
  for (const auto& c : groups[0]->listAll) paths.push_back(c->urlFile);
  EXPECT_EQ(doc->groups[0].copies, paths);
  EXPECT_EQ(doc->selected, std::vector<std::string>{selected[0]->urlFile});
  EXPECT_EQ(doc->totals.totalCount, 7);

  const LoadedResults loaded = review::loadResults(*doc);
  ASSERT_EQ(loaded.groups.size(), 1u);
  EXPECT_EQ(loaded.droppedCopies, 0u);
  ASSERT_EQ(loaded.selected.size(), 1u);
  EXPECT_EQ(loaded.selected[0]->urlFile, selected[0]->urlFile);
  // Removal's identity check has what it needs.
  for (const auto& c : loaded.groups[0]->listAll) EXPECT_TRUE(c->seen.known) << c->urlFile;
  EXPECT_EQ(loaded.totals.totalDuplicateCount, 3u);
}

// Names are scanned for escapes a word at a time: each byte that needs one
// must be caught wherever it lies in the word, and the bytes around it
// copied as they are.
TEST(ResultsFile, JsonEscapesEachByteWhereverItLies) {
  const std::pair<std::string, std::string> cases[] = {
      {"\"", "\\\""},     {"\\", "\\\\"},        {"\n", "\\n"},        {std::string(1, '\0'), "\\u0000"},
      {"\x01", "\\u0001"}, {"\x1f", "\\u001f"},      {" ", " "},            {"\x7f", "\x7f"},
      {"#", "#"},           {"\xc3\xa9", "\xc3\xa9"}, {"\xff", "\\udcff"},
  };
  for (const auto& [raw, escaped] : cases) {
    for (size_t at = 0; at <= 19; ++at) {
      const std::string before(at, 'a'), after(19 - at, 'b');
      EXPECT_EQ(review::jsonString(before + raw + after), '"' + before + escaped + after + '"')
          << "byte " << static_cast<int>(static_cast<unsigned char>(raw[0])) << " at " << at;
    }
  }
}

// A large result is written in pieces put in words side by side: it must
// still read back as one document with every group in its place.
TEST(ResultsFile, ManyGroupsReadBackInOrder) {
  engine::GroupList groups;
  for (int i = 0; i < 40000; ++i) {
    auto g = std::make_shared<engine::duplicates>();
    g->sizeFile = i;
    for (int c = 0; c < 1 + i % 3; ++c)
      g->listAll.push_back(engine::duplicateFile::initWithURL("/d/" + std::to_string(i) + (c ? "\\\"" : "\xff") + std::to_string(c), 0));
    g->original = g->listAll[0]->urlFile;
    groups.push_back(g);
  }
  std::string error;
  const auto doc = review::parseResults(json(groups, {}), error);
  ASSERT_TRUE(doc) << error;
  ASSERT_EQ(doc->groups.size(), groups.size());
  for (size_t i = 0; i < groups.size(); ++i) {
    ASSERT_EQ(doc->groups[i].size, groups[i]->sizeFile);
    ASSERT_EQ(doc->groups[i].copies.size(), groups[i]->listAll.size());
    for (size_t c = 0; c < groups[i]->listAll.size(); ++c) ASSERT_EQ(doc->groups[i].copies[c], groups[i]->listAll[c]->urlFile);
  }
  EXPECT_EQ(doc->groups.back().original, groups.back()->original);

  // The sink may be a file object of the caller's thread: only that thread
  // writes, also while the pool words the next window.
  std::atomic<size_t> elsewhere{0};
  const auto caller = std::this_thread::get_id();
  review::writeResultsHead(groups, {}, [&](std::string_view) { elsewhere += std::this_thread::get_id() != caller; });
  EXPECT_EQ(elsewhere.load(), 0u);
}

TEST(ResultsFile, LoadDropsWhatChangedAndGroupsLeftAlone) {
  testsupport::TempDir tree;
  for (const char* n : {"a1", "a2", "a3", "b1", "b2", "c1", "c2"}) testsupport::writeFile(tree / n, std::string(5000, 'x'));
  testsupport::makeDirs(tree / "d1");
  testsupport::makeDirs(tree / "d2");
  testsupport::writeFile(tree / "d1/f", "same");
  testsupport::writeFile(tree / "d2/f", "same");
  engine::GroupList groups{groupOf({tree / "a1", tree / "a2", tree / "a3"}), groupOf({tree / "b1", tree / "b2"}),
                           groupOf({tree / "c1", tree / "c2"}), groupOf({tree / "d1", tree / "d2"})};
  const std::string text = json(groups, {});
  unlink((tree / "a3").c_str());                            // gone
  testsupport::writeFile(tree / "b2", std::string(50000, 'y'));  // size changed: b1 is left alone
  unlink((tree / "c2").c_str());
  testsupport::makeDirs(tree / "c2");                       // kind changed
  std::string error;
  const auto doc = review::parseResults(text, error);
  ASSERT_TRUE(doc) << error;
  const LoadedResults loaded = review::loadResults(*doc);
  ASSERT_EQ(loaded.groups.size(), 2u);
  EXPECT_EQ(loaded.groups[0]->listAll.size(), 2u);
  EXPECT_EQ(loaded.groups[1]->type, engine::kKindFolder);
  EXPECT_EQ(loaded.droppedGroups, 2u);
  EXPECT_EQ(loaded.droppedCopies, 3u);  // a3, b2, c2; b1 and c1 go with their groups
}

TEST(ResultsFile, OneItemNeverCountsAsTwoCopies) {
  testsupport::TempDir tree;
  testsupport::writeFile(tree / "x", std::string(5000, 'x'));
  testsupport::writeFile(tree / "y", std::string(5000, 'x'));
  ASSERT_EQ(link((tree / "x").c_str(), (tree / "x-link").c_str()), 0);
  const int64_t size = static_cast<int64_t>(engine::allocatedSizeOf(tree / "x"));
  ResultsDocument doc;
  // The same file by two names, and by the same name twice.
  doc.groups.push_back({engine::kKindText, size, tree / "x", {tree / "x", tree / "x-link"}});
  doc.groups.push_back({engine::kKindText, size, tree / "x", {tree / "x", tree / "y"}});
  const LoadedResults loaded = review::loadResults(doc);
  EXPECT_TRUE(loaded.groups.empty());

  // A file inside a folder copy of another group goes with that folder:
  // removing both could leave no copy of the file anywhere.
  testsupport::writeFile(tree / "d1/f", std::string(5000, 'f'));
  testsupport::writeFile(tree / "d2/f", std::string(5000, 'f'));
  testsupport::writeFile(tree / "e/f", std::string(5000, 'f'));
  ResultsDocument nested;
  nested.groups.push_back({engine::kKindFolder, static_cast<int64_t>(engine::allocatedSizeOf(tree / "d1")), tree / "d1",
                           {tree / "d1", tree / "d2"}});
  nested.groups.push_back({engine::kKindText, size, tree / "d1/f", {tree / "d1/f", tree / "e/f"}});
  const LoadedResults kept = review::loadResults(nested);
  ASSERT_EQ(kept.groups.size(), 1u);
  EXPECT_EQ(kept.groups[0]->type, engine::kKindFolder);
}

TEST(ResultsFile, ALargeDocumentIsLoadedInItsOwnOrder) {
  // Enough copies to be looked at on several threads: the first listing of
  // an item keeps it, however far apart the two listings are.
  testsupport::TempDir tree;
  ResultsDocument doc;
  int64_t size = 0;
  for (int i = 0; i < 600; ++i) {
    const std::string a = tree / ("a" + std::to_string(i)), b = tree / ("b" + std::to_string(i));
    testsupport::writeFile(a, std::string(3000, 'x'));
    testsupport::writeFile(b, std::string(3000, 'x'));
    size = static_cast<int64_t>(engine::allocatedSizeOf(a));
    doc.groups.push_back({engine::kKindText, size, a, {a, b}});
  }
  testsupport::writeFile(tree / "late", std::string(3000, 'x'));
  doc.groups.push_back({engine::kKindText, size, tree / "a0", {tree / "late", tree / "a0", tree / "b7"}});
  const LoadedResults loaded = review::loadResults(doc);
  ASSERT_EQ(loaded.groups.size(), 600u);  // the last group keeps only "late"
  EXPECT_EQ(loaded.droppedCopies, 2u);
  EXPECT_EQ(loaded.droppedGroups, 1u);
  for (size_t i = 0; i < loaded.groups.size(); ++i)
    EXPECT_EQ(loaded.groups[i]->listAll.size(), 2u) << i;
  EXPECT_EQ(loaded.groups[0]->original.str(), tree / "a0");
}

TEST(ResultsFile, MalformedOrUnboundedInputIsRefusedWithAReason) {
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  const struct {
    std::string text;
    const char* why;
  } cases[] = {
      {"", "expected an object"},
      {"{\"groups\": [}", "expected"},
      {"{\"totalCount\": 3}", "no \"groups\""},
      {"{\"groups\": [{\"size\": 1, \"copies\": [\"relative/path\"]}]}", "not absolute"},
      {"{\"groups\": [{\"size\": 1, \"copies\": [\"/a\\u0000b\"]}]}", "NUL"},
      {"{\"groups\": [{\"size\": 1, \"copies\": [\"/a\\udc41\"]}]}", "surrogate"},
      {"{\"groups\": [{\"size\": 99999999999999999999, \"copies\": []}]}", "range"},
      {"{\"groups\": [], \"x\": " + deep + "}", "deeply"},
      {"{\"groups\": []} trailing", "after the document"},
      {"{\"groups\": [{\"size\": 1}]}", "lacks"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(review::parseResults(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
  }
  review::ReadLimits small;
  small.maxItems = 3;
  std::string error;
  EXPECT_FALSE(review::parseResults("{\"groups\": [{\"size\": 1, \"copies\": [\"/a\", \"/b\", \"/c\"]}]}", error, small));
  EXPECT_NE(error.find("too many"), std::string::npos) << error;
  small.maxBytes = 10;
  EXPECT_FALSE(review::parseResults("{\"groups\": []}", error, small));
  EXPECT_NE(error.find("larger"), std::string::npos) << error;
}

TEST(ResultsFile, CsvQuotesFieldsAndKeepsPathBytes) {
  auto g = std::make_shared<engine::duplicates>();
  g->type = engine::kKindPhoto;
  g->sizeFile = 4096;
  for (const char* p : {"/p/a,b.jpg", "/p/say \"x\".jpg", "/p/\xff.jpg"})
    g->listAll.push_back(engine::duplicateFile::initWithURL(p, 0));
  const std::string csv = collect([&](const review::TextSink& out) { review::writeResultsCsv({g}, {g->listAll[2]}, out); });
  EXPECT_EQ(csv,
            "group,kind,size,path,state\r\n"
            "1,Photo,4096,\"/p/a,b.jpg\",kept\r\n"
            "1,Photo,4096,\"/p/say \"\"x\"\".jpg\",kept\r\n"
            "1,Photo,4096,/p/\xff.jpg,selected\r\n");
}

}  // namespace
