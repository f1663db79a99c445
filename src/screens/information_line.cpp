// The information line's live values: the tempo and ZINDO's bench result, each drawn
// only when it changed, and the bench count that every polling pass feeds.
#include "display/graphics.h"
#include "display/text.h"
#include "drivers/mxdrv.h"
#include "drivers/pcm.h"
#include "runtime/cpu.h"
#include "screens/now_playing.h"

namespace screens {

int16_t shown_tempo = 0;
uint8_t bench_passes = 0;
uint16_t shown_bench = 0;

namespace {

constexpr uint16_t PORT_CRTC_VSYNC_ARM = 0x64;
constexpr uint16_t BENCH_SHOWN_LIMIT = 10000;  // four digits
constexpr int VALUE_BAR_BYTES = 4;
constexpr int TEMPO_SHOWN_LIMIT = 999;  // three digits

runtime::FarPtr pcm_word(int16_t offset) {
  return {drivers::pcm_segment, uint16_t(drivers::pcm_work + offset)};
}

// `digits` decimal digits of `value` into `out`, most significant first.
void put_digits(char* out, int digits, int value) {
  for (int i = digits - 1; i >= 0; --i, value /= 10) out[i] = char('0' + value % 10);
}

}  // namespace

void show_tempo(int16_t value) {
  // The vertical-sync handler keeps the tempo within ±255; a value beyond three digits
  // is shown as ±999.
  int magnitude = value < 0 ? -int(value) : int(value);
  if (magnitude > TEMPO_SHOWN_LIMIT) magnitude = TEMPO_SHOWN_LIMIT;
  char text[5] = {value < 0 ? '-' : '+'};
  put_digits(text + 1, 3, magnitude);
  display::put_text(display::COLOUR_CYAN, INFO_TEMPO_COLUMN, INFO_ROW, text, display::COLOUR_BACKGROUND,
                    VALUE_BAR_BYTES);
}

void refresh_tempo() {
  const int16_t tempo = int16_t(drivers::mxdrv_work_word(drivers::MXDRV_WORK_TEMPO));
  if (tempo == shown_tempo) return;
  shown_tempo = tempo;
  show_tempo(tempo);
}

void bench_tick() {
  if (++bench_passes == 0) {
    runtime::out8(PORT_CRTC_VSYNC_ARM, 0);
    const runtime::FarPtr count = pcm_word(drivers::PCM_WORK_BENCH_COUNT);
    runtime::poke16(count, uint16_t(runtime::peek16(count) + 1));
  }
  const uint16_t result = runtime::peek16(pcm_word(drivers::PCM_WORK_BENCH_RESULT));
  if (result == shown_bench || result >= BENCH_SHOWN_LIMIT) return;
  shown_bench = result;
  char text[5] = {};
  put_digits(text, 4, result);
  display::put_text(display::COLOUR_CYAN, INFO_BENCH_COLUMN, INFO_ROW, text, display::COLOUR_BACKGROUND,
                    VALUE_BAR_BYTES);
}

}  // namespace screens
