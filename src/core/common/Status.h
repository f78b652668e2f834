#pragma once

#include <string>
#include <utility>

namespace telvari {

// Outcome of an operation that can fail for a reason worth telling the user.
class Status {
public:
    Status() = default;
    static Status failure(std::string why) { return Status(std::move(why)); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    explicit Status(std::string why) : error_(std::move(why)), failed_(true) {}
    std::string error_;
    bool failed_ = false;
};

} // namespace telvari
