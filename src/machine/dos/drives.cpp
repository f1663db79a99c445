/*
 * Ties drive letters to open host folders and turns the text of a path into an absolute DOS path.
 * The constructor maps the drives first, then sets the start directory, then the attribute
 * overlay, because each step parses paths against what the earlier ones set. Parsing works on text
 * and the drive table alone; whether a name exists is asked of the host afterwards. Configuration
 * that cannot be used ends in a ConfigError, while a bad path in parse comes back as a DOS error
 * code.
 */
#include "machine/dos/drives.h"

#include <system_error>

#include <fcntl.h>

#include "machine/core/sjis.h"
#include "machine/dos/names.h"
#include "machine/machine.h"
#include "runtime/dos.h"

namespace machine::dos {

namespace fs = std::filesystem;
using runtime::dos::ERROR_INVALID_DRIVE;
using runtime::dos::ERROR_PATH_NOT_FOUND;

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::optional<uint8_t> drive_of_letter(char letter) {
  char c = upper(letter);
  if (c < 'A' || c > 'Z') return std::nullopt;
  return uint8_t(c - 'A');
}

// The parts between "\" (or "/"); a Shift-JIS trail byte that happens to be 5Ch is
// part of its character, not a separator.
std::vector<std::string_view> split(std::string_view text) {
  // Empty parts are kept, so "\A\" gives "", "A" and ""; parse skips them.
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = uint8_t(text[i]);
    // The byte after a lead byte is skipped unseen: 83h 5Ch stays one character inside its part.
    if (is_sjis_lead(c)) {
      ++i;
      continue;
    }
    if (c == '\\' || c == '/') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // Added even when empty, so the result has at least one part.
  parts.push_back(text.substr(std::min(start, text.size())));
  return parts;
}

std::string drive_name(uint8_t drive) { return std::string(1, char('A' + drive)) + ":"; }

}  // namespace

std::string DosPath::text() const {
  std::string text = drive_name(drive) + "\\";
  // The separator goes between parts only, so the root stays "A:\" and SUB with F.X gives
  // "A:\SUB\F.X".
  for (size_t i = 0; i < parts.size(); ++i) text += (i ? "\\" : "") + parts[i];
  return text;
}

Drives::Drives(const MachineConfig& config, Note note, DirectoryWork work)
    : note_(std::move(note)), kept_(std::move(work)) {
  map_drives(config);
  set_start(config_text(config.start, "start " + config.start));
  for (const auto& [path, letters] : config.attribs) set_overlay(config_text(path, "attrib " + path), letters);
}

void Drives::map_drives(const MachineConfig& config) {
  for (const auto& [letter, folder] : config.drives) {
    std::optional<uint8_t> drive = drive_of_letter(letter);
    if (!drive) throw ConfigError(std::string("drive ") + letter + ": is not a drive letter A to Z");
    Drive& d = drives_[*drive];
    d.mapped = true;
    // Mapped with an empty root, which ready() reads as a drive without a disk.
    if (folder.empty()) continue;
    std::error_code error;
    fs::path root = fs::canonical(folder, error);
    // If canonical failed nothing is opened, and the check below reports both failures alike.
    Fd root_fd(error ? -1 : open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root_fd) throw ConfigError("drive " + drive_name(*drive) + " " + folder + ": no such folder");
    d.root = root;
    d.root_fd = std::move(root_fd);
  }
}

std::vector<uint8_t> Drives::mapped_drives() const {
  std::vector<uint8_t> drives;
  for (uint8_t d = 0; d < DRIVE_COUNT; ++d)
    if (drives_[d].mapped) drives.push_back(d);
  return drives;
}

