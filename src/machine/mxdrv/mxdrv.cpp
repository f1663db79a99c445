/*
 * Runs the resident music driver inside the emulated machine: it reserves and fills the driver's
 * memory, installs its two interrupt entries and plays a loaded song. load checks and copies a
 * song, play starts the sequencer and then the timer, and each timer expiry raises the sound
 * interrupt that leads to on_tick. on_tick advances the sequencer, follows tempo changes, tells
 * the play listeners and runs the hook chain. refresh copies the resulting state into the part
 * records and work area, so it has to follow each change of state.
 */
#include "machine/mxdrv/mxdrv.h"

#include <algorithm>

#include "machine/core/sha1.h"
#include "machine/input_file.h"
#include "machine/zindo/zindo.h"

namespace machine::mxdrv {

namespace {

constexpr char SIGNATURE[] = "mxdrv";
constexpr uint16_t OPM_REGISTERS = 256;
constexpr uint16_t SSG_REGISTERS = 16;
constexpr uint32_t SEGMENT_BYTES = 0x10000;
constexpr uint32_t CONVENTIONAL_PARAGRAPHS = 0xA000;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t STATUS_PLAYING = 0x01;
constexpr uint8_t STATUS_FADING = 0x02;
constexpr uint8_t STATUS_PCM8 = 0x04;

// In 64 bits: no buffer size the configuration can give wraps around.
uint64_t paragraphs(uint64_t bytes) { return (bytes + 15) / 16; }

}  // namespace

Mxdrv::Mxdrv(Machine& machine)
    : machine_(machine),
      version_(machine.config().mxdrv_version.value_or(0)),
      buffer_bytes_(machine.config().mxdrv_buffer_bytes),
      placement_(reserve_memory(machine, buffer_bytes_)),
      opm_(machine.clock(), OPM_REGISTERS),
      ssg_(machine.clock(), SSG_REGISTERS),
      output_(opm_, ssg_, devices_, machine.zindo()),
      records_(machine.memory(), linear(RECORDS_OFFSET)),
      hook_(machine.cpu(), machine.cpu().register_handler(placement_.segment, [](Regs&) {})),
      timer_(machine.clock(), [&machine] { machine.pic().raise(IRQ_SOUND); }) {
  std::copy_n(SIGNATURE, sizeof SIGNATURE - 1, at(SIGNATURE_OFFSET));
  at(TITLE_OFFSET)[0] = CR;
  at(TITLE_OFFSET)[1] = LF;
  // The vectors must be in place before the preload below, since play starts the timer that raises
  // the sound interrupt.
  install_entries();
  refresh();
  if (!machine.config().mxdrv_preload.empty()) preload(machine.config().mxdrv_preload);
}

Mxdrv::~Mxdrv() = default;

Mxdrv::Placement Mxdrv::reserve_memory(Machine& machine, uint32_t buffer_bytes) {
  // The upper limit is 640 KB in paragraphs; it also keeps the 16-bit casts of the buffer's size
  // below from losing bits.
  if (buffer_bytes == 0 || paragraphs(buffer_bytes) >= CONVENTIONAL_PARAGRAPHS)
    throw ConfigError("MXDRV's song buffer of " + std::to_string(buffer_bytes) + " bytes cannot be given");
  uint64_t own = paragraphs(SONG_BUFFER_OFFSET);
  uint64_t buffer = paragraphs(buffer_bytes);
  // A buffer that ends within the driver's 64 KB segment shares its block and is addressed at
  // SONG_BUFFER_OFFSET; a larger one gets a block of its own, addressed from offset 0.
  bool inside = uint64_t{SONG_BUFFER_OFFSET} + buffer_bytes <= SEGMENT_BYTES;
  uint16_t first = machine.resident_end();
  uint16_t segment = machine.reserve_resident(uint16_t(inside ? own + buffer : own));
  FarPtr buffer_at{segment, SONG_BUFFER_OFFSET};
  if (!inside) buffer_at = {machine.reserve_resident(uint16_t(buffer)), 0};
  // The end of resident memory must have moved by exactly the paragraphs wanted; anything else
  // means the reservation did not succeed in full, and nothing has been cleared yet.
  if (uint64_t{machine.resident_end()} - first != own + buffer)
    throw ConfigError("MXDRV's song buffer of " + std::to_string(buffer_bytes) + " bytes does not fit in memory");
  // One fill clears the driver's area and the buffer together, which relies on a separate buffer
  // block directly following the first.
  std::fill_n(machine.memory().ram(uint32_t{segment} * 16), (own + buffer) * 16, 0);
  return {segment, buffer_at};
}

void Mxdrv::install_entries() {
  Cpu& cpu = machine_.cpu();
  cpu.set_vector(INT_MXDRV, cpu.register_handler(segment(), [this](Regs& regs) { on_call(regs); }));
  cpu.set_vector(INT_SOUND, cpu.register_handler(segment(), [this](Regs&) { on_tick(); }));
}

void Mxdrv::preload(const std::string& path) {
  std::string bytes = read_input_file("the song to preload", path, buffer_bytes_);
  if (!load(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())))
    throw ConfigError("MXDRV cannot play the song to preload: " + path);
  play();
}

