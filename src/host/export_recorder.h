#pragma once
// Records the song the selector plays into the export's sound file: from the moment
// MXDRV started it, for a number of passes (the driver's play-through count), then
// through the driver's own fade-out, to the tick in which the song ended; a song that
// ends by itself ends the file there. The frames are taken as the machine's sound
// renders them, shifted by the mixer's lag, so that the file holds exactly the ticks
// from the song's start to its end.
//
// The driver's fade takes one level step every ⌊s/2⌋ + 2 ticks at speed s and ends the
// song one step after level 62, 63 steps in all: the speed is chosen from the wanted
// length and the tempo of the moment the fade begins.

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "host/progress_bar.h"
#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/sound/sound_file.h"

namespace host {

// The longest file an export makes: a song that plays on past it ends there.
constexpr machine::Nanoseconds EXPORT_LENGTH_MAX_NS = 4 * 3600 * machine::NS_PER_S;

// The fader speed (0-254) whose 63 steps at Timer B `timer_b` come closest to
// `fade_ns`, within what the driver's speeds give.
uint8_t fader_speed_for(machine::Nanoseconds fade_ns, uint8_t timer_b);

// The length of the driver's fade at `speed` and `timer_b`: 63 steps.
machine::Nanoseconds fade_length_ns(uint8_t speed, uint8_t timer_b);

class ExportRecorder {
 public:
  struct Plan {
    std::string path;     // the file, made when the song has started
    uint32_t passes = 2;  // 1 or more
    uint32_t fade_s = 8;  // 0: the file ends with the last pass
  };

  // Listens to MXDRV from now on (the machine must have it). The progress goes to
  // `progress` when `terminal` is one.
  ExportRecorder(machine::Machine& machine, Plan plan, std::ostream& progress, Terminal terminal);
  ~ExportRecorder();
  ExportRecorder(const ExportRecorder&) = delete;
  ExportRecorder& operator=(const ExportRecorder&) = delete;

  // The selector has started the song and waits for keys again: the file is made and
  // takes the sound from the song's start on. A song that is not playing (the selector
  // could not load it) is a failure, and the run is stopped.
  void begin();
  // Puts the file in place with what was recorded (all of it once complete()). Throws
  // OutputError.
  void finish();

  // The song has ended in the file and the run was stopped there.
  bool complete() const { return complete_; }
  // The song played on past EXPORT_LENGTH_MAX_NS, where the file ends.
  bool cut_short() const { return cut_short_; }
  // Why nothing could be recorded; the run was stopped then.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  void on_play(const machine::mxdrv::PlayEvent& event);
  void passed(machine::Nanoseconds time_ns);
  void end_at(machine::Nanoseconds time_ns);
  void schedule_end();
  void render_step();
  // Renders up to `until_ns` (never past the song's end) into the file.
  void render_until(machine::Nanoseconds until_ns);
  void write(std::span<const int16_t> frames);
  void fail(std::string why);
  void show_progress();

  machine::Machine& machine_;
  machine::mxdrv::Mxdrv& driver_;
  Plan plan_;
  std::ostream& progress_out_;
  Terminal terminal_;
  // What the driver's listener holds on to: gone with the recorder.
  std::shared_ptr<ExportRecorder*> self_;

  std::optional<machine::Nanoseconds> start_ns_;     // of the song's latest start
  std::optional<machine::Nanoseconds> pass_ns_;      // when the last pass ended
  std::optional<machine::Nanoseconds> fade_end_ns_;  // where the fade will end
  std::optional<machine::Nanoseconds> end_ns_;
  machine::Nanoseconds pass_length_ns_ = 0;  // of the pass before, for the progress
  uint32_t passes_ = 0;
  bool fading_ = false;
  bool begun_ = false;
  bool complete_ = false;
  bool cut_short_ = false;
  machine::Nanoseconds lag_ns_ = 0;
  std::unique_ptr<machine::sound::SoundFile> file_;
  std::optional<machine::Clock::EventId> render_event_;
  std::optional<ProgressBar> bar_;
  std::optional<std::string> failure_;
};

}  // namespace host
