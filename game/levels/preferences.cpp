#include "game/levels/preferences.h"

#include "engine/core/type_registry.h"
#include "engine/platform/key_value_store.h"

namespace cs {

Preferences* Preferences::_instance = nullptr;

namespace {
constexpr const char* kLevel = "level";
constexpr const char* kLevelUnlock = "levelunlock";
constexpr const char* kTutorial = "tutorial";
}  // namespace

Preferences& Preferences::Instance() {
    if (!_instance) {
        _instance = new Preferences();
        _instance->_levelunlock = 1;
        _instance->Load();
    }
    return *_instance;
}

void Preferences::drop_instance() {
    delete _instance;
    _instance = nullptr;
}

KeyValueStore& Preferences::store() const { return KeyValueStore::device(); }

void Preferences::Level(int value) {
    _level = value;
    Save();
}

void Preferences::LevelUnlock(int value) {
    _levelunlock = value;
    Save();
}

void Preferences::Tutorial(int value) {
    _tutorial = value;
    Save();
}

void Preferences::Load() {
    KeyValueStore& s = store();
    _level = s.get_int(kLevel, 0);
    _levelunlock = s.get_int(kLevelUnlock, 1);
    _tutorial = s.get_int(kTutorial, 0);
}

void Preferences::Save() {
    KeyValueStore& s = store();
    s.set_int(kLevel, _level);
    s.set_int(kLevelUnlock, _levelunlock);
    s.set_int(kTutorial, _tutorial);
    s.flush();
}

void Preferences::Reset() {
    KeyValueStore& s = store();
    s.clear();
    s.flush();
    Load();
}

// The dump shows the shared object's fields, or null before its first use; a scenario "set"
// writes through the properties, so the store follows.
namespace {
struct PreferencesView {};
PreferencesView preferences_view;
}  // namespace

template <>
struct FieldTraits<PreferencesView> {
    static void read(const Data& j, PreferencesView&, LoadContext& ctx) {
        if (!j.is_object()) throw FieldError("expected an object with level, levelunlock and tutorial");
        Preferences& p = Preferences::Instance();
        auto take = [&](const char* key, int& field) {
            if (const Data* it = j.find(key)) FieldTraits<int>::read(*it, field, ctx);
        };
        take(kLevel, p._level);
        take(kLevelUnlock, p._levelunlock);
        take(kTutorial, p._tutorial);
        p.Save();
    }
    static Data write(const PreferencesView&) {
        const Preferences* p = Preferences::_instance;
        if (!p) return nullptr;
        return Data{{kLevel, p->_level}, {kLevelUnlock, p->_levelunlock}, {kTutorial, p->_tutorial}};
    }
    static void remap(PreferencesView&, const RemapTable&) {}
};

void register_preferences_types() { Preferences::register_statics(); }

void Preferences::register_statics() {
    TypeRegistry::global().add_static("Preferences.Instance", &preferences_view);
}

}  // namespace cs
