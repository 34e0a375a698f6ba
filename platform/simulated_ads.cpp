#include "platform/simulated_ads.h"

#include "platform/input.h"
#include "platform/loop.h"
#include "platform/ui.h"

namespace salvo {

namespace {

Entity& Child(Scene& scene, Entity& parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax,
              glm::vec2 position, glm::vec2 size) {
    Entity& e = scene.CreateEntity(name, &parent);
    Layout(e, anchorMin, anchorMax, position, size);
    return e;
}

Label& Text(Entity& e, const std::string& text, float size) {
    auto& label = e.AddComponent<Label>();
    label.SetText(text);
    label.fontSize = size;
    return label;
}

Image& Fill(Entity& e, glm::vec4 color, float cornerRadius = 0.0f) {
    auto& image = e.AddComponent<Image>();
    image.color = color;
    if (cornerRadius > 0.0f) {
        image.shape = Image::Shape::Rounded;
        image.cornerRadius = cornerRadius;
    }
    return image;
}

// A full-screen root of the service's own, drawn over the game's canvases.
Entity& ServiceCanvas(Scene& scene, const std::string& name, int sortOrder) {
    Entity& root = scene.CreateEntity(name);
    root.AddComponent<Canvas>().sortOrder = sortOrder;
    root.AddComponent<RectTransform>().sizeDelta = {kScreenWidth, kScreenHeight};
    root.SetLocalPosition({kScreenWidth / 2, kScreenHeight / 2, 0});
    return root;
}

}  // namespace

void SimulatedAdService::Open(const std::string& title, const std::string& body, bool fullScreen) {
    Scene& scene = Overlay();
    Engine& engine = scene.GetEngine();
    if (Entity* old = _overlay.Get()) engine.Destroy(*old);
    Engine::BuildScope scope(engine);
    Entity& root = ServiceCanvas(scene, "AdOverlay", 1000);
    // The whole screen takes the presses, so nothing of the game under it can be touched.
    Fill(root, {0.02f, 0.03f, 0.06f, fullScreen ? 0.6f : 1.0f});
    // The ad itself is opaque: nothing of the game shows through it.
    Entity& card =
        Child(scene, root, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {980, fullScreen ? 1500 : 1920});
    Fill(card, {0.05f, 0.06f, 0.1f, 1.0f}, fullScreen ? 40.0f : 0.0f);

    Entity& heading = Child(scene, card, "Title", {0.5f, 0.82f}, {0.5f, 0.82f}, {0, 0}, {900, 140});
    Text(heading, title, 80);
    Entity& text = Child(scene, card, "Body", {0.5f, 0.45f}, {0.5f, 0.45f}, {0, 0}, {860, 600});
    Text(text, body, 44).color = {0.85f, 0.88f, 0.95f, 1.0f};
    Entity& count = Child(scene, card, "Countdown", {0.5f, 0.64f}, {0.5f, 0.64f}, {0, 0}, {400, 160});
    Text(count, "", 120).color = {1.0f, 0.8f, 0.2f, 1.0f};
    count.SetActive(fullScreen);

    Entity& close = Child(scene, card, "Close", {0.5f, 0.12f}, {0.5f, 0.12f}, {0, 0}, {420, 150});
    Fill(close, {0.95f, 0.95f, 0.97f, 1.0f}, 45.0f);
    close.AddComponent<Button>().AddListener([this] { Close(); });
    Entity& caption = Child(scene, close, "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Text(caption, texts.close, 56).color = {0.1f, 0.12f, 0.18f, 1.0f};
    // A page can be closed at once; an ad offers its button after a few seconds.
    close.SetActive(!fullScreen);

    // Back closes what is shown, as its close button does, and nothing under it.
    root.AddComponent<BackHandler>().onBack = [this] { Close(); };

    _overlay = root;
    _countdownLabel = count;
    _closeButton = close;
    _fullScreen = fullScreen;
    _openedAt = Clock();
}

void SimulatedAdService::Show(AdKind kind, const std::vector<std::string>& args) {
    switch (kind) {
        case AdKind::RewardedVideo:
            _key = args.empty() ? std::string() : args.front();
            // A video without a reward key pays nothing, and says so.
            Open(texts.rewardedTitle, _key.empty() ? texts.noRewardBody : texts.rewardedBody, true);
            _rewarded = true;
            _endsAt = Clock() + TicksFor(rewardedSeconds);
            break;
        case AdKind::Interstitial:
            Open(texts.interstitialTitle, texts.placeholderBody, true);
            _rewarded = false;
            _endsAt = Clock() + TicksFor(interstitialSeconds);
            break;
        case AdKind::TreasureBox:
            ShowOffer();
            return;
    }
    _counting = true;
}

void SimulatedAdService::ShowOffer() {
    if (_offer) return;  // one chest at a time
    Scene& scene = Overlay();
    Engine::BuildScope scope(scene.GetEngine());
    // Below the full-screen ads, over the game; only the chest itself takes presses.
    Entity& root = ServiceCanvas(scene, "AdOffer", 900);
    Entity& chest =
        Child(scene, root, "Chest", offerAnchor, offerAnchor, offerPosition, {offerSize, offerSize});
    Fill(chest, {0.05f, 0.06f, 0.1f, 0.85f}, offerSize * 0.2f);
    chest.AddComponent<Button>().AddListener([this] { OpenOffer(); });
    auto part = [&](const char* name, glm::vec2 at, glm::vec2 size, glm::vec4 color, float radius) {
        Entity& e = Child(scene, chest, name, {0.5f, 0.5f}, {0.5f, 0.5f}, at * offerSize, size * offerSize);
        Fill(e, color, radius * offerSize).raycastTarget = false;
    };
    part("Body", {0.0f, 0.0f}, {0.7f, 0.36f}, {0.62f, 0.38f, 0.2f, 1.0f}, 0.05f);
    part("Lid", {0.0f, 0.24f}, {0.74f, 0.2f}, {0.45f, 0.26f, 0.13f, 1.0f}, 0.09f);
    part("Lock", {0.0f, 0.1f}, {0.16f, 0.2f}, {1.0f, 0.8f, 0.2f, 1.0f}, 0.04f);
    Entity& caption = Child(scene, chest, "Text", {0.5f, 0.0f}, {0.5f, 0.0f}, {0, offerSize * 0.16f},
                            {offerSize, offerSize * 0.26f});
    Text(caption, texts.treasureBoxCaption, offerSize * 0.18f).color = {1.0f, 1.0f, 1.0f, 1.0f};
    _offer = root;
}

void SimulatedAdService::CloseOffer() {
    if (Entity* offer = _offer.Get()) Overlay().GetEngine().Destroy(*offer);
    _offer = Ref<Entity>();
}

void SimulatedAdService::OpenOffer() {
    if (!_offer) return;
    CloseOffer();
    ShowOwnVideo("treasure box video", {""});
}

void SimulatedAdService::ShowPage(AdPage page) {
    if (page == AdPage::ClearPackageData) {
        AdService::ShowPage(page);
        return;
    }
    const AdPageWords words = PageWords(texts, page);
    Open(words.title, words.body, false);
    _rewarded = false;
    _counting = false;
}

void SimulatedAdService::Update(int64_t clock) {
    // The chest stays only in the scenes it may be shown in.
    if (_offer && !BoxAllowedHere()) CloseOffer();
    if (!_overlay || !_counting) return;
    if (Entity* close = _closeButton.Get(); close && clock - _openedAt >= TicksFor(closeButtonSeconds))
        close->SetActive(true);
    const int64_t left = _endsAt - clock;
    if (auto* label = _countdownLabel ? _countdownLabel->GetComponent<Label>() : nullptr) {
        // The whole seconds left, counted down as the ticks of each second run out.
        int seconds = 0;
        while (left > 0 && TicksFor(seconds) < left) ++seconds;
        label->SetText(left > 0 ? std::to_string(seconds) : "");
    }
    if (left > 0) return;
    _counting = false;
    // A rewarded video watched to the end pays out (on the frame thread); either kind then closes.
    if (_rewarded) Rewards().Report(_key);
    Close();
}

void SimulatedAdService::Close() {
    if (Entity* overlay = _overlay.Get()) Overlay().GetEngine().Destroy(*overlay);
    _overlay = Ref<Entity>();
    _fullScreen = false;
    _rewarded = false;
    _counting = false;
}

}  // namespace salvo
