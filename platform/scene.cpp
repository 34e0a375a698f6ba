/*
 * Keeps a scene's entities in a flat owning list, beside raw-pointer lists of its roots and of its
 * tagged entities. Creation and moves between scenes go through Adopt and Release, which keep the
 * owning list and the tag lists in step, while the roots are handled apart. Path lookups start
 * from the roots; tag lookups use the tag lists and then sort out tree order. The build list turns
 * text into a scene index, and the templates map names to builders.
 */
#include "platform/scene.h"

#include <algorithm>
#include <charconv>

#include "platform/loop.h"

namespace salvo {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : _engine(engine), _name(std::move(name)), _buildIndex(buildIndex) {}

Scene::~Scene() = default;

Entity& Scene::CreateEntity(std::string name, Entity* parent) {
    // A parent's scene wins over this one, so a child is owned by the same scene as its parent.
    Scene& owner = parent ? parent->GetScene() : *this;
    auto entity = std::make_unique<Entity>(owner, std::move(name));
    Entity& e = *entity;
    owner.Adopt(std::move(entity));
    if (parent) {
        e._parent = parent;
        parent->_children.push_back(&e);
        e.TransformChanged();
        // A child made under an inactive parent starts out inactive in the hierarchy.
        e._activeInHierarchy = parent->_activeInHierarchy;
    } else {
        owner._roots.push_back(&e);
    }
    return e;
}

void Scene::Adopt(std::unique_ptr<Entity> entity) {
    entity->_scene = this;
    entity->_ownerIndex = _owned.size();
    Tag(*entity);
    _owned.push_back(std::move(entity));
}

// Fills the gap with the last entity, so removal takes constant time but changes the order:
// releasing index 1 of 4 puts the entity from index 3 there. The last entity skips this step,
// since its slot is already empty after the move.
std::unique_ptr<Entity> Scene::Release(Entity& entity) {
    Untag(entity);
    size_t i = entity._ownerIndex;
    std::unique_ptr<Entity> out = std::move(_owned[i]);
    if (i + 1 != _owned.size()) {
        _owned[i] = std::move(_owned.back());
        _owned[i]->_ownerIndex = i;
    }
    _owned.pop_back();
    return out;
}

// Changes ownership and tag lists only; neither scene's roots are touched. Release has to come
// before Adopt, which overwrites the owner index that Release reads.
void Scene::MoveSubtreeTo(Entity& root, Scene& target) {
    if (&target == this) return;
    std::vector<Entity*> stack{&root};
    while (!stack.empty()) {
        Entity* e = stack.back();
        stack.pop_back();
        target.Adopt(Release(*e));
        for (Entity* child : e->_children) stack.push_back(child);
    }
}

Entity* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (Entity* root : _roots) {
        if (root->Name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        // Roots may share a name, so one that lacks the rest of the path does not end the search.
        if (Entity* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void Scene::Tag(Entity& entity) {
    if (entity.CompareTag("Untagged")) return;
    auto it = _tagged.find(entity.Tag());
    if (it == _tagged.end()) it = _tagged.emplace(entity.Tag(), std::vector<Entity*>{}).first;
    it->second.push_back(&entity);
}

// Looks the entity up under its current tag, so it must run before that tag changes. The swap
// leaves the list out of tree order.
void Scene::Untag(Entity& entity) {
    if (entity.CompareTag("Untagged")) return;
    auto it = _tagged.find(entity.Tag());
    if (it == _tagged.end()) return;
    std::vector<Entity*>& list = it->second;
    auto at = std::find(list.begin(), list.end(), &entity);
    if (at == list.end()) return;
    *at = list.back();
    list.pop_back();
}

bool Scene::Before(const Entity& a, const Entity& b) const {
    // Each one's place from its root down: the root's index, then each child's among its siblings.
    auto place = [](const Entity& e) {
        std::vector<int> path;
        for (const Entity* x = &e; x; x = x->Parent()) path.push_back(x->SiblingIndex());
        std::reverse(path.begin(), path.end());
        return path;
    };
    // Compared element by element, with a prefix first: {0, 2} comes before {0, 2, 1}, which comes
    // before {1}, so a parent precedes its descendants.
    return place(a) < place(b);
}

namespace {
Entity* FindTagIn(Entity* e, std::string_view tag, bool includeInactive) {
    if (!includeInactive && !e->ActiveInHierarchy()) return nullptr;
    if (e->CompareTag(tag)) return e;
    for (Entity* child : e->Children())
        if (Entity* found = FindTagIn(child, tag, includeInactive)) return found;
    return nullptr;
}
}  // namespace

Entity* Scene::FindWithTag(std::string_view tag, bool includeInactive) const {
    // Untagged entities are in no list, so the tree itself is walked.
    if (tag == "Untagged") {
        for (Entity* root : _roots)
            if (Entity* found = FindTagIn(root, tag, includeInactive)) return found;
        return nullptr;
    }
    // The first of the tagged, depth first, as a walk of the tree would find it (an inactive
    // entity is not active in the hierarchy, nor are its descendants).
    auto it = _tagged.find(tag);
    if (it == _tagged.end()) return nullptr;
    Entity* first = nullptr;
    for (Entity* e : it->second) {
        if (!includeInactive && !e->ActiveInHierarchy()) continue;
        if (!first || Before(*e, *first)) first = e;
    }
    return first;
}

int BuildList::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < _scenes.size(); ++i)
        if (_scenes[i].name == name) return static_cast<int>(i);
    return -1;
}

int BuildList::Resolve(std::string_view indexOrName) const {
    // An index is written as digits with no sign and no leading zero: "02" or "+2" is no scene's
    // index, and no scene's name either.
    const bool digits = !indexOrName.empty() && std::all_of(indexOrName.begin(), indexOrName.end(),
                                                            [](char c) { return c >= '0' && c <= '9'; });
    // Text of digits alone is never tried as a name.
    if (!digits) return IndexOf(indexOrName);
    if (indexOrName.size() > 1 && indexOrName[0] == '0') return -1;
    int index = -1;
    auto [end, error] = std::from_chars(indexOrName.data(), indexOrName.data() + indexOrName.size(), index);
    // A number too large for an int reports an error and gives -1, as does 5 in a build of five
    // scenes.
    if (error == std::errc() && end == indexOrName.data() + indexOrName.size())
        return (index >= 0 && index < Count()) ? index : -1;
    return -1;
}

// The pointer refers into the map: later registrations of other names leave it valid, and
// registering the same name replaces the builder behind it.
const TemplateBuilder* Templates::Find(std::string_view name) const {
    auto it = _builders.find(name);
    return it == _builders.end() ? nullptr : &it->second;
}

}  // namespace salvo
