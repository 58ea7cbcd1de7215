// The job of a second thread: run again on each start, its failure passed
// back to the caller's thread. (Reading ahead is LineBuffer's:
// line_buffer_test.cpp; writing behind OutputStream's: output_stream_test.cpp.)
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

#include "core/background_io.h"
#include "core/errors.h"
#include "core/fault.h"
#include "core/files.h"
#include "support/test_util.h"

namespace tavo {
namespace {

TEST(BackgroundJob, RunsAgainOnEachStartAndPassesItsErrorOn) {
  int runs = 0;
  bool fail = false;
  BackgroundJob job([&] {
    ++runs;
    if (fail) throw std::runtime_error("job failed");
  });
  job.Wait();  // nothing started: nothing to wait for
  for (int k = 0; k < 3; ++k) {
    job.Start();
    job.Wait();
  }
  EXPECT_EQ(runs, 3);
  fail = true;
  job.Start();
  EXPECT_THROW(job.Wait(), std::runtime_error);
  job.Wait();  // the error is passed on once
  fail = false;
  job.Start();
  job.Wait();
  EXPECT_EQ(runs, 5);
  job.Start();  // still running, or done, when the job is destroyed
}

}  // namespace
}  // namespace tavo
