#include "platform/gl/renderer.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/camera.h"
#include "platform/gl/culling.h"
#include "platform/gl/draw_order.h"
#include "platform/gl/mesh_programs.h"
#include "platform/gl/meshes.h"
#include "platform/gl/program.h"
#include "platform/gl/render_scale.h"
#include "platform/gl/shaders.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/scroll_view.h"
#include "platform/sdl/window.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "platform/vibration.h"

namespace salvo {

SALVO_DEFINE_KIND(GlRenderer);
namespace {

// One mesh or sprite, as the instanced shader reads it.
struct Instance {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 params;  // x shininess, y shape (1 = disc)
};

struct QuadVertex {
    glm::vec3 position;
    glm::vec2 local;
    glm::vec2 size;
    glm::vec4 color;
    glm::vec2 mode;
};

enum QuadMode { kRect = 0, kRounded = 1, kCircle = 2, kGlyph = 3 };

// Streams `bytes` into `buffer`: its store is sized to the largest upload so far (doubling, so it
// settles after the first frames), and orphaned and refilled at each upload, so frame uploads
// neither reallocate a store of a new size nor wait for the draws that read the last one.
void Stream(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) capacity = std::max({bytes, capacity * 2, size_t{64} * 1024});
    glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    bool closed = true;  // back faces may be culled
};

// The key that batches instances into one draw.
struct BatchKey {
    MeshKind mesh;
    MeshDetail detail;
    bool unlit;
    bool mirrored;  // a negative scale turns the winding around
    MeshShader shader;
    bool operator==(const BatchKey&) const = default;
};

struct Translucent {
    float depth;
    BatchKey key;
    Instance instance;
    glm::vec4 screen;  // extent in normalised device coordinates
};

// A label's layout, kept until anything it depends on changes.
struct LayoutKey {
    std::string text;
    float size = 0;
    TextAlign align = TextAlign::Center;
    bool wrap = true, richText = true;
    glm::vec4 color{0.0f};
    glm::vec2 box{0.0f};
    // The atlas is cleared when it fills up; layouts made before point at glyphs that are gone.
    uint64_t atlasGeneration = 0;
    bool operator==(const LayoutKey&) const = default;
};

struct CachedLayout {
    LayoutKey key;
    TextLayout layout;
    bool valid = false;
    int64_t seen = 0;
};

// Cuts the screen quads from `first` on to an axis-aligned clip rect, carrying their shape and
// atlas coordinates along; a quad wholly outside goes.
void ClipQuads(std::vector<QuadVertex>& quads, size_t first, const Rect& clip) {
    size_t out = first;
    for (size_t q = first; q + 3 < quads.size(); q += 4) {
        // Corners in the order quads are made: bottom left, bottom right, top right, top left.
        const QuadVertex v[4] = {quads[q], quads[q + 1], quads[q + 2], quads[q + 3]};
        glm::vec2 lo = glm::min(glm::vec2(v[0].position), glm::vec2(v[2].position));
        glm::vec2 hi = glm::max(glm::vec2(v[0].position), glm::vec2(v[2].position));
        glm::vec2 cutLo = glm::max(lo, clip.min), cutHi = glm::min(hi, clip.max);
        if (cutLo.x >= cutHi.x || cutLo.y >= cutHi.y) continue;
        glm::vec2 span = glm::max(hi - lo, glm::vec2(1e-6f));
        auto at = [&](glm::vec2 p, int corner) {
            glm::vec2 t = (p - lo) / span;
            QuadVertex r = v[corner];
            r.position = glm::vec3(p, v[corner].position.z);
            r.local =
                glm::mix(glm::mix(v[0].local, v[1].local, t.x), glm::mix(v[3].local, v[2].local, t.x), t.y);
            return r;
        };
        quads[out++] = at(cutLo, 0);
        quads[out++] = at({cutHi.x, cutLo.y}, 1);
        quads[out++] = at(cutHi, 2);
        quads[out++] = at({cutLo.x, cutHi.y}, 3);
    }
    quads.resize(out);
}

constexpr glm::vec4 kOutlineColor{0.06f, 0.06f, 0.1f, 0.85f};

// The stroke of an outlined label, in its layout pixels: thin, and growing with the text.
float OutlineWidth(const Label& label) {
    return std::max(2.0f, label.fontSize * 0.04f);
}

}  // namespace

struct GlRenderer::Impl {
    Window& window;
    GlProgram sky, quad;
    MeshPrograms meshPrograms;
    GLint skyTop = -1, skyBottom = -1;
    GLint quadMatrix = -1, quadAtlas = -1;
    // Every mesh kind at every detail, built once and shared by all that draw it.
    std::array<std::array<GpuMesh, kMeshDetails>, kMeshKinds> meshes;
    const GpuMesh& MeshOf(const BatchKey& key) const {
        return meshes[static_cast<size_t>(key.mesh)][static_cast<size_t>(key.detail)];
    }
    GLuint emptyVao = 0, instanceVbo = 0;
    size_t instanceCapacity = 0;  // bytes of the instance buffer's store
    GLuint quadVao = 0, quadVbo = 0, quadIbo = 0;
    size_t quadCapacity = 0;     // bytes of the quad vertex buffer's store
    size_t quadIboCapacity = 0;  // quads the index buffer covers
    GLuint atlasTexture = 0;
    uint64_t atlasVersion = 0;
    bool atlasUploaded = false;

