// The UI model: canvases, rect transforms, images, text labels, buttons and sliders.
//
// A screen canvas covers the 1080 × 1920 reference screen; its root entity sits at the screen's
// centre, so a UI entity's world position is its pivot's point in screen pixels (origin bottom
// left, as input.h). A rect transform keeps the entity's local position as the offset of its
// pivot from the parent's pivot: AnchoredPosition() and SetAnchoredPosition() convert through the
// anchors. The window scales the reference screen to fit, letterboxed.
#pragma once

#include <array>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/entity.h"
#include "platform/loop.h"
#include "platform/text.h"
#include "platform/tween.h"

namespace salvo {

struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};
    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// The root of a screen-space UI tree. Higher sort orders draw over lower ones.
class Canvas : public Component {
  public:
    SALVO_KIND(Canvas, Component);
    int sortOrder = 0;
    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;

  private:
    friend class UiSystem;
    uint64_t _created = 0;  // creation order: the order of canvases of one sort order
};

class RectTransform : public Component {
  public:
    SALVO_KIND(RectTransform, Component);
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100.0f};

    // The size of the rect, from the anchors and the parent's size.
    glm::vec2 Size() const;
    // The rect in the entity's own space (the pivot at the origin).
    Rect LocalRect() const;
    glm::vec2 AnchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 position);
    // The rect's corners in screen pixels (bottom left, top left, top right, bottom right).
    std::array<glm::vec2, 4> ScreenCorners() const;
    bool ContainsScreenPoint(glm::vec2 screen) const;
    // The screen point at the centre of the rect.
    glm::vec2 ScreenCenter() const;

  private:
    glm::vec2 ParentSize() const;
    glm::vec2 ParentPivotOffset() const;
};

// Sets up a UI entity's rect in one call: anchors, pivot, size and anchored position.
RectTransform& Layout(Entity& entity, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 anchoredPosition,
                      glm::vec2 sizeDelta, glm::vec2 pivot = glm::vec2(0.5f));

// Parses "#RRGGBB" or "#RRGGBBAA" (the '#' optional); false for anything else.
bool ParseHexColor(std::string_view text, glm::vec4& color);

class Image : public ColorTarget {
  public:
    SALVO_KIND(Image, ColorTarget);
    enum class Shape { Rect, Rounded, Circle };
    glm::vec4 color{1.0f};
    Shape shape = Shape::Rect;
    float cornerRadius = 24.0f;  // reference pixels, for Rounded
    // A horizontal fill from the left, 0 to 1 (slider fills).
    float fillAmount = 1.0f;
    bool raycastTarget = true;

    glm::vec4 GetColor() const override { return color; }
    void SetColor(glm::vec4 c) override { color = c; }
};

enum class TextAlign { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// A text label, on a screen canvas or standing in the world. Rich-text tags <color=#RRGGBBAA>,
// <size=N> and <b> are read when richText is set. After the text changes, the label rebuilds its
// layout once in the frame's draw step, and calls its rebuild callbacks first.
class Label : public ColorTarget {
  public:
    SALVO_KIND(Label, ColorTarget);
    glm::vec4 color{1.0f};
    float fontSize = 48.0f;  // reference pixels
    TextAlign align = TextAlign::Center;
    bool wrap = true;
    bool richText = true;
    bool outline = false;
    // In the world: world units per reference pixel of font size.
    bool worldSpace = false;
    float worldUnitsPerPixel = 0.01f;
    glm::vec2 worldBox{400.0f, 120.0f};  // the layout box of a world label, in reference pixels
    // A world label fades out between these distances from the camera (along its view), so far
    // labels do not crowd near ones; fadeEnd <= fadeStart keeps it whole at any distance.
    float fadeStart = 34.0f;
    float fadeEnd = 58.0f;

    const std::string& Text() const { return _text; }
    void SetText(std::string text);
    // The layout style of the label's fields.
    TextStyle Style() const;
    // Called before each rebuild; may change the text (which does not trigger another rebuild).
    std::vector<std::function<void(Label&)>> onRebuild;
    bool IsDirty() const { return _dirty; }
    // Rebuilds now if dirty: runs the callbacks and clears the flag. The renderer lays out.
    void Rebuild();
    int RebuildCount() const { return _rebuilds; }

