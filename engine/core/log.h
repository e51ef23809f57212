#pragma once
// The engine log and error log: single lines, kept in memory so tests and dumps can read them,
// and echoed to standard error when a sink asks for it.

#include <fmt/format.h>

#include <map>
#include <string>
#include <vector>

namespace cs {

enum class LogLevel { info, error };

struct LogLine {
    LogLevel level;
    std::string text;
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

    // Lines written since the program started, all of them (the memory keeps only the latest).
    static long long written();

    // Every line written since the last clear(), oldest first.
    static const std::vector<LogLine>& lines();
    static void clear();
    // True when some line contains `needle`.
    static bool contains(const std::string& needle);
    static int count(const std::string& needle);

    // Echo to standard error: errors always when enabled, info lines only when verbose.
    static void set_echo(bool errors, bool info);

    // Lines kept in memory at most; the oldest go first.
    static constexpr size_t kMaxLines = 20000;
};

}  // namespace cs
