// The printed forms as a PDF file: each form one page, 8.5 inches wide and as high as its form
// length at 6 lines per inch, printed at 10 characters per inch in DejaVu Sans Mono.
#pragma once

#include <filesystem>
#include <span>

#include "platform/files/output_file.h"
#include "platform/preview/caption_layout.h"
#include "platform/preview/field_caption.h"
#include "platform/preview/lst_pages.h"

namespace t4::preview {

// What the failures of the PDF preview call the file they write.
inline constexpr std::string_view PreviewWhat = "the printer preview";

struct PreviewOptions {
  // Captions of the fields of the 24-line slip forms, drawn on every such form that has print
  // on it; none when empty.
  std::span<const FieldCaption> slipCaptions;
};

// Where the captions of the 24-line slip forms are drawn, in the order of `captions`: in
// 7-point DejaVu Sans, each beside its field and clear of all print (see layOutCaptions).
std::vector<PlacedCaption> slipCaptionLayout(std::span<const FieldCaption> captions);

// Writes the PDF to a temporary file beside `file` and renames it over `file` when complete.
// Characters that could not be interpreted show in red, with a red mark in the left margin, and
// are listed on a last page. Throws FileServiceFailure when the file cannot be written.
void writePdfPages(const PrintedForms& forms, const std::filesystem::path& file,
                   PreviewOptions options = {});
// The same into a replacing file made beforehand; commits it.
void writePdfPages(const PrintedForms& forms, files::OutputFile& out, PreviewOptions options = {});

}  // namespace t4::preview
