#pragma once
// Coded issues found by TScheduleInput::Validate and the summary text shown to
// the user before a run. Problems of the input as a whole are data here, never
// exceptions.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

enum TValidationSeverity : std::uint8_t { vsError = 0, vsWarning };

struct TValidationIssue {
    TValidationSeverity Severity = vsError;
    std::string Code;
    std::string Description;

    static TValidationIssue Make(TValidationSeverity severity, std::string code,
                                 std::string description) {
        return TValidationIssue{severity, std::move(code), std::move(description)};
    }
};

struct TValidationResult {
    std::vector<TValidationIssue> Issues;  // in the order found

    // True when no issue is an error (warnings alone still pass).
    bool IsValid() const { return ErrorCount() == 0; }
    bool HasWarnings() const { return WarningCount() > 0; }
    std::int32_t ErrorCount() const;
    std::int32_t WarningCount() const;
    // The header line and one line per issue, each ended by CR LF.
    std::string Summary() const;
};

}  // namespace korvane
