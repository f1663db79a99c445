// read_kdd against arbitrary KDD files: the result is one of its codes, and the song
// name it gives is at most 8 bytes, ends with NUL and never names another directory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/work_memory.h"
#include "fuzz_machine.h"
#include "runtime/dos.h"
#include "song/song_files.h"

namespace {

constexpr size_t READ_MAX_BYTES = 0xFFFF;  // what read_kdd takes of a file
constexpr size_t KDD_BYTES_MAX = READ_MAX_BYTES + 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::FuzzMachine fuzz_machine;
  if (size > KDD_BYTES_MAX) return 0;
  fuzz_machine.write("SONG.KDD", data, size);
  fuzz_machine.run([&] {
    uint16_t largest = 0;
    if (runtime::dos::alloc(app::SONG_BUFFER_PARAGRAPHS, app::song_buffer, largest) != 0) std::abort();
    char name[song::BASE_NAME_BYTES + 1 + 8];
    std::memset(name, 'x', sizeof name);
    const int result = song::read_kdd("SONG.KDD", name);
    if (result != song::KDD_READ && result != song::KDD_INVALID) std::abort();
    if (std::memchr(name, 0, song::BASE_NAME_BYTES + 1) == nullptr) std::abort();
    if (result == song::KDD_READ && std::strpbrk(name, "\\/:.") != nullptr) std::abort();
    const uint8_t* mark = static_cast<const uint8_t*>(std::memchr(data, 0x1A, std::min(size, READ_MAX_BYTES)));
    if ((result == song::KDD_INVALID) != (mark == nullptr || std::strpbrk(name, "\\/:") != nullptr)) std::abort();
    runtime::dos::free(app::song_buffer);
  });
  return 0;
}
