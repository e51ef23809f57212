// The window renderer: an SDL window with an OpenGL 3.3 core context. Meshes are drawn
// instanced, one call per primitive kind, detail level and shading variant; the merged looks of
// small objects (units, mesh_batches.h) are placed on the CPU into one array a pass
// (placed_looks.h), those of large ones drawn instanced;
// lit by the sun with shadows from a depth map and by cone lights; particles and world-space
// bars are camera-facing quads; the interface is drawn in pixels with the interface font's atlas
// (engine/render/font.h). It is written to be cheap on a software rasteriser too: the vertex and
// triangle work runs on the main thread there, so what cannot be seen is not submitted and faces
// turned away from the camera are skipped.

#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
// OpenGL ES 3.0 names no single draw buffer; the list of one is the same.
inline void glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
#else
#include <GL/glcorearb.h>
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/application_focus.h"
#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/render/indexed_mesh.h"
#include "engine/render/mesh_batches.h"
#include "engine/render/placed_looks.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_input.h"
#include "engine/ui/interface_items.h"
#include "engine/view/mesh_detail.h"
#include "engine/view/text_metrics.h"

// The leak checker of sanitised builds; absent (null) in other builds.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace cs {

void Renderer::request_screenshot(const std::string& path) {
    Log::error(fmt::format("cannot take the screenshot {}: there is no window", path));
}

void install_renderer(World& world, std::unique_ptr<Renderer> renderer) {
    world.set_service<Renderer>(std::move(renderer));
}

namespace {

// The system's graphics libraries keep a few allocations of their own (compiled shaders, driver
// tables) past the context's end; they are not ours to free, so the leak checker skips the
// calls into them: opening the window, drawing (shaders are compiled on first use) and closing.
struct LeakCheckPause {
    LeakCheckPause() { if (__lsan_disable) __lsan_disable(); }
    ~LeakCheckPause() { if (__lsan_enable) __lsan_enable(); }
};

// Leaves SDL entirely once nothing else uses it (this also releases its desktop-bus link).
void quit_video() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// ---- GL functions, loaded through SDL (in a browser, WebGL 2's functions are linked in) ----
#define CS_GL_FUNCTIONS(X)                                                                           \
    X(PFNGLCLEARPROC, glClear) X(PFNGLCLEARCOLORPROC, glClearColor) X(PFNGLVIEWPORTPROC, glViewport) \
    X(PFNGLENABLEPROC, glEnable) X(PFNGLDISABLEPROC, glDisable) X(PFNGLBLENDFUNCPROC, glBlendFunc)   \
    X(PFNGLDEPTHMASKPROC, glDepthMask) X(PFNGLDEPTHFUNCPROC, glDepthFunc)                            \
    X(PFNGLREADPIXELSPROC, glReadPixels) X(PFNGLPIXELSTOREIPROC, glPixelStorei)                      \
    X(PFNGLGETERRORPROC, glGetError) X(PFNGLGETSTRINGPROC, glGetString)                              \
    X(PFNGLGENTEXTURESPROC, glGenTextures) X(PFNGLBINDTEXTUREPROC, glBindTexture)                    \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D) X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                  \
    X(PFNGLTEXPARAMETERFVPROC, glTexParameterfv) X(PFNGLDELETETEXTURESPROC, glDeleteTextures)        \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture) X(PFNGLDRAWARRAYSPROC, glDrawArrays)                  \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced) X(PFNGLPOLYGONOFFSETPROC, glPolygonOffset) \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements) X(PFNGLVERTEXATTRIB4FPROC, glVertexAttrib4f)             \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                                               \
    X(PFNGLGENBUFFERSPROC, glGenBuffers) X(PFNGLBINDBUFFERPROC, glBindBuffer)                        \
    X(PFNGLBUFFERDATAPROC, glBufferData) X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                  \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays) X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)    \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                             \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                   \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                           \
    X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)                                           \
    X(PFNGLCREATESHADERPROC, glCreateShader) X(PFNGLSHADERSOURCEPROC, glShaderSource)                \
    X(PFNGLCOMPILESHADERPROC, glCompileShader) X(PFNGLGETSHADERIVPROC, glGetShaderiv)                \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog) X(PFNGLDELETESHADERPROC, glDeleteShader)        \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram) X(PFNGLATTACHSHADERPROC, glAttachShader)              \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram) X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                  \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog) X(PFNGLUSEPROGRAMPROC, glUseProgram)          \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram) X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)  \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv) X(PFNGLUNIFORM3FVPROC, glUniform3fv)            \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv) X(PFNGLUNIFORM1IPROC, glUniform1i)                          \
    X(PFNGLUNIFORM2FPROC, glUniform2f) X(PFNGLUNIFORM3FPROC, glUniform3f)                            \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers) X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)    \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                         \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                     \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers) X(PFNGLDRAWBUFFERPROC, glDrawBuffer)        \
    X(PFNGLREADBUFFERPROC, glReadBuffer) X(PFNGLFLUSHPROC, glFlush)

struct Gl {
#if defined(__EMSCRIPTEN__)
#define CS_GL_MEMBER(type, name) decltype(&::name) name = nullptr;
#else
#define CS_GL_MEMBER(type, name) type name = nullptr;
#endif
    CS_GL_FUNCTIONS(CS_GL_MEMBER)
#undef CS_GL_MEMBER
    // The name of the first function that could not be found, or empty.
    std::string load() {
#if defined(__EMSCRIPTEN__)
#define CS_GL_LOAD(type, name) name = &::name;
#else
#define CS_GL_LOAD(type, name)                                                   \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));                 \
    if (!name) return #name;
#endif
        CS_GL_FUNCTIONS(CS_GL_LOAD)
#undef CS_GL_LOAD
        return {};
    }
};

// The mesh transform. FACETED meshes (boxes) are shaded by face: the shading takes a triangle's
// normal, colour and light from its last vertex, so a box stores each corner once; the others
// interpolate them between the vertices. Without PIXEL_LIGHT the sun and sky light are worked out
// here, once a vertex, and only the shadow and the fog once a pixel (the software rasteriser
// shades many small triangles, a 4x4 block of pixels at least each); PIXEL_LIGHT passes the
// normal on for cone lights and see-through faces, lit once a pixel. FACE is the qualifier of
// what is taken by face: flat for FACETED meshes, none for the others.
// Every shader's first lines, per target: GLSL 3.30 core on the desktop, GLSL ES 3.00 with its
// precisions in a browser (WebGL 2).
#if defined(__EMSCRIPTEN__)
constexpr const char* kShaderPrefix =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
#else
constexpr const char* kShaderPrefix = "#version 330 core\n";
#endif

constexpr const char* kMeshVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_m0;
layout(location = 3) in vec4 a_m1;
layout(location = 4) in vec4 a_m2;
layout(location = 5) in vec4 a_m3;
layout(location = 6) in vec4 a_color;
layout(location = 7) in float a_lit;
uniform mat4 u_view_proj;
uniform mat4 u_shadow;
uniform vec3 u_sun_dir;
out vec3 v_world;
out vec3 v_shadow;
flat out vec4 v_color;
flat out float v_lit;
#if PIXEL_LIGHT
FACE out vec3 v_normal;
#else
FACE out vec3 v_light;  // sky light's share, sun light's share, shadow bias
#endif
void main() {
    mat4 m = mat4(a_m0, a_m1, a_m2, a_m3);
    vec4 w = m * vec4(a_pos, 1.0);
    v_world = w.xyz;
    // Model matrices are rotations times scales, so dividing by each axis's squared scale gives
    // the normal matrix without an inverse per vertex. A box's corner that leads no face brings
    // no normal (nothing reads its light).
    mat3 r = mat3(m);
    vec3 n = r * (a_normal / vec3(dot(r[0], r[0]), dot(r[1], r[1]), dot(r[2], r[2])));
    n *= inversesqrt(max(dot(n, n), 1e-20));
#if PIXEL_LIGHT
    v_normal = n;
#else
    // Surfaces at a grazing angle to the sun need a larger bias against self-shadowing stripes.
    float ndl = max(dot(n, -u_sun_dir), 0.0);
    v_light = vec3(1.0 + 0.25 * n.y, 0.8 * ndl, 0.0015 + 0.006 * (1.0 - ndl));
#endif
    v_color = a_color;
    v_lit = a_lit;
    vec4 s = u_shadow * w;
    v_shadow = s.xyz / s.w * 0.5 + 0.5;
    gl_Position = u_view_proj * w;
}
)";

