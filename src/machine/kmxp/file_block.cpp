/*
 * Reads a DOS file with a single read into a block allocated to fit it. read_file_block opens the
 * handle and closes it whatever read_open_file returns. After any result but OK the block is
 * empty, so only a successful read leaves memory to give back with free_file_block.
 */
#include "machine/kmxp/file_block.h"

#include "runtime/dos.h"

namespace machine::kmxp {

namespace {

constexpr uint8_t OPEN_READ_ONLY = 0x00;
constexpr uint32_t MAX_FILE_BYTES = 0xFFFF;

// The size, with the file position back at the start; false when DOS cannot seek.
bool file_size(uint16_t handle, uint32_t& size_bytes) {
  uint32_t start = 0;
  return runtime::dos::seek(handle, runtime::dos::SEEK_FROM_END, 0, size_bytes) == 0 &&
         runtime::dos::seek(handle, runtime::dos::SEEK_FROM_START, 0, start) == 0;
}

ReadResult read_open_file(uint16_t handle, FileBlock& block) {
  uint32_t size_bytes = 0;
  if (!file_size(handle, size_bytes)) return ReadResult::READ_ERROR;
  if (size_bytes > MAX_FILE_BYTES) return ReadResult::TOO_LARGE;
  uint16_t largest = 0;
  // The extra paragraph covers the remainder and gives an empty file a block too: 0 bytes take 1
  // paragraph, 16 take 2, 65,535 take 4,096.
  if (runtime::dos::alloc(uint16_t(size_bytes / 16 + 1), block.segment, largest) != 0) {
    block.segment = 0;
    return ReadResult::NO_MEMORY;
  }
  uint16_t read_bytes = 0;
  if (runtime::dos::read(handle, {block.segment, 0}, uint16_t(size_bytes), read_bytes) != 0) {
    free_file_block(block);
    return ReadResult::READ_ERROR;
  }
  // The count DOS reports is kept, which may be below the size found by seeking.
  block.size_bytes = read_bytes;
  return ReadResult::OK;
}

}  // namespace

ReadResult read_file_block(const char* name, FileBlock& block) {
  // Forgets a segment still held here without freeing it, so a block in use must be freed before
  // it is passed in again.
  block = {};
  uint16_t handle = 0;
  if (runtime::dos::open(name, OPEN_READ_ONLY, handle) != 0) return ReadResult::NOT_FOUND;
  ReadResult result = read_open_file(handle, block);
  runtime::dos::close(handle);
  return result;
}

void free_file_block(FileBlock& block) {
  if (block.segment != 0) runtime::dos::free(block.segment);
  // Clearing the segment makes a second call harmless.
  block = {};
}

}  // namespace machine::kmxp