std::span<uint8_t> Mxdrv::song_buffer() { return {machine_.memory().ram(placement_.buffer.linear()), buffer_bytes_}; }

// Every check comes before the first change, so a refused song returns false and leaves the
// current one loaded and playing.
bool Mxdrv::load(std::span<const uint8_t> song) {
  if (song.empty() || song.size() > buffer_bytes_) return false;
  std::optional<SongLayout> layout = parse_song(song);
  if (!layout) return false;
  // The sequencer was started on the bytes of this same buffer, so it must stop before they are
  // overwritten.
  stop();
  std::copy(song.begin(), song.end(), song_buffer().begin());
  song_ = std::move(layout);
  song_bytes_ = song.size();
  song_sha1_ = sha1_hex(song);
  loads_.add(song_sha1_);

  uint8_t* title = at(TITLE_OFFSET);
  std::fill_n(title, TITLE_BUFFER_BYTES, 0);
  std::copy(song_->title.begin(), song_->title.end(), title);
  title[song_->title.size()] = CR;
  title[song_->title.size() + 1] = LF;
  uint8_t* pdx = at(PDX_OFFSET);
  std::fill_n(pdx, PDX_BUFFER_BYTES, 0);
  // One byte less than the buffer is copied at most, so the cleared area always leaves a closing
  // NUL.
  std::copy_n(song_->pdx.begin(), std::min<size_t>(song_->pdx.size(), PDX_BUFFER_BYTES - 1), pdx);
  refresh();
  return true;
}

void Mxdrv::play() {
  if (!song_) return;
  std::span<uint8_t> bytes = song_buffer().subspan(song_->body_start, song_->body_size);
  sequencer_.start(SongBody(bytes), *song_);
  set_work8(WORK_END_FLAG, 0);
  // This comes after the sequencer's start because timer_b takes the song's tempo from the
  // sequencer.
  start_timer();
  refresh();
  tell_play(PlayEvent::STARTED);
}

void Mxdrv::tell_play(PlayEvent::Kind kind) {
  for (const PlayListener& listener : play_listeners_) listener({kind, machine_.clock().now_ns()});
}

void Mxdrv::stop() {
  sequencer_.stop();
  stop_timer();
  refresh();
}

// The tempo goes both to the OPM register and to the timer that raises the interrupt; retime and
// on_tick likewise change the two together.
void Mxdrv::start_timer() {
  opm_.write(OPM_TIMER_B, timer_b());
  opm_.write(OPM_TIMER_CONTROL, OPM_TIMER_B_RUN);
  timer_.start(timer_b());
}

void Mxdrv::retime() {
  // Called on every playing tick, so an unchanged tempo causes no register write.
  if (timer_b() == timer_.timer_b()) return;
  opm_.write(OPM_TIMER_B, timer_b());
  timer_.set_timer_b(timer_b());
}

void Mxdrv::stop_timer() {
  if (!timer_.running()) return;
  opm_.write(OPM_TIMER_CONTROL, OPM_TIMER_B_STOP);
  timer_.stop();
}

