#include "platform/simulated_ads.h"

#include <cmath>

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

}  // namespace

void SimulatedAdService::Open(const std::string& title, const std::string& body, bool countdown) {
    if (Entity* old = _overlay.Get()) Engine::Get().Destroy(*old);
    Engine& engine = Engine::Get();
    Scene& scene = engine.PersistentScene();
    Engine::BuildScope scope(engine);
    Entity& root = scene.CreateEntity("AdOverlay");
    root.AddComponent<Canvas>().sortOrder = 1000;
    root.AddComponent<RectTransform>().sizeDelta = {kScreenWidth, kScreenHeight};
    root.SetLocalPosition({kScreenWidth / 2, kScreenHeight / 2, 0});
    auto& backdrop = root.AddComponent<Image>();
    backdrop.color = {0.05f, 0.06f, 0.1f, 1.0f};  // opaque: nothing of the game shows through

    Entity& heading = Child(scene, root, "Title", {0.5f, 0.8f}, {0.5f, 0.8f}, {0, 0}, {960, 140});
    Text(heading, title, 80);
    Entity& text = Child(scene, root, "Body", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 700});
    Label& bodyLabel = Text(text, body, 44);
    bodyLabel.color = {0.85f, 0.88f, 0.95f, 1.0f};
    Entity& count = Child(scene, root, "Countdown", {0.5f, 0.62f}, {0.5f, 0.62f}, {0, 0}, {400, 160});
    Text(count, "", 120).color = {1.0f, 0.8f, 0.2f, 1.0f};
    count.SetActive(countdown);

    Entity& close = Child(scene, root, "Close", {0.5f, 0.15f}, {0.5f, 0.15f}, {0, 0}, {420, 150});
    auto& image = close.AddComponent<Image>();
    image.color = {0.95f, 0.95f, 0.97f, 1.0f};
    image.shape = Image::Shape::Rounded;
    image.cornerRadius = 45;
    close.AddComponent<Button>().AddListener([this] { Close(); });
    Entity& caption = Child(scene, close, "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Text(caption, texts.close, 56).color = {0.1f, 0.12f, 0.18f, 1.0f};

    // Back closes what is shown, as its close button does, and nothing under it.
    root.AddComponent<BackHandler>().onBack = [this] { Close(); };

    _overlay = root;
    _countdownLabel = count;
    _closeButton = close;
}

void SimulatedAdService::Show(AdKind kind, const std::vector<std::string>& args) {
    switch (kind) {
        case AdKind::RewardedVideo:
            Open(texts.rewardedTitle, texts.rewardedBody, true);
            _rewarded = true;
            _key = args.empty() ? std::string() : args.front();
            _endsAt = _now + rewardedSeconds;
            break;
        case AdKind::Interstitial:
        case AdKind::TreasureBox:
            Open(kind == AdKind::Interstitial ? texts.interstitialTitle : texts.treasureBoxTitle,
                 texts.placeholderBody, true);
            _rewarded = false;
            _endsAt = _now + interstitialSeconds;
            break;
    }
    _counting = true;
}

void SimulatedAdService::ShowPage(Page page) {
    switch (page) {
        case Page::PrivacyPolicy:
            Open(texts.privacyTitle, texts.privacyBody, false);
            break;
        case Page::CustomerService:
            Open(texts.customerServiceTitle, texts.customerServiceBody, false);
            break;
        case Page::MoreGames:
            Open(texts.moreGamesTitle, texts.moreGamesBody, false);
            break;
        case Page::ClearPackageData:
            AdService::ShowPage(page);
            return;
    }
    _rewarded = false;
    _counting = false;
}

void SimulatedAdService::Update(double realTime) {
    _now = realTime;
    if (!_overlay || !_counting) return;
    double left = _endsAt - realTime;
    if (auto* label = _countdownLabel ? _countdownLabel->GetComponent<Label>() : nullptr)
        label->SetText(left > 0 ? std::to_string(static_cast<int>(std::ceil(left))) : "");
    if (left > 0) return;
    _counting = false;
    // A rewarded video watched to the end pays out (on the frame thread); either kind then closes.
    if (_rewarded) Report(_key);
    Close();
}

void SimulatedAdService::Close() {
    if (Entity* overlay = _overlay.Get()) Engine::Get().Destroy(*overlay);
    _overlay = Ref<Entity>();
    _rewarded = false;
    _counting = false;
}

}  // namespace salvo
