#pragma once
// A whole file read into a DOS memory block of its own, as the player hands songs to
// MXDRV: the block's segment holds the file from offset 0.

#include <cstdint>

namespace machine::kmxp {

enum class ReadResult {
  OK,
  NOT_FOUND,   // DOS cannot open it
  READ_ERROR,  // DOS failed while reading
  TOO_LARGE,   // more than 65,535 bytes: no single call can pass it on
  NO_MEMORY,   // DOS has no block for it
};

struct FileBlock {
  uint16_t segment = 0;  // 0: no block
  uint16_t size_bytes = 0;
};

ReadResult read_file_block(const char* name, FileBlock& block);
void free_file_block(FileBlock& block);

}  // namespace machine::kmxp
