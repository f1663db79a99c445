// Seconds of audio rendered per second of work, with the OPM's eight channels and the
// eight PCM voices all busy: notes re-keyed every 100 ms, the LFO on, every voice
// playing; once on the mixer alone, once on the machine with MXDRV playing a 16-track
// song and ZINDO its samples. The `realtime` counter is the speed-up over real time
// (goal: 200 or more).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "machine/machine.h"
#include "machine/mxdrv/mxdrv.h"
#include "machine/sound/machine_audio.h"
#include "machine/sound/mixer.h"
#include "machine/zindo/zindo.h"
#include "runtime/cpu.h"
#include "support/mdx_builder.h"

namespace {

using machine::NS_PER_MS;
using machine::Nanoseconds;
using namespace machine::sound;

constexpr Nanoseconds SECOND_NS = 1000 * NS_PER_MS;

// A bright voice on every channel, a different connection each, vibrato and tremolo.
void busy_voices(TimedSource<Opm>& opm) {
  // All setup writes carry time 0, so the voices are in place before the first notes, which start
  // at time 0 too.
  opm.write(0, 0x18, 0xC8);
  opm.write(0, 0x19, 0x40);
  // Register 0x19 holds two depths, told apart by bit 7: the write before sets tremolo to 0x40,
  // this one vibrato to 0x20, and neither replaces the other.
  opm.write(0, 0x19, 0x80 | 0x20);
  opm.write(0, 0x1B, 0x02);
  for (int channel = 0; channel < 8; ++channel) {
    // Both output sides, feedback 5, and the channel's number as its connection: channel 3 gets
    // 0xEB.
    opm.write(0, uint8_t(0x20 + channel), uint8_t(0xC0 | 5 << 3 | channel));
    opm.write(0, uint8_t(0x38 + channel), 0x31);
    for (int slot = 0; slot < 4; ++slot) {
      // The OPM spaces a channel's four operators 8 registers apart: slot 2 of channel 3 is 19, so
      // its first register here is 0x53.
      int op = 8 * slot + channel;
      opm.write(0, uint8_t(0x40 + op), uint8_t(slot + 1));
      // Total level attenuates, so 8 is louder than 24. Slot 3 is a carrier in every connection,
      // which keeps each channel audible.
      opm.write(0, uint8_t(0x60 + op), uint8_t(slot == 3 ? 8 : 24));
      opm.write(0, uint8_t(0x80 + op), 0x1F);
      // Bit 7 lets the LFO's tremolo act on this operator; the low bits are its first decay rate.
      opm.write(0, uint8_t(0xA0 + op), 0x85);
      opm.write(0, uint8_t(0xC0 + op), 0x02);
      opm.write(0, uint8_t(0xE0 + op), 0x37);
    }
  }
}

// Queues key changes from from_ns up to but not including to_ns, so back-to-back seconds never
// queue the same instant twice. The pattern starts over with each call.
void notes(TimedSource<Opm>& opm, Nanoseconds from_ns, Nanoseconds to_ns) {
  int step = 0;
  for (Nanoseconds t = from_ns; t < to_ns; t += 100 * NS_PER_MS, ++step) {
    for (int channel = 0; channel < 8; ++channel) {
      // Key-off comes first because a key-on for a channel already on would not restart its
      // envelopes.
      opm.write(t, 0x08, uint8_t(channel));
      // The octave is 3 to 6 and the low digit 0 to 13. Channel 2 at step 1 gives 0x30 + 3 * 0x10
      // + 3 = 0x63.
      opm.write(t, uint8_t(0x28 + channel), uint8_t(0x30 + ((channel * 3 + step) % 4) * 0x10 + (channel + step) % 14));
      opm.write(t, 0x08, uint8_t(0x78 | channel));
    }
  }
}

void pcm_notes(TimedSource<PcmMixer>& pcm, const PcmSamples& sample, Nanoseconds from_ns, Nanoseconds to_ns) {
  for (Nanoseconds t = from_ns; t < to_ns; t += 250 * NS_PER_MS) {
    for (int voice = 0; voice < PCM_VOICES; ++voice) {
      // Voices start 1 ms apart within each 250 ms round. The event captures the sample by value,
      // so it holds its own share of the data until it runs.
      pcm.at(t + Nanoseconds(voice) * NS_PER_MS, [sample, voice](PcmMixer& p) { p.play(voice, sample, uint8_t(4 + voice), 3); });
    }
  }
}

// One second of pseudo-random samples from a fixed seed, the same on every run. The multiplication
// wraps at 32 bits by design of the generator.
PcmSamples noisy_sample() {
  auto data = std::make_shared<std::vector<int16_t>>(PCM_SAMPLE_RATE_HZ);
  uint32_t x = 1;
  for (int16_t& v : *data) {
    x = x * 1664525 + 1013904223;
    // Keeps the top 14 bits, giving 0 to 16383; the first sample is 1015568748 >> 18 = 3874.
    v = int16_t(x >> 18);
  }
  return data;
}

void BM_MixerAllBusy(benchmark::State& state) {
  Mixer mixer;
  busy_voices(mixer.opm());
  PcmSamples sample = noisy_sample();
  Nanoseconds now = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    // A second's events are queued before that second is rendered; now then moves on, so time
    // never runs backwards for the mixer.
    notes(mixer.opm(), now, now + SECOND_NS);
    pcm_notes(mixer.pcm(), sample, now, now + SECOND_NS);
    now += SECOND_NS;
    mixer.render_until(now, [&](std::span<const int16_t> out) {
      frames += out.size() / 2;
      benchmark::DoNotOptimize(out.data());
    });
  }
  // Frames are stereo pairs, so frames over the output rate is seconds of audio; kIsRate divides
  // that by the measured time.
  state.counters["realtime"] = benchmark::Counter(double(frames) / OUTPUT_RATE_HZ, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixerAllBusy)->Unit(benchmark::kMillisecond);

// Parts A-H on the eight FM channels, a bright voice with the OPM's LFO, a note every
// 100 ms; P-W each on a slot of its own, a 250 ms sample every 250 ms.
std::vector<uint8_t> busy_song() {
  test_support::MdxBuilder song;
  song.track_count(16).voice(1, 5);
  for (int part = 0; part < 8; ++part) {
    test_support::MdxTrack& fm = song.track(part);
    // The bytes after 0xEA repeat the LFO numbers that busy_voices gives the chip directly, so
    // both benchmarks carry a like load.
    fm.voice(1).raw({0xEA, 0x02, 0xC8, 0x20, 0x40, 0x31}).loop_point();
    for (int step = 0; step < 4; ++step) fm.note(uint8_t(0x20 + 5 * part + 3 * step), 7);
    fm.loop();
    song.track(8 + part).volume(uint8_t(4 + part)).loop_point().note(uint8_t(part), 17).loop();
  }
  return song.build();
}

// Passes a quarter second of the sample, low byte first, to each of slots 100 to 107. It must run
// inside run_program, as it uses the program's data segment and interrupts.
void send_samples(const PcmSamples& sample) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < PCM_SAMPLE_RATE_HZ / 4; ++i) {
    bytes.push_back(uint8_t((*sample)[i]));
    bytes.push_back(uint8_t(uint16_t((*sample)[i]) >> 8));
  }
  runtime::Regs regs;
  regs.ds = runtime::program_segments().data;
  for (int slot = 100; slot < 108; ++slot) {
    for (size_t at = 0; at < bytes.size(); at += 1024) {
      // The last piece may be shorter than 1024 bytes, and CX carries its true length.
      size_t count = std::min<size_t>(1024, bytes.size() - at);
      runtime::copy_in({regs.ds, 0x400}, bytes.data() + at, count);
      // The slot goes in AL: slot 100 makes AX 0x0564. The registers are loaded afresh for each
      // call because int86 hands its results back in regs.
      regs.ax = uint16_t(0x0500 | slot);
      regs.si = 0x400;
      regs.cx = uint16_t(count);
      runtime::int86(machine::zindo::ZINDO_VECTOR, regs);
    }
    regs.ax = uint16_t(0x0600 | slot);
    regs.cx = 0x0001;
    runtime::int86(machine::zindo::ZINDO_VECTOR, regs);
  }
}

