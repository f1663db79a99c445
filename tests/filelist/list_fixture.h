#pragma once
// A main-screen panel to draw the file list on, and file lists made in code.

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

#include "display/graphics.h"
#include "filelist/file_list.h"
#include "support/screen.h"

namespace filelist {

inline void set_entry(uint16_t index, uint16_t flags, const char* name) {
  FileEntry& entry = file_list.entries[index];
  entry.flags = flags;
  std::memset(entry.name, 0, sizeof entry.name);
  std::memcpy(entry.name, name, strnlen(name, sizeof entry.name - 1));
}

// `count` songs S000.MDX, S001.MDX, ...; cursor and page at the start.
inline void make_song_list(uint16_t count) {
  file_list = {};
  for (uint16_t i = 0; i < count; ++i) {
    char name[14];
    std::snprintf(name, sizeof name, "S%03u.MDX", unsigned(i));
    set_entry(i, KIND_MDX, name);
  }
  file_list.count = count;
}

class ListPanel : public test_support::ScreenTest {
 protected:
  void SetUp() override {
    file_list = {};
    draw([] {
      display::graphics_setup();
      display::clear_graphics(display::COLOUR_BACKGROUND);
      display::fill_panel(display::COLOUR_BLACK);
    });
  }

  // The inside of the right-hand panel, colour by colour.
  std::string panel() { return picture(384, 69, 632, 368); }
  // Empty when two pictures of the panel agree, else the first dot where they differ.
  static std::string difference(const std::string& a, const std::string& b) {
    const size_t width = 248 + 1;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      if (a[i] != b[i])
        return "x " + std::to_string(384 + i % width) + " y " + std::to_string(69 + i / width) + ": colour " +
               std::to_string(a[i] - 'a') + " against " + std::to_string(b[i] - 'a');
    return a.size() == b.size() ? "" : "sizes differ";
  }

  // The dots of one text cell (8 byte columns at `column`, 16 rows from `row`).
  std::string cell(int column, int row, int bytes = 11) { return picture(8 * column, row, 8 * (column + bytes), row + 16); }
};

}  // namespace filelist
