// The unit tests' main: GoogleTest's own, except that a case that skips
// (GTEST_SKIP()) fails. CTest would count a skip among the checks that did
// not run and still pass the run; here a case passes or fails.
//
// With LISTPRIORITYQUEUE_SKIP_PROBE set, one more case, SkipProbe.Skips,
// exists and skips, so that a check can see that a binary fails a skip
// (config.test-properties runs it in every binary whose cases CTest would
// skip on GoogleTest's "[  SKIPPED ]").

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Runs before the printer's OnTestEnd (listeners hear of a test's end in the
// reverse order of their adding), and while the case is still the current
// one, so the failure is the case's own and the printer reports it as failed
// and never as skipped.
class SkippedCasesFail : public ::testing::EmptyTestEventListener {
public:
  void OnTestEnd(const ::testing::TestInfo& test) override {
    if (test.result()->Skipped()) {
      ADD_FAILURE() << "the case skipped; every case must pass or fail";
    }
  }
};

class SkipProbe : public ::testing::Test {
public:
  void TestBody() override { GTEST_SKIP() << "the probe of a skipped case"; }
};

} // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (std::getenv("LISTPRIORITYQUEUE_SKIP_PROBE") != nullptr) {
    ::testing::RegisterTest("SkipProbe", "Skips", nullptr, nullptr, __FILE__,
                            __LINE__,
                            []() -> ::testing::Test* { return new SkipProbe; });
  }
  // The listener list owns what it is given.
  ::testing::UnitTest::GetInstance()->listeners().Append(new SkippedCasesFail);
  return RUN_ALL_TESTS();
}
