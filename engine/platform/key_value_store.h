#pragma once
// The device's key-value store of integer values: one database file, written in transactions.
//
// Writes collect in an open transaction; flush() commits it, which is what "written to the
// device" means: a process killed at any point leaves either the last committed values or the
// ones before. The file is created (with its folder) by the first write, so reading a fresh
// store leaves nothing behind. A file that is not a readable store is moved aside as
// "<name>.corrupt-<n>" with one error line, and the store starts empty.

#include <memory>
#include <optional>
#include <string>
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
    // Removes every key.
    void clear();
    // Commits the writes made since the last flush; false (with one error line) when it cannot.
    bool flush();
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
    bool create();
    void move_aside(const std::string& why);
    bool begin_if_needed();

    std::string path_;
    std::unique_ptr<Db> db_;
};

}  // namespace cs
