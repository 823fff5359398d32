/*
 * Turns JSON text into a checked tree of plain nodes, and that tree into a prototype of live
 * objects. Parse refuses text that is too large or too deeply nested, then ReadObject and
 * ReadComponent walk the JSON and throw at the first fault, which Parse turns into a one-line
 * error. Build makes a detached root, lets BuildObject fill in poses, components and fields, and
 * runs the collected reference fix-ups once the whole tree exists. The Template that comes out
 * owns the prototype and makes copies of it.
 */
#include "platform/scene/template_document.hpp"

#include <atomic>
#include <cmath>
#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/engine.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/transform.hpp"

namespace wobble {
namespace detail {

struct TemplateField {
  const FieldInfo* info;
  // A copy of the JSON value, so the node tree can outlive the parsed document it was read from.
  nlohmann::json value;
};

struct TemplateComponent {
  const ComponentType* type;
  bool enabled = true;
  std::vector<TemplateField> fields;
};

// One object of a checked document: everything but the field values, which only a live component can read.
struct TemplateNode {
  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  bool active = true;
  Vec3 position{0};
  Quat rotation = Math::Identity();
  Vec3 scale{1};
  std::vector<TemplateComponent> components;
  std::vector<TemplateNode> children;
};

}  // namespace detail

namespace {

using detail::TemplateNode;
using nlohmann::json;

// Atomic because Parse may read it on a worker while another thread sets it. While it is null,
// layers can be given only as numbers.
std::atomic<TemplateDocument::LayerByName> gLayerByName{nullptr};

// Deeper trees are a broken generator, not a level; the limit keeps recursion bounded.
constexpr int kMaxDepth = 64;
// The largest level has about a thousand objects, nests JSON 14 deep and its file is under 1 MB; a
// document far past that is refused before it costs gigabytes.
constexpr size_t kMaxObjects = 20000;
// Each level of children costs two levels here, the array and the object inside it, so an object
// at depth d opens bracket level 2d + 1: the root is 1, its child 3.
constexpr int kMaxJsonDepth = 100;

// Where a pose may lie: beyond this, single-precision physics has no room left for a body.
constexpr float kMaxCoordinate = 100000;
// A scale this close to zero flattens colliders into nothing.
constexpr float kMinScale = 1e-4f;

// "<object path>: <key or Component.field>: <what is wrong>", the file name added by the caller.
struct DocumentError {
  std::string line;
};

// Throwing leaves the recursion from any depth in one step. Being noreturn, it also lets ReadLayer
// end on a call to it without a return value.
[[noreturn]] void Fail(const std::string& objectPath, const std::string& where, const std::string& what) {
  throw DocumentError{objectPath + ": " + where + ": " + what};
}

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// Positions, Euler angles and scales all pass through here, so angles and scales are held to the
// coordinate range too. Both ends of the range are accepted.
Vec3 ReadVec3(const json& j, const std::string& path, const char* key) {
  float v[3];
  std::string err;
  if (!ReadFloats(j, v, 3, err)) Fail(path, key, err);
  for (float c : v)
    if (std::fabs(c) > kMaxCoordinate) Fail(path, key, json(c).dump() + " is outside -100000..100000");
  return Vec3(v[0], v[1], v[2]);
}

Vec3 ReadScale(const json& j, const std::string& path) {
  // One number scales evenly.
  const Vec3 scale =
      j.is_number() ? ReadVec3(json::array({j, j, j}), path, "scale") : ReadVec3(j, path, "scale");
  // The magnitude is tested, so a mirrored scale such as -1 passes while 0 and 0.00001 are
  // refused.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(scale[i]) < kMinScale) Fail(path, "scale", json(scale[i]).dump() + " is too close to 0");
  return scale;
}

// Brackets nested deeper than any level, counted outside strings before the parser recurses into them.
bool NestedTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // An escape takes the next character with it, so an escaped quote does not end the string
      // and brackets after it are still skipped.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return true;
    } else if (c == ']' || c == '}') {
      // Surplus closers can take depth below zero. The parser stops at the first closer that has
      // nothing open, so it never reaches the brackets after it.
      --depth;
    }
  }
  return false;
}

