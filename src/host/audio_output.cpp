#include "host/audio_output.h"

#include <SDL.h>
#include <dlfcn.h>

namespace host {
namespace {

constexpr uint16_t DEVICE_BUFFER_FRAMES = 1024;  // 21 ms

// ALSA's library, which SDL brings along, writes its own lines to stderr while SDL
// looks for a card that is not there; the one line that matters is the one below.
// Its handler is set through the library already in the process, when it is.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

void silence_alsa_errors() {
  void* setter = dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler");
  if (setter) reinterpret_cast<int (*)(AlsaErrorHandler)>(setter)(&quiet_alsa);
}

std::string no_device(const char* why) {
  return std::string("no audio device (") + why + "); hervo --mute runs without sound";
}

}  // namespace

AudioOutput::AudioOutput(FrameSource& source) : source_(source) {
  silence_alsa_errors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = no_device(SDL_GetError());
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
    error_ = no_device(SDL_GetError());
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
