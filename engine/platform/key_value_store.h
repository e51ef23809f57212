#pragma once
// The device's key-value store: integer values, and beside them short texts (an address last
// joined, say), each under keys of their own; one database file, written in transactions.
//
// Writes collect in an open transaction; flush() commits it, which is what "written to the
// device" means: the commit goes through a rollback journal with full syncs, so the file itself
// holds the last commit and a process killed at any point leaves either it or the one before.
// The file is created (with its folder) by the first write, so reading a fresh store leaves
// nothing behind.
//
// Opening is careful with what is there: a file held by another program is waited for a short
// while; a file that cannot be written (read-only, or its folder) is loaded and kept in memory
// for the run; only a file that opens and fails its checks is moved aside as
// "<name>.corrupt-<n>", and the store starts empty. A damaged journal or write-ahead log is kept
// aside and reported, as is a save cut short by a killed run. Each of these is one log line.
//
// The file has two tables, "entries" (the integers) and "texts"; a store written before there
// were texts gets its texts table on opening, every value kept, and builds that know only the
// integers still open a store with texts. A text read back is whatever the file holds: callers
// treat it as outside input. Texts longer than kMaxTextBytes, or stored as anything but text,
// are not read back.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cs {

class KeyValueStore {
public:
    explicit KeyValueStore(std::string path);
    ~KeyValueStore();  // writes not yet flushed are dropped
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    const std::string& path() const { return path_; }

    bool has(const std::string& key) const;
    std::optional<int> get(const std::string& key) const;
    int get_int(const std::string& key, int fallback) const { return get(key).value_or(fallback); }
    void set_int(const std::string& key, int value);
    // Texts: a key of their own, apart from the integers' keys.
    static constexpr size_t kMaxTextBytes = 4096;
    std::optional<std::string> get_text(const std::string& key) const;
    // Longer texts than kMaxTextBytes are refused with one error line.
    void set_text(const std::string& key, const std::string& value);

    // Removes every key, integers and texts.
    void clear();
    // Commits the writes made since the last flush; false (with one error line) when it cannot.
    bool flush();
    // The keys of the integers.
    std::vector<std::string> keys() const;

    // ---- the device store: "preferences.db" in the data directory, opened on first use ----
    static constexpr const char* kDeviceFileName = "preferences.db";
    static KeyValueStore& device();
    // Closes the device store (dropping unflushed writes); the next device() opens it in `dir`.
    static void set_device_directory(const std::string& dir);
    static const std::string& device_directory();

private:
    struct Db;
    bool open_existing();
    void check_journals();
    bool create();
    void move_aside(const std::string& why);
    struct Values {
        std::vector<std::pair<std::string, int>> integers;
        std::vector<std::pair<std::string, std::string>> texts;
    };
    // Logs `why` and holds `values` in memory for the rest of the run; the file is not touched.
    void keep_in_memory(const std::string& why, const Values& values);
    bool begin_if_needed();

    std::string path_;
    std::unique_ptr<Db> db_;
};

}  // namespace cs
