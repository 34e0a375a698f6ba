// A vertical scroll view: a viewport that shows part of a taller content and scrolls it with a
// drag of the pointer (or a finger). What lies outside the viewport is clipped when drawn.
//
// The content is a child anchored to the viewport's top edge, its pivot at its top. Its height
// follows its label's laid-out text (when it has a label and the font loads), or stays as built.
#pragma once

#include "platform/entity.h"
#include "platform/ui.h"

namespace salvo {

class ScrollView : public Component {
  public:
    SALVO_KIND(ScrollView, Component);
    Ref<Entity> content;

    // How far the content is scrolled up, in reference pixels: 0 at the top.
    float Offset() const { return _offset; }
    // The most it can scroll: the content's height beyond the viewport's.
    float MaxOffset() const;
    void ScrollTo(float offset);

    void OnFrame() override;

  private:
    void FitContentToText();
    float _offset = 0.0f;
    // The content's anchored height as built: offset 0 puts it there.
    float _restY = 0.0f;
    bool _rested = false;
    bool _dragging = false;
    float _lastY = 0.0f;
    std::string _measured;
    bool _hasMeasured = false;
};

// The screen rect that clips an entity's drawing: the viewport of the nearest scroll view above
// it, or nothing (false).
bool ClipRectFor(const Entity& entity, Rect& clip);

}  // namespace salvo
