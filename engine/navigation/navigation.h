#pragma once
// Navigation: a walkable mesh built from the scene, and agents that walk on it as a crowd.
//
// The mesh is built from the objects marked NavWalkable (the ground) and carved by the objects
// marked NavObstacle (castle pieces: agents walk around them and stand outside). It is built when
// a scene has loaded, and again before the next frame's movement whenever a marker appears or
// goes (a castle piece shown or destroyed). Mesh sizes come from the scene settings block
// "navigation" (cell_size, cell_height, agent_radius, agent_height, agent_climb, max_slope).
// Its "large_crowd" block steers crowds of at least "from_agents" agents more cheaply: a coarser
// velocity search ("velocity_bias", "divisions", "rings", "depth"), neighbours looked for within
// "query_range" agent radii, "lone_agents_skip_avoidance" and "optimize_visibility"; with
// "update_every" N the crowd moves once every N frames (by the time since its last move) and
// walking agents carry on along their velocities in between; with "arrive_against_others" an
// agent that presses on others standing at its destination stands too. A scene with a "large_crowd" block
// sizes the crowd's neighbour grid to that search. The crowd grows (doubles) whenever an agent
// finds it full.
//
// Agents move in Navigation::frame_update with game time, so nothing moves at time scale 0. The
// object's position follows its agent and its heading turns towards the direction of motion at
// the agent's angular speed. Code may move an agent's object (set_position): the agent is placed
// again where the object now is.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/world.h"

struct dtCrowdAgent;

namespace cs {

class Navigation;

// The walkable surface: the object's collision boxes, or when `size` is set, a flat rectangle
// of size.x by size.y in the object's local x-z plane, centred on the object.
class NavWalkable : public Component {
public:
    Vec2 size;
    void on_enable() override;
    void on_disable() override;
    std::string validate() const override;
};

// An area agents cannot enter: the footprint of the object's collision volumes (its own and its
// children's), or when `size` is set, a box of that size centred on the object.
class NavObstacle : public Component {
public:
    Vec3 size;
    void on_enable() override;
    void on_disable() override;
    std::string validate() const override;
};

class NavAgent : public Component {
private:
    friend class Navigation;
    // First, beside the component's own fields: what the agent's every frame reads, walking on
    // between the crowd's moves (thousands of agents a frame: the fewer cache lines, the faster).
    int crowd_index_ = -1;
    bool has_destination_ = false;
    bool stopped_ = false;
    bool arrived_ = false;
    bool heading_known_ = false;
    Vec3 last_written_;
    Vec3 velocity_;
    // The heading along a ground-plane velocity, kept for the velocity it was made for: between
    // the crowd's moves an agent walks on with the same velocity.
    Vec3 heading_velocity_;
    Quat heading_;

public:
    float angular_speed = 120;  // degrees per second
    float speed = 3.5f;
    float acceleration = 8;
    float radius = 0.5f;
    float height = 2;

    // Walks to the nearest mesh point to `target`. The agent stops advancing once within its
    // stopping distance of it.
    void set_destination(Vec3 target);
    Vec3 destination() const { return destination_; }
    bool has_destination() const { return has_destination_; }
    // Holds the agent where it stands (the destination is kept); resume lets it go on.
    void stop() { stopped_ = true; }
    void resume() { stopped_ = false; }
    void set_stopped(bool stopped) { stopped_ = stopped; }
    bool is_stopped() const { return stopped_; }
    // Zero while standing.
    Vec3 velocity() const { return velocity_; }
    // Along the path to the destination; 0 without one.
    float remaining_distance() const { return remaining_; }
    // Places the agent at the nearest mesh point to `position` at once.
    void warp(Vec3 position);

    void on_enable() override;
    void on_disable() override;
    std::string validate() const override;

private:
    Quat heading_along(Vec3 flat);
    // Next, what setting the destination reads (units set it every frame), with the stopping
    // distance, which the units and the service's checks of arrival read beside it.
    Navigation* nav_ = nullptr;  // the service it is registered with, while it is

public:
    float stopping_distance = 0;

private:
    // The last destination asked for and where it snapped to on the mesh of that generation.
    uint64_t snap_generation_ = 0;
    Vec3 snap_target_, snap_result_;
    Vec3 destination_;
    Vec3 requested_;
    bool snap_on_mesh_ = false;
    bool destination_snapped_ = false;
    bool request_dirty_ = false;
    bool requesting_ = false;
    float arrived_reach_ = 0;  // how far out it arrived when it stood against others
    float remaining_ = 0;
    bool logged_off_mesh_ = false;
    bool large_ = false;    // given the large-crowd steering
    bool avoiding_ = true;  // searching for a velocity around its neighbours
    bool crowd_full_ = false;  // on the mesh, but the crowd had no place for it
    float sent_[6] = {-1, -1, -1, -1, -1, -1};  // parameters last given to the crowd
};

// Checks the "navigation" section of a scene's settings (cell_size, cell_height, agent_radius,
// agent_height, agent_climb, max_slope: numbers within what the mesh builder can use); the
// message for one line, or empty.
std::string check_navigation_settings(const Data& scene_settings);

class Navigation : public Service {
public:
    explicit Navigation(World& world);
    ~Navigation() override;

    // Builds the mesh from the markers now; false (with one error line) when there is no
    // walkable surface or the build fails.
    bool build();
    bool has_mesh() const;
    // Changes whenever the mesh is built again or dropped.
    uint64_t mesh_generation() const;
    // The nearest mesh point to `point`; false when the mesh has none nearby (or no mesh).
    bool nearest_point(Vec3 point, Vec3& out) const;
    // The same, `out` set to `point` itself when there is none; remembers recent answers, as
    // many units head for the same point (one enemy they all chase) in the same frame.
    bool snap_point(Vec3 point, Vec3& out);
    size_t agent_count() const { return agents_.size(); }

    void frame_update(float dt) override;
    void scene_loaded() override;

    // Called by the components.
    void mark_dirty() { dirty_ = true; }
    void add_agent(NavAgent& agent);
    void remove_agent(NavAgent& agent);
    // Puts the agent on the crowd at the nearest mesh point to `position`, its object there.
    void place(NavAgent& agent, Vec3 position);

    struct Impl;

private:
    void sync(NavAgent& agent);
    // Makes the crowd twice as big with every agent in it; false when it cannot.
    bool grow_crowd();
    // Makes the crowd anew with room for `capacity` agents, every agent in it where it stands.
    bool remake_crowd(int capacity);
    void follow(NavAgent& agent, float dt);
    // Between two moves of the crowd.
    void carry(NavAgent& agent, float dt);
    bool presses_on_arrived(const NavAgent& agent, const ::dtCrowdAgent& crowd_agent) const;
    // An agent the full crowd could not take walks straight at its destination meanwhile.
    void walk_outside_crowd(NavAgent& agent, float dt);
    // Every change of a listed agent's place in the crowd goes through here, so that the service
    // knows how many of its agents are outside the crowd.
    void set_crowd_index(NavAgent& agent, int index);

    World& world_;
    std::unique_ptr<Impl> impl_;
    std::vector<NavAgent*> agents_;
    std::vector<NavAgent*> frame_agents_;  // this frame's copy of agents_, its storage kept
    std::ptrdiff_t outside_ = 0;  // listed agents without a place in the crowd
    bool dirty_ = true;
    bool logged_no_surface_ = false;
};

}  // namespace cs
