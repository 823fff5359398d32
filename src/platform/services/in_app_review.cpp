#include "platform/services/in_app_review.hpp"

#include "platform/runtime/tasks.hpp"

namespace wobble {
namespace {

class DesktopReview : public InAppReviewClient {
 public:
  void RequestReviewFlow(RequestDone done) override {
    // Posted rather than called directly, so done does not run inside the caller's own request.
    MainThread::Post([done] { done("NotSupported", ""); });
  }
  void LaunchReviewFlow(const std::string&, LaunchDone done) override {
    MainThread::Post([done] { done("NotSupported"); });
  }
};

std::function<std::unique_ptr<InAppReviewClient>()>& Factory() {
  static std::function<std::unique_ptr<InAppReviewClient>()> factory;
  return factory;
}

}  // namespace

std::unique_ptr<InAppReviewClient> InAppReviewClient::Create() {
  // A factory that returns null falls through to the desktop client, so Create never returns null.
  if (Factory())
    if (std::unique_ptr<InAppReviewClient> client = Factory()()) return client;
  return std::make_unique<DesktopReview>();
}

void InAppReviewClient::SetFactory(std::function<std::unique_ptr<InAppReviewClient>()> factory) {
  Factory() = std::move(factory);
}

}  // namespace wobble
