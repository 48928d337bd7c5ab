// The pictures a comparison leaves behind: one labelled heat map per case and the contact
// sheet (reference frame, compared frame and heat map of every case, at half size).
#pragma once

#include <string>
#include <vector>

#include "image.h"
#include "report.h"

namespace lumaveil::compare {

// The frames and heat map of one case, full size.
struct CasePictures {
  const Image* a = nullptr;
  const Image* b = nullptr;
  Image heat;
};

// A heat map with a title band naming the case and its figures, and the colour scale below.
Image LabelledHeatMap(const CaseResult& c, const Image& heat);

// All cases, one row each; `title` heads the sheet; figures of cases outside `limits` show red.
Image ContactSheet(const std::string& title, const std::vector<CaseResult>& cases,
                   const std::vector<CasePictures>& pictures, const Limits& limits);

}  // namespace lumaveil::compare
