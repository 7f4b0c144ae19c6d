/*
 * Appends debug lines in order, echoing them to stderr on request, and scans them linearly for a
 * substring.
 */
#include "platform/log.h"

#include <iostream>

namespace trap {

void DebugLog::line(std::string text) {
    if (echo) std::cerr << text << '\n';
    lines_.push_back(std::move(text));
}

bool DebugLog::contains(const std::string& text) const {
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace trap
