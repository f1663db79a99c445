/*
 * Carries one KDD file from the command tail to an exit code. kmxp_main checks the arguments and
 * MXDRV's presence before it opens a file, then reads the KDD file and the song it names in turn
 * through the same FileBlock. The screen is saved only after the last step that can fail with a
 * message, so the messages stay on the screen and a single path leads to put_screen_back. MXDRV is
 * reached through INT F1h, apart from its signature and end flag, which are read straight from
 * memory.
 */
#include "machine/kmxp/kmxp_program.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "machine/kmxp/console.h"
#include "machine/kmxp/file_block.h"
#include "machine/kmxp/kdd_file.h"
#include "machine/kmxp/kept_screen.h"
#include "runtime/cpu.h"
#include "runtime/dos.h"

namespace machine::kmxp {

namespace {

using runtime::FarPtr;
using runtime::Regs;

constexpr uint8_t MXDRV_VECTOR = 0xF1;
constexpr uint16_t MXDRV_SIGNATURE_OFFSET = 0x0100;
constexpr char MXDRV_SIGNATURE[] = "mxdrv";
constexpr uint8_t MXDRV_LOAD = 0x02;
constexpr uint8_t MXDRV_PLAY = 0x04;
constexpr uint16_t MXDRV_WORK_AREA = 0x0C02;
constexpr uint16_t MXDRV_WORK_END_FLAG = 0x04;
// MXDRV raises the byte to 80h when the song has ended by itself or faded out.
constexpr uint8_t END_FLAG_LIMIT = 0x60;

constexpr uint8_t KEYBOARD_BIOS = 0x18;
constexpr uint8_t KEY_READ_NO_WAIT = 0x05;
constexpr uint8_t SCAN_ESC = 0x00;

constexpr char USAGE[] = "usage: KMXP -N NAME.KDD";

struct Arguments {
  std::string kdd_name;
};

void put_line(const std::string& text) {
  console_write(text);
  console_write("\r\n");
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Words separated by blanks; switches start with "-" or "/". A name without an
// extension is taken as NAME.KDD.
bool parse_arguments(const std::string& tail, Arguments& arguments) {
  size_t at = 0;
  while (at < tail.size()) {
    if (is_blank(tail[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < tail.size() && !is_blank(tail[end])) ++end;
    std::string word = tail.substr(at, end - at);
    at = end;
    if (word[0] == '-' || word[0] == '/') {
      // Only the two-character form passes, before or after the name; "-NTEST" is refused, not
      // read as a switch with a value.
      if (word.size() != 2 || (word[1] != 'N' && word[1] != 'n')) return false;
    } else if (arguments.kdd_name.empty()) {
      arguments.kdd_name = word;
    } else {
      // A second name is an error, so a name with a blank in it cannot be given.
      return false;
    }
  }
  if (arguments.kdd_name.empty()) return false;
  // The search for "." starts at the last "\" or ":", so a dot in a folder name does not count:
  // "A:\SONGS.1\TEST" becomes "A:\SONGS.1\TEST.KDD".
  size_t base = arguments.kdd_name.find_last_of("\\:");
  if (arguments.kdd_name.find('.', base == std::string::npos ? 0 : base) == std::string::npos) {
    arguments.kdd_name += ".KDD";
  }
  return true;
}

// Only the segment of the vector is used; the signature is looked for at offset 0100h there,
// wherever the handler itself starts.
bool mxdrv_resident() {
  FarPtr vector = runtime::dos::get_vector(MXDRV_VECTOR);
  // One less than sizeof leaves out the literal's NUL, so 5 bytes are compared.
  char signature[sizeof MXDRV_SIGNATURE - 1];
  runtime::copy_out(signature, {vector.seg, MXDRV_SIGNATURE_OFFSET}, sizeof signature);
  return std::memcmp(signature, MXDRV_SIGNATURE, sizeof signature) == 0;
}

// Passes the song as DS:BX with its length in CX; carry on return means that MXDRV refused it.
bool mxdrv_load(const FileBlock& song) {
  Regs regs;
  regs.set_ah(MXDRV_LOAD);
  regs.ds = song.segment;
  regs.bx = 0;
  regs.cx = song.size_bytes;
  runtime::int86(MXDRV_VECTOR, regs);
  return !regs.carry();
}

void mxdrv_play() {
  Regs regs;
  regs.set_ah(MXDRV_PLAY);
  runtime::int86(MXDRV_VECTOR, regs);
}

// The call returns only an offset in BX, so the segment comes from the vector. The flag lies 4
// bytes into that area.
FarPtr mxdrv_end_flag() {
  Regs regs;
  regs.ax = MXDRV_WORK_AREA;
  runtime::int86(MXDRV_VECTOR, regs);
  return {runtime::dos::get_vector(MXDRV_VECTOR).seg, uint16_t(regs.bx + MXDRV_WORK_END_FLAG)};
}

bool esc_pressed() {
  Regs regs;
  regs.set_ah(KEY_READ_NO_WAIT);
  runtime::int86(KEYBOARD_BIOS, regs);
  // The scan code of ESC is 0, so AH alone could not tell it from an empty register: BH must also
  // be nonzero.
  return regs.bh() != 0 && regs.ah() == SCAN_ESC;
}

// Until ESC, or until the song ends by itself (a song that loops for ever waits for
// ESC). Other keys are taken from the buffer and ignored.
void wait_for_end() {
  // The address is asked for once, while the byte behind it is read anew in each round.
  const FarPtr end_flag = mxdrv_end_flag();
  while (!esc_pressed()) {
    if (runtime::peek8(end_flag) > END_FLAG_LIMIT) return;
  }
}

// Reports a file that could not be read; the exit code for it.
int report_unreadable(ReadResult result, const std::string& name, int unreadable_code) {
  // The caller's code tells a KDD file from a song, but a lack of memory has one code for both.
  // READ_ERROR leaves the switch for the general message below.
  switch (result) {
    case ReadResult::NOT_FOUND:
      put_line("KMXP: " + name + " not found");
      return unreadable_code;
    case ReadResult::TOO_LARGE:
      put_line("KMXP: " + name + " is larger than 65535 bytes");
      return unreadable_code;
    case ReadResult::NO_MEMORY:
      put_line("KMXP: not enough memory to read " + name);
      return EXIT_NO_MEMORY;
    case ReadResult::READ_ERROR:
    case ReadResult::OK:
      break;
  }
  put_line("KMXP: error while reading " + name);
  return unreadable_code;
}

}  // namespace

int kmxp_main() {
  Arguments arguments;
  if (!parse_arguments(runtime::dos::command_tail(), arguments)) {
    put_line(USAGE);
    return EXIT_USAGE;
  }
  if (!mxdrv_resident()) {
    put_line("KMXP: MXDRV is not resident");
    return EXIT_NO_MXDRV;
  }

  FileBlock block;
  ReadResult read = read_file_block(arguments.kdd_name.c_str(), block);
  if (read != ReadResult::OK) return report_unreadable(read, arguments.kdd_name, EXIT_KDD_UNREADABLE);
  // The copy lets the DOS block go before the song needs one. kdd.text points into this vector, so
  // it must stay unchanged until the text has been written.
  std::vector<uint8_t> bytes(block.size_bytes);
  runtime::copy_out(bytes.data(), {block.segment, 0}, bytes.size());
  free_file_block(block);

  KddFile kdd = parse_kdd(bytes);
  if (kdd.result == KddResult::NO_END_OF_TEXT) {
    put_line("KMXP: " + arguments.kdd_name + " is no KDD file (no end-of-text mark 1Ah)");
    return EXIT_KDD_INVALID;
  }
  if (kdd.result == KddResult::NO_SONG_NAME) {
    put_line("KMXP: " + arguments.kdd_name + " names no song after its text");
    return EXIT_KDD_INVALID;
  }

  // The name has no drive or folder, so a KDD file named with a path does not make its own folder
  // the place of the song.
  std::string song_name = kdd.song + ".MDX";
  read = read_file_block(song_name.c_str(), block);
  if (read != ReadResult::OK) return report_unreadable(read, song_name, EXIT_SONG_UNREADABLE);
  // MXDRV copies the song into its own buffer, so the block can go at once.
  bool loaded = mxdrv_load(block);
  // Freed before the result is tested, so a refused song leaves no block behind either.
  free_file_block(block);
  if (!loaded) {
    put_line("KMXP: MXDRV cannot play " + song_name);
    return EXIT_SONG_REFUSED;
  }

  // Must come before the text is written, or the copy would hold the text itself.
  const KeptScreen screen = keep_screen();
  console_write(kdd.text);
  put_line("");
  mxdrv_play();
  wait_for_end();
  put_screen_back(screen);
  return EXIT_PLAYED;
}

}  // namespace machine::kmxp