// The mesh shading, compiled once per number of cone lights (CONES, lit once a pixel) so that
// meshes out of every cone's reach pay nothing for them, per way of lighting and per way of
// taking normals; SHADOWS is 1 where there is a shadow map. The software rasteriser runs both
// sides of every branch, so what a mesh does not need is left out when the shading is compiled,
// not skipped while it runs.
constexpr const char* kMeshFs = R"(
in vec3 v_world;
in vec3 v_shadow;
flat in vec4 v_color;
flat in float v_lit;
#if PIXEL_LIGHT
FACE in vec3 v_normal;
#else
FACE in vec3 v_light;
#endif
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec3 u_camera;
uniform vec3 u_fog;
#if CONES > 0
uniform vec3 u_cone_pos[CONES];
uniform vec3 u_cone_dir[CONES];
uniform vec3 u_cone_color[CONES];
uniform float u_cone_cos[CONES];
uniform float u_cone_range[CONES];
#endif
#if SHADOWS
uniform sampler2DShadow u_shadow_map;
#endif
out vec4 frag;
void main() {
#if PIXEL_LIGHT
    vec3 n = normalize(v_normal);
#if FACETED
    // Seen from inside (the far faces of a see-through box), a face is lit from the viewer's side.
    if (!gl_FrontFacing) n = -n;
#endif
    float ndl = max(dot(n, -u_sun_dir), 0.0);
    vec3 shares = vec3(1.0 + 0.25 * n.y, 0.8 * ndl, 0.0015 + 0.006 * (1.0 - ndl));
#else
    vec3 shares = v_light;
#endif
    vec3 light = u_ambient * shares.x;
    float sun = shares.y;
#if SHADOWS
    // One filtered comparison over the 2x2 texels around the point softens the edge (outside
    // the map the border reads lit).
    sun *= texture(u_shadow_map, vec3(v_shadow.xy, v_shadow.z - shares.z));
#endif
    light += u_sun_color * sun;
#if PIXEL_LIGHT && CONES > 0
    for (int i = 0; i < CONES; ++i) {
        vec3 to_point = v_world - u_cone_pos[i];
        float dist = length(to_point);
        vec3 l = to_point / max(dist, 1e-4);
        float c = dot(l, u_cone_dir[i]);
        if (c > u_cone_cos[i] && dist < u_cone_range[i]) {
            float edge = smoothstep(u_cone_cos[i], mix(u_cone_cos[i], 1.0, 0.25), c);
            light += u_cone_color[i] * edge * (1.0 - dist / u_cone_range[i]) * (0.4 + max(dot(n, -l), 0.0)) * 1.6;
        }
    }
#endif
    vec3 col = v_color.rgb * mix(vec3(1.0), light, v_lit);
    float fog = clamp((length(v_world - u_camera) - 120.0) / 200.0, 0.0, 0.6);
    frag = vec4(mix(col, u_fog, fog), v_color.a);
}
)";

// The placed looks' shading (placed_looks.h): the vertices are in the world already, and each
// vertex brings its colour, so everything but the shadow is worked out once a vertex: the light
// without the sun (with the fog, which changes by a hundredth at most over a unit, so once a
// vertex is as good as once a pixel) and the sun's light where unshadowed. Sums and products of
// the same terms as the mesh shading lit once a vertex, in another order; the software
// rasteriser then sets up and interpolates ten values a triangle instead of fourteen.
constexpr const char* kPlacedVs = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 6) in vec4 a_color;
layout(location = 7) in float a_lit;
uniform mat4 u_view_proj;
uniform mat4 u_shadow;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ambient;
uniform vec3 u_camera;
uniform vec3 u_fog;
out vec3 v_shadow;  // the shadow map's coordinates, the bias against self-shadowing taken off
FACE out vec3 v_base;
FACE out vec3 v_sun;
flat out float v_alpha;
void main() {
    vec3 n = a_normal * inversesqrt(max(dot(a_normal, a_normal), 1e-20));
    float ndl = max(dot(n, -u_sun_dir), 0.0);
    vec3 base = a_color.rgb * mix(vec3(1.0), u_ambient * (1.0 + 0.25 * n.y), a_lit);
    vec3 sun = a_color.rgb * u_sun_color * (0.8 * ndl * a_lit);
    float fog = clamp((length(a_pos - u_camera) - 120.0) / 200.0, 0.0, 0.6);
    v_base = mix(base, u_fog, fog);
    v_sun = sun * (1.0 - fog);
    v_alpha = a_color.a;
    vec4 s = u_shadow * vec4(a_pos, 1.0);
    vec3 shadow = s.xyz / s.w * 0.5 + 0.5;
    shadow.z -= 0.0015 + 0.006 * (1.0 - ndl);
    v_shadow = shadow;
    gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";

constexpr const char* kPlacedFs = R"(
in vec3 v_shadow;
FACE in vec3 v_base;
FACE in vec3 v_sun;
flat in float v_alpha;
#if SHADOWS
uniform sampler2DShadow u_shadow_map;
#endif
out vec4 frag;
void main() {
#if SHADOWS
    frag = vec4(v_base + v_sun * texture(u_shadow_map, v_shadow), v_alpha);
#else
    frag = vec4(v_base + v_sun, v_alpha);
#endif
}
)";

constexpr const char* kDepthVs = R"(layout(location = 0) in vec3 a_pos;
layout(location = 2) in vec4 a_m0;
layout(location = 3) in vec4 a_m1;
layout(location = 4) in vec4 a_m2;
layout(location = 5) in vec4 a_m3;
uniform mat4 u_shadow;
void main() { gl_Position = u_shadow * mat4(a_m0, a_m1, a_m2, a_m3) * vec4(a_pos, 1.0); }
)";

constexpr const char* kDepthFs = R"(void main() {}
)";

constexpr const char* kBillboardVs = R"(layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_proj;
out vec3 v_uv;
out vec4 v_color;
void main() { v_uv = a_uv; v_color = a_color; gl_Position = u_view_proj * vec4(a_pos, 1.0); }
)";

constexpr const char* kBillboardFs = R"(in vec3 v_uv;
in vec4 v_color;
out vec4 frag;
void main() {
    float a = 1.0;
    if (v_uv.z > 0.5) {
        float d = length(v_uv.xy - 0.5) * 2.0;
        if (d > 1.0) discard;
        a = 1.0 - d * d;
    }
    frag = vec4(v_color.rgb, v_color.a * a);
}
)";

constexpr const char* kUiVs = R"(layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kUiFs = R"(in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_atlas;
uniform int u_rgba;  // 1: a full-colour image; 0: the font atlas' coverage
out vec4 frag;
void main() {
    vec4 t = texture(u_atlas, v_uv);
    frag = u_rgba == 1 ? v_color * t : vec4(v_color.rgb, v_color.a * t.r);
}
)";

constexpr int kShadowSize = 1024;
// Triangles of placed looks handed over to the rasteriser at a time (see draw_batches): fewer
// make each hand-over's fixed cost (a software rasteriser stores and reloads its tiles) tell.
constexpr GLsizei kPlacedHandover = 4000;
// The largest merged object placed on the CPU (metres from its origin to its furthest corner).
constexpr float kPlacedExtent = 4;
// How far the sun's view may move in a frame (in its clip units: 1 is half the map, 75 m) before
// the last frame's map is no use: 10 m.
constexpr float kShadowJump = 10.0f / 75.0f;

// A primitive or a merged object on the GPU, uploaded once: its shaded form (its faceted
// triangles first, then its smooth ones; see IndexedMesh) and its depth-only form for the shadow
// map (a corner stored once).
struct Mesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;    // indices
    GLsizei faceted = 0;  // how many of them, from the first, are shaded by face
    // A merged object's shaded form kept on the CPU too, to be placed (placed_looks.h), and how
    // far its furthest vertex lies from the object's origin.
    std::vector<float> shaded_vertices;
    std::vector<uint32_t> shaded_indices;
    float extent = 0;
    GLuint depth_vao = 0, depth_vbo = 0, depth_ibo = 0;
    GLsizei depth_count = 0;
    // The depth-only form on the CPU (a merged object's shadow is placed from it).
    std::vector<float> depth_positions;
    std::vector<uint32_t> depth_indices;
};

