#pragma once
// DOS file names: the 11-byte blank-padded form that directory entries keep and that
// searches compare ("SONG    MDX"), the "NAME.EXT" form programs see, and which host
// names DOS can see at all.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace machine::dos {

using FcbName = std::array<char, 11>;

// A name as a program writes it ("song.mdx", "*.MDX", "LONGNAME.TEXT") in FCB form,
// upper-cased and cut to 8.3 as DOS cuts it; '*' fills the rest of its field with '?'.
// None when it is empty, has more than one dot, or holds a character no DOS name may
// hold (or a wildcard where `wildcards` is false). "." and ".." are names too.
std::optional<FcbName> to_fcb(std::string_view name, bool wildcards);
std::string from_fcb(const FcbName& name);  // "NAME.EXT", "NAME", "."
// Field by field as DOS compares: '?' in the pattern stands for any byte, blanks too.
bool matches(const FcbName& pattern, const FcbName& name);

// The DOS name of a host file: its name in Shift-JIS, upper-cased, when it already fits
// 8.3 with characters DOS allows, else none (the file is invisible to DOS).
std::optional<std::string> dos_name_of(std::string_view host_name);

// A text of the machine's configuration (a start path, an attribute path, an
// environment string), written in UTF-8, as DOS holds it: Shift-JIS. Throws ConfigError
// naming `what` for a character that has no Shift-JIS code.
std::string config_text(const std::string& utf8, const std::string& what);

}  // namespace machine::dos