    Font* font = nullptr;
    bool fontFailed = false;
    std::unordered_map<const Label*, CachedLayout> layouts;

    std::vector<Instance> instances;
    std::vector<std::pair<BatchKey, std::vector<Instance>>> opaque;
    std::vector<Translucent> translucent;
    std::vector<QuadVertex> worldText, ui;

    RenderStats stats, building;
    int64_t mostTriangles = 0;
    int64_t frame = 0;
    std::chrono::steady_clock::time_point lastDraw{};
    double frameMs = 0.0;
    double lastFrameMs = 0.0;  // the real time since the frame before

    // The world drawn at a part of the screen's resolution (adaptiveScale), into a framebuffer of
    // its own that is then stretched over the game's viewport; made when first needed.
    bool adaptiveScale = false;
    RenderScale renderScale;
    float fixedScale = 1.0f;  // without adaptiveScale
    float worldScale = 1.0f;
    GLuint scaledFramebuffer = 0, scaledColor = 0, scaledDepth = 0;
    glm::ivec2 scaledSize{0};
    bool scaledComplete = false;

    explicit Impl(Window& w) : window(w) {}

    void Init();
    void Release();
    void DrawFrame();
    // The scale this frame's world is drawn at: 1 but with adaptiveScale on a single-sampled
    // screen (a multisampled one cannot take the stretched picture).
    float ChooseWorldScale();
    // Draws the world into the scaled framebuffer, then stretches it over `target`.
    void DrawWorldScaled(Engine& engine, Camera& camera, const Viewport& target);
    void ReleaseScaled();

    void CountDraw() { ++building.drawCalls; }
    // With `behindWorld`, only where nothing opaque was drawn: after the opaque meshes, the sky's
    // pixels under them are not shaded at all.
    void DrawSky(Engine& engine, bool behindWorld);
    void DrawWorld(Engine& engine, Camera& camera);
    void CollectInstances(Engine& engine, Camera& camera, const glm::mat4& viewProjection);
    void DrawInstances(const glm::mat4& viewProjection, Engine& engine, Camera& camera);
    void CollectWorldLabels(Engine& engine, Camera& camera, const glm::mat4& viewProjection);
    void AddUiElement(Entity& element);
    void CollectUi();
    void AddOverlay(Engine& engine);
    void DrawQuads(const std::vector<QuadVertex>& vertices, const glm::mat4& matrix);

    Font* GetFont();
    const TextLayout* LayoutFor(const Label& label, glm::vec2 box);
    void SyncAtlas();
    // Appends a label's glyphs, each glyph corner placed by `place` from box pixels.
    template <class Place>
    void AddGlyphs(std::vector<QuadVertex>& out, const TextLayout& layout, bool outline, float outlineWidth,
                   const Place& place, float alpha = 1.0f);
    static void AddQuad(std::vector<QuadVertex>& out, const std::array<glm::vec3, 4>& corners,
                        const std::array<glm::vec2, 4>& local, glm::vec2 size, glm::vec4 color, QuadMode mode,
                        float radius);
};

// ---- set-up ----

void GlRenderer::Impl::Init() {
    sky = GlProgram("sky", shaders::kSkyVertex, shaders::kSkyFragment);
    skyTop = sky.Uniform("uTop");
    skyBottom = sky.Uniform("uBottom");
    meshPrograms.Build();
    quad = GlProgram("quad", shaders::kQuadVertex, shaders::kQuadFragment);
    quadMatrix = quad.Uniform("uMatrix");
    quadAtlas = quad.Uniform("uAtlas");

    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceVbo);
    for (int i = 0; i < kMeshKinds * kMeshDetails; ++i) {
        auto kind = static_cast<MeshKind>(i / kMeshDetails);
        auto detail = static_cast<MeshDetail>(i % kMeshDetails);
        MeshData data = BuildMesh(kind, detail);
        GpuMesh& m = meshes[static_cast<size_t>(kind)][static_cast<size_t>(detail)];
        m.indexCount = static_cast<GLsizei>(data.indices.size());
        m.closed = kind != MeshKind::Plane && kind != MeshKind::Quad;
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        // Instance attributes: pointers are set per draw, at the batch's place in the buffer.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint a = 3; a <= 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }

    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glGenBuffers(1, &quadIbo);
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
    auto stride = static_cast<GLsizei>(sizeof(QuadVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(QuadVertex, local)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(QuadVertex, size)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(QuadVertex, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(QuadVertex, mode)));
    glBindVertexArray(0);

    glGenTextures(1, &atlasTexture);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Until the font's atlas arrives: one empty texel.
    const uint8_t none = 0;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &none);

    if (GLenum error = glGetError(); error != GL_NO_ERROR)
        std::fprintf(stderr, "salvo: the renderer's set-up left GL error 0x%x\n", error);
}

