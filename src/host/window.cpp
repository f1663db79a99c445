#include "host/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include "host/audio_output.h"
#include "host/audio_ring.h"
#include "host/capture.h"
#include "host/library.h"
#include "host/run_sound.h"
#include "host/scripted_run.h"
#include "host/screen_window.h"
#include "host/signal_stop.h"
#include "host/wall_pacer.h"
#include "host/window_input.h"
#include "host/x_connection.h"
#include "machine/core/sjis.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/pc98/cg_fonts.h"

namespace host {
namespace {

// How often the window takes a new picture of the screen and reads the host's events
// while the program is busy.
constexpr machine::Nanoseconds REFRESH_NS = machine::NS_PER_S / 60;
// How long the end waits for the device to play the last of the sound.
constexpr std::chrono::milliseconds WAIT_PLAYED{200};

// SDL keeps connections of its own to the X server; once it is gone, taking them down
// would reach Xlib's exit on a lost connection. The process ends then anyway.
struct SdlQuit {
  ~SdlQuit() {
    if (!x_connection_lost()) SDL_Quit();
  }
};

machine::MachineConfig with_drive_a(const HostOptions& options) {
  machine::MachineConfig config = options.machine;
  if (config.drives.contains('A')) return config;
  std::optional<std::filesystem::path> library = bundled_library();
  if (!library) throw machine::ConfigError("cannot find the bundled song library (demo/); give a folder: hervo DIR");
  config.drives['A'] = library->string();
  return config;
}

// The machine, its window and the host's events, for one run.
class WindowRun {
 public:
  // `verbose`: where the start's timing goes with the first picture (null: nowhere).
  WindowRun(machine::Machine& machine, ScreenWindow& window, StartTiming& timing, std::ostream* verbose)
      : machine_(machine),
        window_(window),
        timing_(timing),
        verbose_(verbose),
        input_(machine),
        frame_(SCREEN_DOTS),
        shown_frame_(SCREEN_DOTS, 0),
        pacer_(machine.clock().now_ns(), timing.started(), std::chrono::steady_clock::now,
               [this](std::chrono::nanoseconds time) { return wait_events(time); }) {
    input_.on_fullscreen_key([this] { window_.toggle_fullscreen(); });
    machine_.set_pacer([this](machine::Nanoseconds virtual_ns) { pacer_.wait_for(virtual_ns); });
    machine_.clock().schedule_in(REFRESH_NS, [this] { refresh(); });
  }
  ~WindowRun() { machine_.set_pacer({}); }
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  // Screenshots are what the window shows (once the display is gone, what it would
  // show); the other captures the machine's state.
  void write(const Capture& capture) {
    if (capture.kind != Capture::SCREENSHOT || window_.lost()) return write_capture(machine_, capture);
    show();
    write_png(capture.path, window_.picture());
  }

 private:
  // A new picture only when something it is made from changed, and only when it looks
  // different from the one shown (the window opens black).
  void show() {
    std::vector<uint8_t> sources = screen_sources(machine_);
    if (sources == shown_sources_) return;
    shown_sources_ = std::move(sources);
    render_frame(machine_, std::span<uint32_t, SCREEN_DOTS>(frame_));
    if (frame_ == shown_frame_) return;
    std::swap(frame_, shown_frame_);
    if (!first_shown_) timing_.end_phase("program");
    window_.show(shown_frame_);
    redraw_due_ = false;
    if (!first_shown_) {
      first_shown_ = true;
      timing_.end_phase("picture");
      if (verbose_) *verbose_ << "hervo: " << timing_.report() << "\n" << std::flush;
    }
  }

  // Runs from the clock: a busy program is held to the wall clock here as well. A lost
  // display stops the machine; the run then ends as when it is stopped otherwise.
  void refresh() {
    pacer_.wait_for(machine_.clock().now_ns());
    poll_events();
    if (window_.lost()) return machine_.request_stop();
    show();
    redraw_if_due();
    show_title();
    machine_.clock().schedule_in(REFRESH_NS, [this] { refresh(); });
  }

