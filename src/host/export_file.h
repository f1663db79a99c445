#pragma once
// The file --export writes, of the kind its name's extension chooses: .wav a WAV file
// (RF64 past 4 GiB), .flac a FLAC file. Both are made as an OutputFile, so a failed
// write leaves whatever was at the name before.

#include <memory>
#include <optional>
#include <string>

#include "machine/sound/sound_file.h"

namespace host {

enum class ExportKind { WAV, FLAC };

// The kind for `path`'s extension (any case); none for another extension.
std::optional<ExportKind> export_file_kind(const std::string& path);

// Creates the file (OutputError when it cannot be made); `path` has a known kind.
std::unique_ptr<machine::sound::SoundFile> open_export_file(const std::string& path);

}  // namespace host