void GlRenderer::Impl::Release() {
    // With the window (and its context) already gone, GL has freed everything.
    if (!SDL_GL_GetCurrentContext()) return;
    for (auto& details : meshes)
        for (GpuMesh& m : details) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        }
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteBuffers(1, &instanceVbo);
    glDeleteVertexArrays(1, &quadVao);
    glDeleteBuffers(1, &quadVbo);
    glDeleteBuffers(1, &quadIbo);
    glDeleteTextures(1, &atlasTexture);
    ReleaseScaled();
}

// ---- text ----

Font* GlRenderer::Impl::GetFont() {
    if (font || fontFailed) return font;
    try {
        font = &Font::Default();
    } catch (const std::exception& e) {
        // Without a font the game still draws; labels stay blank.
        std::fprintf(stderr, "%s\nsalvo: labels are not drawn\n", e.what());
        fontFailed = true;
    }
    return font;
}

const TextLayout* GlRenderer::Impl::LayoutFor(const Label& label, glm::vec2 box) {
    Font* f = GetFont();
    if (!f || label.Text().empty()) return nullptr;
    CachedLayout& cached = layouts[&label];
    cached.seen = frame;
    LayoutKey key{label.Text(),   label.fontSize, label.align, label.wrap,
                  label.richText, label.color,    box,         f->Atlas().Generation()};
    if (!cached.valid || !(cached.key == key)) {
        cached.layout = f->Layout(label.Text(), label.Style(), box);
        cached.key = std::move(key);
        cached.valid = true;
    }
    return &cached.layout;
}

void GlRenderer::Impl::SyncAtlas() {
    if (!font) return;
    const GlyphAtlas& atlas = font->Atlas();
    if (atlasUploaded && atlas.Version() == atlasVersion) return;
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.Width(), atlas.Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.Pixels());
    atlasVersion = atlas.Version();
    atlasUploaded = true;
}

void GlRenderer::Impl::AddQuad(std::vector<QuadVertex>& out, const std::array<glm::vec3, 4>& corners,
                               const std::array<glm::vec2, 4>& local, glm::vec2 size, glm::vec4 color,
                               QuadMode mode, float radius) {
    glm::vec2 m(static_cast<float>(mode), radius);
    for (int i = 0; i < 4; ++i)
        out.push_back({corners[static_cast<size_t>(i)], local[static_cast<size_t>(i)], size, color, m});
}

template <class Place>
void GlRenderer::Impl::AddGlyphs(std::vector<QuadVertex>& out, const TextLayout& layout, bool outline,
                                 float outlineWidth, const Place& place, float alpha) {
    auto glyph = [&](const GlyphQuad& g, glm::vec2 shift, glm::vec4 color) {
        color.a *= alpha;
        glm::vec2 a = g.min + shift, b = g.max + shift;
        // Corners bottom left, bottom right, top right, top left; atlas v grows downwards.
        AddQuad(out, {place({a.x, a.y}), place({b.x, a.y}), place({b.x, b.y}), place({a.x, b.y})},
                {glm::vec2(g.uvMin.x, g.uvMax.y), glm::vec2(g.uvMax.x, g.uvMax.y),
                 glm::vec2(g.uvMax.x, g.uvMin.y), glm::vec2(g.uvMin.x, g.uvMin.y)},
                glm::vec2(0.0f), color, kGlyph, 0.0f);
    };
    if (outline) {
        // Eight offset copies in a dark ink make the stroke around the glyphs.
        static const glm::vec2 kDirections[8] = {{1, 0},
                                                 {-1, 0},
                                                 {0, 1},
                                                 {0, -1},
                                                 {0.7071f, 0.7071f},
                                                 {-0.7071f, 0.7071f},
                                                 {0.7071f, -0.7071f},
                                                 {-0.7071f, -0.7071f}};
        for (const GlyphQuad& g : layout.quads)
            for (glm::vec2 d : kDirections)
                glyph(g, d * outlineWidth, kOutlineColor * glm::vec4(1, 1, 1, g.color.a));
    }
    for (const GlyphQuad& g : layout.quads) glyph(g, glm::vec2(0.0f), g.color);
    building.glyphs += static_cast<int>(layout.quads.size());
}

// ---- the frame ----