  // The title the driver holds, as its bytes change; control codes (a title's colour
  // escapes) are left out.
  void show_title() {
    machine::mxdrv::Mxdrv* driver = machine_.mxdrv();
    std::string title = driver ? driver->title_sjis() : std::string();
    if (title == shown_title_) return;
    shown_title_ = title;
    std::erase_if(title, [](char c) { return uint8_t(c) < 0x20 || c == 0x7F; });
    window_.set_title(title.empty() ? "HERVO" : "HERVO - " + machine::sjis_to_utf8(title));
  }

  // An uncovered or resized window is drawn again once its events are read (and not
  // at all when a new picture comes with them).
  bool handle(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      redraw_due_ = true;
    }
    return input_.handle(event);
  }

  void redraw_if_due() {
    if (!redraw_due_) return;
    redraw_due_ = false;
    window_.redraw();
  }

  bool poll_events() {
    bool input = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) input |= handle(event);
    return input;
  }

  bool wait_events(std::chrono::nanoseconds time) {
    if (window_.lost()) {
      machine_.request_stop();
      return true;
    }
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(time).count();
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, int(std::min<decltype(ms)>(ms, INT32_MAX)))) return false;
    bool input = handle(event);
    input = poll_events() || input;
    redraw_if_due();
    return input;
  }

  machine::Machine& machine_;
  ScreenWindow& window_;
  StartTiming& timing_;
  std::ostream* verbose_;
  WindowInput input_;
  std::vector<uint32_t> frame_;
  std::vector<uint32_t> shown_frame_;
  bool first_shown_ = false;
  bool redraw_due_ = false;
  std::vector<uint8_t> shown_sources_;
  std::string shown_title_;
  WallPacer pacer_;
};

}  // namespace

int run_window(const HostOptions& options, const machine::ProgramEntry& program, StartTiming& start,
               std::ostream& out, std::ostream& errors) {
  SdlQuit sdl_quit;
  return unless_unusable(errors, [&] {
    std::vector<KeyToken> tokens = read_key_script(options);
    check_output_paths(options, tokens);
    machine::MachineConfig config = with_drive_a(options);
    std::optional<ScreenWindow> window;
    try {
      window.emplace(options.scale, options.aspect, options.fullscreen);
    } catch (const NoDisplay& error) {
      errors << "hervo: " << error.what() << "; hervo --headless runs without a window\n";
      return STATUS_UNUSABLE;
    }
    if (window->scale() < options.scale) {
      errors << "hervo: --scale " << options.scale << " does not fit the screen; scale " << window->scale() << "\n";
    }
    start.end_phase("display");
    machine::Machine machine(config);
    start.end_phase("machine");
    AudioRing ring;
    std::optional<AudioOutput> audio;
    if (!options.mute) {
      audio.emplace(ring);
      if (!audio->playing()) errors << "hervo: no sound: " << audio->error() << "\n";
    }
    // Read while the machine runs to its first picture, whose text is drawn from them.
    // Not earlier: opening the display and the sound may fork a helper (D-Bus's
    // autolaunch), and a child forked while a reading thread holds a lock of the
    // allocator waits for it for ever, and SDL with it.
    machine::pc98::load_cg_fonts_ahead(config.font_dir);
    SignalStop signals(machine);
    RunSound sound(machine, options.wav_path, audio && audio->playing() ? &ring : nullptr);
    start.end_phase("sound");
    WindowRun run(machine, *window, start, options.verbose ? &errors : nullptr);
    ScriptTiming timing{options.key_gap_ms * machine::NS_PER_MS, std::nullopt};
    int status = run_scripted(machine, program, options, tokens, timing,
                              [&run](const Capture& capture) { run.write(capture); }, out, errors);
    sound.finish();
    ring.wait_played(WAIT_PLAYED);
    if (window->lost()) {
      errors << "hervo: lost the connection to the X display\n";
      return STATUS_UNUSABLE;
    }
    return signals.received() ? signals.status() : status;
  });
}

}  // namespace host
