// The PCF font reader against arbitrary bytes. Whatever it takes as a font must answer
// every lookup without reading outside its tables: the properties, and for every
// encoding the metrics and the 16 x 16 cell, which a glyph has either both or neither.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "machine/pc98/pcf_font.h"

namespace {

// What the machine asks of its fonts, and what every font carries.
constexpr const char* PROPERTY_NAMES[] = {"FONT_ASCENT", "FONT_DESCENT", "CHARSET_REGISTRY", "CHARSET_ENCODING",
                                          "PIXEL_SIZE", ""};

void check_lookups(const machine::pc98::PcfFont& font) {
  for (const char* name : PROPERTY_NAMES) {
    (void)font.integer_property(name);
    (void)font.string_property(name);
  }
  for (uint32_t encoding = 0; encoding <= 0xFFFF; ++encoding) {
    std::optional<machine::pc98::PcfMetrics> metrics = font.metrics(uint16_t(encoding));
    std::optional<machine::pc98::GlyphCell> cell = font.cell16(uint16_t(encoding));
    if (metrics.has_value() != cell.has_value()) std::abort();
    if (metrics && (metrics->dots_wide() < 0 || metrics->rows() < 0)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::optional<machine::pc98::PcfFont> font = machine::pc98::parse_pcf(std::span(data, size));
  if (font) check_lookups(*font);
  return 0;
}