int ReadLayer(const json& j, const std::string& path) {
  if (j.is_number_integer()) {
    // Read as long long so that a large number is refused instead of wrapping: 4294967296 narrowed
    // straight to int would become layer 0.
    const auto layer = j.get<long long>();
    if (layer < 0 || layer > 31) Fail(path, "layer", "expected a layer 0..31, got " + std::to_string(layer));
    return static_cast<int>(layer);
  }
  if (j.is_string()) {
    const std::string name = j.get<std::string>();
    // Loaded once, so the null check and the call use the same function even if SetLayerByName
    // runs in between.
    TemplateDocument::LayerByName lookup = gLayerByName.load();
    if (!lookup) Fail(path, "layer", "layer names are not known here; write the layer number");
    const int layer = lookup(name);
    if (layer < 0 || layer > 31) Fail(path, "layer", "unknown layer name " + Quoted(name));
    return layer;
  }
  Fail(path, "layer", "expected a layer number 0..31 or a layer name");
}

detail::TemplateComponent ReadComponent(const json& j, const std::string& path, size_t index) {
  const std::string slot = "components[" + std::to_string(index) + "]";
  if (!j.is_object()) Fail(path, slot, "expected an object");
  auto type = j.find("type");
  if (type == j.end()) Fail(path, slot, "missing \"type\"");
  if (!type->is_string()) Fail(path, slot + ".type", "expected a component name");
  const std::string typeName = type->get<std::string>();
  const ComponentType* t = ComponentTypes::Find(typeName);
  if (!t) Fail(path, typeName, "unknown component type");
  // Both are required up front: create makes the prototype's component, clone is for the copies
  // taken from it.
  if (!t->create || !t->clone)
    Fail(path, typeName, "cannot come from a template: it cannot be made or copied");

  detail::TemplateComponent out{t, true, {}};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "type") continue;
    if (key == "enabled") {
      if (!it->is_boolean()) Fail(path, typeName + ".enabled", "expected true or false");
      out.enabled = it->get<bool>();
    } else if (key == "fields") {
      if (!it->is_object()) Fail(path, typeName + ".fields", "expected an object of field values");
      // nlohmann::json keeps object keys sorted, so fields are stored, and later applied, in key
      // order and not in the order written.
      for (auto f = it->begin(); f != it->end(); ++f) {
        // A type without a field table takes no fields: any key given for it is reported as
        // unknown.
        const FieldInfo* info = t->fields ? t->fields->Find(f.key()) : nullptr;
        if (!info) Fail(path, typeName + "." + f.key(), "unknown field");
        std::string err;
        if (!CheckFieldRange(*info, *f, err)) Fail(path, typeName + "." + f.key(), err);
        out.fields.push_back({info, *f});
      }
    } else {
      Fail(path, typeName, "unknown key " + Quoted(key));
    }
  }
  return out;
}

// count is shared by the whole recursion and ends as the document's object count; depth is 0 for
// the root.
TemplateNode ReadObject(const json& j, const std::string& parentPath, const std::string& slot, int depth,
                        size_t& count) {
  if (!j.is_object()) Fail(parentPath, slot, "expected an object");
  if (depth > kMaxDepth)
    Fail(parentPath, slot, "nested deeper than " + std::to_string(kMaxDepth) + " levels");

  TemplateNode node;
  // Until the name is known, errors point at the slot: a third child without a name gives
  // "Level/children[2]: name: missing", and once it is read the path becomes "Level/Door".
  std::string path = parentPath.empty() ? slot : parentPath + "/" + slot;
  auto name = j.find("name");
  if (name == j.end()) Fail(path, "name", "missing");
  if (!name->is_string() || name->get_ref<const std::string&>().empty())
    Fail(path, "name", "expected a non-empty string");
  node.name = name->get<std::string>();
  // Paths join names with '/', so a name containing one would make them ambiguous.
  if (node.name.find('/') != std::string::npos) Fail(path, "name", "a name cannot contain '/'");
  path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
  // Counted before the children are read, so an oversized tree stops on the way in: object 20000
  // passes, the next one fails.
  if (++count > kMaxObjects) Fail(path, slot, "more than " + std::to_string(kMaxObjects) + " objects");

  // Both keys write node.rotation in the loop below, and with sorted keys "rotationQuat" would
  // silently win.
  if (j.contains("rotation") && j.contains("rotationQuat"))
    Fail(path, "rotation", "write either \"rotation\" or \"rotationQuat\", not both");

  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const json& v = *it;
    if (key == "name") {
      continue;
    } else if (key == "tag") {
      if (!v.is_string() || v.get_ref<const std::string&>().empty())
        Fail(path, "tag", "expected a non-empty string");
      node.tag = v.get<std::string>();
    } else if (key == "layer") {
      node.layer = ReadLayer(v, path);
    } else if (key == "active") {
      if (!v.is_boolean()) Fail(path, "active", "expected true or false");
      node.active = v.get<bool>();
    } else if (key == "position") {
      node.position = ReadVec3(v, path, "position");
    } else if (key == "rotation") {
      node.rotation = Math::Euler(ReadVec3(v, path, "rotation"));
    } else if (key == "rotationQuat") {
      float q[4];
      std::string err;
      if (!ReadFloats(v, q, 4, err)) Fail(path, "rotationQuat", err + " [x, y, z, w]");
      // The document puts w last while Quat takes it first: [0, 0, 0, 1] becomes Quat(1, 0, 0, 0),
      // the identity. Normalizing allows for rounded numbers in the file.
      node.rotation = Math::Normalized(Quat(q[3], q[0], q[1], q[2]));
    } else if (key == "scale") {
      node.scale = ReadScale(v, path);
    } else if (key == "components") {
      if (!v.is_array()) Fail(path, "components", "expected an array");
      node.components.reserve(v.size());
      for (size_t i = 0; i < v.size(); ++i) node.components.push_back(ReadComponent(v[i], path, i));
    } else if (key == "children") {
      if (!v.is_array()) Fail(path, "children", "expected an array");
      node.children.reserve(v.size());
      for (size_t i = 0; i < v.size(); ++i)
        node.children.push_back(
            ReadObject(v[i], path, "children[" + std::to_string(i) + "]", depth + 1, count));
    } else {
      Fail(path, key, "unknown key");
    }
  }
  return node;
}