class GlRenderer : public Renderer {
public:
    GlRenderer(World& world, SDL_Window* window, SDL_GLContext context, Gl gl, bool vsync)
        : world_(world), window_(window), context_(context), gl_(gl), vsync_(vsync) {}
    ~GlRenderer() override {
        LeakCheckPause pause;
        SDL_GL_MakeCurrent(window_, context_);
        auto release = [&](Mesh& m) {
            GLuint arrays[] = {m.vao, m.depth_vao}, buffers[] = {m.vbo, m.ibo, m.depth_vbo, m.depth_ibo};
            gl_.glDeleteVertexArrays(2, arrays);
            gl_.glDeleteBuffers(4, buffers);
        };
        for (auto& levels : meshes_)
            for (Mesh& m : levels) release(m);
        for (Mesh& m : looks_) release(m);
        for (Placed& p : placed_) {
            GLuint placed_buffers[] = {p.vbo, p.ibo};
            gl_.glDeleteBuffers(2, placed_buffers);
            gl_.glDeleteVertexArrays(1, &p.vao);
        }
        GLuint buffers[] = {instance_vbo_, billboard_vbo_, billboard_ibo_, ui_vbo_};
        gl_.glDeleteBuffers(4, buffers);
        GLuint arrays[] = {billboard_vao_, ui_vao_};
        gl_.glDeleteVertexArrays(2, arrays);
        GLuint textures[] = {atlas_, shadow_texs_[0], shadow_texs_[1]};
        gl_.glDeleteTextures(3, textures);
        for (auto& [name, tex] : sprites_)
            if (tex) gl_.glDeleteTextures(1, &tex);
        for (auto& [id, p] : pictures_) gl_.glDeleteTextures(1, &p.tex);
        gl_.glDeleteFramebuffers(2, shadow_fbos_.data());
        for (auto& progs : mesh_progs_)
            for (GLuint p : progs)
                if (p) gl_.glDeleteProgram(p);
        for (GLuint p : {depth_prog_, billboard_prog_, ui_prog_, placed_progs_[0], placed_progs_[1]})
            if (p) gl_.glDeleteProgram(p);
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        quit_video();
    }

    bool init(std::string& error);
    void set_sprite_dir(std::string dir) { sprite_dir_ = std::move(dir); }

    bool has_window() const override { return true; }
    bool vsync() const override { return vsync_; }
    bool poll_events() override {
        SDL_Event e;
        Input& in = world_.service<Input>();
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) closed_ = true;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) update_size();
            focus_.feed(e, world_);
            feed_sdl_event(e, in, metrics_);
        }
        return !closed_;
    }
    void request_screenshot(const std::string& path) override {
        screenshot_path_ = path;
        screenshot_written_ = false;
    }
    bool screenshot_written() const override { return screenshot_written_; }

    void render() override {
        list_.clear();
        collect_scene(world_, list_);
        LeakCheckPause pause;
        draw_scene();
    }
    void after_gui() override {
        list_.ui.clear();
        collect_interface(world_, {metrics_.density()}, list_);
        // The drawn cursor image replaces the system arrow while there is one.
        const Input* in = world_.find_service<Input>();
        bool own_cursor = in && cursor_image_shown(world_);
        if (own_cursor != cursor_hidden_) {
            SDL_ShowCursor(own_cursor ? SDL_DISABLE : SDL_ENABLE);
            cursor_hidden_ = own_cursor;
        }
        // The system's text input (a phone's on-screen keyboard) follows the focused text field.
        sync_text_input(world_.service<Input>(), metrics_);
        LeakCheckPause pause;
        draw_interface();
        if (!screenshot_path_.empty()) {
            write_screenshot(screenshot_path_);
            screenshot_path_.clear();
        }
        if (pending_shadow_) {
            const int next = 1 - shadow_ready_;
            draw_shadow_map(next, pending_shadow_view_);
            shadow_ready_ = next;
            pending_shadow_ = false;
        }
        // Handed over whole; shown once the next frame's game step is done (see present()).
        gl_.glFlush();
        frame_drawn_ = true;
        ++frames_;
    }

private:
    void update_size() {
        int w = 0, h = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window_, &w, &h);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        metrics_.window = {static_cast<float>(w), static_cast<float>(h)};
        metrics_.drawable = {static_cast<float>(dw), static_cast<float>(dh)};
        world_.set_screen_size(metrics_.drawable);
    }
    GLuint program(const char* vs, const char* fs, std::string& error);
    Mesh upload(const MeshData& d, bool faceted);
    // A vertex array with its vertex and index buffers, filled once; left bound.
    void upload_indexed(GLuint& vao, GLuint& vbo, GLuint& ibo, const IndexedMesh& mesh);
    // The depth-only form of a mesh with these triangles (three positions each) for the shadow pass.
    void upload_depth(Mesh& m, const std::vector<Vec3>& triangles);
    Mesh upload_look(const LookGeometry& g);
    const Mesh& look_mesh(int look);
    // The mesh shading with `cones` cone lights (lit once a pixel, as `per_pixel` is), by face or
    // smooth.
    GLuint mesh_program(int cones, bool faceted, bool per_pixel);
    void draw_scene();
    enum class Pass { depth, opaque, blended };
    void draw_batches(const std::vector<MeshBatch>& batches, Pass pass);
    // Whether a batch is placed on the CPU in its pass: the merged looks of small objects (units,
    // rocks, bushes), but for those lit by cone lights (drawn with their own shading, instanced).
    // Large ones (a castle, a field made of boxes) stay instanced: they are few, and their long
    // triangles want the fog worked out once a pixel.
    bool placed(const MeshBatch& b, Pass pass) {
        return b.look >= 0 && look_mesh(b.look).extent <= kPlacedExtent &&
               (pass == Pass::depth || (pass == Pass::opaque && !b.cone_lit));
    }
    // Places the pass's placed batches and uploads them into the pass's buffers; leaves its
    // vertex array bound. The faceted indices come first (all of them for the depth pass).
    struct PlacedCounts {
        GLsizei faceted = 0, smooth = 0;
    };
    PlacedCounts upload_placed(const std::vector<MeshBatch>& batches, Pass pass);
    void draw_interface();
    void text_quads(const ScreenItem& t, std::vector<float>& v);
    void write_screenshot(const std::string& path);
    void uniform(GLuint p, const char* n, const Mat4& m) { gl_.glUniformMatrix4fv(gl_.glGetUniformLocation(p, n), 1, GL_FALSE, m.m); }
    void uniform(GLuint p, const char* n, Vec3 v) { gl_.glUniform3f(gl_.glGetUniformLocation(p, n), v.x, v.y, v.z); }
    void uniform(GLuint p, const char* n, Color c) { gl_.glUniform3f(gl_.glGetUniformLocation(p, n), c.r, c.g, c.b); }
    void uniform(GLuint p, const char* n, int i) { gl_.glUniform1i(gl_.glGetUniformLocation(p, n), i); }

    World& world_;
    SDL_Window* window_;
    SDL_GLContext context_;
    Gl gl_;
    bool vsync_;
    bool closed_ = false;
    ApplicationFocus focus_;  // minimise, restore and focus events reach the behaviours' pause hook
    bool cursor_hidden_ = false;
    ScreenMetrics metrics_;
    DrawList list_;
    MeshFrame mesh_frame_;
    // Each shape at each detail level (the shapes that are not round have one level).
    std::array<std::array<Mesh, kDetailLevels>, kMeshKindCount> meshes_{};
    // The merged meshes of objects (MeshFrame::looks), uploaded on first use.
    std::vector<Mesh> looks_;
    // The placed looks of the shaded pass ([0]: position, normal, colour, lit flag a vertex) and
    // of the shadow map ([1]: positions), refilled each pass; the scratch arrays are kept so
    // that frames after the first allocate nothing.
    struct Placed {
        GLuint vao = 0, vbo = 0, ibo = 0;
    };
    std::array<Placed, 2> placed_{};
    std::vector<float> placed_vertices_;
    std::vector<uint32_t> placed_indices_, placed_smooth_;
    GLuint instance_vbo_ = 0, billboard_vao_ = 0, billboard_vbo_ = 0, billboard_ibo_ = 0, ui_vao_ = 0, ui_vbo_ = 0;
    // Camera-facing quads: four corners each, the two triangles' indices filled up to the most
    // quads drawn so far.
    std::vector<float> billboard_vertices_;
    size_t billboard_quads_ = 0;
    // The mesh shading by faceting and lighting (2 * faceted + per pixel) and number of cone
    // lights, compiled on first use; 0 where it failed.
    std::array<std::array<GLuint, kMaxConeLights + 1>, 4> mesh_progs_{};
    std::array<std::array<bool, kMaxConeLights + 1>, 4> mesh_prog_tried_{};
    GLuint depth_prog_ = 0, billboard_prog_ = 0, ui_prog_ = 0;
    std::array<GLuint, 2> placed_progs_{};  // the placed looks' shading: smooth, by face
    GLuint atlas_ = 0;
    // Two shadow maps: the picture samples the one drawn on the frame before (with the sun's view
    // it was drawn with) while this frame's casters go into the other, so that the software
    // rasteriser shades the picture while the casters are being set up. A unit moves a few
    // centimetres in a frame: less than a texel of the map.
    std::array<GLuint, 2> shadow_texs_{}, shadow_fbos_{};
    std::array<Mat4, 2> shadow_views_{};
    int shadow_ready_ = -1;  // the map holding the last frame's casters; -1 before the first
    bool pending_shadow_ = false;  // this frame's casters are still to be drawn
    bool shadow_turn_ = false;     // this frame draws the casters into a map
    std::string shadow_scene_;     // the scene the maps were drawn in
    Mat4 pending_shadow_view_;
    void draw_shadow_map(int map, const Mat4& shadow);
    // A frame is shown at the start of the next one's drawing, after that frame's game step and
    // the sorting of its meshes, not as soon as it is drawn: a software rasteriser shades a frame
    // on its worker threads after the main thread has handed it over, and the buffer swap would
    // have the main thread wait for them; this way they finish it while the game plays on.
    bool frame_drawn_ = false;  // a frame is drawn and not shown yet
    void present() {
        if (frame_drawn_) SDL_GL_SwapWindow(window_);
        frame_drawn_ = false;
    }
    // Interface images by sprite name, loaded on first use; 0 for one that has no image file.
    std::string sprite_dir_;
    std::map<std::string, GLuint> sprites_;
    GLuint sprite(const std::string& name);
    // Run-time pictures by texture id, uploaded on first use and deleted once no widget holds
    // the texture any more.
    struct PictureTexture {
        GLuint tex = 0;
        std::weak_ptr<const Texture> source;
    };
    std::map<uint64_t, PictureTexture> pictures_;
    GLuint picture(const std::shared_ptr<const Texture>& t);
    void drop_unused_pictures();
    Font font_;
    std::vector<GlyphQuad> glyph_quads_;  // one text item's, kept to reuse its storage
    std::string screenshot_path_;
    bool screenshot_written_ = false;
};