void GlRenderer::Impl::DrawSky(Engine& engine, bool behindWorld) {
    static const Sky kDefaultSky;
    const Sky* s = engine.FindComponent<Sky>();
    if (s && !s->IsActiveAndEnabled()) s = nullptr;
    if (!s) s = &kDefaultSky;
    if (behindWorld) {
        // The sky lies on the far plane, at the depth the frame was cleared to.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    sky.Use();
    glUniform4fv(skyTop, 1, glm::value_ptr(s->top));
    glUniform4fv(skyBottom, 1, glm::value_ptr(s->bottom));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    CountDraw();
    building.triangles += 1;
}

void GlRenderer::Impl::CollectInstances(Engine& engine, Camera& camera, const glm::mat4& viewProjection) {
    // The batches and their lists stay from frame to frame (emptied, their room kept).
    for (auto& batch : opaque) batch.second.clear();
    translucent.clear();
    const Frustum frustum(viewProjection);
    glm::vec3 eye = camera.GetEntity().Position();
    glm::vec3 forward = camera.GetEntity().Forward();
    // A world length at clip depth w spans length × pixelsPerUnit / w pixels up the screen (the
    // view's rows are unit length, so the projection's y scale is the length of that row).
    const float pixelsPerUnit =
        glm::length(glm::vec3(viewProjection[0][1], viewProjection[1][1], viewProjection[2][1])) * 0.5f *
        static_cast<float>(window.GameViewport().height) * worldScale;
    // The size of a mesh's outline on screen: the diameter of its cross-section (a unit mesh's is 1,
    // around the local y axis but for the sphere's and the dome's) in pixels; endless at the eye.
    auto pixelsAcross = [&](MeshKind kind, const glm::mat4& model) {
        float w = glm::dot(
            glm::vec4(viewProjection[0][3], viewProjection[1][3], viewProjection[2][3], viewProjection[3][3]),
            model[3]);
        if (w <= 1e-4f) return std::numeric_limits<float>::infinity();
        float across = std::max(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[2])));
        if (kind == MeshKind::Sphere || kind == MeshKind::Dome)
            across = std::max(across, glm::length(glm::vec3(model[1])));
        return across * pixelsPerUnit / w;
    };
    // The detail of a round mesh follows the size of its round outline on screen.
    auto detailOf = [&](MeshKind kind, const glm::mat4& model) {
        if (kind == MeshKind::Box || kind == MeshKind::Plane || kind == MeshKind::Quad)
            return MeshDetail::Full;
        return DetailForPixels(pixelsAcross(kind, model));
    };
    auto add = [&](MeshKind kind, bool unlit, const glm::mat4& model, glm::vec4 color, glm::vec4 params,
                   bool blended, float reach = std::numeric_limits<float>::infinity(),
                   float minPixels = 0.0f) {
        if (color.a <= 0.0f) return;
        const BoundingSphere bounds = MeshBounds(kind, model);
        if (!frustum.Sees(bounds) || glm::distance(bounds.centre, eye) - bounds.radius > reach ||
            (minPixels > 0.0f && pixelsAcross(kind, model) < minPixels)) {
            ++building.culledMeshes;
            return;
        }
        BatchKey key{kind, detailOf(kind, model), unlit, glm::determinant(glm::mat3(model)) < 0.0f,
                     MeshShaderFor(unlit, params.x, params.y > 0.5f)};
        Instance instance{model, color, params};
        if (blended || color.a < 1.0f) {
            float depth = glm::dot(glm::vec3(model[3]) - eye, forward);
            translucent.push_back({depth, key, instance, ScreenExtent(kind, model, viewProjection)});
            return;
        }
        auto it =
            std::find_if(opaque.begin(), opaque.end(), [&](const auto& batch) { return batch.first == key; });
        if (it == opaque.end()) {
            opaque.push_back({key, {}});
            it = opaque.end() - 1;
        }
        it->second.push_back(instance);
    };

    DrawLists& lists = *engine.FindSubsystem<DrawLists>();
    lists.Fold();
    for (MeshRenderer* r : lists.meshes.Items()) {
        if (!r) continue;
        glm::mat4 model = glm::scale(glm::translate(r->GetEntity().LocalToWorld(), r->offset), r->size);
        if (r->sway) model = glm::translate(glm::mat4(1.0f), r->sway->At(engine.GetTime().gameTicks)) * model;
        add(r->mesh, r->material.unlit, model, r->material.color, glm::vec4(r->material.shininess, 0, 0, 0),
            false, r->drawDistance, r->minPixels);
    }
    for (MeshInstances* set : lists.instanced.Items()) {
        if (!set) continue;
        if (set->source) set->source(set->copies);
        const glm::vec4 params(set->material.shininess, 0, 0, 0);
        for (const MeshInstances::Copy& copy : set->copies) {
            glm::mat4 model =
                glm::translate(glm::mat4(1.0f), copy.position) * glm::mat4_cast(copy.rotation) * set->shape;
            add(set->mesh, set->material.unlit, model, set->material.color, params, false, set->drawDistance);
        }
    }

    glm::quat facing = camera.GetEntity().Rotation();
    for (SpriteRenderer* s : lists.sprites.Items()) {
        if (!s) continue;
        Entity& e = s->GetEntity();
        glm::mat4 model;
        if (s->billboard) {
            // Turned like the camera, the quad's face (-z) looks back at it.
            glm::vec3 scale = e.LossyScale();
            model = glm::translate(glm::mat4(1.0f), e.Position()) * glm::mat4_cast(facing) *
                    glm::scale(glm::mat4(1.0f), glm::vec3(s->size * glm::vec2(scale), 1.0f));
        } else {
            model = glm::scale(e.LocalToWorld(), glm::vec3(s->size, 1.0f));
        }
        bool disc = s->shape == SpriteRenderer::Shape::Circle;
        add(MeshKind::Quad, true, model, s->color, glm::vec4(0.0f, disc ? 1.0f : 0.0f, 0, 0), disc);
    }
    // Far first, so nearer translucent surfaces blend over them.
    std::stable_sort(translucent.begin(), translucent.end(),
                     [](const Translucent& a, const Translucent& b) { return a.depth > b.depth; });
}

