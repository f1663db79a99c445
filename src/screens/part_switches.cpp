// The parts' on/off switches: A-H through the device assignment (a part switched off
// has device 0), P-W through the bits of MXDRV's function-0Ch block.
#include "display/graphics.h"
#include "display/text.h"
#include "drivers/data_buffers.h"
#include "drivers/mxdrv.h"
#include "runtime/cpu.h"
#include "screens/device_assignment.h"
#include "screens/now_playing.h"
#include "screens/part_state.h"

namespace screens {
namespace {

constexpr uint16_t BLOCK_PCM_PARTS = 7;  // bit j: PCM part P+j

bool part_sounds(int k) { return part_on & (1u << k); }

void draw_device_name(int k, int colour, int bar_bytes) {
  display::put_small_text(colour, DEVICE_NAME_COLUMN, part_label_row(k), device_name(part_devices[k]), bar_bytes);
}

}  // namespace

void toggle_part(int n) {
  if (n < 1 || n > FM_PARTS) return;
  const int i = n - 1;
  uint8_t assignment[FM_PARTS];
  read_assignment(assignment);
  if (part_sounds(i)) {
    assignment[i] = 0;
    draw_device_name(i, display::COLOUR_SHADOW, display::NO_BACKGROUND);
  } else {
    assignment[i] = part_devices[i];
    draw_device_name(i, display::COLOUR_WHITE, display::NO_BACKGROUND);
  }
  // A refusal leaves MXDRV's assignment; the switch changes all the same.
  send_devices(assignment);
  part_on = uint8_t(part_on ^ (1u << i));
}

void toggle_pcm_part(int n) {
  if (n < 1 || n > FM_PARTS) return;
  const runtime::FarPtr block = drivers::data_buffer(drivers::BUFFER_MXDRV_BLOCK);
  drivers::mxdrv_read_block(block);
  const runtime::FarPtr switches = block + BLOCK_PCM_PARTS;
  runtime::poke8(switches, uint8_t(runtime::peek8(switches) ^ (1u << (n - 1))));
  drivers::mxdrv_write_block(block);
}

void apply_part_devices() {
  read_assignment(part_devices);
  send_part_switches();
}

void send_part_switches() {
  uint8_t assignment[FM_PARTS];
  for (int k = 0; k < FM_PARTS; ++k) {
    assignment[k] = part_sounds(k) ? part_devices[k] : 0;
    draw_device_name(k, part_sounds(k) ? display::COLOUR_WHITE : display::COLOUR_SHADOW, DEVICE_NAME_BAR_BYTES);
  }
  send_devices(assignment);
}

}  // namespace screens
