/*
 * Turns track state into register writes and PCM notes while remembering what each FM and SSG
 * channel last received, so that unchanged values can be skipped. update() picks the path by the
 * part's assigned device, after releasing the part from its former one. On FM and SSG a key on
 * makes the part the channel's owner; a part that finds another owner drops its key and leaves the
 * channel alone. The remembered values must match the chip, so reset() discards them and silence()
 * adjusts them along with its writes.
 */
#include "machine/mxdrv/part_output.h"

#include <algorithm>
#include <cmath>

#include "machine/zindo/zindo.h"

namespace machine::mxdrv {

namespace {

constexpr int OPERATORS = 4;
constexpr uint8_t MAX_TOTAL_LEVEL = 127;
constexpr double SSG_CLOCK_HZ = 3'993'600.0;
constexpr double A4_HZ = 440.0;
constexpr int A4_PITCH = 54 * 64 + 5;  // o4 a, as the FM channels tune it
constexpr int SSG_LEVEL_MAX = 15;
constexpr int SSG_PERIOD_MAX = 0x0FFF;
constexpr uint8_t PAN_LEFT = 0x40;
constexpr uint8_t PAN_RIGHT = 0x80;
constexpr uint8_t LFO_RESET_ON = 0x02;
constexpr uint8_t LFO_WAVE_BITS = 0x3F;  // 1Bh bits 6-7 are the chip's control outputs, not the LFO's
constexpr int SSG_SILENT = 0;
constexpr int NO_VOICE = 0x100;

int voice_id(const Track& track) { return track.voice ? track.voice->number() : NO_VOICE; }

// Registers of one kind lie 8 apart per operator, with the channel in the low three bits: operator
// 2 of channel 3 is at base + 19.
uint8_t operator_register(uint8_t base, int channel, int op) { return uint8_t(base + 8 * op + channel); }

// An octave is 12 × 64 = 768 pitch units. At A4_PITCH the period is 3993600 / (64 × 440) = 141.8,
// rounded to 142; an octave higher it is 71. The clamp keeps it within 12 bits and above 0.
int ssg_period(uint16_t pitch) {
  double hz = A4_HZ * std::exp2((int(pitch) - A4_PITCH) / 768.0);
  return std::clamp(int(std::lround(SSG_CLOCK_HZ / (64.0 * hz))), 1, SSG_PERIOD_MAX);
}

}  // namespace

PartOutput::PartOutput(RegisterFile& opm, RegisterFile& ssg, const Devices& devices, zindo::Zindo* zindo)
    : opm_(opm), ssg_(ssg), devices_(devices), zindo_(zindo) {}

void PartOutput::reset() {
  for (int channel = 0; channel < OPM_CHANNELS; ++channel) fm_key_off(channel);
  fm_ = {};
  for (int channel = 0; channel < SSG_CHANNELS; ++channel) ssg_.write(uint8_t(SSG_LEVEL + channel), 0);
  ssg_.write(SSG_MIXER, SSG_TONES_ONLY);
  ssg_channels_ = {};
  // The links are read here to find the PCM notes still on, so they may be cleared only after this
  // loop.
  for (int part = FM_TRACKS; part < PART_COUNT; ++part) {
    if (links_[size_t(part)].keyed && zindo_) zindo_->stop_note(part - FM_TRACKS);
  }
  links_ = {};
}

void PartOutput::silence() {
  for (int channel = 0; channel < OPM_CHANNELS; ++channel) {
    FmChannel& fm = fm_[size_t(channel)];
    if (!fm.loaded) continue;
    // Makes the next write_levels() work out the levels again even for the same attenuation;
    // otherwise the carriers would stay at 127.
    fm.attenuation = -1;
    for (int op = 0; op < OPERATORS; ++op) {
      // Modulators shape the tone and are not heard directly, so their levels and the remembered
      // values stay.
      if (!fm.loaded->is_carrier(op)) continue;
      fm.total_level[size_t(op)] = MAX_TOTAL_LEVEL;
      opm_.write(operator_register(OPM_TOTAL_LEVEL, channel, op), MAX_TOTAL_LEVEL);
    }
  }
  for (int channel = 0; channel < SSG_CHANNELS; ++channel) {
    SsgChannel& ssg = ssg_channels_[size_t(channel)];
    if (ssg.owner < 0) continue;
    ssg.level = SSG_SILENT;
    ssg_.write(uint8_t(SSG_LEVEL + channel), SSG_SILENT);
  }
  for (int part = FM_TRACKS; part < PART_COUNT; ++part) {
    Link& link = links_[size_t(part)];
    if (link.keyed && zindo_) zindo_->stop_note(part - FM_TRACKS);
    link.keyed = false;
  }
}

void PartOutput::update(int part, const Track& track, const PartSound& sound, const MixSettings& mix) {
  if (part >= FM_TRACKS) {
    update_pcm(part, track, sound);
    return;
  }
  uint8_t device = devices_.assignment()[size_t(part)];
  Link& link = links_[size_t(part)];
  // release() needs the old device in the link, so the new one is stored only afterwards.
  if (device != link.device) {
    release(part);
    link.device = device;
  }
  if (is_opm_device(device))
    update_fm(part, device - DEVICE_OPM_FIRST, track, sound);
  else if (is_ssg_device(device))
    update_ssg(part, device - DEVICE_SSG_FIRST, track, sound, mix.ssg_attenuation);
  else
    link.keyed = false;
}

std::optional<int> PartOutput::opm_channel(int part) const {
  if (part >= FM_TRACKS) return std::nullopt;
  uint8_t device = devices_.assignment()[size_t(part)];
  if (!is_opm_device(device)) return std::nullopt;
  return device - DEVICE_OPM_FIRST;
}

void PartOutput::release(int part) {
  Link& link = links_[size_t(part)];
  if (!link.keyed) return;
  link.keyed = false;
  if (is_opm_device(link.device)) {
    int channel = link.device - DEVICE_OPM_FIRST;
    // Another part may have taken the channel since; keying off then would cut that part's note.
    if (fm_[size_t(channel)].owner == part) fm_key_off(channel);
  } else if (is_ssg_device(link.device)) {
    int channel = link.device - DEVICE_SSG_FIRST;
    ssg_.write(uint8_t(SSG_LEVEL + channel), 0);
    ssg_channels_[size_t(channel)].level = 0;
  }
}

void PartOutput::update_fm(int part, int channel, const Track& track, const PartSound& sound) {
  FmChannel& fm = fm_[size_t(channel)];
  Link& link = links_[size_t(part)];
  if (track.key_on_tick) {
    // The OPM starts an envelope when a key goes from off to on, so a note still held must be
    // keyed off first.
    if (fm.keyed) fm_key_off(channel);
    // Must precede write_control() and write_levels(), which take feedback, connection and levels
    // from the loaded voice.
    if (fm.owner != part || fm.voice != voice_id(track)) load_voice(part, channel, track);
    write_control(fm, channel, track);
    write_pitch(fm, channel, sound.pitch);
    write_levels(fm, channel, sound.attenuation);
    if (track.opm_lfo_sync) {
      // Setting the bit holds the LFO at its start; clearing it right away lets it run from there.
      opm_.write(OPM_LFO_RESET, LFO_RESET_ON);
      opm_.write(OPM_LFO_RESET, 0);
    }
    // The operator mask goes to bits 3-6 and the channel to bits 0-2: mask 0Fh on channel 2 writes
    // 7Ah. Without a voice all four operators are keyed.
    uint8_t slots = track.voice ? track.voice->slot_mask() : 0x0F;
    opm_.write(OPM_KEY_ON, uint8_t(slots << 3 | channel));
    fm.keyed = true;
    link.keyed = true;
    return;
  }
  if (fm.owner != part) {
    link.keyed = false;
    return;
  }
  // The part remains the owner after its key off, so the writes below still reach the note while
  // it releases.
  if (link.keyed && !track.keyed) {
    fm_key_off(channel);
    link.keyed = false;
  }
  write_control(fm, channel, track);
  write_pitch(fm, channel, sound.pitch);
  write_levels(fm, channel, sound.attenuation);
}

// Control and total levels are marked unknown, so the writes that follow in update_fm() send them
// in full. The pitch is kept, since a voice does not touch it. Without a voice no operator
// register is written, and write_levels() then does nothing either.
void PartOutput::load_voice(int part, int channel, const Track& track) {
  FmChannel& fm = fm_[size_t(channel)];
  fm.owner = part;
  fm.voice = voice_id(track);
  fm.loaded = track.voice;
  fm.control = -1;
  fm.total_level = {-1, -1, -1, -1};
  fm.attenuation = -1;
  if (!track.voice) return;
  const Voice& voice = *track.voice;
  for (int op = 0; op < OPERATORS; ++op) {
    opm_.write(operator_register(OPM_DT1_MUL, channel, op), voice.dt1_mul(op));
    opm_.write(operator_register(OPM_KS_AR, channel, op), voice.ks_ar(op));
    opm_.write(operator_register(OPM_AMS_D1R, channel, op), voice.ams_d1r(op));
    opm_.write(operator_register(OPM_DT2_D2R, channel, op), voice.dt2_d2r(op));
    opm_.write(operator_register(OPM_D1L_RR, channel, op), voice.d1l_rr(op));
  }
}

void PartOutput::write_control(FmChannel& fm, int channel, const Track& track) {
  // Pan bit 0 is left and bit 1 right: pan 3 with a feedback/connection byte of 3Ah gives FAh.
  int control = (track.pan & 1 ? PAN_LEFT : 0) | (track.pan & 2 ? PAN_RIGHT : 0) |
                (fm.loaded ? fm.loaded->feedback_connection() : 0);
  if (control == fm.control) return;
  fm.control = control;
  opm_.write(uint8_t(OPM_CHANNEL_CONTROL + channel), uint8_t(control));
}

void PartOutput::write_pitch(FmChannel& fm, int channel, uint16_t pitch) {
  if (pitch == fm.pitch) return;
  fm.pitch = pitch;
  opm_.write(uint8_t(OPM_KEY_FRACTION + channel), opm_key_fraction(pitch));
  opm_.write(uint8_t(OPM_KEY_CODE + channel), opm_key_code(pitch));
}

// The levels follow from the loaded voice and the attenuation alone: an unchanged
// attenuation leaves every TL as it was written.
void PartOutput::write_levels(FmChannel& fm, int channel, uint8_t attenuation) {
  if (!fm.loaded || attenuation == fm.attenuation) return;
  fm.attenuation = attenuation;
  for (int op = 0; op < OPERATORS; ++op) {
    int level = fm.loaded->total_level(op);
    // Only carriers take the attenuation, up to the maximum: level 100 with attenuation 40 becomes
    // 127, not 140.
    if (fm.loaded->is_carrier(op)) level = std::min<int>(MAX_TOTAL_LEVEL, level + attenuation);
    if (level == fm.total_level[size_t(op)]) continue;
    fm.total_level[size_t(op)] = level;
    opm_.write(operator_register(OPM_TOTAL_LEVEL, channel, op), uint8_t(level));
  }
}

void PartOutput::fm_key_off(int channel) {
  // With no operator bits set, this write keys off all four operators of the channel.
  opm_.write(OPM_KEY_ON, uint8_t(channel));
  fm_[size_t(channel)].keyed = false;
}

void PartOutput::update_ssg(int part, int channel, const Track& track, const PartSound& sound,
                            uint8_t ssg_attenuation) {
  SsgChannel& ssg = ssg_channels_[size_t(channel)];
  Link& link = links_[size_t(part)];
  if (track.key_on_tick)
    ssg.owner = part;
  else if (!link.keyed)
    return;
  if (ssg.owner != part) {
    link.keyed = false;
    return;
  }
  int level = 0;
  // With attenuation 20 and SSG attenuation 6, 26 / 4 = 6 and the level is 9; a sum of 60 or more
  // gives 0.
  if (track.keyed) level = SSG_LEVEL_MAX - std::min(SSG_LEVEL_MAX, (sound.attenuation + ssg_attenuation) / 4);
  int period = ssg_period(sound.pitch);
  if (track.keyed && period != ssg.period) {
    ssg_.write(uint8_t(SSG_TONE + 2 * channel), uint8_t(period));
    ssg_.write(uint8_t(SSG_TONE + 2 * channel + 1), uint8_t(period >> 8));
    ssg.period = period;
  }
  if (level != ssg.level) ssg_.write(uint8_t(SSG_LEVEL + channel), uint8_t(level));
  ssg.level = level;
  // Cleared only after the writes: on the tick of the key off the link is still keyed, so the part
  // gets past the first test and writes level 0. From the next tick on it returns early.
  link.keyed = track.keyed;
}

void PartOutput::update_pcm(int part, const Track& track, const PartSound& sound) {
  Link& link = links_[size_t(part)];
  int pcm_part = part - FM_TRACKS;
  bool was_keyed = link.keyed;
  // A muted part loses its key, so switching it back on in mid-note stays silent until the next
  // key on. The link is kept up even without ZINDO, and sounding() reads it.
  link.keyed = !sound.muted && (track.key_on_tick || (link.keyed && track.keyed));
  if (!zindo_) return;
  if (!link.keyed) {
    if (was_keyed) zindo_->stop_note(pcm_part);
    return;
  }
  // A held note is not sent again, so later changes of pitch, pan or volume wait for the next key
  // on.
  if (!track.key_on_tick) return;
  zindo::PcmNote note{sound.pcm_volume, track.pan, track.pcm_rate, sound.nine_track};
  // A silent note goes to the chip in mode 0: rate 0, no output.
  if (sound.pcm_silent) note = {sound.pcm_volume, 0, 0, sound.nine_track};
  // The shift drops the fraction of the semitone: pitch 3461 plays entry 54.
  zindo_->play_note(pcm_part, uint8_t(sound.pitch >> 6), note);
}

void PartOutput::set_opm_lfo(int part, const OpmLfoSetup& setup) {
  // The two upper bits are taken from the register's present value, so setting up the LFO leaves
  // the control outputs alone.
  opm_.write(OPM_LFO_WAVE, uint8_t((opm_.value(OPM_LFO_WAVE) & ~LFO_WAVE_BITS) | (setup.wave & LFO_WAVE_BITS)));
  opm_.write(OPM_LFO_FREQUENCY, setup.frequency);
  // Both depths share one register, where bit 7 of the byte selects which is set, so both writes
  // are needed.
  opm_.write(OPM_LFO_DEPTH, setup.pm_depth);
  opm_.write(OPM_LFO_DEPTH, setup.am_depth);
  set_sensitivity(part, setup.sensitivity);
}

void PartOutput::set_sensitivity(int part, uint8_t value) {
  // A part on an SSG channel, on PCM or without a device has no OPM channel, and nothing is
  // written.
  if (std::optional<int> channel = opm_channel(part)) opm_.write(uint8_t(OPM_SENSITIVITY + *channel), value);
}

}  // namespace machine::mxdrv
