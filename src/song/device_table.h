#pragma once
// MDXS.MDV, the device table file of a song directory: records of 16 bytes, no
// header, read in file order. Bytes 0-7 hold a song's base name padded with spaces,
// or "* " and anything for a default record; bytes 8-15 the devices of the parts A-H
// (0 no device, 1 to device_count a device of device_names). Bytes after the last
// whole record are ignored.

namespace song {

// Sends the devices of every default record up to the record that names the song
// (whose devices go last), each into song_devices and through the overlap check; a
// device number above device_count becomes 0. The key is `name` up to its first ".",
// at most 8 bytes, compared byte for byte. Nothing happens without the file.
void apply_device_table(const char* name);

}  // namespace song