GLuint GlRenderer::program(const char* vs, const char* fs, std::string& error) {
    auto compile = [&](GLenum kind, const char* src) -> GLuint {
        GLuint s = gl_.glCreateShader(kind);
        const char* parts[2] = {kShaderPrefix, src};
        gl_.glShaderSource(s, 2, parts, nullptr);
        gl_.glCompileShader(s);
        GLint ok = 0;
        gl_.glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            gl_.glGetShaderInfoLog(s, sizeof log, nullptr, log);
            error = fmt::format("a shader does not compile: {}", log);
            gl_.glDeleteShader(s);
            return 0;
        }
        return s;
    };
    GLuint v = compile(GL_VERTEX_SHADER, vs);
    GLuint f = v ? compile(GL_FRAGMENT_SHADER, fs) : 0;
    if (!v || !f) return 0;
    GLuint p = gl_.glCreateProgram();
    gl_.glAttachShader(p, v);
    gl_.glAttachShader(p, f);
    gl_.glLinkProgram(p);
    gl_.glDeleteShader(v);
    gl_.glDeleteShader(f);
    GLint ok = 0;
    gl_.glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl_.glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = fmt::format("a shader program does not link: {}", log);
        return 0;
    }
    return p;
}

void GlRenderer::upload_indexed(GLuint& vao, GLuint& vbo, GLuint& ibo, const IndexedMesh& mesh) {
    gl_.glGenVertexArrays(1, &vao);
    gl_.glGenBuffers(1, &vbo);
    gl_.glGenBuffers(1, &ibo);
    gl_.glBindVertexArray(vao);
    gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    gl_.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, vbo);
    gl_.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(float)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
}

void GlRenderer::upload_depth(Mesh& m, const std::vector<Vec3>& triangles) {
    static_assert(sizeof(Vec3) == 3 * sizeof(float), "positions are read as a float array");
    IndexedMesh depth;
    depth.add_smooth(&triangles.data()->x, triangles.size());
    m.depth_count = static_cast<GLsizei>(depth.indices.size());
    upload_indexed(m.depth_vao, m.depth_vbo, m.depth_ibo, depth);
    m.depth_positions = depth.vertices;
    m.depth_indices = depth.indices;
    gl_.glEnableVertexAttribArray(0);
    gl_.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    for (GLuint a = 2; a <= 5; ++a) {
        gl_.glEnableVertexAttribArray(a);
        gl_.glVertexAttribDivisor(a, 1);
    }
    gl_.glBindVertexArray(0);
}

Mesh GlRenderer::upload(const MeshData& d, bool faceted) {
    // Position and normal a vertex; shared corners are stored once and indexed, so each is
    // shaded once per instance.
    IndexedMesh shaded;
    shaded.stride = 6;
    std::vector<float> v;
    for (size_t i = 0; i < d.positions.size(); ++i) {
        const Vec3 p = d.positions[i], n = d.normals[i];
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    if (faceted) shaded.add_faceted(v.data(), d.positions.size());
    else shaded.add_smooth(v.data(), d.positions.size());
    Mesh m;
    m.count = static_cast<GLsizei>(shaded.indices.size());
    m.faceted = faceted ? m.count : 0;
    upload_indexed(m.vao, m.vbo, m.ibo, shaded);
    gl_.glEnableVertexAttribArray(0);
    gl_.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    gl_.glEnableVertexAttribArray(1);
    gl_.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    // The per-instance attributes (model matrix columns, colour, lit flag) are pointed at each
    // batch's part of the instance buffer when it is drawn.
    for (GLuint a = 2; a <= 7; ++a) {
        gl_.glEnableVertexAttribArray(a);
        gl_.glVertexAttribDivisor(a, 1);
    }
    upload_depth(m, d.positions);
    return m;
}

Mesh GlRenderer::upload_look(const LookGeometry& g) {
    // Shaded form: position, normal, colour and lit flag a vertex, the boxes' faces shaded by
    // face (each corner stored once), the round shapes' shared vertices stored once.
    IndexedMesh shaded;
    shaded.stride = 11;
    std::vector<float> v;
    for (size_t i = 0; i < g.positions.size(); ++i) {
        const Vec3 p = g.positions[i], n = g.normals[i];
        const Color c = g.colors[i];
        v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a, g.lit[i]});
    }
    shaded.add_faceted(v.data(), g.faceted);
    shaded.add_smooth(v.data() + g.faceted * shaded.stride, g.positions.size() - g.faceted);
    Mesh m;
    m.count = static_cast<GLsizei>(shaded.indices.size());
    m.faceted = static_cast<GLsizei>(g.faceted);
    upload_indexed(m.vao, m.vbo, m.ibo, shaded);
    m.shaded_vertices = shaded.vertices;
    m.shaded_indices = shaded.indices;
    for (const Vec3& p : g.positions) m.extent = std::max(m.extent, p.length());
    auto attribute = [&](GLuint a, GLint size, size_t at) {
        gl_.glEnableVertexAttribArray(a);
        gl_.glVertexAttribPointer(a, size, GL_FLOAT, GL_FALSE, 44, reinterpret_cast<void*>(at * 4));
    };
    attribute(0, 3, 0);
    attribute(1, 3, 3);
    attribute(6, 4, 6);  // the colour and lit flag come with the vertices here, not the instance
    attribute(7, 1, 10);
    // The model matrix columns are pointed at each batch's part of the instance buffer.
    for (GLuint a = 2; a <= 5; ++a) {
        gl_.glEnableVertexAttribArray(a);
        gl_.glVertexAttribDivisor(a, 1);
    }
    upload_depth(m, g.positions);
    return m;
}