void Mxdrv::fade(uint8_t speed) { sequencer_.start_fade(speed); }

uint16_t Mxdrv::work16(uint16_t offset) const { return uint16_t(work8(offset) | work8(uint16_t(offset + 1)) << 8); }

uint8_t Mxdrv::timer_b() const {
  // The work area's tempo word is a signed correction: a song value of 200 with FFF6h (-10) gives
  // 190, and 250 with 10 is held at 255.
  int adjusted = sequencer_.song_timer_b() + int16_t(work16(WORK_TEMPO));
  return uint8_t(std::clamp(adjusted, 0, 255));
}

// Both settings are read afresh from the driver's memory at each call, so a changed byte counts
// from the next tick.
MixSettings Mxdrv::mix() const { return {*at(uint16_t(BLOCK_OFFSET + BLOCK_PCM_MUTE)), work8(WORK_SSG_ATTENUATION)}; }

// INT 14h: one tick, then the hook chain, then the end of the interrupt.
void Mxdrv::on_tick() {
  if (sequencer_.playing()) {
    // The count is kept from before the tick, so a difference afterwards means that this tick
    // completed a pass.
    uint16_t passes = sequencer_.loop_count();
    sequencer_.tick(mix());
    if (sequencer_.playing()) {
      retime();
      if (sequencer_.loop_count() != passes) tell_play(PlayEvent::PASSED);
    } else {
      // The timer runs on at Timer B 0 with nothing sequenced until the next play or stop.
      opm_.write(OPM_TIMER_B, 0);
      timer_.set_timer_b(0);
      tell_play(sequencer_.faded_out() ? PlayEvent::FADED_OUT : PlayEvent::ENDED);
    }
    // The end flag depends on ended(), not on playback having stopped, and stays set until the
    // next play clears it.
    if (sequencer_.ended()) set_work8(WORK_END_FLAG, END_FLAG_ENDED);
    refresh();
    // The hooks run after refresh, so the records they are pointed to already show this tick.
    hook_.call({segment(), RECORDS_OFFSET}, RECORD_BYTES);
  }
  // Both controllers are acknowledged even when nothing plays; without this the interrupt would
  // stay in service and block later ticks.
  machine_.io().out8(PORT_PIC_SLAVE_COMMAND, PIC_EOI);
  machine_.io().out8(PORT_PIC_MASTER_COMMAND, PIC_EOI);
}

// The part records and the work area's mirrors, after anything changed the state.
void Mxdrv::refresh() {
  const Assignment& assignment = devices_.assignment();
  MixSettings settings = mix();
  for (int part = 0; part < PART_COUNT; ++part) {
    const Track& track = sequencer_.track(part);
    PartView view;
    bool on_device = true;
    if (part < FM_TRACKS) {
      view.device = assignment[size_t(part)];
      // A part assigned 0 or an unknown number such as 12 is still sequenced but not shown as in
      // use.
      on_device = is_opm_device(view.device) || is_ssg_device(view.device);
    } else {
      // Parts from FM_TRACKS on have no entry in the assignment, so the mute setting decides for
      // them instead.
      on_device = !sequencer_.pcm_muted(part, settings);
    }
    view.in_use = sequencer_.playing() && track.alive && sequencer_.sequenced(part) && on_device;
    view.sounding = output_.sounding(part);
    view.attenuation = sequencer_.attenuation(part);
    view.pitch = sequencer_.pitch(part);
    records_.write(part, track, view);
  }
  set_work8(WORK_TIMER_B, timer_b());
  set_work8(WORK_FADE_LEVEL, sequencer_.fade_level());
  // The 16-bit loop count is stored low byte first, the order work16 reads.
  set_work8(WORK_LOOP_COUNT, uint8_t(sequencer_.loop_count()));
  set_work8(WORK_LOOP_COUNT + 1, uint8_t(sequencer_.loop_count() >> 8));
  set_work8(WORK_STATUS, uint8_t((sequencer_.playing() ? STATUS_PLAYING : 0) |
                                 (sequencer_.fading() ? STATUS_FADING : 0) | (sequencer_.pcm8() ? STATUS_PCM8 : 0)));
}

}  // namespace machine::mxdrv
