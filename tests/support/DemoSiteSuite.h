#pragma once
#include <gtest/gtest.h>

#include "support/DemoSite.h"

namespace quorvi::test {

// A test suite sharing one generated demo site, started before the suite's
// first test and stopped after its last. Each test fails at once when the
// site is not running.
template <DemoSite::Faults kFaults>
class DemoSiteSuiteOf : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { site_ = new DemoSite(kFaults); }
    static void TearDownTestSuite() {
        delete site_;
        site_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(site_->isRunning()) << site_->error().toStdString(); }

    static inline DemoSite* site_ = nullptr;
};

using DemoSiteSuite = DemoSiteSuiteOf<DemoSite::NoFaults>;
// The site with its test fault modes under "/_fault/" answering too.
using FaultySiteSuite = DemoSiteSuiteOf<DemoSite::WithFaults>;

}  // namespace quorvi::test
