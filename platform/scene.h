// Scenes, the build list and templates.
//
// A scene owns its entities. The build list names the scenes by index; a load by index or name
// is requested at any time and takes effect at the start of the next frame (see loop.h).
// Entities marked to survive loads move to the engine's persistent scene.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/entity.h"

namespace salvo {

class Scene {
  public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    int BuildIndex() const { return _buildIndex; }
    Engine& GetEngine() const { return _engine; }

    // A new entity, active, at the origin; under `parent` when given (in the parent's scene).
    Entity& CreateEntity(std::string name, Entity* parent = nullptr);
    const std::vector<Entity*>& Roots() const { return _roots; }
    size_t EntityCount() const { return _owned.size(); }

    // Finds by a path of names from a root ("Canvas/HUD/Money"), the first entity with a tag, or
    // the first component of a type, depth first in sibling order. Inactive entities are skipped
    // unless asked for.
    Entity* Find(std::string_view path) const;
    Entity* FindWithTag(std::string_view tag, bool includeInactive = false) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const {
        for (Entity* root : _roots)
            if (T* found = root->GetComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> all;
        for (Entity* root : _roots) {
            auto found = root->GetComponentsInChildren<T>(includeInactive);
            all.insert(all.end(), found.begin(), found.end());
        }
        return all;
    }

  private:
    friend class Entity;
    friend class Engine;
    // Hands the subtree's ownership to another scene (used to keep entities across loads).
    void MoveSubtreeTo(Entity& root, Scene& target);
    std::unique_ptr<Entity> Release(Entity& entity);
    void Adopt(std::unique_ptr<Entity> entity);
    // The lists of tagged entities (all but "Untagged"), kept as tags change and entities come and go.
    void Tag(Entity& entity);
    void Untag(Entity& entity);
    // Whether `a` comes before `b` depth first in sibling order.
    bool Before(const Entity& a, const Entity& b) const;

    Engine& _engine;
    std::string _name;
    int _buildIndex;
    std::vector<std::unique_ptr<Entity>> _owned;
    std::vector<Entity*> _roots;
    std::map<std::string, std::vector<Entity*>, std::less<>> _tagged;
};

// Builds the content of a scene into a new, empty scene.
using SceneBuilder = std::function<void(Scene&)>;

struct SceneEntry {
    std::string name;
    SceneBuilder build;
};

// The scenes of the build, by index.
class BuildList {
  public:
    void Add(std::string name, SceneBuilder build) { _scenes.push_back({std::move(name), std::move(build)}); }
    int Count() const { return static_cast<int>(_scenes.size()); }
    const SceneEntry& At(int index) const { return _scenes.at(static_cast<size_t>(index)); }
    // -1 when no scene has that name.
    int IndexOf(std::string_view name) const;
    // A build index or a scene name; -1 when it names no scene of the build.
    int Resolve(std::string_view indexOrName) const;

  private:
    std::vector<SceneEntry> _scenes;
};

// Named builder functions that make an entity tree in a scene and return its root. Spawning a
// template calls the builder; the name is the key pools and loaders use.
using TemplateBuilder = std::function<Entity&(Scene&)>;

class Templates {
  public:
    void Register(std::string name, TemplateBuilder build) { _builders[std::move(name)] = std::move(build); }
    bool Has(std::string_view name) const { return _builders.find(std::string(name)) != _builders.end(); }
    const TemplateBuilder* Find(std::string_view name) const;

  private:
    std::map<std::string, TemplateBuilder, std::less<>> _builders;
};

}  // namespace salvo
