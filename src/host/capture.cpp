#include "host/capture.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/screen_image.h"

namespace host {
namespace {

[[noreturn]] void cannot_write(const std::string& path, const std::string& why) {
  throw CaptureError("cannot write " + path + ": " + why);
}

void write_file(const std::string& path, const void* bytes, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(static_cast<const char*>(bytes), std::streamsize(size));
  if (out) out.close();
  if (!out) cannot_write(path, std::strerror(errno));
}

}  // namespace

void write_png(const std::string& path, const std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = SCREEN_WIDTH;
  image.height = SCREEN_HEIGHT;
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), SCREEN_WIDTH * 3, nullptr)) {
    std::string why = image.message;
    png_image_free(&image);
    cannot_write(path, why);
  }
}

void write_screenshot(machine::Machine& machine, const std::string& path) { write_png(path, render_screen(machine)); }

void write_vram(machine::Machine& machine, const std::string& path) {
  std::vector<uint8_t> dots = vram_dots(machine);
  write_file(path, dots.data(), dots.size());
}

void write_dump(machine::Machine& machine, const std::string& path) {
  std::string text = machine.state_json().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  write_file(path, text.data(), text.size());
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
