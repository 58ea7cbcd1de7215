/*
 * Runs one job over and over on its own thread, handing off through mutex_ and changed_: Start
 * sets running_, Loop wakes, runs job_, stores any exception and clears running_, and Wait blocks
 * until then and rethrows.
 */
#include "core/background_io.h"

#include <algorithm>
#include <utility>

#include "core/errors.h"

namespace tavo {

BackgroundJob::BackgroundJob(std::function<void()> job)
    : job_(std::move(job)), thread_([this] { Loop(); }) {}

BackgroundJob::~BackgroundJob() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // A started run is let finish before stop_ is set.
    changed_.wait(lock, [this] { return !running_; });
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundJob::Start() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
  }
  changed_.notify_all();
}

void BackgroundJob::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !running_; });
  // exchange clears error_, so a later Wait does not throw the same error again.
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void BackgroundJob::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return running_ || stop_; });
    if (stop_) return;
    // Unlocked so that Wait can take the mutex while job_ runs.
    lock.unlock();
    std::exception_ptr error;
    try {
      job_();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    error_ = error;
    running_ = false;
    changed_.notify_all();
  }
}

}  // namespace tavo
