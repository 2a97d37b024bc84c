// Object templates: named blueprints of a scene-object tree with its behaviours and designer-set fields.
// A template's build function creates the tree under a given root; instantiating runs it, then every
// created handler, then every activation handler, in tree order.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace sq {

class SceneObject;

struct ObjectTemplate {
    std::string name;
    // Fills `root` (already named after the template): its fields, behaviours and children.
    std::function<void(SceneObject& root)> build;
    explicit operator bool() const { return bool(build); }
};

// Templates by name. The game registers its templates at start-up (the designer's wiring).
class TemplateStore {
public:
    void Register(ObjectTemplate t) {
        std::string key = t.name;
        templates_[key] = std::make_shared<ObjectTemplate>(std::move(t));
    }
    const ObjectTemplate* Find(std::string_view name) const {
        auto it = templates_.find(std::string(name));
        return it == templates_.end() ? nullptr : it->second.get();
    }
    void Remove(std::string_view name) { templates_.erase(std::string(name)); }
    void Clear() { templates_.clear(); }

private:
    std::map<std::string, std::shared_ptr<ObjectTemplate>> templates_;
};

}  // namespace sq