const Mesh& GlRenderer::look_mesh(int look) {
    const size_t i = static_cast<size_t>(look);
    while (looks_.size() <= i) looks_.push_back(upload_look(build_look(mesh_frame_.looks[looks_.size()])));
    return looks_[i];
}

GLuint GlRenderer::mesh_program(int cones, bool faceted, bool per_pixel) {
    // Cone lights are lit once a pixel only.
    if (cones > 0) per_pixel = true;
    const size_t i = per_pixel ? static_cast<size_t>(std::clamp(cones, 0, static_cast<int>(kMaxConeLights))) : 0;
    const size_t variant = (faceted ? 2u : 0u) + (per_pixel ? 1u : 0u);
    auto& progs = mesh_progs_[variant];
    auto& tried = mesh_prog_tried_[variant];
    if (!tried[i]) {
        tried[i] = true;
        std::string head =
            fmt::format("#define CONES {}\n#define SHADOWS {}\n#define FACETED {}\n#define PIXEL_LIGHT {}\n"
                        "#define FACE {}\n",
                        i, shadow_fbos_[0] ? 1 : 0, faceted ? 1 : 0, per_pixel ? 1 : 0, faceted ? "flat" : "");
        std::string vs = head + kMeshVs, fs = head + kMeshFs, error;
        LeakCheckPause pause;
        progs[i] = program(vs.c_str(), fs.c_str(), error);
        if (!progs[i]) Log::error(fmt::format("meshes lit by {} cone lights are drawn without them: {}", i, error));
    }
    // Without its own shading, a mesh is drawn as if no cone light reached it.
    return progs[i] ? progs[i] : progs[0];
}

bool GlRenderer::init(std::string& error) {
    depth_prog_ = program(kDepthVs, kDepthFs, error);
    if (depth_prog_) billboard_prog_ = program(kBillboardVs, kBillboardFs, error);
    if (billboard_prog_) ui_prog_ = program(kUiVs, kUiFs, error);
    if (!ui_prog_) return false;

    gl_.glGenBuffers(1, &instance_vbo_);
    for (int k = 0; k < kMeshKindCount; ++k) {
        const MeshKind kind = static_cast<MeshKind>(k);
        for (int level = 0; level < (is_round(kind) ? kDetailLevels : 1); ++level)
            meshes_[static_cast<size_t>(k)][static_cast<size_t>(level)] =
                upload(build_primitive(kind, kDetailSegments[static_cast<size_t>(level)]), kind == MeshKind::box);
    }

    auto quad_layout = [&](GLuint& vao, GLuint& vbo, std::initializer_list<int> sizes) {
        gl_.glGenVertexArrays(1, &vao);
        gl_.glGenBuffers(1, &vbo);
        gl_.glBindVertexArray(vao);
        gl_.glBindBuffer(GL_ARRAY_BUFFER, vbo);
        int stride = 0;
        for (int s : sizes) stride += s;
        int at = 0, loc = 0;
        for (int s : sizes) {
            gl_.glEnableVertexAttribArray(static_cast<GLuint>(loc));
            gl_.glVertexAttribPointer(static_cast<GLuint>(loc++), s, GL_FLOAT, GL_FALSE, stride * 4,
                                      reinterpret_cast<void*>(static_cast<uintptr_t>(at * 4)));
            at += s;
        }
        gl_.glBindVertexArray(0);
    };
    quad_layout(billboard_vao_, billboard_vbo_, {3, 3, 4});
    gl_.glGenBuffers(1, &billboard_ibo_);
    // The placed looks: no model matrix (attributes 2 to 5 read the identity, set when drawn).
    for (size_t k = 0; k < placed_.size(); ++k) {
        Placed& p = placed_[k];
        gl_.glGenVertexArrays(1, &p.vao);
        gl_.glGenBuffers(1, &p.vbo);
        gl_.glGenBuffers(1, &p.ibo);
        gl_.glBindVertexArray(p.vao);
        gl_.glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
        gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.ibo);
        const GLsizei stride = k == 0 ? 44 : 12;
        auto attribute = [&](GLuint a, GLint size, size_t at) {
            gl_.glEnableVertexAttribArray(a);
            gl_.glVertexAttribPointer(a, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(at * 4));
        };
        attribute(0, 3, 0);
        if (k == 0) {
            attribute(1, 3, 3);
            attribute(6, 4, 6);
            attribute(7, 1, 10);
        }
        gl_.glBindVertexArray(0);
    }
    quad_layout(ui_vao_, ui_vbo_, {2, 2, 4});

    // Font atlas; its corner texel is solid so plain quads use the same texture.
    if (!font_.load(kInterfaceFontPath, error)) return false;
    // The interface lays text out with this font's own widths (a text field's caret).
    {
        constexpr float kMeasureSize = 40.0f;
        std::vector<float> advances;
        for (char32_t c = U' '; c <= U'~'; ++c) advances.push_back(font_.advance(c, kMeasureSize));
        world_.service<TextMetrics>().set_advances(std::move(advances), kMeasureSize);
    }
    gl_.glGenTextures(1, &atlas_);
    gl_.glBindTexture(GL_TEXTURE_2D, atlas_);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.atlas_size(), font_.atlas_size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     font_.atlas().data());
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    // Shadow depth maps.
    bool shadow_ok = true;
    for (size_t k = 0; k < 2; ++k) {
        gl_.glGenTextures(1, &shadow_texs_[k]);
        gl_.glBindTexture(GL_TEXTURE_2D, shadow_texs_[k]);
        // Sampled with the depth comparison done by the texture unit, filtered over 2x2 texels;
        // past the map's edge the border is as far as can be, so nothing there is in shadow.
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
#if defined(__EMSCRIPTEN__)
        // OpenGL ES has no border colour: the map's edge texels, which nothing is drawn into
        // (the map reaches past the field), read as far instead.
        gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                         GL_UNSIGNED_INT, nullptr);
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#else
        gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float far_border[4] = {1, 1, 1, 1};
        gl_.glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far_border);
#endif
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        gl_.glGenFramebuffers(1, &shadow_fbos_[k]);
        gl_.glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbos_[k]);
        gl_.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_texs_[k], 0);
        gl_.glDrawBuffer(GL_NONE);
        gl_.glReadBuffer(GL_NONE);
        shadow_ok = shadow_ok && gl_.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!shadow_ok) {
        gl_.glDeleteFramebuffers(2, shadow_fbos_.data());
        shadow_fbos_ = {};
        Log::info("the window renderer draws without shadows: no depth framebuffer");
    }
    // The shading of meshes out of every cone light's reach, and of meshes in one's (a bomb
    // being aimed), are ready before the first frame.
    for (bool faceted : {false, true}) {
        if (!mesh_program(0, faceted, false) || !mesh_program(0, faceted, true)) {
            error = "the mesh shading does not compile";
            return false;
        }
        mesh_program(1, faceted, true);
        std::string head = fmt::format("#define SHADOWS {}\n#define FACE {}\n", shadow_fbos_[0] ? 1 : 0, faceted ? "flat" : "");
        std::string vs = head + kPlacedVs, fs = head + kPlacedFs;
        placed_progs_[faceted ? 1 : 0] = program(vs.c_str(), fs.c_str(), error);
        if (!placed_progs_[faceted ? 1 : 0]) return false;
    }
    update_size();
    return true;
}

