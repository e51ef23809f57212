/*
 * Holds the log in one state shared by all Log methods. Info lines, error lines and the first
 * fault of each repeating kind all go through write(), which makes room, flattens the text,
 * numbers and stores it, then echoes it if asked. The queries read that same state.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace cs {

namespace {
struct LogState {
    std::vector<LogLine> lines;
    uint64_t written = 0;
    uint64_t trimmed_through = 0;
    uint64_t errors = 0;
    std::map<std::string, long long> repeats;
    bool echo_errors = false;
    bool echo_info = false;
};
LogState& state() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static LogState s;
    return s;
}

void write(LogLevel level, const std::string& text) {
    LogState& s = state();
    if (s.lines.size() >= Log::kMaxLines) {
        s.trimmed_through = s.lines[Log::kTrimLines - 1].number;
        s.lines.erase(s.lines.begin(), s.lines.begin() + Log::kTrimLines);
    }
    // One line each: embedded newlines would break readers that count lines.
    std::string line = text;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    s.lines.push_back({level, line, ++s.written});
    if (level == LogLevel::error) ++s.errors;
    if ((level == LogLevel::error && s.echo_errors) || (level == LogLevel::info && s.echo_info))
        std::fprintf(stderr, "%s%s\n", level == LogLevel::error ? "error: " : "", line.c_str());
}
}  // namespace

void Log::info(const std::string& text) { write(LogLevel::info, text); }
void Log::error(const std::string& text) { write(LogLevel::error, text); }
// This is the live vector, so a later write can invalidate iterators and references into it.
const std::vector<LogLine>& Log::lines() { return state().lines; }
uint64_t Log::written() { return state().written; }
uint64_t Log::trimmed_through() { return state().trimmed_through; }
uint64_t Log::errors_written() { return state().errors; }

// The counters stay, so numbering goes on, while each repeating kind writes its next fault again.
void Log::clear() {
    state().lines.clear();
    state().repeats.clear();
}

void Log::error_repeating(const std::string& kind, const std::string& text) {
    if (state().repeats[kind]++ == 0) write(LogLevel::error, text + " (repeats are counted, not logged)");
}

const std::map<std::string, long long>& Log::repeats() { return state().repeats; }

bool Log::contains(const std::string& needle) { return count(needle) > 0; }

int Log::count(const std::string& needle) {
    int n = 0;
    for (const auto& l : state().lines)
        if (l.text.find(needle) != std::string::npos) ++n;
    return n;
}

void Log::set_echo(bool errors, bool info) {
    state().echo_errors = errors;
    state().echo_info = info;
}

}  // namespace cs
