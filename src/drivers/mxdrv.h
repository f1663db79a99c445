#pragma once
// The calls of MXDRV, the resident music driver (INT F1h), and where its work area is.
// Buffers passed by DS:BX lie in the selector's data segment.

#include <cstdint>

#include "runtime/regs.h"

namespace drivers {

// MXDRV's segment (from the INT F1h vector) and the offset of its work area (function
// 0Ch, AL = 02h; taken at the main loop's entry).
extern uint16_t mxdrv_segment;
extern uint16_t mxdrv_work;

// Work-area fields.
constexpr uint16_t MXDRV_WORK_FADER_SPEED = 0;
constexpr uint16_t MXDRV_WORK_TEMPO = 2;
constexpr uint16_t MXDRV_WORK_END_FLAG = 4;
constexpr uint16_t MXDRV_WORK_SSG_ATTENUATION = 6;

constexpr uint8_t MXDRV_DEVICES_READ = 0x00;
constexpr uint8_t MXDRV_DEVICES_SET_BASE = 0x01;
constexpr uint8_t MXDRV_DEVICES_NAMES = 0x02;
constexpr uint8_t MXDRV_DEVICES_SEND = 0x03;
constexpr uint8_t MXDRV_DEVICES_READ_BASE = 0x04;

constexpr uint8_t MXDRV_STATUS_PLAY_COUNT = 0x02;

// Finds MXDRV through the INT F1h vector ("mxdrv" at offset 100h of its segment) and
// returns its version number AH × 100 + AL, or 0 when it is not resident.
uint16_t mxdrv_version();

// True when MXDRV refused the song of `length` bytes at `song`.
bool mxdrv_load(runtime::FarPtr song, uint16_t length);
void mxdrv_play();
void mxdrv_stop();
runtime::FarPtr mxdrv_title();     // the title, ended by CR LF
runtime::FarPtr mxdrv_pdx_name();  // the bank name, ended by "." or NUL
void mxdrv_fade();
void mxdrv_read_block(runtime::FarPtr block);   // 32 bytes
void mxdrv_write_block(runtime::FarPtr block);  // 32 bytes
uint16_t mxdrv_work_area();
// Function 0Dh with AL = `call`; returns AL (the number of devices after 02h).
uint8_t mxdrv_devices(uint8_t call, runtime::FarPtr buffer);
runtime::FarPtr mxdrv_current_hook();
void mxdrv_install_hook(runtime::FarPtr hook);
void mxdrv_resume_hook();
void mxdrv_suspend_hook();
uint16_t mxdrv_status(uint8_t n);
uint16_t mxdrv_mml_size();  // paragraphs

// The work area's fields, read and written in place.
uint8_t mxdrv_work_byte(uint16_t offset);
void mxdrv_set_work_byte(uint16_t offset, uint8_t value);
uint16_t mxdrv_work_word(uint16_t offset);
void mxdrv_set_work_word(uint16_t offset, uint16_t value);

}  // namespace drivers
