/*
 * Obtains the song buffer and the text save area from DOS, and keeps the text screen in the latter
 * until the blocks are freed. The save area holds the character plane first and the attribute
 * plane directly behind it.
 */
#include "app/work_memory.h"

#include "display/text_screen.h"
#include "runtime/cpu.h"
#include "runtime/dos.h"

namespace app {

uint16_t song_buffer = 0;
uint16_t text_save = 0;
uint16_t random_seed = 0;

namespace {

constexpr uint16_t TEXT_PLANE_BYTES = display::TEXT_COLUMNS * display::TEXT_ROWS * 2;

void copy_memory(runtime::FarPtr to, runtime::FarPtr from, uint16_t bytes) {
  // Copies whole words, so `bytes` has to be even; an odd count would copy one byte more.
  for (uint16_t i = 0; i < bytes; i = uint16_t(i + 2)) runtime::poke16(to + i, runtime::peek16(from + i));
}

}  // namespace

int alloc_work_memory() {
  runtime::dos::TimeOfDay now = runtime::dos::get_time();
  // Minute 34 and second 56 give 34 * 256 + 56 = 8760.
  random_seed = uint16_t(now.minute << 8 | now.second);

  uint16_t largest = 0;
  if (runtime::dos::alloc(SONG_BUFFER_PARAGRAPHS, song_buffer, largest) != 0) return 1;
  if (runtime::dos::alloc(TEXT_SAVE_PARAGRAPHS, text_save, largest) != 0) {
    runtime::dos::free(song_buffer);
    return 1;
  }
  copy_memory({text_save, 0}, {display::TEXT_VRAM_SEGMENT, 0}, TEXT_PLANE_BYTES);
  copy_memory({text_save, TEXT_PLANE_BYTES}, {display::TEXT_VRAM_SEGMENT, display::TEXT_ATTRIBUTE_OFFSET},
              TEXT_PLANE_BYTES);
  return 0;
}

void free_work_memory() {
  // The screen is copied back before the block holding it is freed.
  copy_memory({display::TEXT_VRAM_SEGMENT, 0}, {text_save, 0}, TEXT_PLANE_BYTES);
  copy_memory({display::TEXT_VRAM_SEGMENT, display::TEXT_ATTRIBUTE_OFFSET}, {text_save, TEXT_PLANE_BYTES},
              TEXT_PLANE_BYTES);
  runtime::dos::free(text_save);
  runtime::dos::free(song_buffer);
}

}  // namespace app
