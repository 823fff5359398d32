#pragma once
// The store's in-app review flow: a request for the review information, then the flow launched with it. A
// phone build plugs the store's client in behind this interface. Desktops have none: the request answers
// "NotSupported" (there the game opens the store page instead, as a desktop has no phone OS level). Answers
// come on the main thread, in a later frame.
#include <functional>
#include <memory>
#include <string>

namespace wobble {

class InAppReviewClient {
 public:
  // An empty error is success; info is what the launch needs.
  using RequestDone = std::function<void(const std::string& error, const std::string& info)>;
  using LaunchDone = std::function<void(const std::string& error)>;

  virtual ~InAppReviewClient() = default;
  virtual void RequestReviewFlow(RequestDone done) = 0;
  virtual void LaunchReviewFlow(const std::string& info, LaunchDone done) = 0;

  // A new client from the installed factory, else the desktop's.
  static std::unique_ptr<InAppReviewClient> Create();
  // Null restores the desktop's.
  static void SetFactory(std::function<std::unique_ptr<InAppReviewClient>()> factory);
};

}  // namespace wobble