GlRenderer::PlacedCounts GlRenderer::upload_placed(const std::vector<MeshBatch>& batches, Pass pass) {
    const bool depth = pass == Pass::depth;
    const PlacedLayout layout{depth ? 3u : 11u, depth ? -1 : 3};
    Facing facing;
    facing.directional = depth;
    facing.direction = list_.sun_direction;
    facing.eye = list_.camera_position;
    placed_vertices_.clear();
    placed_indices_.clear();
    placed_smooth_.clear();
    for (const MeshBatch& b : batches) {
        if (!placed(b, pass)) continue;
        const Mesh& m = look_mesh(b.look);
        for (size_t i = b.first; i < b.first + b.count; ++i) {
            Mat4 model;
            std::copy_n(mesh_frame_.instances.data() + i * kInstanceFloats, 16, model.m);
            if (depth) {
                const uint32_t base = place_vertices(m.depth_positions, layout, model, placed_vertices_);
                place_triangles(placed_vertices_, layout, base, m.depth_indices.data(), m.depth_indices.size(), facing,
                                placed_indices_);
                continue;
            }
            const uint32_t base = place_vertices(m.shaded_vertices, layout, model, placed_vertices_);
            const size_t faceted = static_cast<size_t>(m.faceted);
            place_triangles(placed_vertices_, layout, base, m.shaded_indices.data(), faceted, facing, placed_indices_);
            place_triangles(placed_vertices_, layout, base, m.shaded_indices.data() + faceted, m.shaded_indices.size() - faceted,
                            facing, placed_smooth_);
        }
    }
    PlacedCounts counts{static_cast<GLsizei>(placed_indices_.size()), static_cast<GLsizei>(placed_smooth_.size())};
    placed_indices_.insert(placed_indices_.end(), placed_smooth_.begin(), placed_smooth_.end());
    const Placed& p = placed_[depth ? 1 : 0];
    gl_.glBindVertexArray(p.vao);
    if (!placed_indices_.empty()) {
        gl_.glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
        gl_.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(placed_vertices_.size() * sizeof(float)),
                         placed_vertices_.data(), GL_STREAM_DRAW);
        gl_.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(placed_indices_.size() * sizeof(uint32_t)),
                         placed_indices_.data(), GL_STREAM_DRAW);
    }
    // The model matrix the shading reads where there is no per-instance one: the identity.
    for (GLuint a = 0; a < 4; ++a)
        gl_.glVertexAttrib4f(2 + a, a == 0 ? 1.0f : 0.0f, a == 1 ? 1.0f : 0.0f, a == 2 ? 1.0f : 0.0f, a == 3 ? 1.0f : 0.0f);
    return counts;
}

void GlRenderer::draw_batches(const std::vector<MeshBatch>& batches, Pass pass) {
    const bool depth_only = pass == Pass::depth;
    constexpr GLsizei stride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
    gl_.glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    GLuint used = 0;
    enum class Part { depth, faceted, smooth, both };
    // Draws the batch's part: its depth-only form, its faceted indices (shaded by face), its
    // smooth ones, or both.
    auto draw = [&](const MeshBatch& b, Part part) {
        if (placed(b, pass)) return;
        const bool look = b.look >= 0;
        const Mesh& m = look ? look_mesh(b.look) : meshes_[static_cast<size_t>(b.kind)][static_cast<size_t>(b.level)];
        const bool faceted = m.faceted > 0 && (part == Part::faceted || part == Part::both);
        const bool smooth = m.count > m.faceted && (part == Part::smooth || part == Part::both);
        if (!depth_only && !faceted && !smooth) return;
        gl_.glBindVertexArray(depth_only ? m.depth_vao : m.vao);
        const uintptr_t base = b.first * kInstanceFloats * sizeof(float);
        for (GLuint a = 0; a < (depth_only || look ? 4u : 6u); ++a)
            gl_.glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + a * 16));
        if (!depth_only && !look) gl_.glVertexAttribPointer(7, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + 80));
        // Closed opaque shapes show only their outer faces, so the faces turned away are skipped
        // (a mirroring model turns which those are); flat shapes are seen from both sides, and
        // see-through ones show their far side through the near one. Merged objects are made of
        // closed opaque shapes only.
        const bool closed = look || (b.kind != MeshKind::plane && b.kind != MeshKind::ring && pass != Pass::blended);
        gl_.glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        if (closed) gl_.glEnable(GL_CULL_FACE);
        else gl_.glDisable(GL_CULL_FACE);
        const GLsizei instances = static_cast<GLsizei>(b.count);
        auto use = [&](GLuint p) {
            if (p != used) gl_.glUseProgram(used = p);
        };
        if (depth_only) {
            use(depth_prog_);
            gl_.glDrawElementsInstanced(GL_TRIANGLES, m.depth_count, GL_UNSIGNED_INT, nullptr, instances);
            return;
        }
        // Cone-lit and see-through meshes are lit once a pixel, the others once a vertex.
        const int cones = b.cone_lit ? static_cast<int>(list_.cone_lights.size()) : 0;
        const bool per_pixel = b.cone_lit || pass == Pass::blended;
        if (faceted) {
            use(mesh_program(cones, true, per_pixel));
            gl_.glDrawElementsInstanced(GL_TRIANGLES, m.faceted, GL_UNSIGNED_INT, nullptr, instances);
        }
        if (smooth) {
            use(mesh_program(cones, false, per_pixel));
            gl_.glDrawElementsInstanced(GL_TRIANGLES, m.count - m.faceted, GL_UNSIGNED_INT,
                                        reinterpret_cast<void*>(static_cast<uintptr_t>(m.faceted) * sizeof(uint32_t)),
                                        instances);
        }
    };
    // The placed looks: closed, opaque and not mirrored, so faces turned away are culled as the
    // merged looks' are. The shadow map's are drawn after the other casters, the shaded pass's
    // before the other meshes (the units, mostly nearest the camera, hide what lies behind).
    PlacedCounts placed_counts;
    auto draw_placed = [&](Part part) {
        if (part == Part::smooth && placed_counts.smooth == 0) return;
        if (part != Part::smooth && placed_counts.faceted == 0) return;
        gl_.glBindVertexArray(placed_[depth_only ? 1 : 0].vao);
        gl_.glFrontFace(GL_CW);
        gl_.glEnable(GL_CULL_FACE);
        const GLuint p = depth_only ? depth_prog_ : placed_progs_[part == Part::faceted ? 1 : 0];
        if (p != used) gl_.glUseProgram(used = p);
        const GLsizei first = part == Part::smooth ? placed_counts.faceted : 0;
        const GLsizei count = part == Part::smooth ? placed_counts.smooth : placed_counts.faceted;
        // Handed over in parts: a software rasteriser's worker threads start shading each part
        // while the next one's vertices are worked out, instead of waiting for the whole crowd.
        constexpr GLsizei chunk = 3 * kPlacedHandover;
        for (GLsizei at = 0; at < count; at += chunk) {
            if (at > 0) gl_.glFlush();
            gl_.glDrawElements(GL_TRIANGLES, std::min(chunk, count - at), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(first + at) * sizeof(uint32_t)));
        }
    };
    if (pass != Pass::blended) {
        placed_counts = upload_placed(batches, pass);
        gl_.glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    }
    if (pass == Pass::opaque) {
        // Every faceted part first, then every smooth one, so that the shading changes twice a
        // pass rather than twice a merged object (the order of opaque parts only matters to how
        // soon hidden pixels fail the depth test); see-through ones keep their order.
        draw_placed(Part::faceted);
        for (const MeshBatch& b : batches) draw(b, Part::faceted);
        draw_placed(Part::smooth);
        for (const MeshBatch& b : batches) draw(b, Part::smooth);
    } else if (pass == Pass::depth) {
        for (const MeshBatch& b : batches) draw(b, Part::depth);
        draw_placed(Part::depth);
    } else {
        for (const MeshBatch& b : batches) draw(b, depth_only ? Part::depth : Part::both);
    }
    gl_.glDisable(GL_CULL_FACE);
    gl_.glBindVertexArray(0);
}

void GlRenderer::draw_shadow_map(int map, const Mat4& shadow) {
    const size_t k = static_cast<size_t>(map);
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbos_[k]);
    gl_.glViewport(0, 0, kShadowSize, kShadowSize);
    gl_.glEnable(GL_DEPTH_TEST);
    gl_.glDepthFunc(GL_LEQUAL);
    gl_.glDisable(GL_BLEND);
    gl_.glDepthMask(GL_TRUE);
    gl_.glClear(GL_DEPTH_BUFFER_BIT);
    gl_.glEnable(GL_POLYGON_OFFSET_FILL);
    gl_.glPolygonOffset(2, 4);
    gl_.glUseProgram(depth_prog_);
    uniform(depth_prog_, "u_shadow", shadow);
    draw_batches(mesh_frame_.shadow_casters, Pass::depth);
    gl_.glDisable(GL_POLYGON_OFFSET_FILL);
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const Vec2 px = metrics_.drawable;
    gl_.glViewport(0, 0, static_cast<GLsizei>(px.x), static_cast<GLsizei>(px.y));
    shadow_views_[k] = shadow;
}

