// A step taken back after a failure can fail too: what it left, and where,
// must reach the copy's reason and the log.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "RemovalFixture.h"
#include "platform/FileOps.h"

using namespace removaltest;
using removal::RemovalMethod;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Holds the fault hook for one scope. The destructor puts an empty hook back, so the lambda's
// references to the case's locals are gone before the checks run and the next case starts without
// faults.
struct Faults {
  explicit Faults(platform::FaultHook hook) { platform::setFaultHook(std::move(hook)); }
  ~Faults() { platform::setFaultHook({}); }
};

// With a start position of 0, rfind can match only at index 0, so this is a prefix test that does
// not search the rest of the string.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

TEST(RemovalRollback, ItemLeftBesideTheCopyIsNamedInTheReasonAndTheLog) {
  struct Case {
    RemovalMethod method;
    const char* failedCall;  // on the copy's name or the temporary one, with EIO
    bool onTemporary;
    const char* stuckName;  // what then cannot be taken away (EBUSY); "" for the temporary name
    const char* reason;
  };
  const Case cases[] = {
      {RemovalMethod::SymLink, "renameAt", true, "", "cannot replace the copy: "},
      {RemovalMethod::HardLink, "renameAt", true, "", "cannot replace the copy: "},
      {RemovalMethod::Alias, "unlinkAt", false, "b.Alise", "cannot remove the copy: "},
  };
  for (const auto& c : cases) {
    const std::string label = ::label(c.method);
    TempDir t;
    const std::string a = t / "a", b = t / "b";
    writeFile(a, "same bytes");
    writeFile(b, "same bytes");
    Model m;
    m.add({a, b});
    m.select(b);
    // What follows the stem is not known to the test, so temporary names are recognised by this
    // prefix alone.
    const std::string temporaryStem = ".b.twinsweep-";
    auto temporary = [&](const std::string& name) { return startsWith(name, temporaryStem); };
    LogCapture log;
    {
      // The hook answers with an errno to inject, or 0 to let the call through. Each case fails
      // twice: first the step itself with EIO, then the unlinkAt that would clean up with EBUSY.
      // Two different codes show which failure each part of the reason reports.
      Faults faults([&](std::string_view call, const std::string& name) {
        if (call == c.failedCall && (c.onTemporary ? temporary(name) : name == "b")) return EIO;
        const bool stuck = *c.stuckName ? name == c.stuckName : temporary(name);
        return call == "unlinkAt" && stuck ? EBUSY : 0;
      });
      m.remover->run(c.method);
    }
    const auto* o = m.outcome(b);
    ASSERT_TRUE(o) << label;
    EXPECT_TRUE(o->failed()) << label;
    // For the link methods this ends at the stem, so only the start of the reason can be compared;
    // the EBUSY text is checked separately at the end.
    const std::string told = c.reason + std::string(std::strerror(EIO)) + "; a temporary item was left at " + t.path() + "/" +
                             (*c.stuckName ? c.stuckName : temporaryStem);
    EXPECT_TRUE(startsWith(o->reason, told)) << label << ": " << o->reason;
    const std::string busy = std::string(": ") + std::strerror(EBUSY);
    EXPECT_EQ(o->reason.substr(o->reason.size() - busy.size()), busy) << label;
    // The copy is untouched and the item named is really there.
    struct stat st;
    ASSERT_EQ(::lstat(b.c_str(), &st), 0) << label;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << label;
    EXPECT_EQ(readFile(b), "same bytes") << label;
    // Cuts the full path out of the reason: from the temporary folder's path up to the closing
    // errno text. A reason ending in "left at /tmp/d/.b.twinsweep-1: Device or resource busy"
    // gives "/tmp/d/.b.twinsweep-1".
    const std::string leftAt = o->reason.substr(o->reason.find(t.path()), o->reason.size() - busy.size() - o->reason.find(t.path()));
    EXPECT_EQ(::lstat(leftAt.c_str(), &st), 0) << label << ": " << leftAt;
    bool logged = false;
    for (const auto& line : log.lines()) logged |= line == "temporary item left at " + leftAt + busy;
    EXPECT_TRUE(logged) << label;
    EXPECT_TRUE(m.listed(b)) << label;
  }
}