void Drives::set_start(const std::string& start) {
  if (start.empty()) {
    std::vector<uint8_t> drives = mapped_drives();
    // The lowest mapped letter; with no drive mapped, current_ keeps its initial 0, drive A.
    if (!drives.empty()) current_ = drives.front();
    return;
  }
  ParsedPath parsed = parse(start, false);
  // parse would accept a path without a drive letter and take it against the current drive, so the
  // letter is demanded here.
  if (start.size() < 2 || start[1] != ':' || parsed.error)
    throw ConfigError("start " + start + ": not a path X:\\FOLDER on a drive the machine has");
  uint8_t drive = parsed.path.drive;
  // The root is accepted even on a drive without a disk. For a deeper path ready() must be asked
  // first, as folder() requires it.
  if (!parsed.path.parts.empty() && !(ready(drive) && folder(drive, parsed.path.parts)))
    throw ConfigError("start " + start + ": no such folder");
  // The 1 is for the NUL, so the text, "X:\" included, may have 66 bytes at most.
  if (parsed.path.text().size() + 1 > MAX_CURRENT_PATH_BYTES) throw ConfigError("start " + start + ": path too long");
  current_ = drive;
  drives_[drive].cwd = parsed.path.parts;
}

void Drives::set_overlay(const std::string& path, const std::string& letters) {
  uint8_t bits = 0;
  for (char c : letters) {
    switch (upper(c)) {
      case 'R': bits |= runtime::dos::ATTR_READ_ONLY; break;
      case 'H': bits |= runtime::dos::ATTR_HIDDEN; break;
      case 'S': bits |= runtime::dos::ATTR_SYSTEM; break;
      case 'A': bits |= runtime::dos::ATTR_ARCHIVE; break;
      default: throw ConfigError("attrib " + path + "=" + letters + ": attributes are letters of R, H, S and A");
    }
  }
  ParsedPath parsed = parse(path, false);
  // No parts means the root, which can take no attributes.
  if (path.size() < 2 || path[1] != ':' || parsed.error || parsed.path.parts.empty())
    throw ConfigError("attrib " + path + ": not a path X:\\NAME on a drive the machine has");
  if (!ready(parsed.path.drive) || !look_up(parsed.path)) throw ConfigError("attrib " + path + ": no such file or folder");
  // The key is the parsed form, so A:/X and A:\X meet in one entry, and the bits of both are
  // joined.
  overlay_[parsed.path.text()] |= bits;
}

// Each error returns an empty path, so no caller sees one that is half built.
ParsedPath Drives::parse(std::string_view text, bool wildcards) const {
  ParsedPath result;
  result.path.drive = current_;
  if (text.size() >= 2 && text[1] == ':') {
    std::optional<uint8_t> drive = drive_of_letter(text[0]);
    if (!drive) return {ERROR_INVALID_DRIVE, {}};
    result.path.drive = *drive;
    text.remove_prefix(2);
  }
  // Asks only for a mapped drive; a missing disk is no error here.
  if (!mapped(result.path.drive)) return {ERROR_INVALID_DRIVE, {}};
  std::vector<std::string>& parts = result.path.parts;
  // Relative text starts from the named drive's own directory, not the current drive's. In A:\SUB,
  // "..\F.X" starts as SUB, loses it to ".." and ends as A:\F.X; a bare "A:" gives A:\SUB.
  if (text.empty() || (text[0] != '\\' && text[0] != '/')) parts = drives_[result.path.drive].cwd;
  std::vector<std::string_view> raw = split(text);
  for (size_t i = 0; i < raw.size(); ++i) {
    std::string_view part = raw[i];
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    // A trailing separator adds an empty last part, so in "*.*\" the wildcards are not in the last
    // part and are not allowed.
    bool last = i + 1 == raw.size();
    std::optional<FcbName> fcb = to_fcb(part, wildcards && last);
    if (!fcb || fcb->front() == '.') return {ERROR_PATH_NOT_FOUND, {}};
    // Stored as rebuilt from the FCB form, so that equal names compare equal as text.
    parts.push_back(from_fcb(*fcb));
  }
  return result;
}

}  // namespace machine::dos
