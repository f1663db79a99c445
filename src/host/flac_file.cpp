/*
 * Feeds stereo samples to a libFLAC stream encoder, whose bytes come back through static callbacks
 * into an OutputFile. position_ is shared by the write, seek and tell callbacks and stands for
 * libFLAC's place in the stream. An OutputError is not thrown through the C library: on_write
 * keeps its message in write_failure_, and fail_encoding throws it once libFLAC has returned.
 * close() has to finish the encoder before it commits the file, and a failure in encoding or
 * committing drops both.
 */
#include "host/flac_file.h"

#include <algorithm>

namespace host {
namespace {

using machine::OutputError;

constexpr uint32_t CHANNELS = 2;
constexpr uint32_t BITS = 16;
// Frames handed to libFLAC at a time: its input is 32-bit samples.
constexpr size_t CHUNK_FRAMES = 4096;

}  // namespace

FlacFile::FlacFile(const std::string& path, uint32_t rate_hz) : path_(path) {
  file_.emplace(path);
  encoder_.reset(FLAC__stream_encoder_new());
  if (!encoder_) fail("cannot write " + path_ + ": out of memory for the FLAC encoder");
  // The encoder takes its settings only before it is initialised.
  FLAC__stream_encoder_set_channels(encoder_.get(), CHANNELS);
  FLAC__stream_encoder_set_bits_per_sample(encoder_.get(), BITS);
  FLAC__stream_encoder_set_sample_rate(encoder_.get(), rate_hz);
  // Without a way back the head is written once, its length and sum left unknown.
  bool seekable = file_->seekable();
  FLAC__StreamEncoderInitStatus status =
      FLAC__stream_encoder_init_stream(encoder_.get(), on_write, seekable ? on_seek : nullptr,
                                       seekable ? on_tell : nullptr, nullptr, this);
  // It writes the signature and the head at once.
  if (status == FLAC__STREAM_ENCODER_INIT_STATUS_ENCODER_ERROR) fail_encoding();
  if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
    fail("cannot write " + path_ + ": the FLAC encoder refuses: " + FLAC__StreamEncoderInitStatusString[status]);
  }
}

FlacFile::~FlacFile() {
  // Deleting an encoder still running finishes it, which writes its last frame.
  discarding_ = true;
  // The encoder goes before the file, because deleting it can still call on_write, which the flag
  // above makes refuse the bytes.
  encoder_.reset();
  file_.reset();
}

FLAC__StreamEncoderWriteStatus FlacFile::on_write(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                                  size_t bytes, uint32_t, uint32_t, void* self) {
  auto& flac = *static_cast<FlacFile*>(self);
  // The fatal status makes the libFLAC call in progress fail, which is how write() and close()
  // learn of it.
  if (flac.discarding_ || flac.write_failure_) return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
  std::span<const uint8_t> piece(buffer, bytes);
  try {
    // Always at libFLAC's own position where it can go back: after a seek to the head
    // an append would land at the end.
    if (flac.file_->seekable()) {
      flac.file_->write_at(flac.position_, piece);
    } else {
      flac.file_->write(piece);
    }
  } catch (const OutputError& error) {
    flac.write_failure_ = error.what();
    return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
  }
  // Advanced only after a successful write. Once on_seek has set it back to the head, the next
  // bytes replace the old head in place.
  flac.position_ += bytes;
  return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus FlacFile::on_seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* self) {
  // Nothing moves in the file yet: on_write passes this position to write_at.
  static_cast<FlacFile*>(self)->position_ = offset;
  return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus FlacFile::on_tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* self) {
  *offset = static_cast<FlacFile*>(self)->position_;
  return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

void FlacFile::fail_encoding() {
  // Our own message comes first, as it tells more than the encoder's state after a refused
  // callback.
  if (write_failure_) fail(*write_failure_);
  FLAC__StreamEncoderState state = FLAC__stream_encoder_get_state(encoder_.get());
  fail("cannot write " + path_ + ": " +
       (state == FLAC__STREAM_ENCODER_MEMORY_ALLOCATION_ERROR
            ? std::string("out of memory for the FLAC encoder")
            : std::string("the FLAC encoder failed: ") + FLAC__StreamEncoderStateString[state]));
}

// `message` may refer to write_failure_, so that member has to stay untouched until the exception
// has copied the text.
void FlacFile::fail(const std::string& message) {
  failed_ = true;
  discarding_ = true;
  encoder_.reset();
  file_.reset();
  throw OutputError(message);
}

void FlacFile::refuse_after_failure() const {
  if (failed_) throw OutputError("cannot write " + path_ + ": an earlier write failed");
}

void FlacFile::write(std::span<const int16_t> stereo) {
  refuse_after_failure();
  if (!file_) throw OutputError("the FLAC file " + path_ + " is already closed");
  // A sample without its partner is left out: 5 samples make 2 frames.
  size_t frames = stereo.size() / CHANNELS;
  for (size_t done = 0; done < frames;) {
    size_t chunk = std::min(CHUNK_FRAMES, frames - done);
    // Widened to the 32-bit samples libFLAC takes, in a buffer reused between chunks. 10000 frames
    // go in as 4096, 4096 and 1808.
    samples_.assign(stereo.begin() + long(done * CHANNELS), stereo.begin() + long((done + chunk) * CHANNELS));
    if (!FLAC__stream_encoder_process_interleaved(encoder_.get(), samples_.data(), uint32_t(chunk))) fail_encoding();
    done += chunk;
    // Counts what the encoder has accepted; some of it may still wait inside for a full block.
    frames_written_ += chunk;
  }
}

void FlacFile::close() {
  refuse_after_failure();
  // A second close() after a good one does nothing.
  if (!file_) return;
  // Finishing flushes the last block and rewrites the head, so on_write can still fail here.
  if (!FLAC__stream_encoder_finish(encoder_.get()) || write_failure_) fail_encoding();
  encoder_.reset();
  try {
    file_->commit();
  } catch (const OutputError& error) {
    fail(error.what());
  }
  file_.reset();
}

}  // namespace host
