// The page's lifecycle as the frame sees it (web build only).
//
// The page's own event handlers (web/pre.js) stop the game's sound and save the store at once when
// the page is hidden, frozen or closed (a hidden page gets no animation frame to do it in), and
// hold the game still while it is hidden, held sideways, without its GL context, left or handed
// to another page. Each frame asks here first what to do.
#pragma once

namespace salvo::web {

struct FrameGate {
    // False: the game stands still this frame (it does not tick).
    bool play = true;
    // Standing still, the picture may still be drawn as it stands (held sideways: it is
    // pillarboxed anew under the hint); hidden, or without its GL context, it may not.
    bool drawStill = false;
    // It plays again after standing still: the time it stood still is not played.
    bool resumed = false;
    // The GL context came back empty: what the GPU held must be made again before drawing.
    bool contextRestored = false;
};

// What this frame may do; `resumed` and `contextRestored` are told once.
FrameGate TakeFrameGate();

}  // namespace salvo::web
