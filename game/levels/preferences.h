#pragma once
// Saved progress: the chosen level, how many levels are unlocked, and whether the tutorial has
// been started. One shared object for the whole run, outside every scene; each change is
// written to the device's key-value store at once.

namespace cs {

class KeyValueStore;

class Preferences {
public:
    // The shared object, made and loaded on first use.
    static Preferences& Instance();

    // 0-based index of the chosen level.
    int Level() const { return _level; }
    void Level(int value);
    // Number of unlocked levels counted from the first.
    int LevelUnlock() const { return _levelunlock; }
    void LevelUnlock(int value);
    // 1 once the tutorial has been started.
    int Tutorial() const { return _tutorial; }
    void Tutorial(int value);

    // Reads the three keys (defaults 0, 1, 0 for missing ones).
    void Load();
    // Writes the three keys and commits them to the device.
    void Save();
    // Empties the whole store, commits, and loads the defaults.
    void Reset();

    // Fields, written directly only by a writer that calls Save right after.
    int _level = 0;
    int _levelunlock = 0;
    int _tutorial = 0;

    static Preferences* _instance;

    // While the store's file was held by another program at start-up, progress is played from
    // the defaults and kept here; once the file is read, the two meet: what this run set stands
    // (a level unlocked or the tutorial started in either stays so), the rest comes from the file,
    // and the result is saved. Called by every look-up of the shared object.
    void catch_up();

    // Drops the shared object (tests; the store itself stays as saved).
    static void drop_instance();
    // The dump's and the scenarios' view: "Preferences.Level", ".LevelUnlock", ".Tutorial".
    static void register_statics();

private:
    Preferences() = default;
    KeyValueStore& store() const;
    bool waiting_ = false;  // the store has not read its file yet
    // The fields this run has set (bits: level, levelunlock, tutorial), and a save held back.
    unsigned set_ = 0;
    bool unsaved_ = false;
};

// Registers the class-level members of saved progress for dumps.
void register_preferences_types();

}  // namespace cs
