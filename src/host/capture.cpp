/*
 * Turns the machine's present state into a file: the rendered screen as PNG, the raw screen dots,
 * or the state as JSON text. write_capture picks the writer by kind. Each writer builds its whole
 * content in memory first and then hands it to write_output_file.
 */
#include "host/capture.h"

#include <png.h>

#include "host/screen_image.h"
#include "machine/core/output_file.h"

namespace host {

// Made in memory and written as one file, so a failed write goes the way of every
// other capture.
void write_png(const std::string& path, const std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = SCREEN_WIDTH;
  image.height = SCREEN_HEIGHT;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  std::vector<uint8_t> png;
  // Two passes: this one only works out how many bytes the PNG needs, the next one encodes into a
  // buffer of that size. Rows are SCREEN_WIDTH * 3 bytes apart, so rgb must hold that many for
  // each of SCREEN_HEIGHT rows.
  bool made = png_image_write_get_memory_size(image, size, 0, rgb.data(), SCREEN_WIDTH * 3, nullptr);
  if (made) {
    png.resize(size);
    made = png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), SCREEN_WIDTH * 3, nullptr);
  }
  if (!made) {
    std::string why = image.message;
    png_image_free(&image);
    throw CaptureError("cannot write " + path + ": " + why);
  }
  png.resize(size);
  machine::write_output_file(path, png);
}

void write_screenshot(machine::Machine& machine, const std::string& path) { write_png(path, render_screen(machine)); }

void write_vram(machine::Machine& machine, const std::string& path) {
  machine::write_output_file(path, vram_dots(machine));
}

void write_dump(machine::Machine& machine, const std::string& path) {
  // With the replace handler, bytes that are not valid UTF-8 become replacement characters; the
  // default handler would throw and no dump would be written.
  std::string text = machine.state_json().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  machine::write_output_file(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void write_capture(machine::Machine& machine, const Capture& capture) {
  switch (capture.kind) {
    case Capture::SCREENSHOT:
      return write_screenshot(machine, capture.path);
    case Capture::VRAM:
      return write_vram(machine, capture.path);
    case Capture::DUMP:
      return write_dump(machine, capture.path);
  }
}

}  // namespace host