void GlRenderer::draw_scene() {
    const DrawList& l = list_;
    Vec2 px = metrics_.drawable;
    // Shows the frame before, then clears for this one.
    auto begin = [&] {
        present();
        gl_.glViewport(0, 0, static_cast<GLsizei>(px.x), static_cast<GLsizei>(px.y));
        gl_.glClearColor(l.clear_color.r, l.clear_color.g, l.clear_color.b, 1);
        gl_.glDepthMask(GL_TRUE);
        gl_.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    };
    if (!l.has_camera) {
        begin();
        return;
    }

    // The sun's view: an orthographic box around the point the camera looks at.
    Vec3 focus = l.camera_position;
    {
        Vec3 fwd = cross(l.camera_right, l.camera_up);
        if (fwd.y < -0.05f) focus = l.camera_position + fwd * (-l.camera_position.y / fwd.y);
    }
    const float half = 75, depth = 150;
    Quat sun_rot = Quat::look_rotation(l.sun_direction, std::fabs(l.sun_direction.y) > 0.99f ? Vec3::forward() : Vec3::up());
    Vec3 eye = focus - l.sun_direction * depth * 0.5f;
    Mat4 ortho;
    ortho.m[0] = 1 / half;
    ortho.m[5] = 1 / half;
    ortho.m[10] = 2 / depth;
    ortho.m[14] = -1;
    Mat4 shadow = ortho * Mat4::rotation(sun_rot.inverse()) * Mat4::translation(-eye);

    const Mat4 vp = l.projection * l.view;
    const bool shadows = shadow_fbos_[0] != 0;
    // The first frame has no map from before, nor one after a scene change or a jump of the
    // camera (the old map shows other casters, or another stretch of ground): its own casters are
    // drawn first.
    bool fresh = shadow_ready_ < 0 || world_.scene_name() != shadow_scene_;
    if (!fresh) {
        const Mat4& before = shadow_views_[static_cast<size_t>(shadow_ready_)];
        for (int i = 12; i < 15; ++i) fresh = fresh || std::fabs(before.m[i] - shadow.m[i]) > kShadowJump;
    }
    shadow_scene_ = world_.scene_name();
    const bool first_map = shadows && fresh;
    // Otherwise this frame's casters go into the other map for the next frame's picture once the
    // frame's picture and interface are drawn (after_gui), every other frame: the picture between
    // samples a map one frame older. A walking unit moves about a shadow-map texel in two frames,
    // and the casters are as many triangles as the picture's units: drawing them half as often
    // saves a quarter of the crowd's triangles. On the frames between, no caster is sorted.
    shadow_turn_ = !first_map && !shadow_turn_;
    MeshView view;
    view.view_projection = vp;
    view.screen_height = px.y;
    view.shadows = first_map || (shadows && shadow_turn_);
    view.shadow = shadow;
    view.sun_direction = l.sun_direction;
    view.shadow_texel = 2 * half / kShadowSize;
    build_mesh_frame(l, view, mesh_frame_);
    // The frame before is shown only now, so that the rasteriser had the game step to finish it.
    begin();
    // Every instance of both passes, in one upload.
    gl_.glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    gl_.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh_frame_.instances.size() * sizeof(float)),
                     mesh_frame_.instances.data(), GL_STREAM_DRAW);

    gl_.glEnable(GL_DEPTH_TEST);
    gl_.glDepthFunc(GL_LEQUAL);
    gl_.glDisable(GL_BLEND);
    if (first_map) {
        shadow_ready_ = std::max(shadow_ready_, 0);
        draw_shadow_map(shadow_ready_, shadow);
    }
    const int sampled = std::max(shadow_ready_, 0);
    const Mat4 sampled_view = shadows ? shadow_views_[static_cast<size_t>(sampled)] : shadow;
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindTexture(GL_TEXTURE_2D, shadow_texs_[static_cast<size_t>(sampled)]);
    const int n = static_cast<int>(l.cone_lights.size());
    // Each shading a batch may use: lit once a vertex, once a pixel (see-through meshes), with
    // the cone lights; by face and smooth.
    for (int k = 0; k < 8; ++k) {
        const int cones = k % 3 == 2 && k < 6 ? n : 0;
        const GLuint p = k < 6 ? mesh_program(cones, k / 3 == 1, k % 3 != 0) : placed_progs_[static_cast<size_t>(k - 6)];
        gl_.glUseProgram(p);
        uniform(p, "u_view_proj", vp);
        uniform(p, "u_shadow", sampled_view);
        uniform(p, "u_sun_dir", l.sun_direction);
        uniform(p, "u_sun_color", l.sun_color);
        uniform(p, "u_ambient", l.ambient);
        uniform(p, "u_camera", l.camera_position);
        uniform(p, "u_fog", l.clear_color);
        uniform(p, "u_shadow_map", 0);
        for (int i = 0; i < cones; ++i) {
            const ConeLightDraw& c = l.cone_lights[static_cast<size_t>(i)];
            auto at = [&](const char* name) { return gl_.glGetUniformLocation(p, fmt::format("{}[{}]", name, i).c_str()); };
            gl_.glUniform3f(at("u_cone_pos"), c.position.x, c.position.y, c.position.z);
            gl_.glUniform3f(at("u_cone_dir"), c.direction.x, c.direction.y, c.direction.z);
            gl_.glUniform3f(at("u_cone_color"), c.color.r, c.color.g, c.color.b);
            gl_.glUniform1fv(at("u_cone_cos"), 1, &c.cos_half_angle);
            gl_.glUniform1fv(at("u_cone_range"), 1, &c.range);
        }
    }
    // Opaque meshes first, then see-through ones blended over them.
    draw_batches(mesh_frame_.opaque, Pass::opaque);
    if (!mesh_frame_.blended.empty()) {
        gl_.glEnable(GL_BLEND);
        gl_.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl_.glDepthMask(GL_FALSE);
        draw_batches(mesh_frame_.blended, Pass::blended);
    }
    pending_shadow_ = shadows && shadow_turn_;
    pending_shadow_view_ = shadow;

    // Camera-facing quads: bars write depth so units in front hide them; particles do not. Each
    // quad is four corners and six indices (the rasteriser works out each corner once).
    std::vector<float>& v = billboard_vertices_;
    v.clear();
    for (const Billboard& b : l.billboards) {
        Vec3 r = l.camera_right * (b.size.x * 0.5f), u = l.camera_up * (b.size.y * 0.5f);
        const Vec3 c[4] = {b.center - r - u, b.center + r - u, b.center + r + u, b.center - r + u};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 4; ++k)
            v.insert(v.end(), {c[k].x, c[k].y, c[k].z, uv[k][0], uv[k][1], b.round ? 1.0f : 0.0f, b.color.r, b.color.g,
                               b.color.b, b.color.a});
    }
    const size_t quads = v.size() / 40;
    if (quads > 0) {
        gl_.glEnable(GL_BLEND);
        gl_.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl_.glDepthMask(GL_FALSE);
        gl_.glUseProgram(billboard_prog_);
        uniform(billboard_prog_, "u_view_proj", vp);
        gl_.glBindVertexArray(billboard_vao_);
        gl_.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, billboard_ibo_);
        if (quads > billboard_quads_) {
            billboard_quads_ = std::max(quads, 2 * billboard_quads_);
            std::vector<uint32_t> indices;
            indices.reserve(6 * billboard_quads_);
            for (uint32_t q = 0; q < billboard_quads_; ++q)
                indices.insert(indices.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
            gl_.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                             GL_STATIC_DRAW);
        }
        gl_.glBindBuffer(GL_ARRAY_BUFFER, billboard_vbo_);
        gl_.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
        gl_.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(6 * quads), GL_UNSIGNED_INT, nullptr);
        gl_.glBindVertexArray(0);
    }
    gl_.glDepthMask(GL_TRUE);
}