// Points the bound mesh's instance attributes at the instances from `first` on.
static void BindInstanceAttributes(size_t first) {
    auto stride = static_cast<GLsizei>(sizeof(Instance));
    size_t base = first * sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(
            3 + c, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<void*>(base + offsetof(Instance, model) + c * sizeof(glm::vec4)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, params)));
}

void GlRenderer::Impl::DrawInstances(const glm::mat4& viewProjection, Engine& engine, Camera& camera) {
    // Everything of the frame goes into the instance buffer at once; draws point into it.
    instances.clear();
    struct Draw {
        BatchKey key;
        size_t first, count;
        bool blended;
    };
    std::vector<Draw> draws;
    for (auto& [key, list] : opaque) {
        if (list.empty()) continue;
        draws.push_back({key, instances.size(), list.size(), false});
        instances.insert(instances.end(), list.begin(), list.end());
    }
    // Translucent batches in as few calls as keep the blending of a strict back-to-front order.
    std::vector<BatchKey> batches;
    std::vector<TranslucentItem> items;
    items.reserve(translucent.size());
    for (const Translucent& t : translucent) {
        auto found = std::find(batches.begin(), batches.end(), t.key);
        if (found == batches.end()) found = batches.insert(batches.end(), t.key);
        items.push_back({static_cast<int>(found - batches.begin()), t.screen});
    }
    for (const std::vector<size_t>& run : OrderTranslucent(items)) {
        draws.push_back({translucent[run.front()].key, instances.size(), run.size(), true});
        for (size_t i : run) instances.push_back(translucent[i].instance);
    }
    building.meshInstances = static_cast<int>(instances.size());
    if (instances.empty()) {
        DrawSky(engine, false);
        return;
    }

    Stream(GL_ARRAY_BUFFER, instanceVbo, instanceCapacity, instances.data(),
           instances.size() * sizeof(Instance));

    // The light: the scene's, along its entity's forward axis, or a default from the upper left.
    static const DirectionalLight kDefaultLight;
    const DirectionalLight* light = engine.FindComponent<DirectionalLight>();
    if (light && !light->IsActiveAndEnabled()) light = nullptr;
    glm::vec3 direction =
        light ? light->GetEntity().Forward() : glm::normalize(glm::vec3(0.35f, -1.0f, 0.45f));
    if (glm::length(direction) < 1e-6f) direction = glm::vec3(0, -1, 0);
    direction = glm::normalize(direction);
    const DirectionalLight& l = light ? *light : kDefaultLight;

    glm::vec3 eye = camera.GetEntity().Position();
    meshPrograms.BeginFrame({viewProjection, direction, l.color * l.intensity, l.ambient, eye});

    // Which winding faces the camera depends on the camera's conventions: find out by projecting
    // a small triangle whose (right-handed) normal points back at the camera.
    GLenum front = GL_CCW;
    {
        Entity& ce = camera.GetEntity();
        glm::vec3 f = ce.Forward(), r = ce.Right(), u = ce.Up();
        if (glm::dot(glm::cross(r, u), -f) < 0.0f) std::swap(r, u);
        glm::vec3 a = eye + f * std::max(camera.nearClip * 4.0f, 1.0f);
        auto ndc = [&](glm::vec3 p) {
            glm::vec4 c = viewProjection * glm::vec4(p, 1.0f);
            return glm::vec2(c) / c.w;
        };
        glm::vec2 pa = ndc(a), pb = ndc(a + r * 0.1f), pc = ndc(a + u * 0.1f);
        glm::vec2 e1 = pb - pa, e2 = pc - pa;
        if (e1.x * e2.y - e1.y * e2.x < 0.0f) front = GL_CW;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // One batch: its faces culled by winding (a mirrored instance winds the other way), its
    // lighting, its instances.
    auto drawBatch = [&](const Draw& d, const GpuMesh& m) {
        if (m.closed) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            GLenum other = front == GL_CCW ? GL_CW : GL_CCW;
            glFrontFace(d.key.mirrored ? other : front);
        } else {
            glDisable(GL_CULL_FACE);
            glFrontFace(front);
        }
        meshPrograms.Use(d.key.shader, d.key.unlit);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        BindInstanceAttributes(d.first);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(d.count));
    };
    bool skyDrawn = false;
    for (const Draw& d : draws) {
        if (d.blended && !skyDrawn) {
            // Between the opaque and the translucent: what blends, blends over the sky.
            DrawSky(engine, true);
            skyDrawn = true;
            meshPrograms.Forget();
        }
        const GpuMesh& m = MeshOf(d.key);
        if (d.blended) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        drawBatch(d, m);
        CountDraw();
        building.triangles += static_cast<int64_t>(m.indexCount / 3) * static_cast<int64_t>(d.count);
    }
    if (!skyDrawn) {
        DrawSky(engine, true);
        meshPrograms.Forget();
    }
    // The translucent surfaces go into the depth buffer too, unseen, before the labels are drawn:
    // a label behind a glass gate panel is hidden by it like by anything else in front, so a far
    // gate's words never show through a near one.
    glDisable(GL_BLEND);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    for (const Draw& d : draws) {
        if (!d.blended) continue;
        const GpuMesh& m = MeshOf(d.key);
        drawBatch(d, m);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

void GlRenderer::Impl::CollectWorldLabels(Engine& engine, Camera& camera, const glm::mat4& viewProjection) {
    worldText.clear();
    const glm::vec3 eye = camera.GetEntity().Position();
    const glm::vec3 forward = camera.GetEntity().Forward();
    const Frustum frustum(viewProjection);
    OrderedList<Label>& labels = engine.FindSubsystem<UiSystem>()->Labels();
    labels.Fold();
    for (Label* label : labels.Items()) {
        if (!label) continue;
        if (!label->worldSpace && label->GetEntity().GetComponentInParent<Canvas>()) continue;
        const TextLayout* layout = LayoutFor(*label, label->worldBox);
        if (!layout) continue;
        glm::vec2 box = label->worldBox;
        glm::mat4 toWorld = label->GetEntity().LocalToWorld() *
                            glm::scale(glm::mat4(1.0f), glm::vec3(label->worldUnitsPerPixel)) *
                            glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f * box, 0.0f));
        // Text wider or taller than its box spills over it, by up to all of the excess on one side.
        glm::vec2 reach = 0.5f * box + glm::max(layout->size - box, glm::vec2(0.0f)) +
                          glm::vec2(label->outline ? OutlineWidth(*label) : 0.0f);
        if (!frustum.Sees(RectBounds(0.5f * box, reach, toWorld))) {
            ++building.culledLabels;
            continue;
        }
        // Text reads left to right from the camera's side: seen from behind, the layout is
        // mirrored within its box so it is not read backwards.
        glm::vec4 left = viewProjection * toWorld * glm::vec4(0.0f, 0.5f * box.y, 0.0f, 1.0f);
        glm::vec4 right = viewProjection * toWorld * glm::vec4(box.x, 0.5f * box.y, 0.0f, 1.0f);
        bool mirrored = left.w > 0.0f && right.w > 0.0f && right.x / right.w < left.x / left.w;
        auto place = [&](glm::vec2 p) {
            if (mirrored) p.x = box.x - p.x;
            return glm::vec3(toWorld * glm::vec4(p, 0.0f, 1.0f));
        };
        // Far labels fade out, so the words of what comes later do not crowd the ones to read now.
        float alpha = 1.0f;
        if (label->fadeEnd > label->fadeStart) {
            float distance = glm::dot(glm::vec3(toWorld * glm::vec4(0.5f * box, 0.0f, 1.0f)) - eye, forward);
            alpha = glm::clamp((label->fadeEnd - distance) / (label->fadeEnd - label->fadeStart), 0.0f, 1.0f);
        }
        if (alpha <= 0.0f) continue;
        AddGlyphs(worldText, *layout, label->outline, OutlineWidth(*label), place, alpha);
    }
}

