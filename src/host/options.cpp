/*
 * Turns the command line into HostOptions, or into an EarlyExit with a status and a message. CLI11
 * does the syntax and the rules on which options go together, writing plain values straight into
 * the options and the rest into local text. After the parse the helpers above check that text and
 * fill in the machine's configuration, throwing BadValue for what makes no sense. The steps after
 * the parse are ordered: numbers first, then the song and its folder, then the drives, which need
 * that folder. Both kinds of error end in the same catch list, so a bad option leaves as a
 * message, not an exception.
 */
#include "host/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <CLI/CLI.hpp>

#include "host/export_file.h"
#include "host/key_script.h"
#include "host/library.h"
#include "host/scripted_run.h"

namespace host {
namespace {

// A value the options accept by their syntax but that means nothing; the message
// names the option.
struct BadValue : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string upper(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

// "X=VALUE" with X a drive letter; the letter is returned in upper case.
std::pair<char, std::string> drive_and_value(const std::string& option, const std::string& text) {
  // The length is tested first, so both characters exist when they are looked at. "b=/songs" gives
  // B and "/songs"; "b=" passes with an empty value, which is how a drive with no disk is written.
  if (text.size() < 2 || !std::isalpha(static_cast<unsigned char>(text[0])) || text[1] != '=') {
    throw BadValue(option + ": expected X=DIR with a drive letter X, got '" + text + "'");
  }
  return {char(std::toupper(static_cast<unsigned char>(text[0]))), text.substr(2)};
}

std::map<char, std::string> parse_drives(const std::vector<std::string>& values) {
  std::map<char, std::string> drives;
  for (const std::string& value : values) {
    auto [letter, folder] = drive_and_value("--drive", value);
    // emplace leaves an existing entry alone and reports false. The letters are already in upper
    // case, so "a=" and "A=" count as the same drive.
    if (!drives.emplace(letter, folder).second) {
      throw BadValue(std::string("--drive: drive ") + letter + ": is given twice");
    }
  }
  return drives;
}

std::pair<std::string, std::string> split_at_equals(const std::string& option, const std::string& text,
                                                    size_t at, const char* form) {
  // `at` is the place of the "=" the caller chose. A missing one, or one with no name before it,
  // is refused; an empty value after it is allowed.
  if (at == std::string::npos || at == 0) {
    throw BadValue(option + ": expected " + form + ", got '" + text + "'");
  }
  return {text.substr(0, at), text.substr(at + 1)};
}

std::vector<std::pair<std::string, std::string>> parse_env(const std::vector<std::string>& values) {
  std::vector<std::pair<std::string, std::string>> env;
  // Cut at the first "=", so the value may hold more of them: "A=B=C" is the variable A with the
  // value "B=C". Names given twice are both kept, in the order given.
  for (const std::string& value : values) env.push_back(split_at_equals("--env", value, value.find('='), "NAME=VALUE"));
  return env;
}

// "X:\PATH=LETTERS": the path may hold no "=", so the last one separates the letters.
std::vector<std::pair<std::string, std::string>> parse_attribs(const std::vector<std::string>& values) {
  std::vector<std::pair<std::string, std::string>> attribs;
  for (const std::string& value : values) {
    auto [path, letters] = split_at_equals("--attrib", value, value.rfind('='), "X:\\PATH=LETTERS");
    letters = upper(letters);
    // No letters at all pass this test, so "X:\PATH=" gives the path an empty set of attributes.
    if (letters.find_first_not_of("RHSA") != std::string::npos) {
      throw BadValue("--attrib: attribute letters are R, H, S and A, got '" + letters + "'");
    }
    // Only the drive letter and the colon are checked here; the rest of the path goes on as it was
    // typed.
    if (path.size() < 2 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':') {
      throw BadValue("--attrib: expected a DOS path X:\\PATH, got '" + path + "'");
    }
    attribs.emplace_back(path, letters);
  }
  return attribs;
}

// The digits of a whole decimal number alone, in 64 bits so that none wraps before
// it is checked: no sign, no base prefix, no leading zero read as octal.
std::optional<uint64_t> decimal(std::string_view text) {
  uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  bool digits = !text.empty() && std::ranges::all_of(text, [](unsigned char c) { return std::isdigit(c); });
  // A number too large for 64 bits comes back as an error from from_chars and so gives none, like
  // text that is no number.
  if (!digits || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

constexpr unsigned LARGEST_VERSION = 255 * 100 + 99;

// A version written as the driver's banner writes it, "2.06": the number it reports.
std::optional<unsigned> dotted_version(std::string_view text) {
  size_t dot = text.find('.');
  // Exactly two characters must follow the dot: for "2.06" that is 4 - 1 = 3, and the result is
  // 206. "2.6" gives none, so it is never taken for 206 or 260.
  if (dot == std::string_view::npos || text.size() - dot != 3) return std::nullopt;
  std::optional<uint64_t> major = decimal(text.substr(0, dot));
  std::optional<uint64_t> minor = decimal(text.substr(dot + 1));
  if (!major || !minor || *major > 255) return std::nullopt;
  return unsigned(*major * 100 + *minor);
}

std::string dotted(unsigned version) {
  // The minor part needs its zero back: 206 % 100 is 6, which must show as "2.06" and not "2.6".
  std::string minor = std::to_string(version % 100);
  return std::to_string(version / 100) + "." + (minor.size() < 2 ? "0" : "") + minor;
}

// "none", or the version as the driver reports it (major × 100 + minor); `usual` shows
// the form in the message.
std::optional<unsigned> parse_version(const std::string& option, const std::string& text, unsigned usual) {
  // An empty result here means that no driver is to be loaded, not that the text was wrong; wrong
  // text throws.
  if (upper(text) == "NONE") return std::nullopt;
  std::optional<uint64_t> version = decimal(text);
  if (version && *version <= LARGEST_VERSION) return unsigned(*version);
  // The dotted form is still refused; it is recognised only so that the message can give the
  // number to write, 206 for "2.06".
  if (std::optional<unsigned> meant = dotted_version(text)) {
    throw BadValue(option + ": write version " + text + " as " + std::to_string(*meant) +
                   " (major x 100 + minor, as the driver reports it), got '" + text + "'");
  }
  throw BadValue(option + ": expected the version as the driver reports it, major x 100 + minor (" + dotted(usual) +
                 " is " + std::to_string(usual) + "), up to " + std::to_string(LARGEST_VERSION) +
                 ", or none, got '" + text + "'");
}

// A whole number from `least` to `most`, in decimal digits alone.
uint32_t parse_number(const std::string& option, const std::string& text, uint32_t least, uint32_t most) {
  std::optional<uint64_t> value = decimal(text);
  // Compared in 64 bits before the cast, so 4294967297 is out of range instead of becoming 1. Both
  // bounds are allowed values.
  if (!value || *value < least || *value > most) {
    throw BadValue(option + ": expected a whole number from " + std::to_string(least) + " to " + std::to_string(most) +
                   ", got '" + text + "'");
  }
  return uint32_t(*value);
}

// DIR names drive A:'s folder, or a song file whose folder it is.
void take_folder_or_song(HostOptions& options) {
  // When DIR is a song file, the folder is replaced by the song's own, so the code that maps drive
  // A: later needs no case for songs.
  options.song = song_file_at(options.folder);
  if (options.song) options.folder = options.song->folder;
}

// --export names a song file; its folder is drive A:'s.
void take_export(HostOptions& options, const std::string& song) {
  options.song = song_file_at(song);
  if (!options.song) throw BadValue("--export: expected a song file, got the folder '" + song + "'");
  options.folder = options.song->folder;
  // An export is also a headless run, so code that looks only at `headless` treats it as one.
  options.export_song = options.headless = true;
  // Checked while the options are read, so a wrong extension is reported before any rendering
  // starts.
  if (!export_file_kind(options.output_path)) {
    throw BadValue("-o: the name's extension chooses the file, .wav or .flac, got '" + options.output_path + "'");
  }
}

// The numbers of the command line as text, read by parse_number once CLI11 has them.
struct Number {
  // One numeric option: its bounds, the field it fills and the text CLI11 stores for it. The
  // target is written only if the option was given, so otherwise the field keeps its default.
  const char* option;
  uint32_t least, most;
  uint32_t* target;
  std::string text;
  CLI::Option* given = nullptr;
};

// A file option given as "" names no file: it is refused rather than ignored.
const CLI::Validator FILE_NAME(
    [](std::string& value) { return value.empty() ? std::string("expected a file name") : std::string(); }, "");

}  // namespace

std::string command_tail(const std::vector<std::string>& program_args) {
  std::string tail;
  // Each argument gets a space before it, the first one too: L and N give " L N", and no arguments
  // give an empty tail. Nothing is quoted, so a space inside an argument looks like one between
  // two.
  for (const std::string& arg : program_args) tail += " " + arg;
  return tail;
}

ParseResult parse_options(const std::vector<std::string>& args) {
  HostOptions options;
  // A reference into `options`, so what is stored through it is part of the result.
  machine::MachineConfig& config = options.machine;
  // An installed hervo brings the CG ROM's fonts along.
  if (std::optional<std::filesystem::path> fonts = bundled_fonts()) config.font_dir = fonts->string();

  // Everything after the first "--" is the program's own command line.
  auto separator = std::ranges::find(args, std::string("--"));
  // Only the first "--" separates; a later one is passed on to the program as an argument. Without
  // a separator, all the arguments are hervo's own.
  if (separator != args.end()) options.program_args.assign(separator + 1, args.end());
  std::vector<std::string> own(args.begin(), separator);

  CLI::App app("HERVO: the MDX music selector on an emulated PC-9801", "hervo");
  app.set_version_flag("--version", "hervo " HERVO_VERSION, "Print the version and exit");
  // These are kept as raw text during the parse and checked afterwards. CLI11 holds references to
  // them, so they have to live until parse() has returned.
  std::vector<std::string> drives, env, attribs;
  std::string mxdrv, zindo;
  // A deque keeps each entry in place: CLI11 holds on to its text.
  std::deque<Number> numbers;
  auto number = [&](const char* option, uint32_t& target, uint32_t least, uint32_t most, const char* type,
                    const std::string& description) {
    // Adding at the end of a deque leaves references to its earlier entries valid; a vector could
    // move them and break CLI11's hold on `text`.
    Number& entry = numbers.emplace_back(Number{option, least, most, &target, "", nullptr});
    std::string range = " (" + std::to_string(least) + "-" + std::to_string(most) + ")";
    // The option is bound to a string, so CLI11 converts nothing and parse_number alone decides
    // what counts as a number. The range in the help comes from the same bounds it checks.
    entry.given = app.add_option(option, entry.text, description + range)->type_name(type);
    return entry.given;
  };
  auto* headless = app.add_flag("--headless", options.headless, "Run without a window, driven by a key script");
  auto* folder = app.add_option("DIR", options.folder,
                                 "Host folder for drive A: (the window's default: the bundled library); or a song "
                                 "file (.MDX, .KDD) in it, chosen on the list and played as RETURN plays it")
                     ->type_name("");
  app.footer(
      "Arguments after -- are the program's own command line (the selector's L, N and P).\n"
      "Exit status: the program's exit code when it ended; " + std::to_string(STATUS_STILL_RUNNING) +
      " when it was still running at the end; " + std::to_string(STATUS_UNUSABLE) +
      " for an option, key script or file that cannot be used; with --export, 0 once OUT is written.");
  // An option that fills a vector would go on taking the arguments after it;
  // allow_extra_args(false) limits each --drive to one value, so a DIR that follows is still read
  // as DIR. The option can be repeated for more drives.
  app.add_option("--drive", drives, "Map drive X: to host folder DIR (X= alone: a drive with no disk)")
      ->type_name("X=DIR")
      ->allow_extra_args(false);
  app.add_option("--start", config.start, "Current drive and directory at start")->type_name("X:\\PATH");
  app.add_option("--env", env, "DOS environment variable")->type_name("NAME=VALUE")->allow_extra_args(false);
  app.add_option("--attrib", attribs, "DOS attributes (letters of R H S A) of a file or folder")
      ->type_name("X:\\PATH=LETTERS")
      ->allow_extra_args(false);
  number("--mem-kib", config.mem_kib, 0, machine::MEM_KIB_MAX, "KIB", "Conventional memory free for the program's blocks");
  auto* keys = app.add_option("--keys", options.keys, "The key script")->type_name("TOKENS");
  auto* keys_file = app.add_option("--keys-file", options.keys_file, "Read the key script from file F")
      ->type_name("F")
      ->check(FILE_NAME)
      ->excludes(keys);
  auto* key_gap = number("--key-gap-ms", options.key_gap_ms, 0, SCRIPT_MS_MAX, "MS", "Virtual time between two tokens");
  auto* tail = number("--tail-ms", options.tail_ms, 0, SCRIPT_MS_MAX, "MS", "Virtual time to run after the last token");
  app.add_option("--screenshot", options.screenshot_path, "640x400 PNG of the screen at the end")
      ->type_name("F.png")
      ->check(FILE_NAME);
  app.add_option("--vram", options.vram_path, "Colour number of each dot, 256,000 bytes, at the end")
      ->type_name("F")
      ->check(FILE_NAME);
  app.add_option("--dump", options.dump_path, "The machine's state as JSON at the end")
      ->type_name("F.json")
      ->check(FILE_NAME);
  auto* wav = app.add_option("--wav", options.wav_path, "The sound of the whole run, 16-bit stereo at 48 kHz")
                  ->type_name("F.wav")
                  ->check(FILE_NAME);
  std::string export_path;
  auto* export_option =
      app.add_option("--export", export_path,
                     "Render the song alone, headless and as fast as the machine runs, into the file -o names")
          ->type_name("SONG")
          ->check(FILE_NAME);
  auto* output = app.add_option("-o,--output", options.output_path,
                                "The file --export writes, 16-bit stereo at 48 kHz: WAV (.wav) or FLAC (.flac)")
                     ->type_name("OUT")
                     ->check(FILE_NAME)
                     ->needs(export_option);
  // The other half of the pair: -o already needs --export, and now --export needs -o, so neither
  // is accepted alone. It is set here because `output` has to exist first.
  export_option->needs(output);
  number("--loops", options.loops, 1, EXPORT_LOOPS_MAX, "N",
         "Passes of the song --export renders before the fade, 2 unless given")
      ->needs(export_option);
  number("--fade", options.fade_s, 0, EXPORT_FADE_S_MAX, "SECONDS",
         "About how long --export's fade lasts, 8 unless given; 0: none (a song that ends by itself ends there)")
      ->needs(export_option);
  auto* mxdrv_option = app.add_option("--mxdrv", mxdrv, "MXDRV version to load, or none")->type_name("VERSION|none");
  number("--mxdrv-buffer", config.mxdrv_buffer_bytes, 1, machine::MXDRV_BUFFER_BYTES_MAX, "BYTES",
         "MXDRV's song buffer, as far as memory allows");
  app.add_option("--mxdrv-preload", config.mxdrv_preload, "A song playing since power-on, as large as the buffer")
      ->type_name("FILE")
      ->check(FILE_NAME);
  auto* zindo_option = app.add_option("--zindo", zindo, "ZINDO version to load, or none")->type_name("VERSION|none");
  number("--zindo-capacity", config.zindo_capacity_bytes, 0, machine::ZINDO_CAPACITY_BYTES_MAX, "BYTES",
         "ZINDO's sample memory");
  app.add_option("--zindo-held", config.zindo_held, "The bank ZINDO holds from an earlier run")->type_name("NAME");
  // The options that shape the window exclude --headless, so giving both is an error rather than a
  // setting without effect.
  auto* scale = number("--scale", options.scale, 1, SCALE_MAX, "N",
                       "The window's size in times 640 dots wide (default: the largest that fits the screen)")
                    ->excludes(headless);
  auto* aspect =
      app.add_option("--aspect", options.aspect, "The dots' shape: 1:1 square, or 4:3 as the PC-98 monitor shows them")
          ->type_name("1:1|4:3")
          ->transform(CLI::CheckedTransformer(std::map<std::string, Aspect>{{"1:1", Aspect::SQUARE}, {"4:3", Aspect::MONITOR}}))
          ->excludes(headless);
  auto* fullscreen =
      app.add_flag("--fullscreen", options.fullscreen, "The window on the whole screen")->excludes(headless);
  auto* mute = app.add_flag("--mute", options.mute, "No sound from the window")->excludes(headless);
  auto* verbose =
      app.add_flag("--verbose", options.verbose, "Print on stderr how long the start took, up to the first picture")
          ->excludes(headless);
  // An export has its own song and length and opens no window, so these are refused with it.
  // --headless is not in the list and may be given, as an export sets it anyway.
  for (CLI::Option* other : {folder, keys, keys_file, key_gap, tail, wav, scale, aspect, fullscreen, mute, verbose}) {
    export_option->excludes(other);
  }

  try {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(own.rbegin(), own.rend());
    app.parse(reversed);
    for (Number& entry : numbers) {
      // Runs after the parse, when the texts are filled in. count() tells an option that was given
      // from one left out, whose empty text would otherwise be refused as no number.
      if (entry.given->count()) *entry.target = parse_number(entry.option, entry.text, entry.least, entry.most);
    }
    // Has to come before the drives are built, since both branches can change options.folder,
    // which becomes drive A:.
    if (export_option->count()) {
      take_export(options, export_path);
    } else {
      take_folder_or_song(options);
    }
    if (options.song && !config.start.empty()) {
      throw BadValue("--start: not with a song file: the selector starts in the song's folder, A:\\");
    }
    config.drives = parse_drives(drives);
    // The explicit drives go in first, so emplace fails exactly when --drive has already given A:.
    // Without a folder, drive A: is left to --drive.
    if (!options.folder.empty() && !config.drives.emplace('A', options.folder).second) {
      throw BadValue("DIR and --drive A= both give drive A:");
    }
    config.env = parse_env(env);
    config.attribs = parse_attribs(attribs);
    // Left out, the option keeps the default version; given as none, it clears it. The default of
    // a fresh MachineConfig serves as the example in the error message, so that default must hold
    // a version.
    if (mxdrv_option->count()) config.mxdrv_version = parse_version("--mxdrv", mxdrv, *machine::MachineConfig{}.mxdrv_version);
    if (zindo_option->count()) config.zindo_version = parse_version("--zindo", zindo, *machine::MachineConfig{}.zindo_version);
  } catch (const CLI::CallForHelp&) {
    // The handlers for help and version must stand before the one for ParseError, their base
    // class, which would otherwise catch them and turn them into failures. Status 0 makes main
    // print the text on stdout.
    return EarlyExit{0, app.help()};
  } catch (const CLI::CallForVersion& version) {
    return EarlyExit{0, version.what()};
  } catch (const CLI::ParseError& error) {
    return EarlyExit{STATUS_UNUSABLE, std::string("hervo: ") + error.what()};
  } catch (const BadValue& error) {
    // A bad value ends like a syntax error, with the same status and prefix, so the user sees no
    // difference between the two checks.
    return EarlyExit{STATUS_UNUSABLE, std::string("hervo: ") + error.what()};
  }
  return options;
}

}  // namespace host
