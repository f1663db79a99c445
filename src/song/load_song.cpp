#include "song/load_song.h"

#include <cstring>

#include "app/main_loop.h"
#include "display/graphics.h"
#include "display/sjis.h"
#include "display/text.h"
#include "drivers/mxdrv.h"
#include "drivers/pcm.h"
#include "filelist/file_list.h"
#include "runtime/cpu.h"
#include "runtime/dos.h"
#include "screens/device_assignment.h"
#include "screens/meters.h"
#include "screens/now_playing.h"
#include "screens/part_state.h"
#include "screens/settings.h"
#include "song/bank_search.h"
#include "song/device_table.h"
#include "song/outside_player.h"
#include "song/pdx_convert.h"
#include "song/song_files.h"
#include "song/song_info.h"

namespace song {
namespace {

// The messages, in Shift-JIS.
constexpr char KDD_NOT_FOUND[] =  // ＫＤＤファイルが見つかりません.
    "\x82j\x82" "c\x82" "c\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1.";
constexpr char KDD_READ_FAILED[] =  // ＫＤＤファイル読み込み中にエラーが発生しました.
    "\x82j\x82" "c\x82" "c\x83t\x83@\x83" "C\x83\x8B\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x92\x86\x82\xC9\x83G\x83\x89"
    "\x81[\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD.";
constexpr char KDD_INVALID_FILE[] =  // ＫＤＤファイルが不正です.
    "\x82j\x82" "c\x82" "c\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x95s\x90\xB3\x82\xC5\x82\xB7.";
constexpr char MDX_NOT_FOUND[] =  // ＭＤＸファイルが見つかりません.
    "\x82l\x82" "c\x82w\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1.";
constexpr char MDX_READ_FAILED[] =  // ＭＤＸファイル読み込み中にエラーが発生しました.
    "\x82l\x82" "c\x82w\x83t\x83@\x83" "C\x83\x8B\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x92\x86\x82\xC9\x83G\x83\x89"
    "\x81[\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD.";
constexpr char MML_BUFFER_TOO_SMALL[] =  // ＭＭＬバッファが足りません.
    "\x82l\x82l\x82k\x83o\x83" "b\x83t\x83@\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1.";
constexpr char PDX_NOT_FOUND[] =  // ＰＤＸファイルが見つかりません.
    "\x82o\x82" "c\x82w\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1.";
constexpr char SAMPLE_MEMORY_FULL[] =  // ＥＭＳメモリが足りません.
    "\x82" "d\x82l\x82r\x83\x81\x83\x82\x83\x8A\x82\xAA\x91\xAB\x82\xE8\x82\xDC\x82\xB9\x82\xF1.";
constexpr char PDX_READ_FAILED[] =  // ＰＤＸファイル読み込み中にエラーが発生しました.
    "\x82o\x82" "c\x82w\x83t\x83@\x83" "C\x83\x8B\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x92\x86\x82\xC9\x83G\x83\x89"
    "\x81[\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD.";

constexpr char MDX_EXTENSION[] = ".MDX";
constexpr char PDX_EXTENSION[] = ".PDX";

void show_error(const char* message) { display::put_message(display::COLOUR_RED, message); }

// False when the song could not be loaded; the message is shown.
bool load_reported(const char* name) {
  switch (load_mdx(name)) {
    case MDX_LOADED: return true;
    case MDX_CANNOT_OPEN: show_error(MDX_NOT_FOUND); return false;
    case MDX_BUFFER_TOO_SMALL: show_error(MML_BUFFER_TOO_SMALL); return false;
    default: show_error(MDX_READ_FAILED); return false;
  }
}

// The KDD file's song loaded; false (with the message shown) when either file failed.
bool load_kdd_song(const char* kdd_name) {
  char song_name[BASE_NAME_BYTES + sizeof MDX_EXTENSION];
  switch (read_kdd(kdd_name, song_name)) {
    case KDD_READ: break;
    case KDD_CANNOT_OPEN: show_error(KDD_NOT_FOUND); return false;
    case KDD_READ_ERROR: show_error(KDD_READ_FAILED); return false;
    default: show_error(KDD_INVALID_FILE); return false;
  }
  std::strcat(song_name, MDX_EXTENSION);
  return load_reported(song_name);
}

void show_bank_name(bool held) {
  SongInfo& info = song_info;
  if (held) {
    display::put_text(display::COLOUR_CYAN, screens::INFO_BANK_COLUMN, screens::INFO_ROW, info.bank_name,
                      display::COLOUR_BACKGROUND, screens::INFO_NAME_BYTES);
  } else {
    display::put_text(display::COLOUR_BLUE, screens::INFO_BANK_COLUMN, screens::INFO_ROW, info.bank_name);
  }
}

// The song's bank name from MXDRV, at most 8 bytes up to "." or NUL, upper-cased.
void take_pdx_name() {
  const runtime::FarPtr name = drivers::mxdrv_pdx_name();
  char* pdx = song_info.pdx_name;
  int n = 0;
  for (; n < BASE_NAME_BYTES; ++n) {
    const char c = char(runtime::peek8(name + uint16_t(n)));
    if (c == '.' || c == '\0') break;
    pdx[n] = c;
  }
  pdx[n] = 0;
  display::sjis_upper(pdx);
}

// The name of the bank ZINDO holds, behind the owner tag in its work area.
void write_held_bank_name() {
  const runtime::FarPtr at{drivers::pcm_segment, uint16_t(drivers::pcm_work + drivers::PCM_WORK_BANK_NAME)};
  runtime::copy_in(at, song_info.bank_name, std::strlen(song_info.bank_name) + 1);
}

// Converts the open bank for ZINDO unless it already holds it under the 16-bit mode in
// force; closes the file.
void make_bank_held(uint16_t handle) {
  SongInfo& info = song_info;
  const uint8_t mode = screens::pcm16_limited ? 1 : 0;
  if (info.bank_mode != mode) {
    info.bank_name[0] = 0;
    info.bank_mode = mode;
  }
  if (std::strcmp(info.bank_name, info.pdx_name) == 0) {
    runtime::dos::close(handle);
    return;
  }
  drivers::pcm_clear();
  info.bank_name[0] = 0;
  const int result = convert_bank(handle, screens::pcm16_limited);
  if (result == CONVERT_DONE) {
    std::strcpy(info.bank_name, info.pdx_name);
  } else if (result == CONVERT_REFUSED) {
    show_error(SAMPLE_MEMORY_FULL);
  } else {
    show_error(PDX_READ_FAILED);
  }
  runtime::dos::close(handle);
  write_held_bank_name();
}

// The song's bank in ZINDO, found along the bank search list; the held bank's name on
// the information line.
void provide_bank() {
  take_pdx_name();
  if (song_info.pdx_name[0] == '\0') {
    show_bank_name(false);
    return;
  }
  std::strcat(song_info.pdx_name, PDX_EXTENSION);
  const int handle = find_on_list(song_info.pdx_name, app::bank_search_list);
  if (handle == NOT_FOUND) {
    show_error(PDX_NOT_FOUND);
    show_bank_name(false);
    return;
  }
  make_bank_held(uint16_t(handle));
  show_bank_name(true);
}

// The part assignment as the user chose it, the directory's device table for the
// entry, then the user's part switches.
void route_parts(const char* entry_name) {
  screens::send_devices(screens::part_devices);
  if (filelist::mdv_present) {
    apply_device_table(entry_name);
    screens::read_assignment(screens::part_devices);
  }
  screens::send_part_switches();
}

}  // namespace

void load_song(uint16_t index, uint16_t count, uint16_t page_start, uint16_t page_end) {
  const filelist::FileEntry& entry = filelist::file_list.entries[index];
  const bool kdd = (entry.flags & filelist::KIND_MASK) == filelist::KIND_KDD;
  drivers::mxdrv_stop();
  screens::meters_reset();

  if (kdd) {
    if (!load_kdd_song(entry.name)) return;
  } else {
    if (!load_reported(entry.name)) return;
    display::put_text(display::COLOUR_CYAN, screens::INFO_SONG_COLUMN, screens::INFO_ROW, entry.name,
                      display::COLOUR_BACKGROUND, screens::INFO_NAME_BYTES);
  }

  take_title();
  display::put_message(display::COLOUR_WHITE, song_info.title);
  provide_bank();
  route_parts(entry.name);

  if (kdd) {
    run_outside_player(entry.name, index, count, page_start, page_end);
  } else {
    screens::meter_ticks = 0;
    drivers::mxdrv_play();
  }
}

}  // namespace song
