#pragma once
// Writes 16-bit stereo PCM as a FLAC file (libFLAC's default compression), made as an
// OutputFile: beside the target under a temporary name, renamed into place by close().
//
// libFLAC goes back at the end to fill in the stream's length and MD5 sum. A target
// that cannot go back (a pipe) gets a stream whose length is left unknown, as the
// FLAC format allows for streams.

#include <FLAC/stream_encoder.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/core/output_file.h"
#include "machine/sound/sound_file.h"

namespace host {

class FlacFile : public machine::sound::SoundFile {
 public:
  // Throws OutputError when the file cannot be made.
  explicit FlacFile(const std::string& path, uint32_t rate_hz = 48'000);
  // Without close(): our temporary file is removed and the target left as it was; a
  // FLAC file is complete only once libFLAC has gone back to its head.
  ~FlacFile() override;
  FlacFile(const FlacFile&) = delete;
  FlacFile& operator=(const FlacFile&) = delete;

  void write(std::span<const int16_t> stereo) override;
  // The last frame, the stream's length and MD5 sum, and the file into place.
  void close() override;

  uint64_t frames_written() const override { return frames_written_; }

 private:
  struct EncoderDelete {
    void operator()(FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete(encoder); }
  };

  static FLAC__StreamEncoderWriteStatus on_write(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                                 size_t bytes, uint32_t samples, uint32_t frame, void* self);
  static FLAC__StreamEncoderSeekStatus on_seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* self);
  static FLAC__StreamEncoderTellStatus on_tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* self);

  // Throws the error of our own write that failed, else what the encoder says.
  [[noreturn]] void fail_encoding();
  // The file is gone, and every later call throws too.
  [[noreturn]] void fail(const std::string& message);
  void refuse_after_failure() const;

  std::string path_;
  std::optional<machine::OutputFile> file_;
  std::unique_ptr<FLAC__StreamEncoder, EncoderDelete> encoder_;
  std::optional<std::string> write_failure_;
  bool failed_ = false;
  bool discarding_ = false;  // the encoder's last words go nowhere
  uint64_t position_ = 0;    // where libFLAC writes next
  uint64_t frames_written_ = 0;
  std::vector<FLAC__int32> samples_;
};

}  // namespace host
