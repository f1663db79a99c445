#include "host/audio_output.h"

#include <SDL.h>

namespace host {
namespace {

constexpr uint16_t DEVICE_BUFFER_FRAMES = 1024;  // 21 ms

}  // namespace

AudioOutput::AudioOutput(FrameSource& source) : source_(source) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = SDL_GetError();
    return;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = AUDIO_RATE_HZ;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = AUDIO_CHANNELS;
  wanted.samples = DEVICE_BUFFER_FRAMES;
  wanted.callback = &AudioOutput::callback;
  wanted.userdata = this;
  // No changes allowed: SDL converts to whatever the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device_ == 0) {
    error_ = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::callback(void* self, uint8_t* stream, int bytes) {
  auto* output = static_cast<AudioOutput*>(self);
  output->source_.pull(std::span<int16_t>(reinterpret_cast<int16_t*>(stream), size_t(bytes) / sizeof(int16_t)));
}

}  // namespace host