// Resolves reference paths against the prototype being built; remembers where each deferred fix-up came
// from so that a bad path is reported at its field.
class BuildContext : public FieldReadContext {
 public:
  explicit BuildContext(SceneObject& root) : root_(root) {}
  // The search starts at the prototype's root, whichever object holds the field, and gives null
  // when nothing matches.
  SceneObject* FindObject(std::string_view path) override {
    Transform* t = root_.transform().Find(path);
    return t ? t->gameObject() : nullptr;
  }
  // Runs parallel to the fixups list: entry i says which object and field asked for fix-up i.
  std::vector<std::string> fixupPlaces;

 private:
  SceneObject& root_;
};

// Goes parent first: an object's fields are read before its children are created, so a reference
// to an object further on cannot be resolved yet and has to wait for a fix-up.
void BuildObject(const TemplateNode& node, SceneObject& o, const std::string& path, BuildContext& ctx) {
  o.SetTag(node.tag);
  o.SetLayer(node.layer);
  o.SetActive(node.active);
  Transform& t = o.transform();
  t.SetLocalPosition(node.position);
  t.SetLocalRotation(node.rotation);
  t.SetLocalScale(node.scale);
  for (const auto& entry : node.components) {
    Component* c = o.AddComponent(*entry.type);
    if (!c) Fail(path, entry.type->name, "could not be made");
    c->SetEnabled(entry.enabled);
    for (const auto& field : entry.fields) {
      const std::string where = entry.type->name + "." + field.info->name;
      std::string err;
      if (!field.info->read(*c, field.info->member, field.value, ctx, err)) Fail(path, where, err);
      // One field may add no fix-ups, or several. resize fills only the new slots: with 2 places
      // recorded and 5 fix-ups now, slots 2 to 4 get this field's place and the first two keep
      // theirs.
      ctx.fixupPlaces.resize(ctx.fixups.size(), path + ": " + where);
    }
  }
  for (const auto& childNode : node.children) {
    SceneObject* child = SceneObject::Create(childNode.name, &t);
    BuildObject(childNode, *child, path + "/" + childNode.name, ctx);
  }
}

// A document's names and keys go into the error as written; a control character in one must not break the
// log line (or forge another).
std::string OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Without the cast, bytes from 0x80 up could be negative and count as control characters; this
    // way UTF-8 text passes unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) {
      out.push_back(c);
    } else {
      static const char kHex[] = "0123456789abcdef";
      // A newline becomes a backslash and an n; any other control byte becomes two hex digits, so
      // 0x1B is written as \x1b.
      out += c == '\n' ? std::string("\\n") : std::string("\\x") + kHex[u >> 4] + kHex[u & 15];
    }
  }
  return out;
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest reads well on its own.
std::string JsonMessage(const std::exception& e) {
  std::string what = e.what();
  // Messages without the bracketed prefix, such as those of other standard exceptions, are
  // returned whole.
  if (!what.empty() && what.front() == '[') {
    const size_t close = what.find("] ");
    if (close != std::string::npos) what.erase(0, close + 2);
  }
  return what;
}

}  // namespace

