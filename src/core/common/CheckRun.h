#pragma once

#include "common/CheckMessage.h"

#include <optional>
#include <utility>
#include <vector>

namespace telvari {

// One problem a page check found: its message and where it lies. `grid` is the page's grid
// (-1 where the page has none), `row` the row as the page shows it (0: none) and `column`
// the grid's column or, on a page of single values, the value's key (-1: none).
struct Finding {
    CheckMessage message;
    int grid = -1;
    int row = 0;
    int column = -1;
    bool operator==(const Finding&) const = default;
};

// One walk of a page check. The check goes through its steps in their fixed order and
// reports each failure here. A run for the page's OK stops the walk at the first failure;
// a collecting run lets it go on to the end, so both are the same code.
class CheckRun {
public:
    enum Mode { FirstFailure, Collect };
    explicit CheckRun(Mode mode) : mode_(mode) {}

    // Records a failure; true when the walk goes on.
    bool fail(Finding f) {
        findings_.push_back(std::move(f));
        return mode_ == Collect;
    }
    // The walk has to end: a first failure was found.
    bool stopped() const { return mode_ == FirstFailure && !findings_.empty(); }

    const std::vector<Finding>& findings() const { return findings_; }
    std::vector<Finding> take() { return std::move(findings_); }
    std::optional<CheckMessage> first() const {
        if (findings_.empty()) return std::nullopt;
        return findings_.front().message;
    }

private:
    Mode mode_;
    std::vector<Finding> findings_;
};

} // namespace telvari
