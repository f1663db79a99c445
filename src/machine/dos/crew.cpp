/*
 * Runs queued pieces on worker threads and on the caller of wait(), with one mutex over the queue,
 * the running count and the end flag.
 */
#include "machine/dos/crew.h"

#include <system_error>

namespace machine::dos {

Crew::~Crew() {
  wait();
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  handed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void Crew::start(size_t threads) {
  started_ = true;
  for (size_t i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      return;
    }
  }
}

void Crew::hand_out(Piece piece) {
  {
    std::lock_guard lock(mutex_);
    pieces_.push_back(std::move(piece));
  }
  handed_.notify_one();
}

void Crew::run_first(std::unique_lock<std::mutex>& lock) {
  Piece piece = std::move(pieces_.front());
  pieces_.pop_front();
  // Counted under the lock that took the piece, so wait() cannot find the queue empty and miss one
  // under way.
  ++running_;
  lock.unlock();
  piece();
  lock.lock();
  if (--running_ == 0 && pieces_.empty()) done_.notify_all();
}

void Crew::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    handed_.wait(lock, [this] { return ending_ || !pieces_.empty(); });
    // Empty here means ending_ is set; pieces still queued are run first.
    if (pieces_.empty()) return;
    run_first(lock);
  }
}

void Crew::wait() {
  std::unique_lock lock(mutex_);
  while (!pieces_.empty()) run_first(lock);
  done_.wait(lock, [this] { return running_ == 0; });
}

}  // namespace machine::dos