void GlRenderer::Impl::CollectUi() {
    ui.clear();
    for (Entity* e : Ui().DrawOrder()) {
        const size_t first = ui.size();
        AddUiElement(*e);
        // Inside a scroll view, what lies outside its viewport is cut away.
        if (Rect clip; ClipRectFor(*e, clip)) ClipQuads(ui, first, clip);
    }
}

void GlRenderer::Impl::AddUiElement(Entity& e) {
    auto* rt = e.GetComponent<RectTransform>();
    if (!rt) return;
    Rect local = rt->LocalRect();
    glm::vec2 size = local.Size();
    auto corners = rt->ScreenCorners();  // bottom left, top left, top right, bottom right
    glm::vec2 bl = corners[0], tl = corners[1], br = corners[3];
    if (auto* image = e.GetComponent<Image>();
        image && image->IsActiveAndEnabled() && image->fillAmount > 0.0f) {
        glm::vec4 color = image->color;
        if (auto* button = e.GetComponent<Button>(); button && button->IsPressed())
            color *= button->pressedTint;
        float fill = std::min(image->fillAmount, 1.0f);
        glm::vec2 across = (br - bl) * fill;
        QuadMode mode = image->shape == Image::Shape::Rounded  ? kRounded
                        : image->shape == Image::Shape::Circle ? kCircle
                                                               : kRect;
        if (color.a > 0.0f) {
            AddQuad(
                ui,
                {glm::vec3(bl, 0), glm::vec3(bl + across, 0), glm::vec3(tl + across, 0), glm::vec3(tl, 0)},
                {glm::vec2(0, 0), glm::vec2(size.x * fill, 0), glm::vec2(size.x * fill, size.y),
                 glm::vec2(0, size.y)},
                size, color, mode, image->cornerRadius);
        }
    }
    if (auto* label = e.GetComponent<Label>(); label && label->IsActiveAndEnabled() && !label->worldSpace) {
        const TextLayout* layout = LayoutFor(*label, size);
        if (!layout || size.x <= 0.0f || size.y <= 0.0f) return;
        // Box pixels to screen through the rect's corners: scale and rotation come along.
        glm::vec2 ux = (br - bl) / size.x, uy = (tl - bl) / size.y;
        auto place = [&](glm::vec2 p) { return glm::vec3(bl + p.x * ux + p.y * uy, 0.0f); };
        AddGlyphs(ui, *layout, label->outline, OutlineWidth(*label), place);
    }
}

