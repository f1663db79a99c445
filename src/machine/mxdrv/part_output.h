#pragma once
// Turns the parts' sound at the end of each tick into writes to the devices: the OPM
// registers of an FM channel, the SSG registers of a square-wave channel, or a note
// for ZINDO on a PCM part. Only what changed is written; a part moved to another
// device is keyed off on the old one first.
//
// FM: key on writes the voice (when the channel last held another part or voice), the
// pan with feedback/connection, KC/KF from the pitch, each carrier's TL raised by the
// attenuation, then 08h. KC = octave << 4 | note code, KF = (P mod 64) << 2, with
// m = P / 64, octave m / 12 and code {0 1 2 4 5 6 8 9 10 12 13 14}[m mod 12]. After
// that, every tick the part holds the channel, keyed or releasing or silent: KF then KC
// when the pitch changed, the carriers' TL when the attenuation changed.
// SSG: tone period from the pitch on a 3.9936 MHz chip, level 15 − (attenuation + the
// work area's SSG attenuation) / 4.
// PCM: at each key on ZINDO plays the entry of the pitch's semitone with the part's
// PCM8 volume, pan and rate as they are then (silent when the part is), and stops it
// at the key off or once the part is switched off.

#include <array>
#include <cstdint>
#include <optional>

#include "machine/mxdrv/devices.h"
#include "machine/mxdrv/register_file.h"
#include "machine/mxdrv/song.h"
#include "machine/mxdrv/track.h"

namespace machine::zindo {
class Zindo;
}

namespace machine::mxdrv {

constexpr int OPM_CHANNELS = 8;
constexpr int SSG_CHANNELS = 3;
constexpr int PCM_PARTS = 8;
constexpr int PART_COUNT = 16;

// The OPM's key code and key fraction of a pitch in 1/64 semitone. Every tick takes
// them for each of the sixteen part records: the key code comes from a table of every
// semitone a 16-bit pitch can hold.
inline constexpr auto KEY_CODE_OF_SEMITONE = [] {
  constexpr std::array<uint8_t, 12> NOTE_CODE = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
  std::array<uint8_t, 0x10000 / 64> codes{};
  for (size_t semitone = 0; semitone < codes.size(); ++semitone)
    codes[semitone] = uint8_t((semitone / 12) << 4 | NOTE_CODE[semitone % 12]);
  return codes;
}();
inline uint8_t opm_key_code(uint16_t pitch) { return KEY_CODE_OF_SEMITONE[pitch >> 6]; }
inline uint8_t opm_key_fraction(uint16_t pitch) { return uint8_t((pitch & 63) << 2); }

// What one part should sound like at the end of a tick.
struct PartSound {
  uint16_t pitch = 0;       // 1/64 semitone, 0-17FFh
  uint8_t attenuation = 0;  // 0-127
  bool muted = false;       // a PCM part switched off: its note stops
  uint8_t pcm_volume = 0;   // a PCM part's PCM8 volume 0-15, 8 as stored
  bool pcm_silent = false;  // a PCM note keyed on now plays silent
  bool nine_track = false;  // the ADPCM part of a 9-track song: long lengths wrap
};

// EA's set-up of the OPM's LFO, the bytes as the song gives them.
struct OpmLfoSetup {
  uint8_t wave = 0;  // bits 0-5 to 1Bh
  uint8_t frequency = 0;
  uint8_t pm_depth = 0;
  uint8_t am_depth = 0;
  uint8_t sensitivity = 0;  // PMS/AMS of the part's channel
};

struct MixSettings {
  uint8_t pcm_mute = 0;         // bit j: PCM part P+j is switched off
  uint8_t ssg_attenuation = 0;  // added to every SSG part
};

class PartOutput {
 public:
  PartOutput(RegisterFile& opm, RegisterFile& ssg, const Devices& devices, zindo::Zindo* zindo);

  // Every key off and the caches forgotten (play start, stop).
  void reset();
  // A fade's end: every carrier at TL 127 and the PCM stopped, nothing keyed off.
  void silence();
  void update(int part, const Track& track, const PartSound& sound, const MixSettings& mix);
  // Whether the part's note sounds on a device now.
  bool sounding(int part) const { return links_[size_t(part)].keyed; }

  void write_opm(uint8_t reg, uint8_t value) { opm_.write(reg, value); }
  // EA: the OPM's LFO registers and the part's channel sensitivity.
  void set_opm_lfo(int part, const OpmLfoSetup& setup);
  // EA 81h / 80h: only the channel's sensitivity.
  void set_sensitivity(int part, uint8_t value);

 private:
  struct Link {
    uint8_t device = DEVICE_NONE;
    bool keyed = false;
  };
  struct FmChannel {
    int owner = -1;  // the part whose voice the channel holds
    int voice = -1;  // its number, NO_VOICE for none; -1 unknown
    std::optional<Voice> loaded;
    bool keyed = false;
    int control = -1;  // 20h: pan, feedback, connection
    int pitch = -1;    // as KF and KC last got it
    std::array<int, 4> total_level{-1, -1, -1, -1};
    int attenuation = -1;  // the one total_level was made from; -1 when set otherwise
  };
  struct SsgChannel {
    int owner = -1;
    int period = -1;
    int level = -1;
  };

  std::optional<int> opm_channel(int part) const;
  void update_fm(int part, int channel, const Track& track, const PartSound& sound);
  void update_ssg(int part, int channel, const Track& track, const PartSound& sound, uint8_t ssg_attenuation);
  void update_pcm(int part, const Track& track, const PartSound& sound);
  void release(int part);
  void load_voice(int part, int channel, const Track& track);
  void write_pitch(FmChannel& fm, int channel, uint16_t pitch);
  void write_levels(FmChannel& fm, int channel, uint8_t attenuation);
  void write_control(FmChannel& fm, int channel, const Track& track);
  void fm_key_off(int channel);

  RegisterFile& opm_;
  RegisterFile& ssg_;
  const Devices& devices_;
  zindo::Zindo* zindo_;
  std::array<Link, PART_COUNT> links_{};
  std::array<FmChannel, OPM_CHANNELS> fm_{};
  std::array<SsgChannel, SSG_CHANNELS> ssg_channels_{};
};

}  // namespace machine::mxdrv
