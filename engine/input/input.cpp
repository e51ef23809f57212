/*
 * Turns queued input events into the state the rest of a frame reads: pointer, buttons, keys, text
 * edits, wheel and touches. begin_frame() first drops what belonged to the last frame, then
 * applies the queue in order, so pressed and released flags last one frame while held state
 * carries over. Key events pass through key_name() to get one spelling, and finger events through
 * apply_finger(), which can also drive the pointer and primary button. snapshot() writes out the
 * resulting state.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/core/log.h"

namespace cs {

namespace {

// The full set of accepted key names, built on the first call and kept. Every entry is lower case,
// since key_name() lowers its input before looking here.
const std::set<std::string>& named_keys() {
    static const std::set<std::string> keys = [] {
        std::set<std::string> k = {"space", "return", "escape", "tab", "backspace", "delete", "home", "end",
                                   "left", "right", "up", "down", "left shift", "right shift",
                                   "left ctrl", "right ctrl", "left alt", "right alt", "/", ";", ".",
                                   ",", "-"};
        for (char c = 'a'; c <= 'z'; ++c) k.insert(std::string(1, c));
        for (char c = '0'; c <= '9'; ++c) k.insert(std::string(1, c));
        for (int i = 1; i <= 12; ++i) {
            // Appended rather than concatenated: GCC 12's optimiser warns falsely on "f" + s.
            std::string f = "f";
            f += std::to_string(i);
            k.insert(f);
        }
        return k;
    }();
    return keys;
}

}  // namespace

// Lowers the name, maps aliases to one spelling and returns it only if named_keys() has it,
// otherwise an empty string. "Esc" becomes "esc", then "escape"; "?" becomes "/". A new alias must
// map to a name in that set or it is rejected.
std::string Input::key_name(const std::string& name) {
    std::string k;
    k.reserve(name.size());
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes of non-ASCII text can be where char is signed.
    for (char c : name) k.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (k == " ") k = "space";
    if (k == "enter") k = "return";
    if (k == "esc") k = "escape";
    if (k == "keypad enter") k = "return";
    if (k == "slash" || k == "?") k = "/";
    if (k == "semicolon" || k == ":") k = ";";
    if (k == "period") k = ".";
    if (k == "comma") k = ",";
    if (k == "minus") k = "-";
    return named_keys().count(k) ? k : std::string();
}

// Expects a name already put through key_name(): "esc" or "Left" would not match.
bool Input::is_editing_key(const std::string& key) {
    static const std::set<std::string> keys = {"backspace", "delete", "left", "right", "home", "end", "return", "escape"};
    return keys.count(key) > 0;
}

// Follows each finger by id from down to up. Moves and lifts of an unknown finger are ignored.
void Input::apply_finger(const InputEvent& e) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == e.finger; });
    bool drives = touch_drives_pointer_;
    switch (e.kind) {
        case InputEvent::Kind::finger_down:
            if (it == fingers_.end()) {
                fingers_.push_back({e.finger, e.position, e.position, TouchPhase::began});
            } else {  // a finger put down again in the same frame it was lifted
                // Resetting frame_start too keeps the jump from the old place to the new one out
                // of the delta.
                it->position = it->frame_start = e.position;
                it->phase = TouchPhase::began;
            }
            // Only a finger put down while none drives the pointer takes it over. With fingers 1
            // and 2 down, lifting 1 releases the primary button, and 2 does not inherit it. The
            // setting is read only here, so a finger already driving still gets its release if the
            // setting is turned off meanwhile.
            if (drives && pointer_finger_ < 0) {
                pointer_finger_ = e.finger;
                pointer_ = e.position;
                down_[0] = held_[0] = true;
            }
            break;
        case InputEvent::Kind::finger_move:
            if (it == fingers_.end()) return;
            it->position = e.position;
            // A finger that lands and moves in one frame stays began, so readers do not miss its
            // start.
            if (it->phase != TouchPhase::began) it->phase = TouchPhase::moved;
            if (pointer_finger_ == e.finger) pointer_ = e.position;
            break;
        case InputEvent::Kind::finger_up:
            if (it == fingers_.end()) return;
            it->position = e.position;
            it->phase = TouchPhase::ended;
            if (pointer_finger_ == e.finger) {
                pointer_finger_ = -1;
                pointer_ = e.position;
                up_[0] = true;
                held_[0] = false;
            }
            break;
        default: break;
    }
}

void Input::begin_frame() {
    for (int i = 0; i < 3; ++i) down_[i] = up_[i] = false;
    wheel_ = 0;
    keys_down_.clear();
    keys_up_.clear();
    text_edits_.clear();
    text_input_wanted_ = false;
    // Touches belong to one frame: a scripted source sets them again every frame a finger is
    // down; live fingers stay until lifted, and a lifted one is reported once as ended.
    touches_.clear();
    // Lifted fingers must go before the loop below, which would turn them stationary and keep them
    // for good.
    std::erase_if(fingers_, [](const Finger& f) { return f.phase == TouchPhase::ended; });
    for (Finger& f : fingers_) {
        f.frame_start = f.position;
        f.phase = TouchPhase::stationary;
    }

    std::vector<InputEvent> events;
    events.swap(queue_);
    bool scripted_touches = false;
    bool touched = false, pointed = false;  // this frame's pointing came from a finger, a mouse
    for (auto& e : events) {
        // Lifts and key events leave both flags alone, so letting go does not change which device
        // counts as in use.
        switch (e.kind) {
            case InputEvent::Kind::touches:
            case InputEvent::Kind::finger_down:
            case InputEvent::Kind::finger_move: touched = true; break;
            case InputEvent::Kind::pointer_move:
            case InputEvent::Kind::wheel:
            case InputEvent::Kind::button_down: pointed = true; break;
            default: break;
        }
        switch (e.kind) {
            case InputEvent::Kind::pointer_move: pointer_ = e.position; break;
            case InputEvent::Kind::wheel: wheel_ += e.position.y; break;
            case InputEvent::Kind::button_down:
                pointer_ = e.position;
                down_[idx(e.button)] = true;
                held_[idx(e.button)] = true;
                break;
            case InputEvent::Kind::button_up:
                pointer_ = e.position;
                // A press and release within one frame leaves down_ and up_ both true and held_
                // false, so a quick click is still seen.
                up_[idx(e.button)] = true;
                held_[idx(e.button)] = false;
                break;
            case InputEvent::Kind::key_down:
            case InputEvent::Kind::key_up: {
                std::string k = key_name(e.key);
                if (k.empty()) {
                    Log::errorf("input: no key named \"{}\"", e.key);
                    break;
                }
                if (e.kind == InputEvent::Kind::key_up) {
                    keys_held_.erase(k);
                    keys_up_.insert(k);
                } else {
                    // A second key_down for a key already held is no new press, but an editing key
                    // still adds an edit below.
                    if (!keys_held_.count(k)) keys_down_.insert(k);
                    keys_held_.insert(k);
                    // Edits keep the order of events, each holding either text or a key: "a", "b",
                    // backspace, "c" gives "ab", backspace, "c".
                    if (is_editing_key(k)) text_edits_.push_back({{}, k});
                }
                break;
            }
            case InputEvent::Kind::key_repeat: {
                std::string k = key_name(e.key);
                if (k.empty()) {
                    Log::errorf("input: no key named \"{}\"", e.key);
                    break;
                }
                if (is_editing_key(k)) text_edits_.push_back({{}, k});
                break;
            }
            case InputEvent::Kind::text:
                if (e.key.empty()) break;
                // Typed pieces in a row make one edit.
                if (!text_edits_.empty() && text_edits_.back().key.empty()) text_edits_.back().text += e.key;
                else text_edits_.push_back({e.key, {}});
                break;
            case InputEvent::Kind::touches:
                touches_ = e.touches;
                scripted_touches = true;
                break;
            case InputEvent::Kind::touch_end:
                touches_.clear();
                scripted_touches = true;
                break;
            case InputEvent::Kind::finger_down:
            case InputEvent::Kind::finger_move:
            case InputEvent::Kind::finger_up: apply_finger(e); break;
        }
    }
    // Scripted touches, even an empty list, replace the live fingers for this frame. A delta
    // covers the whole frame: from x 10 through 14 to 19 gives 9.
    if (!scripted_touches)
        for (const Finger& f : fingers_) touches_.push_back({f.id, f.position, f.position - f.frame_start, f.phase});
    // A finger wins when both kinds pointed in one frame; with neither, the last answer stands.
    if (touched) touch_in_use_ = true;
    else if (pointed) touch_in_use_ = false;
}

void Input::snapshot(Data& out) const {
    Data j;
    j["pointer"] = {pointer_.x, pointer_.y};
    j["touch_in_use"] = touch_in_use_;
    Data held = Data::list();
    const char* names[3] = {"primary", "secondary", "middle"};
    for (int i = 0; i < 3; ++i)
        if (held_[i]) held.push_back(names[i]);
    j["buttons_held"] = std::move(held);
    // Copied into a sorted set so the keys are listed in name order, whatever order keys_held_
    // has.
    std::set<std::string> keys(keys_held_.begin(), keys_held_.end());
    Data keys_held = Data::list();
    for (const std::string& k : keys) keys_held.push_back(k);
    j["keys_held"] = std::move(keys_held);
    Data touches = Data::list();
    for (const Touch& t : touches_) touches.push_back({{"id", t.id}, {"position", {t.position.x, t.position.y}},
                                                       {"delta", {t.delta.x, t.delta.y}}});
    j["touches"] = std::move(touches);
    j["text_input"] = text_input_wanted_;
    j["cursor"] = {{"image", cursor_.image}, {"hot_spot", {cursor_.hot_spot.x, cursor_.hot_spot.y}}};
    out["input"] = std::move(j);
}

}  // namespace cs
