// A kit started on a headless host for the length of one test.
#pragma once

#include <gtest/gtest.h>

#include "headless_host.h"
#include "kit.h"

class KitSession : public ::testing::Test {
 protected:
  explicit KitSession(kit::HeadlessHost::Options options = {}) : host(std::move(options)) {
    kit::InstallHost(&host);
    EXPECT_EQ(StartKit(), 0);
  }
  ~KitSession() override {
    EndKit();
    kit::InstallHost(nullptr);
  }

  kit::HeadlessHost host;
};