void BM_MachineSongAllBusy(benchmark::State& state) {
  machine::Machine m{machine::MachineConfig{}};
  MachineAudio& audio = m.audio();
  std::vector<uint8_t> song = busy_song();
  uint64_t frames = 0;
  m.run_program(
      [&] {
        send_samples(noisy_sample());
        runtime::Regs regs;
        regs.ds = runtime::program_segments().data;
        regs.cx = uint16_t(song.size());
        // Copied only after send_samples is done, since that uses offsets 0x400 to 0x7FF of the
        // same segment and would overwrite a longer song.
        runtime::copy_in({regs.ds, 0}, song.data(), song.size());
        regs.ax = 0x0200;
        runtime::int86(machine::mxdrv::INT_MXDRV, regs);
        if (regs.carry()) state.SkipWithError("the song was refused");
        regs.ax = 0x0400;
        runtime::int86(machine::mxdrv::INT_MXDRV, regs);
        for (auto _ : state) {
          // Each iteration runs the machine's events up to a second past its present clock, then
          // renders. The result counts frames delivered rather than taking iterations as whole
          // seconds.
          Nanoseconds until = m.clock().now_ns() + SECOND_NS;
          while (m.clock().next_event_ns() <= until) m.idle();
          audio.render([&](std::span<const int16_t> out) {
            frames += out.size() / 2;
            benchmark::DoNotOptimize(out.data());
          });
        }
        return 0;
      },
      "");
  state.counters["realtime"] = benchmark::Counter(double(frames) / OUTPUT_RATE_HZ, benchmark::Counter::kIsRate);
  uint64_t plays = 0;
  for (int slot = 100; slot < 108; ++slot) plays += m.zindo()->samples().sample(slot)->plays;
  // Eight parts with a sample every 250 ms should come to about 32; a much lower figure means the
  // PCM parts were not kept busy.
  state.counters["pcm_notes_per_audio_s"] = double(plays) * OUTPUT_RATE_HZ / double(frames);
}
BENCHMARK(BM_MachineSongAllBusy)->Unit(benchmark::kMillisecond);

