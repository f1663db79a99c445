/*
 * Builds an MDX image from song text in two stages. parse reads line by line and picks a handler
 * from the first character; an included source runs through the same builder, so title, voices,
 * tracks and voice uses gather in one place whichever file they stand in. finish comes last: it
 * checks what needs the whole song, such as voices defined after their use, then closes the track
 * writers and hands the parts to mdx_bytes. A fault in the text leaves by an MmlError, so no
 * partial song is returned.
 */
#include "mml/compiler.h"

#include <algorithm>
#include <map>
#include <memory>

#include "mml/mdx_layout.h"
#include "mml/reader.h"
#include "mml/sjis.h"
#include "mml/track_parser.h"
#include "mml/voice.h"

namespace mml {
namespace {

// The order matters: a letter's index here is its index in tracks_ and its place in the file's
// offset table. The first nine, A-H and P, make up the short form.
constexpr std::string_view TRACK_NAMES = "ABCDEFGHPQRSTUVW";
constexpr size_t TRACKS_WITHOUT_PCM8 = 9;
constexpr int MAX_INCLUDE_DEPTH = 8;
constexpr size_t MAX_PDX_NAME = 12;  // 8.3

bool is_track_name(char c) { return c != '\0' && TRACK_NAMES.find(c) != std::string_view::npos; }

class SongBuilder {
 public:
  // Keeps a reference to the loader, which must outlive the builder. One parser is made for each
  // letter, in table order.
  explicit SongBuilder(const IncludeLoader& include) : include_(include) {
    for (char name : TRACK_NAMES) tracks_.emplace_back(name);
  }

  // Each handler consumes its own line and leaves the reader at or before the line end. Depth is 0
  // for the main source and grows by one for each nested include.
  void parse(Reader& in, int depth) {
    for (;;) {
      in.skip_blank_lines();
      if (in.at_end()) return;
      char c = in.peek();
      if (c == '#') {
        directive(in, depth);
      } else if (c == '@') {
        voice(in);
      } else if (is_track_name(c)) {
        track_line(in);
      } else {
        in.fail("expected a track line (A-H, P-W), a voice @n = {...} or a # directive");
      }
      in.skip_blanks();
      if (!in.at_end() && !in.take('\n')) in.fail("unexpected text at the end of the line");
    }
  }

  // Runs once, after all text is parsed. The end position is used for the size fault, which
  // belongs to no single line.
  CompiledSong finish(const Position& end) {
    for (const VoiceUse& use : voice_uses_) {
      if (!voices_.contains(use.number)) {
        Reader::fail_at(use.at, "voice @" + std::to_string(use.number) + " is not defined");
      }
    }
    // Naming any of Q-W is enough to select 16 tracks; P alone is not, as it is also the ninth
    // track of the short form. An explicit #tracks 9 contradicts such a use and is reported at the
    // first of those letters.
    bool pcm8 = track_count_ == 16 || first_pcm8_use_.has_value();
    if (track_count_ == 9 && first_pcm8_use_) {
      Reader::fail_at(*first_pcm8_use_, "tracks Q-W need #tracks 16");
    }
    size_t count = pcm8 ? TRACK_NAMES.size() : TRACKS_WITHOUT_PCM8;

    MdxParts parts;
    parts.title = title_;
    parts.pdx_name = pdx_name_;
    CompiledSong song;
    for (size_t t = 0; t < count; ++t) {
      std::vector<uint8_t> bytes = tracks_[t].writer().finish();
      // A 16-track song switches the driver to its eight PCM voices first.
      if (pcm8 && t == 0) bytes.insert(bytes.begin(), 0xE8);
      parts.tracks.push_back(std::move(bytes));
      song.tracks.push_back({tracks_[t].name(), tracks_[t].writer().length()});
    }
    // Voices go out once each in ascending order, and unused ones are dropped: uses of 5, 2, 5
    // write voices 2 and 5. The lookup cannot miss, because the loop at the top has checked each
    // use.
    std::vector<int> used;
    for (const VoiceUse& use : voice_uses_) used.push_back(use.number);
    std::ranges::sort(used);
    used.erase(std::unique(used.begin(), used.end()), used.end());
    for (int number : used) parts.voices.push_back(voices_.at(number));

    auto mdx = mdx_bytes(parts);
    if (!mdx) Reader::fail_at(end, "the song is larger than an MDX can address (64 KiB of tracks)");
    song.mdx = std::move(*mdx);
    return song;
  }

 private:
  void directive(Reader& in, int depth) {
    Position at = in.position();
    in.next();
    if (in.take("title")) {
      in.skip_blanks();
      title(in);
    } else if (in.take("pcmfile")) {
      in.skip_blanks();
      pcm_file(in);
    } else if (in.take("tracks")) {
      in.skip_blanks();
      Position count_at = in.position();
      // The reader refuses more than nine digits, so the value fits an int. A later #tracks
      // replaces an earlier one.
      int count = int(in.number("the track count"));
      if (count != 9 && count != 16) Reader::fail_at(count_at, "#tracks is 9 or 16");
      track_count_ = count;
    } else if (in.take("include")) {
      in.skip_blanks();
      include(in, at, depth);
    } else {
      Reader::fail_at(at, "unknown directive (expected #title, #pcmfile, #tracks or #include)");
    }
  }

