// What writing the sound to a file costs, in multiples of real time: 16-bit stereo at
// 48 kHz, as the mixer hands it over (20 ms pieces), into /dev/null so the disk is not
// measured. FLAC's encoding is the part an export waits for.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "host/flac_file.h"
#include "machine/sound/wav_writer.h"

namespace {

constexpr size_t RATE_HZ = 48'000;
constexpr size_t PIECE_FRAMES = 960;
constexpr size_t SECONDS = 10;

// Two detuned tones with a decaying envelope per beat, like a sounding FM part.
std::vector<int16_t> song_like(size_t frames) {
  std::vector<int16_t> stereo(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    double t = double(i) / RATE_HZ;
    double envelope = std::exp(-4.0 * std::fmod(t, 0.5));
    double left = std::sin(2 * M_PI * 440 * t + 2 * std::sin(2 * M_PI * 880 * t));
    double right = std::sin(2 * M_PI * 330.5 * t);
    stereo[2 * i] = int16_t(12000 * envelope * left);
    stereo[2 * i + 1] = int16_t(9000 * envelope * right);
  }
  return stereo;
}

template <typename File>
void BM_Write(benchmark::State& state) {
  std::vector<int16_t> sound = song_like(SECONDS * RATE_HZ);
  for (auto _ : state) {
    File file("/dev/null");
    for (size_t at = 0; at < sound.size(); at += 2 * PIECE_FRAMES) {
      file.write(std::span(sound).subspan(at, 2 * PIECE_FRAMES));
    }
    file.close();
  }
  state.counters["x_real_time"] = benchmark::Counter(double(SECONDS * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Write<host::FlacFile>)->Name("BM_WriteFlac")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write<machine::sound::WavWriter>)->Name("BM_WriteWav")->Unit(benchmark::kMillisecond);

}  // namespace
