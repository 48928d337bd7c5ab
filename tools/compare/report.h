// The difference table: Markdown for people, JSON for scripts, and the verdict against the
// limits. Numbers are in 1/255 units per channel.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "diff.h"
#include "plan.h"

namespace lumaveil::compare {

struct CaseResult {
  Pair pair;
  DiffStats stats;
  std::string heat_map;  // file name inside the output folder
};

struct Limits {
  std::optional<double> max_mean;
  std::optional<double> max_peak;
};

struct ReportInfo {
  std::string title;      // e.g. "fixed function vs programmable"
  std::string reference;  // where the reference frames come from
  std::string compared;   // where the compared frames come from
  Limits limits;
};

// Why a case fails the limits ("" when within them). Cases without cube pixels always fail:
// an empty picture would otherwise pass any limit.
std::string LimitViolation(const CaseResult& c, const Limits& limits);

std::string MarkdownReport(const ReportInfo& info, const std::vector<CaseResult>& cases);
std::string JsonReport(const ReportInfo& info, const std::vector<CaseResult>& cases);

// Escapes a string for a JSON string literal (without the quotes).
std::string JsonEscape(const std::string& s);

}  // namespace lumaveil::compare