  void title(Reader& in) {
    Position at = in.position();
    // A flag is kept rather than testing for an empty title, so that an empty one also counts as
    // given.
    if (title_given_) Reader::fail_at(at, "the title is given twice");
    title_given_ = true;
    std::string text = in.quoted("#title");
    for (size_t i = 0; i < text.size(); ++i) {
      // The cast keeps UTF-8 bytes from 80h up from comparing as negative. Control codes are
      // refused because CR, LF and 1Ah end the title in the file.
      if (uint8_t(text[i]) < 0x20 || text[i] == 0x7F) {
        Reader::fail_at(column_in(at, text, i), "the title cannot hold control characters");
      }
    }
    SjisResult sjis = utf8_to_sjis(text);
    if (sjis.bad_at) Reader::fail_at(column_in(at, text, *sjis.bad_at), "this character has no Shift-JIS form");
    title_ = sjis.bytes;
  }

  void pcm_file(Reader& in) {
    Position at = in.position();
    std::string name = in.quoted("#pcmfile");
    if (name.empty() || name.size() > MAX_PDX_NAME) Reader::fail_at(at, "the PDX name must be a DOS file name (8.3)");
    for (char c : name) {
      if (c <= ' ' || c >= 0x7F) Reader::fail_at(at, "the PDX name must be a DOS file name (8.3)");
    }
    pdx_name_ = name;
  }

  void include(Reader& in, const Position& at, int depth) {
    std::string name = in.quoted("#include");
    if (depth >= MAX_INCLUDE_DEPTH) Reader::fail_at(at, "#include nests too deep (a file includes itself?)");
    std::string path = name;
    size_t slash = at.file.rfind('/');
    // The path is relative to the including file: "v.mml" named in "songs/a.mml" becomes
    // "songs/v.mml". A leading slash leaves the name as it is.
    if (!name.starts_with('/') && slash != std::string::npos) path = at.file.substr(0, slash + 1) + name;
    std::optional<std::string> text = include_ ? include_(path) : std::nullopt;
    if (!text) Reader::fail_at(at, "cannot read the included file " + path);
    // The nested reader only views this text. Holding each string by pointer keeps its address
    // fixed when deeper includes make the vector grow.
    included_.push_back(std::make_unique<std::string>(std::move(*text)));
    Reader nested(*included_.back(), path);
    parse(nested, depth + 1);
  }

  void voice(Reader& in) {
    Position at = in.position();
    in.next();
    int number = in.number_in("the voice number", 0, 255);
    Voice voice = parse_voice(in, number);
    // emplace leaves an existing voice alone, so a second definition is caught even when the two
    // stand in different files.
    if (!voices_.emplace(number, voice).second) {
      Reader::fail_at(at, "voice @" + std::to_string(number) + " is defined twice");
    }
  }

  // Collects the letters first, then parses the rest of the line once for each. A letter named
  // twice receives the text twice. The pointers stay valid because tracks_ does not change size
  // after construction.
  void track_line(Reader& in) {
    std::vector<TrackParser*> targets;
    while (is_track_name(in.peek())) {
      Position at = in.position();
      char name = in.next();
      size_t index = TRACK_NAMES.find(name);
      if (index >= TRACKS_WITHOUT_PCM8 && !first_pcm8_use_) first_pcm8_use_ = at;
      targets.push_back(&tracks_[index]);
    }
    if (in.peek() != ' ' && in.peek() != '\t' && in.peek() != '\n' && !in.at_end()) {
      in.fail("a track name is followed by a space, then its MML");
    }
    // Every named track reads the same text; the reader ends behind it once.
    Reader start = in;
    // Octave, default length and the like belong to each track, so the same text can give
    // different bytes for different tracks.
    for (TrackParser* track : targets) {
      in = start;
      track->parse_line(in, voice_uses_);
    }
  }

  // The position of byte `index` of a quoted text that starts (with its quote) at `at`.
  static Position column_in(Position at, const std::string& text, size_t index) {
    // Steps over the opening quote, then counts only bytes that start a character. With the quote
    // at column 8 and the text "aéx", byte 3 is x: 8 + 1 + 2 = column 11.
    ++at.column;
    for (size_t i = 0; i < index && i < text.size(); ++i) {
      if ((uint8_t(text[i]) & 0xC0) != 0x80) ++at.column;
    }
    return at;
  }

  const IncludeLoader& include_;
  std::vector<TrackParser> tracks_;
  std::map<int, Voice> voices_;
  std::vector<VoiceUse> voice_uses_;
  std::vector<std::unique_ptr<std::string>> included_;
  std::string title_;
  bool title_given_ = false;
  std::string pdx_name_;
  int track_count_ = 0;  // 0: as the tracks used need
  // Position of the first Q-W letter met; being set also means that 16 tracks are needed.
  std::optional<Position> first_pcm8_use_;
};

}  // namespace

CompiledSong compile(std::string_view text, const std::string& file_name, const IncludeLoader& include) {
  SongBuilder builder(include);
  Reader in(text, file_name);
  builder.parse(in, 0);
  return builder.finish(in.position());
}

}  // namespace mml
