#pragma once
// A few threads that take pieces of work as they are handed out. The thread that hands
// them out takes its share when it waits for them, and all of them when no thread could
// be had.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace machine::dos {

class Crew {
 public:
  using Piece = std::function<void()>;

  Crew() = default;
  ~Crew();
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // Up to `threads` threads to take the pieces; one that cannot be started leaves its
  // share to the others.
  void start(size_t threads);
  bool started() const { return started_; }
  void hand_out(Piece piece);
  // Takes pieces until none is left, then waits until those the threads took are done.
  void wait();

 private:
  void work();
  // Runs the first piece with the lock let go meanwhile.
  void run_first(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable handed_;  // a piece handed out, or the end
  std::condition_variable done_;    // no piece left or under way
  std::deque<Piece> pieces_;
  size_t running_ = 0;
  bool ending_ = false;
  bool started_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace machine::dos
