#pragma once
// The device's key-value store: integer values, and beside them short texts (an address last
// joined, say), each under keys of their own; one database file, written in transactions.
//
// The values are read from the file once, at opening, and kept in memory, where reads find
// them. Writes collect there; flush() commits them in one transaction, which is what "written to
// the device" means: the commit goes through a rollback journal with full syncs, so the file
// itself holds the last commit and a process killed at any point leaves either it or the one
// before.
// The file is created (with its folder) by the first write, so reading a fresh store leaves
// nothing behind.
//
// Opening is careful with what is there: only a regular file is opened (a pipe or a device
// would hold the game in its open for ever); a file held by another program is read once it is
// free, the run going on from the defaults meanwhile; a file that cannot be written (read-only,
// or its folder) is loaded and kept in memory for the run; only a file that is not a store of
// ours (not a database, damaged, or holding none of the store's tables) is moved aside as
// "<name>.corrupt-<n>", and the store starts empty. A damaged journal or write-ahead log is kept
// aside and reported, as is a save cut short by a killed run. Each of these is one log line.
//
// Saving never holds a frame up: a commit that finds the file held by another program keeps its
// values (they read back at once) and writes them when the file is free, tried again on later
// frames (retry) and once more at the end of the run, with one line while it waits.
//
// The file has two tables, "entries" (the integers) and "texts"; a store written before there
// were texts gets its texts table on opening, every value kept, and builds that know only the
// integers still open a store with texts. A text read back is whatever the file holds: callers
// treat it as outside input. Values the file holds in another form (an integer stored as text,
// one beyond 32 bits, a text longer than kMaxTextBytes, or stored as anything but text) are left
// out with one line.

#include <map>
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

    // False while the file was held by another program at opening and has not been read yet;
    // its values come in (under the writes made meanwhile) at a later retry.
    bool loaded() const { return state_ != State::waiting_to_load; }
    // Flushed values not yet in the file, because another program holds it.
    bool writes_waiting() const { return !unwritten_.empty(); }
    // Tries again to read a held file or write the values waiting for it, without holding the
    // frame up; does nothing when nothing waits. Called at the start of every frame.
    void retry();

    // ---- the device store: "preferences.db" in the data directory, opened on first use ----
    static constexpr const char* kDeviceFileName = "preferences.db";
    static KeyValueStore& device();
    // Closes the device store (dropping unflushed writes); the next device() opens it in `dir`.
    static void set_device_directory(const std::string& dir);
    static const std::string& device_directory();
    // retry() on the device store, when it is open.
    static void retry_device();
    // The end of a run: the device store's waiting values get a last, longer try.
    static void finish_device();

private:
    struct Db;
    // Writes to make in the file: everything removed first when `clear`, then these values.
    struct Changes {
        bool clear = false;
        std::map<std::string, int> integers;
        std::map<std::string, std::string> texts;
        bool empty() const { return !clear && integers.empty() && texts.empty(); }
        void add(Changes later);
    };
    enum class State {
        fresh,            // no file yet: the first write makes it
        file,             // the file is open and read
        waiting_to_load,  // the file was held by another program at opening
        memory,           // the file cannot be used: values live in memory for the run
    };
    // Reads the file into the values; false when it could not (the state says how it stands).
    // `wait_ms`: how long another program's hold is waited for.
    bool open_existing(int wait_ms);
    bool check_journals();
    bool create();
    void move_aside(const std::string& why);
    // Logs `why` and holds the values in memory for the rest of the run; the file is not touched.
    void keep_in_memory(const std::string& why);
    // Writes `unwritten_` to the file; false while it cannot (the values wait).
    bool write_unwritten(int wait_ms);
    // The end of the run: one longer try for the values that wait, which are then given up.
    void last_try();
    void apply(const Changes& c);

    std::string path_;
    std::unique_ptr<Db> db_;
    State state_ = State::fresh;
    std::map<std::string, int> integers_;  // the run's values, unflushed writes included
    std::map<std::string, std::string> texts_;
    Changes staged_;     // writes since the last flush
    Changes unwritten_;  // flushed writes the file does not hold yet
    bool waiting_said_ = false;  // the line about a held file is written once a wait
    double next_try_ = 0;        // steady-clock seconds before which retry() does nothing
};

}  // namespace cs
