/*
 * Fetches templates by key, from a cache or from a JSON file in the assets folder. An asynchronous
 * load reads and parses on a worker, then comes back to the main thread, where FinishAsync builds
 * and caches the template and answers the callbacks waiting for that key; LoadNow does the same
 * work in one blocking call. The cache, the waiting lists and the generation number belong to the
 * main thread. Failures are logged and come back as null.
 */
#include "platform/scene/template_loader.hpp"

#include <cstdint>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/runtime/frame_system.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/paths.hpp"
#include "platform/runtime/tasks.hpp"

namespace wobble {
namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxDocumentBytes = TemplateDocument::kMaxBytes;

// Main-thread state. It takes part in App resets so that each App (each test) starts with an empty cache.
struct LoaderState : FrameSystem {
  std::unordered_map<std::string, std::shared_ptr<Template>> cache;
  // A key is present from its first asynchronous request until FinishAsync or a reset removes it,
  // so its presence alone means a read is under way.
  std::unordered_map<std::string, std::vector<Templates::Callback>> waiting;
  uint64_t generation = 1;
  bool registered = false;

  void Reset() override {
    cache.clear();
    waiting.clear();
    // Makes reads and posted deliveries begun before the reset recognisable as stale. registered
    // stays set, so the state is not added to FrameSystems twice.
    ++generation;
  }
};

LoaderState& L() {
  // Never destroyed: cached prototypes are engine objects and must not be freed after the object table.
  static auto* state = new LoaderState();
  if (!state->registered) {
    state->registered = true;
    FrameSystems::Add(state, 1000);
  }
  return *state;
}

struct ReadResult {
  std::shared_ptr<const TemplateDocument> document;
  std::string error;
};

// Worker-safe: touches only the file and the parser.
ReadResult ReadAndParse(const fs::path& file) {
  ReadResult out;
  std::error_code ec;
  const auto status = fs::status(file, ec);
  if (ec || !fs::is_regular_file(status)) {
    out.error = "no document " + file.string();
    return out;
  }
  const std::uintmax_t size = fs::file_size(file, ec);
  // Checked before reading, so an oversized file never fills memory; Parse tests the text it
  // actually gets.
  if (ec || size > kMaxDocumentBytes) {
    out.error =
        file.filename().string() + ": " +
        (ec ? "cannot read its size" : "larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MiB");
    return out;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // Catches a file that would not open. An empty file sets the fail bit on text, not on in, so it
  // goes on to Parse and is reported as not JSON.
  if (!in) {
    out.error = file.filename().string() + ": cannot be read";
    return out;
  }
  out.document = TemplateDocument::Parse(text.str(), file.filename().string(), out.error);
  return out;
}

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

// Logs why a key gives no template; false for a valid key.
bool RejectKey(std::string_view key) {
  if (key.empty()) {
    Logger::Info("no template for an empty key");
    return true;
  }
  if (!Templates::IsValidKey(key)) {
    Logger::Info("no template for key " + Quoted(key) + ": a key is a name, not a path");
    return true;
  }
  return false;
}

void Deliver(const std::string& key, const Templates::Callback& callback,
             const std::shared_ptr<Template>& t) {
  // An empty callback is allowed: the load then only fills the cache.
  if (!callback) return;
  // One throwing callback must not keep the others waiting on the same key from being answered.
  try {
    callback(t);
  } catch (const std::exception& e) {
    Logger::Info("template callback for " + Quoted(key) + " failed: " + e.what());
  } catch (...) {
    Logger::Info("template callback for " + Quoted(key) + " failed");
  }
}

void PostDelivery(std::string key, Templates::Callback callback, std::shared_ptr<Template> t) {
  const uint64_t generation = L().generation;
  MainThread::Post([generation, key = std::move(key), callback = std::move(callback), t = std::move(t)] {
    // If a reset came between posting and running, say generation 1 posted and 2 current, the
    // callback is dropped.
    if (generation == L().generation) Deliver(key, callback, t);
  });
}

// Builds (or takes from the cache) and logs a failure; main thread.
std::shared_ptr<Template> Complete(const std::string& key, const ReadResult& read) {
  LoaderState& state = L();
  if (auto it = state.cache.find(key); it != state.cache.end()) return it->second;  // LoadNow came first
  std::string error = read.error;
  std::shared_ptr<Template> t;
  if (read.document) t = read.document->Build(error);
  // Nothing is cached for a failure, so the next request reads the file again.
  if (!t) {
    Logger::Info("no template " + Quoted(key) + ": " + error);
    return nullptr;
  }
  state.cache[key] = t;
  return t;
}

void FinishAsync(const std::string& key, uint64_t generation, const ReadResult& read) {
  LoaderState& state = L();
  // The reset has already cleared the callbacks of this read; any now waiting under the key belong
  // to a newer read.
  if (generation != state.generation) return;
  std::shared_ptr<Template> t = Complete(key, read);
  std::vector<Templates::Callback> callbacks;
  if (auto it = state.waiting.find(key); it != state.waiting.end()) {
    // Moved out and erased before any callback runs, so a callback can request the same key again
    // without changing the list being walked.
    callbacks = std::move(it->second);
    state.waiting.erase(it);
  }
  for (const auto& cb : callbacks) Deliver(key, cb, t);
}

}  // namespace

bool Templates::IsValidKey(std::string_view key) {
  // The key becomes a file name in DocumentPath, so separators and ".." are refused anywhere in
  // it: "a..b" fails, "a.b" passes.
  if (key.empty() || key.find("..") != std::string_view::npos) return false;
  for (char c : key)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

fs::path Templates::DocumentPath(std::string_view key) {
  return Paths::AssetsDir() / "templates" / (std::string(key) + ".json");
}

std::shared_ptr<Template> Templates::Cached(std::string_view key) {
  auto& cache = L().cache;
  auto it = cache.find(std::string(key));
  return it == cache.end() ? nullptr : it->second;
}

bool Templates::IsLoading(std::string_view key) {
  return L().waiting.count(std::string(key)) > 0;
}

void Templates::ClearCache() {
  // Templates held elsewhere live on, and reads under way still finish and fill the cache again.
  L().cache.clear();
}

// A use count of 1 means only the cache holds the template; one captured in a posted delivery has
// a second owner and stays.
int Templates::DropUnused() {
  return static_cast<int>(
      std::erase_if(L().cache, [](const auto& entry) { return entry.second.use_count() == 1; }));
}

void Templates::LoadTemplateAsync(std::string_view keyView, Callback callback) {
  std::string key(keyView);
  if (RejectKey(key)) {
    PostDelivery(std::move(key), std::move(callback), nullptr);
    return;
  }
  LoaderState& state = L();
  if (auto it = state.cache.find(key); it != state.cache.end()) {
    PostDelivery(std::move(key), std::move(callback), it->second);
    return;
  }
  auto [it, first] = state.waiting.try_emplace(key);
  it->second.push_back(std::move(callback));
  if (!first) return;  // a read of this key is already on its way

  const uint64_t generation = state.generation;
  fs::path file = DocumentPath(key);
  Task<ReadResult> task = Tasks::Run([file = std::move(file)] { return ReadAndParse(file); });
  task.ObserveOnMainThread()
      .Subscribe([key, generation](const ReadResult& read) { FinishAsync(key, generation, read); },
                 [key, generation](std::exception_ptr error) {
                   // An exception on the worker takes the same path, so the waiting callbacks
                   // still get null and the key does not stay marked as loading.
                   FinishAsync(key, generation, ReadResult{nullptr, DescribeError(error)});
                 })
      .Release();
}

std::shared_ptr<Template> Templates::LoadNow(std::string_view keyView) {
  const std::string key(keyView);
  if (RejectKey(key)) return nullptr;
  if (auto t = Cached(key)) return t;
  // Leaves the waiting list alone: callbacks of a read under way are answered when it ends, from
  // the cache if this call filled it.
  return Complete(key, ReadAndParse(DocumentPath(key)));
}

}  // namespace wobble
