#pragma once
// The engine log and error log: single lines, kept in memory so tests and dumps can read them,
// and echoed to standard error when a sink asks for it.

#include <fmt/core.h>

#include <map>
#include <cstdint>
#include <string>
#include <vector>

namespace cs {

enum class LogLevel { info, error };

struct LogLine {
    LogLevel level;
    std::string text;
    uint64_t number = 0;  // 1 for the program's first line, counting on across trimming and clear()
};

class Log {
public:
    static void info(const std::string& text);
    static void error(const std::string& text);

    template <class... Args>
    static void infof(fmt::format_string<Args...> f, Args&&... args) {
        info(fmt::format(f, std::forward<Args>(args)...));
    }
    template <class... Args>
    static void errorf(fmt::format_string<Args...> f, Args&&... args) {
        error(fmt::format(f, std::forward<Args>(args)...));
    }

    // A fault that may repeat every frame: the first time of each `kind` writes `text` as an
    // error line; later times are only counted.
    static void error_repeating(const std::string& kind, const std::string& text);
    // How often each kind of repeating fault happened since the last clear().
    static const std::map<std::string, long long>& repeats();

    // The lines kept in memory (written since the last clear(), at most kMaxLines), oldest first.
    static const std::vector<LogLine>& lines();
    // How many lines the program has written, and the number of the last line dropped from
    // memory to keep it bounded (0 when none was). A reader that remembers written() can tell
    // which lines it has not seen and how many of those are gone.
    static uint64_t written();
    static uint64_t trimmed_through();
    // Error lines written since the program started, trimmed ones included.
    static uint64_t errors_written();
    static void clear();
    // True when some line contains `needle`.
    static bool contains(const std::string& needle);
    static int count(const std::string& needle);

    // Echo to standard error: errors always when enabled, info lines only when verbose.
    static void set_echo(bool errors, bool info);

    // Lines kept in memory at most; the oldest kTrimLines go first when it is reached.
    static constexpr size_t kMaxLines = 20000;
    static constexpr size_t kTrimLines = 1000;
};

}  // namespace cs
