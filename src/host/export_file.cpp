/*
 * Picks the writer for an exported sound file from the path's extension, with both functions going
 * by the one rule in export_file_kind.
 */
#include "host/export_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "host/flac_file.h"
#include "machine/sound/wav_writer.h"

namespace host {

std::optional<ExportKind> export_file_kind(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // tolower needs an unsigned char value, since a negative char would be undefined behaviour.
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (extension == ".wav") return ExportKind::WAV;
  if (extension == ".flac") return ExportKind::FLAC;
  return std::nullopt;
}

std::unique_ptr<machine::sound::SoundFile> open_export_file(const std::string& path) {
  // Anything but .flac becomes a WAV file here.
  if (export_file_kind(path) == ExportKind::FLAC) return std::make_unique<FlacFile>(path);
  return std::make_unique<machine::sound::WavWriter>(path);
}

}  // namespace host