// The parts on their own, to see where the time goes.
void BM_OpmAllBusy(benchmark::State& state) {
  TimedSource<Opm> opm(OPM_SAMPLE_RATE_HZ);
  busy_voices(opm);
  std::vector<int16_t> out;
  Nanoseconds now = 0;
  for (auto _ : state) {
    notes(opm, now, now + SECOND_NS);
    now += SECOND_NS;
    out.clear();
    opm.render_until(now, out);
    benchmark::DoNotOptimize(out.data());
  }
  // Each iteration renders one second, so iterations are seconds of audio: 300 of them in 1.5 s
  // read as 200.
  state.counters["realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpmAllBusy)->Unit(benchmark::kMillisecond);

void BM_PcmAllBusy(benchmark::State& state) {
  TimedSource<PcmMixer> pcm(PCM_SAMPLE_RATE_HZ);
  PcmSamples sample = noisy_sample();
  std::vector<float> out;
  Nanoseconds now = 0;
  for (auto _ : state) {
    pcm_notes(pcm, sample, now, now + SECOND_NS);
    now += SECOND_NS;
    out.clear();
    pcm.render_until(now, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PcmAllBusy)->Unit(benchmark::kMillisecond);

void BM_ResamplerFm(benchmark::State& state) {
  Resampler resampler({OPM_SAMPLE_RATE_HZ, OUTPUT_RATE_HZ, 21'000.0, 64, 8.6});
  std::vector<float> in(2 * OPM_SAMPLE_RATE_HZ, 0.25f);
  std::vector<float> out(2 * OUTPUT_RATE_HZ);
  for (auto _ : state) {
    // Asks how many input frames one second of output takes; the factor 2 below turns frames into
    // interleaved stereo values. The push must precede the pull that uses them.
    size_t need = resampler.input_needed(OUTPUT_RATE_HZ);
    resampler.push(std::span<const float>(in).first(2 * need));
    resampler.pull(out.data(), OUTPUT_RATE_HZ);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResamplerFm)->Unit(benchmark::kMillisecond);

}  // namespace