TemplateDocument::LayerByName TemplateDocument::GetLayerByName() {
  return gLayerByName.load();
}

// Affects later parsing only: a document already parsed holds the layer number its name gave. Null
// turns layer names off.
void TemplateDocument::SetLayerByName(LayerByName lookup) {
  gLayerByName.store(lookup);
}

// Defined here because destroying root_ needs the complete TemplateNode, which the header only
// declares.
TemplateDocument::TemplateDocument() = default;
TemplateDocument::~TemplateDocument() = default;

// root_ is never null in a document a caller holds, since Parse returns one only after filling it.
const std::string& TemplateDocument::name() const {
  return root_->name;
}

std::unique_ptr<TemplateDocument> TemplateDocument::Parse(std::string_view text, std::string_view fileName,
                                                          std::string& error) {
  error.clear();
  const std::string file(fileName);
  // Exactly 8 MiB is still accepted. The shift turns bytes into MiB for the message: 8388608 >> 20
  // is 8.
  if (text.size() > kMaxBytes) {
    error = file + ": larger than " + std::to_string(kMaxBytes >> 20) + " MiB";
    return nullptr;
  }
  if (NestedTooDeep(text)) {
    error = file + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return nullptr;
  }
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    error = OneLine(file + ": not JSON: " + JsonMessage(e));
    return nullptr;
  }
  if (!j.is_object()) {
    error = file + ": expected one object at the top of the document";
    return nullptr;
  }
  // The constructor is private, which rules out make_unique.
  std::unique_ptr<TemplateDocument> doc(new TemplateDocument());
  doc->fileName_ = file;
  try {
    doc->root_ = std::make_unique<TemplateNode>(ReadObject(j, "", "(root)", 0, doc->objectCount_));
  } catch (const DocumentError& e) {
    error = OneLine(file + ": " + e.line);
    return nullptr;
  } catch (const std::exception& e) {
    // Catches what is not a DocumentError, such as a conversion error from nlohmann; the line then
    // names the file but no object path.
    error = OneLine(file + ": " + JsonMessage(e));
    return nullptr;
  }
  return doc;
}

// Leaves the document unchanged, so it can be called again and each call gives a separate
// prototype.
std::shared_ptr<Template> TemplateDocument::Build(std::string& error) const {
  error.clear();
  // Owns the partly built tree through its children, so any early return or exception below
  // deletes all of it.
  std::unique_ptr<SceneObject> root = Engine::CreateDetached(root_->name);
  try {
    BuildContext ctx(*root);
    BuildObject(*root_, *root, root_->name, ctx);
    // Runs only now, when each object of the tree exists and can be found by path. The first
    // reference that fails abandons the prototype.
    for (size_t i = 0; i < ctx.fixups.size(); ++i) {
      std::string err;
      if (!ctx.fixups[i](err)) {
        error = OneLine(fileName_ + ": " + ctx.fixupPlaces[i] + ": " + err);
        return nullptr;
      }
    }
  } catch (const DocumentError& e) {
    error = OneLine(fileName_ + ": " + e.line);
    return nullptr;
  } catch (const std::exception& e) {
    error = OneLine(fileName_ + ": " + root_->name + ": " + e.what());
    return nullptr;
  }
  // The constructor is private, so make_shared cannot reach it. The template takes over the tree
  // and copies the file name.
  return std::shared_ptr<Template>(new Template(std::move(root), fileName_));
}

Template::Template(std::unique_ptr<SceneObject> root, std::string fileName)
    : root_(std::move(root)), fileName_(std::move(fileName)) {}

// Defined here because the header only declares SceneObject, and deleting root_ needs the whole
// type.
Template::~Template() = default;

const std::string& Template::name() const {
  return root_->name();
}

SceneObject* Template::Instantiate(const Vec3& position, const Quat& rotation, Transform* parent) const {
  // The qualifier is needed: inside the class, plain Instantiate would find the members and hide
  // the free function.
  return wobble::Instantiate(*root_, position, rotation, parent);
}

SceneObject* Template::Instantiate(Transform* parent) const {
  return wobble::Instantiate(*root_, parent);
}

}  // namespace wobble
