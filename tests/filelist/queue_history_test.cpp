// The play queue of marked songs and the directory history.
#include <gtest/gtest.h>

#include <vector>

#include "filelist/dir_history.h"
#include "filelist/play_queue.h"

namespace filelist {
namespace {

// Checks the play queue and the directory history, two global stores that keep their contents from
// one test to the next. Tests therefore clear the store before they rely on what it holds. The
// queue is compared as a vector of its used part; the history is read back by popping.
std::vector<uint16_t> queue() { return {play_queue.indices, play_queue.indices + play_queue.length}; }

struct QueueCase {
  const char* label;
  std::vector<uint16_t> appended;
  uint16_t removed;
  // The queue after the removal. Only one occurrence goes: {4, 2, 4} without 4 becomes {2, 4},
  // while an absent index changes nothing.
  std::vector<uint16_t> left;
};

void PrintTo(const QueueCase& q, std::ostream* os) { *os << q.label; }

class QueueRemove : public testing::TestWithParam<QueueCase> {};

TEST_P(QueueRemove, TakesOutTheFirstOccurrenceAndKeepsTheOrder) {
  queue_clear();
  for (uint16_t index : GetParam().appended) queue_append(index);
  queue_remove(GetParam().removed);
  EXPECT_EQ(queue(), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Cases, QueueRemove,
                         testing::Values(QueueCase{"middle", {5, 9, 7}, 9, {5, 7}},
                                         QueueCase{"front", {5, 9, 7}, 5, {9, 7}},
                                         QueueCase{"back", {5, 9, 7}, 7, {5, 9}},
                                         QueueCase{"absent", {5, 9, 7}, 8, {5, 9, 7}},
                                         QueueCase{"empty", {}, 3, {}},
                                         QueueCase{"first_of_two", {4, 2, 4}, 4, {2, 4}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PlayQueue, HoldsEveryEntryOfAFullListAndEmptiesAtOnce) {
  queue_clear();
  EXPECT_TRUE(queue_is_empty());
  for (uint16_t i = 0; i < FILE_LIST_ENTRIES; ++i) queue_append(i);
  ASSERT_EQ(play_queue.length, FILE_LIST_ENTRIES);
  // Index 1024 is the last of the 1,025 places.
  EXPECT_EQ(play_queue.indices[1024], 1024);
  queue_append(7);  // no room left: nothing is written past the end
  EXPECT_EQ(play_queue.length, FILE_LIST_ENTRIES);
  EXPECT_FALSE(queue_is_empty());
  queue_clear();
  EXPECT_TRUE(queue_is_empty());
}

TEST(DirHistory, PopsThePairsInReverseAndZeroesWhenEmpty) {
  history_reset();
  history_push(42, 50);
  history_push(0, 3);
  HistoryPair top = history_pop();
  EXPECT_EQ(top.page_start, 0);
  EXPECT_EQ(top.cursor, 3);
  top = history_pop();
  EXPECT_EQ(top.page_start, 42);
  EXPECT_EQ(top.cursor, 50);
  // A pop from an empty history gives the first page and entry 0, and the depth stays at 0 instead
  // of wrapping below it.
  top = history_pop();
  EXPECT_EQ(top.page_start, 0);
  EXPECT_EQ(top.cursor, 0);
  EXPECT_EQ(dir_history.depth, 0);
}

TEST(DirHistory, ResetForgetsEveryLevel) {
  // No reset is needed first, because the one below drops older levels too.
  history_push(42, 44);
  history_push(84, 90);
  history_reset();
  EXPECT_EQ(history_pop().cursor, 0);
}

TEST(DirHistory, AFullHistoryKeepsTheNewestLevels) {
  history_reset();
  // Two levels more than fit: 1 and 2 are pushed out at the old end. The pops then give
  // HISTORY_DEPTH + 2 down to 3, and the next one finds nothing.
  for (uint16_t level = 1; level <= HISTORY_DEPTH + 2; ++level) history_push(0, level);
  for (uint16_t level = HISTORY_DEPTH + 2; level > 2; --level) ASSERT_EQ(history_pop().cursor, level);
  EXPECT_EQ(history_pop().cursor, 0);
}

}  // namespace
}  // namespace filelist
