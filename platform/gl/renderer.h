// The OpenGL ES 3.0 renderer: draws the engine's active and persistent scenes into the window.
//
// Each frame, in the window's letterboxed 9:16 viewport:
//   1. opaque meshes and sprites, instanced by (mesh, unlit), lit by the scene's DirectionalLight
//      (steps 1 to 4 at a part of the resolution while frames run long, see SetAdaptiveScale);
//   2. the sky gradient (the scene's Sky, or a default one), where they left the far plane;
//   3. translucent meshes and sprites, back to front, instanced too where the blending allows
//      (see draw_order.h);
//   4. world labels (worldSpace, or under no canvas) as glyph quads at their entity;
//   5. the screen UI: images and labels in the UI system's draw order;
//   6. the debug overlay, when the window shows it.
// Meshes, sprites and world labels wholly outside the camera's view are left out (culling.h).
// A running vibration shakes the whole frame by a few pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/loop.h"

namespace salvo {

class Window;

struct RenderStats {
    int drawCalls = 0;
    int meshInstances = 0;  // meshes and sprites drawn
    int glyphs = 0;         // glyph quads, world and screen
    int uiQuads = 0;        // image and glyph quads of the screen UI
    int culledMeshes = 0;   // meshes and sprites outside the view, not drawn
    int culledLabels = 0;   // world labels outside the view, not drawn
    int64_t triangles = 0;  // meshes, sprites, glyphs and UI quads
};

class GlRenderer : public Subsystem {
  public:
    SALVO_KIND(GlRenderer, Subsystem);
    // Needs the window's GL context current (it is, once the Window is made). Throws
    // std::runtime_error naming the shader when one fails to build.
    explicit GlRenderer(Window& window);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    void Draw() override;

    // Makes again everything the GPU held (programs, meshes, buffers, the font atlas) after the
    // context was lost and restored, as a browser may do when memory runs short or the page goes
    // to the background: the objects made before are gone with the context.
    void RebuildAfterContextLoss();

    // Off: frames are stepped but not drawn, as a screenshot run does up to the frame it takes.
    bool drawing = true;

    // Draws the world at a part of the screen's resolution while frames run long, and at full
    // resolution again once they keep the display's pace (render_scale.h); the UI stays sharp
    // over it. For a host whose frames the display paces, not one that steps them (a screenshot,
    // a fixed step), and only on a single-sampled screen. Off by default.
    void SetAdaptiveScale(bool on);
    // Without the adaptive scale, the world is drawn at this part of the resolution (from
    // RenderScale::kLowest to 1; 1 by default).
    void SetWorldScale(float scale);
    // The scale the last frame's world was drawn at, 1 at full resolution.
    float WorldScale() const;
    // With the adaptive scale: whether the frames ran long whatever the world's scale
    // (RenderScale::LongAtAnyScale).
    bool FramesLongAtAnyScale() const;

    // Figures of the last frame drawn.
    int DrawCalls() const;
    const RenderStats& Stats() const;
    // The most triangles any frame drawn so far has had.
    int64_t MostTriangles() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace salvo