void GlRenderer::Impl::AddOverlay(Engine& engine) {
    Font* f = GetFont();
    char text[160];
    std::snprintf(text, sizeof text,
                  "%.1f ms   %d draw calls   %lld triangles\n%zu entities   %d meshes   %d glyphs", frameMs,
                  stats.drawCalls, static_cast<long long>(stats.triangles), engine.EntityCount(),
                  stats.meshInstances, stats.glyphs);
    glm::vec2 min(24, kScreenHeight - 24 - 130), max(kScreenWidth - 24, kScreenHeight - 24);
    glm::vec2 size = max - min;
    AddQuad(ui,
            {glm::vec3(min, 0), glm::vec3(max.x, min.y, 0), glm::vec3(max, 0), glm::vec3(min.x, max.y, 0)},
            {glm::vec2(0), glm::vec2(size.x, 0), size, glm::vec2(0, size.y)}, size, glm::vec4(0, 0, 0, 0.6f),
            kRounded, 18.0f);
    if (!f) return;
    TextStyle style;
    style.size = 40.0f;
    style.halign = HAlign::Left;
    style.richText = false;
    style.color = glm::vec4(0.7f, 1.0f, 0.7f, 1.0f);
    TextLayout layout = f->Layout(text, style, size - glm::vec2(40, 20));
    glm::vec2 origin = min + glm::vec2(20, 10);
    AddGlyphs(ui, layout, false, 0.0f, [&](glm::vec2 p) { return glm::vec3(origin + p, 0.0f); });
}