void GlRenderer::text_quads(const ScreenItem& t, std::vector<float>& v) {
    glyph_quads_.clear();
    font_.layout(t, glyph_quads_);
    const Color c = t.color;
    for (const GlyphQuad& q : glyph_quads_) {
        const float x0 = q.rect.x, x1 = q.rect.x + q.rect.width, y0 = q.rect.y, y1 = q.rect.y + q.rect.height;
        const float p[6][4] = {{x0, y0, q.uv0.x, q.uv1.y}, {x1, y0, q.uv1.x, q.uv1.y}, {x1, y1, q.uv1.x, q.uv0.y},
                               {x0, y0, q.uv0.x, q.uv1.y}, {x1, y1, q.uv1.x, q.uv0.y}, {x0, y1, q.uv0.x, q.uv0.y}};
        for (auto& e : p) v.insert(v.end(), {e[0], e[1], e[2], e[3], c.r, c.g, c.b, c.a});
    }
}

GLuint GlRenderer::sprite(const std::string& name) {
    auto it = sprites_.find(name);
    if (it != sprites_.end()) return it->second;
    GLuint tex = 0;
    // Sprite names are plain names of files in the sprite folder, never paths.
    bool plain = !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
    int w = 0, h = 0, n = 0;
    std::string path = sprite_dir_ + "/" + name + ".png";
    unsigned char* px = plain && !sprite_dir_.empty() ? stbi_load(path.c_str(), &w, &h, &n, 4) : nullptr;
    if (px) {
        gl_.glGenTextures(1, &tex);
        gl_.glBindTexture(GL_TEXTURE_2D, tex);
        gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        stbi_image_free(px);
    } else {
        Log::error(fmt::format("no image for the sprite \"{}\" ({}); it is drawn as a plain box", name, path));
    }
    sprites_[name] = tex;
    return tex;
}

GLuint GlRenderer::picture(const std::shared_ptr<const Texture>& t) {
    auto it = pictures_.find(t->id);
    if (it != pictures_.end()) return it->second.tex;
    GLuint tex = 0;
    gl_.glGenTextures(1, &tex);
    gl_.glBindTexture(GL_TEXTURE_2D, tex);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    pictures_[t->id] = {tex, t};
    return tex;
}

void GlRenderer::drop_unused_pictures() {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.source.expired()) {
            gl_.glDeleteTextures(1, &it->second.tex);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderer::draw_interface() {
    Vec2 px = metrics_.drawable;
    gl_.glViewport(0, 0, static_cast<GLsizei>(px.x), static_cast<GLsizei>(px.y));
    gl_.glDisable(GL_DEPTH_TEST);
    gl_.glEnable(GL_BLEND);
    gl_.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_.glUseProgram(ui_prog_);
    gl_.glUniform2f(gl_.glGetUniformLocation(ui_prog_, "u_screen"), px.x, px.y);
    uniform(ui_prog_, "u_atlas", 0);
    gl_.glActiveTexture(GL_TEXTURE0);
    gl_.glBindVertexArray(ui_vao_);
    gl_.glBindBuffer(GL_ARRAY_BUFFER, ui_vbo_);
    const GLint rgba = gl_.glGetUniformLocation(ui_prog_, "u_rgba");

    // Items are drawn in order; a run of items on the same texture goes in one draw call.
    std::vector<float> v;
    GLuint bound = atlas_;
    auto flush = [&] {
        if (v.empty()) return;
        gl_.glBindTexture(GL_TEXTURE_2D, bound);
        gl_.glUniform1i(rgba, bound == atlas_ ? 0 : 1);
        gl_.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
        gl_.glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 8));
        v.clear();
    };
    const float white = 1.0f / static_cast<float>(font_.atlas_size());
    for (const ScreenItem& it : list_.ui) {
        GLuint tex = 0;
        if (it.kind == ScreenItem::Kind::quad && it.texture) tex = picture(it.texture);
        else if (it.kind == ScreenItem::Kind::quad && !it.sprite.empty()) tex = sprite(it.sprite);
        GLuint want = tex ? tex : atlas_;
        if (want != bound) {
            flush();
            bound = want;
        }
        if (it.kind == ScreenItem::Kind::text) {
            text_quads(it, v);
            continue;
        }
        const Rect& r = it.rect;
        const Color& c = it.color;
        // Image rows run top down; the screen's y grows upwards.
        float u0 = tex ? 0 : white, u1 = tex ? it.fill : white, vb = tex ? 1 : white, vt = tex ? 0 : white;
        float p[6][4] = {{r.x, r.y, u0, vb}, {r.x + r.width, r.y, u1, vb}, {r.x + r.width, r.y + r.height, u1, vt},
                         {r.x, r.y, u0, vb}, {r.x + r.width, r.y + r.height, u1, vt}, {r.x, r.y + r.height, u0, vt}};
        for (auto& e : p) v.insert(v.end(), {e[0], e[1], e[2], e[3], c.r, c.g, c.b, c.a});
    }
    flush();
    gl_.glBindVertexArray(0);
    drop_unused_pictures();
}

void GlRenderer::write_screenshot(const std::string& path) {
    int w = static_cast<int>(metrics_.drawable.x), h = static_cast<int>(metrics_.drawable.y);
    std::vector<unsigned char> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.glReadBuffer(GL_BACK);
    gl_.glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    // GL rows run bottom up; PNG rows top down.
    std::vector<unsigned char> flipped(px.size());
    size_t row = static_cast<size_t>(w) * 3;
    for (int y = 0; y < h; ++y)
        std::copy_n(px.data() + static_cast<size_t>(h - 1 - y) * row, row, flipped.data() + static_cast<size_t>(y) * row);
    screenshot_written_ = stbi_write_png(path.c_str(), w, h, 3, flipped.data(), static_cast<int>(row)) != 0;
    if (!screenshot_written_) Log::error(fmt::format("cannot write the screenshot {}", path));
    else Log::info(fmt::format("screenshot written to {}", path));
}

}  // namespace

std::unique_ptr<Renderer> make_window_renderer(World& world, const WindowOptions& o, std::string& error) {
    LeakCheckPause pause;
    // Touch reaches the input service as fingers; the service itself makes the first finger
    // drive the pointer, so the mouse events SDL would synthesise from touches stay off.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = fmt::format("cannot open a window: {}", SDL_GetError());
        return nullptr;
    }
    // Where no real display answers, SDL falls back to drivers that draw nowhere (offscreen,
    // dummy): a window there is invisible, so it counts as no display.
    if (std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        driver != "x11" && driver != "wayland" && driver != "windows" && driver != "cocoa" &&
        driver != "android" && driver != "uikit" && driver != "kmsdrm" && driver != "emscripten") {
        error = fmt::format("cannot open a window: no display (video driver \"{}\")", driver.empty() ? "none" : driver);
        quit_video();
        return nullptr;
    }
    // The leak checker of sanitised builds cannot walk the thread-local blocks the graphics
    // driver leaves at exit (it crashes on them), so a window run is checked for leaks here, once,
    // before the driver loads; headless runs are checked at exit as usual.
    if (__lsan_do_leak_check) __lsan_do_leak_check();
#if defined(__EMSCRIPTEN__)
    // WebGL 2, which is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
    SDL_Window* win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       static_cast<int>(o.size.x), static_cast<int>(o.size.y), flags);
    if (!win) {
        error = fmt::format("cannot open a window: {}", SDL_GetError());
        quit_video();
        return nullptr;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        error = fmt::format("cannot make an OpenGL 3.3 core context: {}", SDL_GetError());
        SDL_DestroyWindow(win);
        quit_video();
        return nullptr;
    }
    Gl gl;
    if (std::string missing = gl.load(); !missing.empty()) {
        error = fmt::format("the OpenGL driver lacks {}", missing);
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(win);
        quit_video();
        return nullptr;
    }
    bool vsync = o.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    auto r = std::make_unique<GlRenderer>(world, win, ctx, gl, vsync);
    r->set_sprite_dir(o.sprite_dir);
    if (!r->init(error)) return nullptr;
    return r;
}

}  // namespace cs

// The desktop bus library SDL's video start-up loads keeps a small buffer for the life of the
// process; the leak checker of sanitised builds is told it is no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
