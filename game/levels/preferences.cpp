#include "game/levels/preferences.h"

#include <algorithm>

#include "engine/core/type_registry.h"
#include "engine/platform/key_value_store.h"

namespace cs {

Preferences* Preferences::_instance = nullptr;

namespace {
constexpr const char* kLevel = "level";
constexpr const char* kLevelUnlock = "levelunlock";
constexpr const char* kTutorial = "tutorial";
}  // namespace

constexpr unsigned kSetLevel = 1, kSetLevelUnlock = 2, kSetTutorial = 4;

Preferences& Preferences::Instance() {
    if (!_instance) {
        _instance = new Preferences();
        _instance->_levelunlock = 1;
        _instance->Load();
    }
    _instance->catch_up();
    return *_instance;
}

void Preferences::catch_up() {
    if (!waiting_ || !store().loaded()) return;
    waiting_ = false;
    const unsigned set = set_;
    const int level = _level, levelunlock = _levelunlock, tutorial = _tutorial;
    Load();
    if (set & kSetLevel) _level = level;
    if (set & kSetLevelUnlock) _levelunlock = std::max(_levelunlock, levelunlock);
    if (set & kSetTutorial) _tutorial = std::max(_tutorial, tutorial);
    if (unsaved_) Save();
}

// References obtained from Instance() dangle after this. The next Instance() call makes a new
// object and loads it from the store.
void Preferences::drop_instance() {
    delete _instance;
    _instance = nullptr;
}

KeyValueStore& Preferences::store() const { return KeyValueStore::device(); }

void Preferences::Level(int value) {
    _level = value;
    set_ |= kSetLevel;
    Save();
}

void Preferences::LevelUnlock(int value) {
    _levelunlock = value;
    set_ |= kSetLevelUnlock;
    Save();
}

void Preferences::Tutorial(int value) {
    _tutorial = value;
    set_ |= kSetTutorial;
    Save();
}

void Preferences::Load() {
    KeyValueStore& s = store();
    _level = s.get_int(kLevel, 0);
    _levelunlock = s.get_int(kLevelUnlock, 1);
    _tutorial = s.get_int(kTutorial, 0);
    waiting_ = !s.loaded();
}

void Preferences::Save() {
    KeyValueStore& s = store();
    catch_up();
    if (waiting_) {
        // The defaults this run plays from must not go over the file's progress: held until it is
        // read. A writer that set a field directly has set it too.
        if (_level != 0) set_ |= kSetLevel;
        if (_levelunlock != 1) set_ |= kSetLevelUnlock;
        if (_tutorial != 0) set_ |= kSetTutorial;
        unsaved_ = true;
        return;
    }
    unsaved_ = false;
    s.set_int(kLevel, _level);
    s.set_int(kLevelUnlock, _levelunlock);
    s.set_int(kTutorial, _tutorial);
    s.flush();
}

void Preferences::Reset() {
    KeyValueStore& s = store();
    s.clear();
    s.flush();
    set_ = 0;
    unsaved_ = false;
    Load();
}

// The dump shows the three values (null before the shared object's first use, so a dump never
// touches the store); a scenario "set" writes through the property, so it is saved at once.
namespace {
void add_property(const char* name, int (Preferences::*get)() const, void (Preferences::*set)(int)) {
    TypeRegistry::global().add_static_property(
        name,
        [get]() -> Data {
            Preferences* p = Preferences::_instance;
            if (p) p->catch_up();
            return p ? Data((p->*get)()) : Data(nullptr);
        },
        [set](const Data& j) {
            int v = 0;
            LoadContext ctx;
            FieldTraits<int>::read(j, v, ctx);
            (Preferences::Instance().*set)(v);
        },
        // The shared object goes; the next use reads the store again.
        [] { Preferences::drop_instance(); });
}
}  // namespace

void register_preferences_types() { Preferences::register_statics(); }

void Preferences::register_statics() {
    // The same name is passed twice on purpose: the parameter types of add_property pick the const
    // getter first and the int setter second.
    add_property("Preferences.Level", &Preferences::Level, &Preferences::Level);
    add_property("Preferences.LevelUnlock", &Preferences::LevelUnlock, &Preferences::LevelUnlock);
    add_property("Preferences.Tutorial", &Preferences::Tutorial, &Preferences::Tutorial);
}

}  // namespace cs
