#pragma once
// A scratch folder for the files a run writes, readers for them, and the hervo
// program run there as a person runs it.

#include <png.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace host {

class ScratchFolder : public testing::Test {
 protected:
  // A fresh folder of its own: other builds may run the same test at the same time.
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hervo-host-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    folder_ = pattern;
  }
  ~ScratchFolder() override { std::filesystem::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  bool exists(const std::string& name) const { return std::filesystem::exists(folder_ / name); }

  std::string read(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  nlohmann::json read_json(const std::string& name) const { return nlohmann::json::parse(read(name)); }

  // Runs the hervo program with `args` (and `env` in front, a shell's words) in the
  // folder, its output in out.txt and err.txt; its exit status.
  int hervo(const std::string& env, const std::string& args) const {
    std::string command = "cd '" + path("") + "' && " + env + " '" HERVO_EXECUTABLE "' " + args +
                          " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  struct Png {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::array<uint8_t, 3> at(int x, int y) const {
      const uint8_t* dot = &rgb[(size_t(y) * width + x) * 3];
      return {dot[0], dot[1], dot[2]};
    }
  };

  Png read_png(const std::string& name) const {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Png png;
    if (!png_image_begin_read_from_file(&image, path(name).c_str())) {
      ADD_FAILURE() << "not a PNG: " << name;
      return png;
    }
    image.format = PNG_FORMAT_RGB;
    png.width = int(image.width);
    png.height = int(image.height);
    png.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) ADD_FAILURE() << image.message;
    return png;
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace host
