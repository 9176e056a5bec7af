// Every test starts from the run state the program starts from, whatever the test before it in
// the same process left behind; a fixture then sets only what it wants otherwise.
#include <gtest/gtest.h>

#include "app/run_state.h"

namespace {

class StartFromRunState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { reset_run_state(); }
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StartFromRunState);
    return true;
}();

}  // namespace
