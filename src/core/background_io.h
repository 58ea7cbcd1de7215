// Reading one block ahead (LineBuffer, core/line_buffer.h) and writing one
// block behind (OutputStream, core/output_stream.h) on a second thread, so
// that the system's copies of a streamed run's input and output overlap its
// own work on the block in between. Errors come back to the caller's thread
// as the same OpError that reading or writing there would have thrown.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "core/files.h"

namespace tavo {

// One job that a thread of its own runs each time it is started; one run at
// a time.
class BackgroundJob {
 public:
  explicit BackgroundJob(std::function<void()> job);
  // Waits for a run still going (its error is dropped), then ends the thread.
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // Starts a run; the previous one must have been waited for.
  void Start();
  // Waits until the run is over; throws what it threw.
  void Wait();

 private:
  void Loop();
  std::function<void()> job_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool running_ = false;
  bool stop_ = false;
  std::exception_ptr error_;
  std::thread thread_;  // last: it starts once the rest is in place
};

}  // namespace tavo
