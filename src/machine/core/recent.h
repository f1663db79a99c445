#pragma once
// A record for the dump of things that keep happening while a machine runs (songs
// loaded, command lines run): the last LIMIT of them and how many there were, so that
// a run of hours keeps the same memory as one of seconds.

#include <cstddef>
#include <cstdint>
#include <deque>

namespace machine {

template <typename T, size_t LIMIT = 64>
class Recent {
 public:
  void add(T value) {
    if (items_.size() == LIMIT) items_.pop_front();
    items_.push_back(std::move(value));
    ++count_;
  }
  // Oldest first.
  const std::deque<T>& items() const { return items_; }
  uint64_t count() const { return count_; }

 private:
  std::deque<T> items_;
  uint64_t count_ = 0;
};

}  // namespace machine