void GlRenderer::Impl::DrawQuads(const std::vector<QuadVertex>& vertices, const glm::mat4& matrix) {
    if (vertices.empty()) return;
    size_t quads = vertices.size() / 4;
    glBindVertexArray(quadVao);
    if (quads > quadIboCapacity) {
        size_t capacity = std::max<size_t>(1024, quadIboCapacity);
        while (capacity < quads) capacity *= 2;
        std::vector<uint32_t> indices(capacity * 6);
        for (size_t q = 0; q < capacity; ++q) {
            auto v = static_cast<uint32_t>(q * 4);
            const uint32_t six[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
            std::copy(six, six + 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        quadIboCapacity = capacity;
    }
    Stream(GL_ARRAY_BUFFER, quadVbo, quadCapacity, vertices.data(), vertices.size() * sizeof(QuadVertex));
    quad.Use();
    glUniformMatrix4fv(quadMatrix, 1, GL_FALSE, glm::value_ptr(matrix));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTexture);
    glUniform1i(quadAtlas, 0);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    CountDraw();
    building.triangles += 2 * static_cast<int64_t>(quads);
}

void GlRenderer::Impl::DrawWorld(Engine& engine, Camera& camera) {
    glm::mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    CollectInstances(engine, camera, viewProjection);
    DrawInstances(viewProjection, engine, camera);
    CollectWorldLabels(engine, camera, viewProjection);
    if (worldText.empty()) return;
    SyncAtlas();
    // Over the surfaces they sit on, hidden behind what stands in front; a small offset keeps
    // labels laid flat on a panel from flickering with it.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    DrawQuads(worldText, viewProjection);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
}

void GlRenderer::Impl::DrawFrame() {
    Engine& engine = Engine::Get();
    ++frame;
    building = RenderStats{};
    auto now = std::chrono::steady_clock::now();
    if (lastDraw.time_since_epoch().count() != 0) {
        double ms = std::chrono::duration<double, std::milli>(now - lastDraw).count();
        frameMs = frameMs == 0.0 ? ms : frameMs * 0.9 + ms * 0.1;
        lastFrameMs = ms;
    }
    lastDraw = now;

    glm::ivec2 drawable = window.DrawableSize();
    Viewport v = window.GameViewport();
    // The bars: clear the whole drawable to black first.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawable.x, drawable.y);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (v.width <= 0 || v.height <= 0) return;

    // A running vibration shakes the frame by a few pixels.
    glm::ivec2 shake(0);
    const Time& time = engine.GetTime();
    if (engine.GetVibration().IsVibrating(time.realTime)) {
        float amount = std::max(2.0f, static_cast<float>(v.width) / 180.0f);
        auto t = static_cast<float>(time.realTime);
        shake =
            glm::ivec2(std::lround(amount * std::sin(t * 97.0f)), std::lround(amount * std::cos(t * 71.0f)));
    }
    glViewport(v.x + shake.x, v.y + shake.y, v.width, v.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(v.x, v.y, v.width, v.height);

    // The sky is drawn with the world (behind its opaque meshes), or alone without a camera.
    worldScale = ChooseWorldScale();
    if (Camera* camera = Camera::Main()) {
        if (worldScale < 1.0f)
            DrawWorldScaled(engine, *camera, {v.x + shake.x, v.y + shake.y, v.width, v.height});
        else
            DrawWorld(engine, *camera);
    } else {
        DrawSky(engine, false);
    }

    CollectUi();
    building.uiQuads = static_cast<int>(ui.size() / 4);
    if (window.OverlayVisible()) AddOverlay(engine);
    if (!ui.empty()) {
        SyncAtlas();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        DrawQuads(ui, glm::ortho(0.0f, kScreenWidth, 0.0f, kScreenHeight, -1.0f, 1.0f));
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);

    // Layouts of labels that were not drawn this frame go (their labels may be gone).
    std::erase_if(layouts, [this](const auto& entry) { return entry.second.seen != frame; });
    stats = building;
    mostTriangles = std::max<int64_t>(mostTriangles, stats.triangles);
}

// ---- the world at a part of the resolution ----

float GlRenderer::Impl::ChooseWorldScale() {
    if (window.Samples() > 0) return 1.0f;
    if (!adaptiveScale) return fixedScale;
    return lastFrameMs > 0.0 ? renderScale.Update(lastFrameMs) : renderScale.Scale();
}

void GlRenderer::Impl::DrawWorldScaled(Engine& engine, Camera& camera, const Viewport& target) {
    const glm::ivec2 size(
        std::max(1, static_cast<int>(std::lround(static_cast<float>(target.width) * worldScale))),
        std::max(1, static_cast<int>(std::lround(static_cast<float>(target.height) * worldScale))));
    if (!scaledFramebuffer) glGenFramebuffers(1, &scaledFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, scaledFramebuffer);
    if (size != scaledSize) {
        // Storage for each size the scale takes, made again when it changes (a few times a run).
        // Its completeness is asked then only: in a browser the question waits for the GPU.
        if (scaledColor) glDeleteRenderbuffers(1, &scaledColor);
        if (scaledDepth) glDeleteRenderbuffers(1, &scaledDepth);
        glGenRenderbuffers(1, &scaledColor);
        glBindRenderbuffer(GL_RENDERBUFFER, scaledColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
        glGenRenderbuffers(1, &scaledDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, scaledDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaledColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, scaledDepth);
        scaledSize = size;
        scaledComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!scaledComplete) {
        // Drawn at full resolution, as without the scale.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        worldScale = 1.0f;
        DrawWorld(engine, camera);
        return;
    }
    glViewport(0, 0, size.x, size.y);
    glScissor(0, 0, size.x, size.y);
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawWorld(engine, camera);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scaledFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(target.x, target.y, target.width, target.height);
    Viewport v = window.GameViewport();
    glScissor(v.x, v.y, v.width, v.height);
    glBlitFramebuffer(0, 0, size.x, size.y, target.x, target.y, target.x + target.width,
                      target.y + target.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The screen's UI goes over the stretched world, at full resolution.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::Impl::ReleaseScaled() {
    if (scaledFramebuffer) glDeleteFramebuffers(1, &scaledFramebuffer);
    if (scaledColor) glDeleteRenderbuffers(1, &scaledColor);
    if (scaledDepth) glDeleteRenderbuffers(1, &scaledDepth);
    scaledFramebuffer = scaledColor = scaledDepth = 0;
    scaledSize = glm::ivec2(0);
}

GlRenderer::GlRenderer(Window& window) : _impl(std::make_unique<Impl>(window)) {
    try {
        _impl->Init();
    } catch (...) {
        _impl->Release();
        throw;
    }
}

GlRenderer::~GlRenderer() {
    _impl->Release();
}

void GlRenderer::Draw() {
    if (drawing) _impl->DrawFrame();
}

void GlRenderer::SetAdaptiveScale(bool on) {
    _impl->adaptiveScale = on;
}

void GlRenderer::SetWorldScale(float scale) {
    _impl->fixedScale = std::clamp(scale, RenderScale::kLowest, 1.0f);
}

float GlRenderer::WorldScale() const {
    return _impl->worldScale;
}

bool GlRenderer::FramesLongAtAnyScale() const {
    return _impl->adaptiveScale && _impl->renderScale.LongAtAnyScale();
}

void GlRenderer::RebuildAfterContextLoss() {
    Impl& impl = *_impl;
    // Deleting names of the lost context only frees their slots (GL answers with an error, which
    // is drained); then every store starts empty again and the atlas is uploaded whole.
    impl.Release();
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    impl.meshes = {};
    impl.emptyVao = impl.instanceVbo = impl.quadVao = impl.quadVbo = impl.quadIbo = impl.atlasTexture = 0;
    impl.instanceCapacity = impl.quadCapacity = impl.quadIboCapacity = 0;
    impl.atlasUploaded = false;
    impl.Init();
}

int GlRenderer::DrawCalls() const {
    return _impl->stats.drawCalls;
}

const RenderStats& GlRenderer::Stats() const {
    return _impl->stats;
}

int64_t GlRenderer::MostTriangles() const {
    return _impl->mostTriangles;
}

}  // namespace salvo
