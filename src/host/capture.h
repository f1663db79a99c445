#pragma once
// What the runner writes to host files: the screenshot (PNG), the dots (raw colour
// numbers) and the machine's state (JSON).

#include <string>
#include <vector>

#include "host/key_script.h"
#include "machine/core/output_file.h"
#include "machine/machine.h"

namespace host {

// A file that could not be written; the message names it.
using CaptureError = machine::OutputError;

// A 640 x 400 RGB picture as PNG.
void write_png(const std::string& path, const std::vector<uint8_t>& rgb);
void write_screenshot(machine::Machine& machine, const std::string& path);
void write_vram(machine::Machine& machine, const std::string& path);
void write_dump(machine::Machine& machine, const std::string& path);

void write_capture(machine::Machine& machine, const Capture& capture);

}  // namespace host
