#pragma once
// The selector's two DOS memory blocks: the song buffer and the text-screen save area.

#include <cstdint>

namespace app {

constexpr uint16_t SONG_BUFFER_PARAGRAPHS = 4096;  // 65,536 bytes
constexpr uint16_t TEXT_SAVE_PARAGRAPHS = 600;     // 9,600 bytes, of which 8,000 are used

extern uint16_t song_buffer;
extern uint16_t text_save;
extern uint16_t random_seed;

// Seeds the random order from the time of day, takes both blocks and saves the text
// screen into `text_save`. Non-zero when DOS refused a block; the first block is
// given back at once when the second is refused.
int alloc_work_memory();
// Puts the saved text screen back and frees both blocks.
void free_work_memory();

}  // namespace app