    glm::vec4 GetColor() const override { return color; }
    void SetColor(glm::vec4 c) override { color = c; }
    void OnActivate() final;
    void OnDeactivate() final;
    static int32_t& ListSlot(Label& label) { return label.KindSlot(); }

  private:
    std::string _text;
    bool _dirty = true;
    bool _rebuilding = false;
    int _rebuilds = 0;
};

// A button: pressed look while held, and a click when the pointer is released over it.
class Button : public Component {
  public:
    SALVO_KIND(Button, Component);
    bool interactable = true;
    // A press on this button also reaches the game, for a control whose press goes on as a
    // gesture (hold, drag, lift). The UI still selects the button and clicks it.
    bool passPressToGame = false;
    glm::vec4 pressedTint{0.8f, 0.8f, 0.8f, 1.0f};
    std::vector<std::function<void()>> onClick;
    // Called when a press lands on the button, before it lifts: a control that starts something
    // the same finger goes on to drag.
    std::vector<std::function<void()>> onPress;

    void AddListener(std::function<void()> listener) { onClick.push_back(std::move(listener)); }
    void Click();
    bool IsPressed() const { return _pressed; }

  private:
    friend class UiSystem;
    bool _pressed = false;
};

// On a UI entity that stands over what lies under it (a dialog, a page, an ad): while it is shown,
// the Back key closes it and goes no further, so one press never closes one dialog and opens
// another behind it. Of several shown, the topmost takes the key.
class BackHandler : public Component {
  public:
    SALVO_KIND(BackHandler, Component);
    std::function<void()> onBack;
};

class Slider : public Component {
  public:
    SALVO_KIND(Slider, Component);
    float minValue = 0.0f;
    float maxValue = 1.0f;
    Ref<Entity> fill;  // an entity with an Image, filled to the value
    std::vector<std::function<void(float)>> onValueChanged;

    float Value() const { return _value; }
    void SetValue(float value);
    float Normalized() const;

  private:
    float _value = 0.0f;
};

// Routes pointer presses to the topmost active UI element under the pointer, and rebuilds dirty
// labels at the end of each tick (their rebuild callbacks are the game's, so they run with the
// tick, never with the drawing). A press that lands on a UI element is claimed from the input for its
// whole length, so the game never sees it.
class UiSystem : public Subsystem {
  public:
    SALVO_KIND(UiSystem, Subsystem);
    void AfterInput() override;
    void EndTick() override;
    // The element last pressed (what a UI would call its selected element), or empty.
    Entity* Selected() const { return _selected.Get(); }
    // The topmost shown BackHandler, or none.
    BackHandler* TopBackHandler() const;
    // The topmost active element with a raycast-target image or a button under a screen point.
    Entity* HitTest(glm::vec2 screen) const;
    // Every active screen UI element, back to front.
    std::vector<Entity*> DrawOrder() const;
    // Labels whose text changed; they rebuild in the draw step.
    void MarkDirty(Label& label) { _dirty.emplace_back(label); }
    // The active labels, screen and world ones, in the order they were added.
    OrderedList<Label>& Labels() { return _labels; }

  private:
    friend class Canvas;
    friend class Label;
    // The active canvases, kept as they come and go, so drawing never walks the whole scene.
    std::vector<Canvas*> _canvases;
    uint64_t _canvasesMade = 0;
    OrderedList<Label> _labels{&Label::ListSlot};
    std::vector<Ref<Label>> _dirty;
    Ref<Entity> _selected;
    Ref<Button> _pressed;
};

// The running engine's UI system (added by the engine itself).
UiSystem& Ui();

// Rasterises ahead, into the font's atlas, the glyphs of every label of the engine's scenes
// (shown or not yet) and the digits and signs at each label's size, as counters change: the first
// frames then draw without stopping to rasterise. Needs no window; nothing else may use the font
// meanwhile.
void PrepareGlyphs(Engine& engine, Font& font);

}  // namespace salvo
