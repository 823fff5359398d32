#pragma once
// Records the links handed to the system's opener instead of opening them, with the log captured quietly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/logger.hpp"
#include "platform/services/url_opener.hpp"

namespace wobble {

class UrlRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    Logger::ClearCapture();
    Url::SetOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    Url::SetOpener(nullptr);
    Logger::SetEcho(true);
  }

  std::vector<std::string> opened;
};

}  // namespace wobble
