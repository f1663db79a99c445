// The meters at MXDRV's tick: the hook that walks the sixteen part records, the reset
// that starts every meter afresh, and the hook's place in the driver's chain.
#include "drivers/mxdrv.h"
#include "runtime/cpu.h"
#include "screens/meter_steps.h"
#include "screens/meters.h"

namespace screens {

PartMeter part_meters[METER_PARTS];
uint16_t meter_ticks = 0;
// Null when no hook stood before this one; the tick then ends here.
runtime::FarPtr prev_hook;
uint16_t meter_record_bytes = 0;

// SS:BP points at the first part record and DX holds the size of one, so the second loop goes on
// where the first stopped. Only the first loop has a keyboard to mark.
void meter_hook(runtime::Regs& regs) {
  const uint16_t record_bp = regs.bp;
  const uint16_t record_bytes = regs.dx;
  meter_record_bytes = record_bytes;
  runtime::FarPtr record = regs.ss_bp();
  for (int part = 0; part < FM_METER_PARTS; ++part, record = record + record_bytes) {
    const PartWork work = read_part_work(record);
    const MeterPlace place = meter_place(part);
    PartMeter& meter = part_meters[part];
    side_lamp_step(meter, work, place, meter_ticks);
    level_bar_step(meter, work, place);
    key_mark_step(meter, work, place);
  }
  for (int part = FM_METER_PARTS; part < METER_PARTS; ++part, record = record + record_bytes) {
    const PartWork work = read_part_work(record);
    const MeterPlace place = meter_place(part);
    PartMeter& meter = part_meters[part];
    level_bar_step(meter, work, place);
    side_lamp_step(meter, work, place, meter_ticks);
  }
  ++meter_ticks;
  // The next hook in the chain needs the same record address and size as the driver passed.
  regs.bp = record_bp;
  regs.dx = record_bytes;
  if (!prev_hook.is_null()) runtime::far_call(prev_hook, regs);
}

void meters_reset() {
  for (PartMeter& meter : part_meters) {
    // remove_key_mark finds the key to repaint through this value and returns at once on NO_MARK,
    // so clearing it here would leave the mark on the screen.
    const uint8_t mark = meter.mark;
    meter = PartMeter{};
    meter.mark = mark;  // taken off the keyboard below
  }
  for (int part = 0; part < FM_METER_PARTS; ++part) {
    const MeterPlace place = meter_place(part);
    remove_key_mark(part_meters[part], place);
    darken_lamp(place);
    erase_bar(part_meters[part], place);
  }
  // These parts have no keyboard strip: their place holds strip offset 0, so a mark must not be
  // removed here.
  for (int part = FM_METER_PARTS; part < METER_PARTS; ++part) {
    const MeterPlace place = meter_place(part);
    erase_bar(part_meters[part], place);
    darken_lamp(place);
  }
}

void install_meter_hook() {
  // Read before the new hook goes in, or the chain would lead back to meter_hook itself.
  prev_hook = drivers::mxdrv_current_hook();
  drivers::mxdrv_install_hook(runtime::install_handler(meter_hook));
}

void remove_meter_hook() { drivers::mxdrv_install_hook(prev_hook); }

}  // namespace screens
